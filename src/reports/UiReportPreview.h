#pragma once
// The preview window of a report run: a print preview titled with the report
// and its place among the runs ("Back Pay Interest Computation (1 of 3)"),
// nine tenths of the screen each way with the page fitted to its width, from
// which the user prints, or saves a PDF through the print dialog; on the
// report road of a record it also exports the record to CSV.

#include <QString>
#include <functional>

class QPrintPreviewDialog;
class QWidget;
class ReportEngine;

// Shows the engine's prepared report (preparing it when needed) in a modal
// preview and returns when the window has been closed. Errors of the run
// (ReportError, DbError) are thrown before the window opens. `extend`, when
// given, adds to the window before it opens (the export action).
void RunReportWithPreview(ReportEngine& engine, QWidget* parent,
    const std::function<void(QPrintPreviewDialog&)>& extend = {});

// The report road of a record with the preview as destination: Kest.rpt,
// Detailed.rpt, Summary.rpt and Statement.rpt from `appDirectory`, each previewed in turn
// (see ReportRoad.h).
void PreviewRecordReports(
    const QString& appDirectory, const QString& databasePath, const QString& ssn, const QString& code, QWidget* parent);
