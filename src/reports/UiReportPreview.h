#pragma once
// The preview window of a report run: a print preview titled "Quillmark",
// from which the user prints, or saves a PDF through the print dialog.

#include <QString>

class QWidget;
class ReportEngine;

// Shows the engine's prepared report (preparing it when needed) in a modal
// preview and returns when the window has been closed. Errors of the run
// (ReportError, DbError) are thrown before the window opens.
void RunReportWithPreview(ReportEngine& engine, QWidget* parent);

// The report road of a record with the preview as destination: Kest.rpt,
// Detailed.rpt, Summary.rpt and Statement.rpt from `appDirectory`, each previewed in turn
// (see ReportRoad.h).
void PreviewRecordReports(
    const QString& appDirectory, const QString& databasePath, const QString& ssn, const QString& code, QWidget* parent);
