#pragma once
// Tools > Import Group Settlement: a first box offers the help document on
// the file layout and the choice to store employees already imported again;
// the settlement file chosen on the file-open dialog is then checked,
// imported with a progress dialog (Cancel asks before it discards the work
// done; see payperiods/SettlementImport.h for the storing rules), and the
// summary is shown as a table that can be saved as CSV: refused employees
// first and highlighted, a note above it when the file was not UTF-8. The
// rows, texts and the CSV all come from the core; the screen only shows them.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "payperiods/SettlementImport.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

class GroupSettlementScreen : public QDialog
{
    Q_OBJECT
public:
    // The whole tool: RunImport, then the summary shown modal.
    static void Import(AppState& s, Prompter& p, QWidget* parent);
    // File choice, check, import with progress. Returns the summary screen
    // (not yet shown), or null when the user chose no file, cancelled, or the
    // import failed (the prompter has said why). `s` is the application state
    // at rest; it is not changed.
    // `allowRepeat`: employees already imported are stored again.
    static std::unique_ptr<GroupSettlementScreen> RunImport(
        AppState& s, Prompter& p, QWidget* parent, bool allowRepeat = false);
    // The first box: false when the clerk cancelled; `allowRepeat` takes the
    // check box.
    static bool AskOptions(AppState& s, Prompter& p, QWidget* parent, bool& allowRepeat);

    GroupSettlementScreen(const SettlementSummary& summary, const QString& file, Prompter& p, QWidget* parent = nullptr);

    // Writes the summary as CSV to `path`; false (with the reason) when it
    // cannot be written.
    bool saveTo(const QString& path, QString* why = nullptr);

    QTableWidget* summaryGrid = nullptr;
    QLabel* countsLabel = nullptr;
    QLabel* noteLabel = nullptr; // shown when the summary has a note
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;

private:
    void saveClicked();
    SettlementSummary m_summary;
    QString m_file;
    Prompter& m_prompter;
};
