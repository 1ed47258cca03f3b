#pragma once
// InterestRateScreen: one row of table [Interest Rate] at a time, with a
// navigator along the bottom. It opens on the first row whose rate is 0 (and
// goes back there each time it is shown and after the grid closes); a
// changed field is written when the user moves to another row, opens the
// grid or closes the screen (Close or the close box; Escape closes it and
// drops what was typed). A value the table cannot take is reported in the
// "Data error event hit err:" box and loses nothing else. Before a changed
// row is written its values are checked (RateChecks.h): a refused or
// unconfirmed value keeps the row on screen with the text as typed. New
// Quarter, or moving past the last row, appends the next quarter's row. The
// rules live in RateEditing.h.

#include "rates/RateEditing.h"

#include <QDialog>
#include <memory>

class Database;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QtPrompter;
class RateGridModel;
class RowSet;
struct AppState;

class InterestRateScreen : public QDialog
{
    Q_OBJECT
public:
    // Opens the rows of [Interest Rate] in the file at `databasePath` (a
    // missing file throws DbError). Messages go through `prompter`; without
    // one the screen shows its own message boxes.
    explicit InterestRateScreen(const QString& databasePath, Prompter* prompter = nullptr, QWidget* parent = nullptr);
    ~InterestRateScreen() override;

    RowSet& rows() { return *m_rows; }

    // Unload: the pending change is written first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    // Escape closes the screen without writing what was typed.
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Activate: the first row with rate 0 becomes current.
    void activateRows();
    // Checks and writes the typed changes; false when a check refused them
    // (nothing written) or one could not be stored (after the data error box).
    bool saveEdits();
    // The checks alone: false when a value was refused or not confirmed; the
    // cursor is then in its field.
    bool checkEdits();
    bool writeEdits();
    void addQuarter();
    void nextOrAddQuarter();
    void navigate(void (RowSet::*step)());
    void showRow();
    void showGrid();
    void dataError(const QString& message);

    std::unique_ptr<Database> m_db;
    std::unique_ptr<RowSet> m_rows;
    std::unique_ptr<QtPrompter> m_ownPrompter;
    Prompter* m_prompter;
    RateScreen::Edits m_edits;
    bool m_centred = false;

    QLabel* effectiveDateLabel;
    QLineEdit* effectiveDateBox;
    QLabel* leapYearLabel;
    QCheckBox* leapYearCheck;
    QLabel* rateLabel;
    QLineEdit* rateBox;
    QPushButton* gridButton;
    QPushButton* newQuarterButton;
    QPushButton* closeButton;
    QToolButton* firstButton;
    QToolButton* previousButton;
    QToolButton* nextButton;
    QToolButton* lastButton;
    QLabel* Data1; // the navigator's caption "Record: n"
};

// Shows the rate screen modal over `parent` and, once it has closed, loads
// the rate table again into s.RateTable, so that the changes count at once.
void ShowRateScreenModal(AppState& s, QWidget* parent, Prompter* prompter = nullptr);
