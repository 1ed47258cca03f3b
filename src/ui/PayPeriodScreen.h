#pragma once
// The pay period screen: data entry of a new record's pay periods, and the
// edit screen of a completed or found record. Every rule lives in its logic
// object (BackPayCalc); the screen mirrors the texts and states the logic
// holds and forwards the user's events to it.
//
// Other screens reach it through the registry: the search loads it, calls
// logic().openRecord() and shows it; the outside earnings screen's Forward
// calls outsideEarningsForward(); the identification screen's Save calls
// logic().saveFromIdentification().

#include "ui/UiCForm.h"
#include "payperiods/BackPayCalc.h"

#include <QWidget>
#include <array>

struct UiContext;
class PayPeriodModel;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

class PayPeriodScreen : public QWidget
{
    Q_OBJECT
public:
    // Load: opens the database (DbError when it cannot) in the mode that
    // NewRecordMode gives.
    explicit PayPeriodScreen(UiContext& ctx);
    ~PayPeriodScreen() override;

    BackPayCalc& logic() { return m_calc; }

    // Buttons and navigator.
    void nextPayPeriodClicked();
    void finalPayPeriodClicked();
    void accrualClicked();
    void returnToMainMenuClicked();
    void deleteClicked();
    void backClicked();
    void helpClicked();
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    // Escape: leaves as the return button does when that stores nothing.
    void escapeKey();

    // After the search has opened a record and shown this screen: a record
    // changed since its last computation is offered its recalculation
    // (Yes runs Recalculate Interest).
    void offerRecalculation();

    // The outside earnings screen's Forward, after it has shown this screen:
    // the new factor into the factor box and, in edit mode, into every row.
    void outsideEarningsForward();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildControls();
    // Accessible names of the controls that have no label of their own.
    void nameControls();
    void formActivate();
    void mirror();
    // What box i shows of its bound text: an amount thousands separated with
    // two decimals unless the clerk is typing in it, a date MM/DD/YYYY.
    QString shownText(int box) const;
    // After a move to another period: the focus in its A, the text selected.
    void focusPeriod();
    // Runs an action of the logic with the screen disabled and the busy
    // pointer; a database failure is reported and the screen stays.
    template <class F> void runAction(F&& f, bool busy = true);
    void leaveToMainMenu();
    // The payment date box left or confirmed with Enter after typing.
    void paymentDateFinished();
    void unloadNow();
    // The payment date's finding takes its lines from the grid, so that the
    // window keeps its height (and fits a low display) whether it shows or not.
    void fitGridToFinding();

    UiContext& m_ctx;
    BackPayCalc m_calc;
    CForm m_form;
    PayPeriodModel* m_model = nullptr;
    bool m_inAction = false;
    bool m_faultShown = false; // the last action put the focus on the box at fault
    bool m_unloaded = false;

    std::array<QLineEdit*, 18> periodBoxes {};
    QLineEdit* outsideEarningsFactorBox = nullptr;
    QLineEdit* ssnShownLabel = nullptr;
    QLineEdit* ssnIdLabel = nullptr;
    QLineEdit* identifyNameLabel = nullptr;
    QLineEdit* middleNameLabel = nullptr;
    QLabel* beginDateLabel = nullptr;
    QLabel* endDateLabel = nullptr;
    QPushButton* accrualButton = nullptr;
    QPushButton* beginDateButton = nullptr;
    QPushButton* endDateButton = nullptr;
    QPushButton* payDateButton = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* nextPayPeriodButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* historyButton = nullptr;
    QPushButton* finalPayPeriodButton = nullptr;
    QPushButton* returnToMainMenuButton = nullptr;
    QPushButton* helpButton = nullptr;
    QFrame* Data1 = nullptr;
    QLineEdit* notesBox = nullptr;
    QLineEdit* paymentDateBox = nullptr;
    QLabel* paymentDateCheckLabel = nullptr;
    QGridLayout* m_fields = nullptr;
    int m_gridHeight = 0;
    bool m_paymentDateTyped = false;
    QString m_paymentDateRefused;
    QTableView* DBGrid1 = nullptr;
};
