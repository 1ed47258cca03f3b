#pragma once
// The preview window of a report run: a print preview titled with the report
// and its place among the runs ("Back Pay Interest Computation (1 of 3)"),
// nine tenths of the screen each way with the page fitted to its width, from
// which the user prints, or saves a PDF through the print dialog; on the
// report road of a record it also exports the record to CSV.
//
// Everything in it works by keyboard and reads to a screen reader: a menu bar
// (File: Print Ctrl+P, Save as PDF Ctrl+S, Export to CSV Ctrl+E, Page Setup,
// Close Esc; View: Page and Text, zoom Ctrl++ and Ctrl+-, pages PgUp, PgDn,
// Home, End), tool buttons that take the focus and carry names, and beside
// the page a "Text" view: the same report as rich text that a reader reads
// and the user can select and copy.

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

// Adds the menu, the keys, the names and the "Text" view to a preview of the
// engine's prepared document (RunReportWithPreview does it before the window
// opens).
void SetUpReportPreview(QPrintPreviewDialog& dialog, ReportEngine& engine);

// The PDF file question, for tests: when set, it is asked instead of the save
// dialog (the parent and the proposed path in, the chosen path or "" out).
std::function<QString(QWidget*, const QString&)>& PdfFileChooser();

// The report road of a record with the preview as destination: Kest.rpt,
// Detailed.rpt, Summary.rpt and Statement.rpt from `appDirectory`, each previewed in turn
// (see ReportRoad.h).
void PreviewRecordReports(
    const QString& appDirectory, const QString& databasePath, const QString& ssn, const QString& code, QWidget* parent);
