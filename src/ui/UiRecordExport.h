#pragma once
// "Export to CSV..." on the report road: an action on the tool bar of each
// report preview of a record that asks for a file and writes the record's
// spreadsheet export there (statement/RecordCsv.h).

#include <QString>
#include <functional>

class QPrintPreviewDialog;
class QWidget;

void AddExportAction(QPrintPreviewDialog& dialog, const QString& databasePath, const QString& ssn, const QString& code);

// Asks for the file (a save dialog, starting with the record's default name
// in the home folder) and writes it; a failure is shown in a message box.
// Returns the path written, empty when the user cancelled or it failed.
QString ExportRecordWithDialog(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code);

// The file question, for tests: when set, it is asked instead of the save
// dialog (the parent and the proposed path in, the chosen path or "" out).
std::function<QString(QWidget*, const QString&)>& ExportFileChooser();
