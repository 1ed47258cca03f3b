#pragma once
// Tools > Import Group Settlement: the settlement file chosen on the file-open
// dialog is checked, imported with a progress dialog (see
// payperiods/SettlementImport.h for the storing rules), and the summary is
// shown as a table that can be saved as CSV. The rows, texts and the CSV all
// come from the core; the screen only shows them.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "payperiods/SettlementImport.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

class frmGroupSettlement : public QDialog
{
    Q_OBJECT
public:
    // The whole tool: RunImport, then the summary shown modal.
    static void Import(AppState& s, Prompter& p, QWidget* parent);
    // File choice, check, import with progress. Returns the summary screen
    // (not yet shown), or null when the user chose no file, cancelled, or the
    // import failed (the prompter has said why). `s` is the application state
    // at rest; it is not changed.
    static std::unique_ptr<frmGroupSettlement> RunImport(AppState& s, Prompter& p, QWidget* parent);

    frmGroupSettlement(const SettlementSummary& summary, const QString& file, Prompter& p, QWidget* parent = nullptr);

    // Writes the summary as CSV to `path`; false (with the reason) when it
    // cannot be written.
    bool saveTo(const QString& path, QString* why = nullptr);

    QTableWidget* grdSummary = nullptr;
    QLabel* lblCounts = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdSave_Click();
    SettlementSummary m_summary;
    QString m_file;
    Prompter& m_prompter;
};
