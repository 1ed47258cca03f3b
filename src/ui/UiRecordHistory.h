#pragma once
// The history window of a record: its Computation Log entries in a read-only
// table, oldest first, with a Close button. The texts come from the core
// (HistoryTableText); the window only shows them.

#include <QString>

class QDialog;
class QWidget;

// Builds the window (not shown); object names: "recordHistory" for the
// window, "historyTable" for the table, "cmdClose" for the button.
QDialog* MakeRecordHistoryWindow(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code);

// Shows the window modally. A database error is shown in a message box.
void ShowRecordHistory(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code);
