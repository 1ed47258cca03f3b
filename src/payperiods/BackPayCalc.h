#pragma once
// The logic of the pay period screen (frmCalculationBackPay), toolkit-free.
//
// It holds the screen's one updatable row set over [Back Pay], the texts of
// the bound boxes of the current row (txtBackPayCalc 0..17, the factor box,
// the four identification labels), the E row, the control states of both
// modes, and every action of the screen: the first pay period of a new
// record, amount entry with its change rules, Add New Pay Period, This is
// Final Pay Period / Recalculate Interest, Accrual Date, the return, delete
// and back buttons, and the interest computations behind them (CalcInterest,
// PrepareFinalAccrual, CalcFinalAccrual, WriteReportRow; a recalculation goes
// to the record engine, core/engine/RecordEngine.h).
//
// The screen mirrors the texts and states (onChanged) and forwards events.
// Each action that writes runs in one transaction: when it fails, the
// database, the row set and the application state are as before it, except
// for interest rates the clerk entered on the rate screen while it waited:
// those stay stored.
//
// With editLocking, a record is edited under its edit lock (RecordLock),
// taken when a found record opens or a new record's first period is stored,
// and held until the screen unloads. When another workstation holds it, the
// record opens for viewing only (viewOnly): the clerk moves through the
// periods, but the boxes take no text and every action that writes is
// refused with Msg::ViewOnly. A database role that may only read opens every
// record so, without a lock (readOnlyAccess).
//
// Each action that writes first makes sure that the lock is still held: the
// server session that holds it may have ended (a server restart, an idle
// timeout, an administrator). The lock is then taken again when the record
// is unchanged since it was read here (its version: the newest history
// entry); otherwise the record is shown again as stored, for viewing only,
// and the clerk is told. No message box of an action is shown while its
// transaction is open: the messages come after the commit or the rollback.
//
// The computations (BackPayAccrual.cpp) read the record's periods as typed
// values (PayRecord.h), let the accrual engine (AccrualEngine.h) work out the
// steps, and store the steps as report rows and the result in the row. Box
// texts are what the screen shows: the "0.00" rounding of an amount box on
// display changes no stored value.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/engine/AccrualEngine.h"
#include "payperiods/AccrualSteps.h"
#include "payperiods/PayRecord.h"
#include "statement/ComputationLog.h"
#include "statement/StoredRecord.h"
#include "store/Database.h"
#include "store/RecordLock.h"
#include "store/RowSet.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The bound boxes txtBackPayCalc(0..17) of the pay period screen.
namespace Box
{
enum {
    PayPeriod = 0,
    Starts,
    Ends,
    PayDate,
    A,
    B,
    C,
    D,
    IntRate,
    CumIntOwed,
    LeapYr,
    StopDate,
    Days,
    MName,
    Agency,
    Note,
    TotalOwed,
    CumAdjGross,
    Count
};
}

// Column of each bound box.
extern const std::array<int, Box::Count> kFieldColumn;

// What the screen mirrors: the texts of the bound boxes and the states of
// the controls.
struct BackPayView {
    std::array<QString, Box::Count> txtBackPayCalc;
    QString txtOutsideEarningsFactor;
    QString lblSSN, lblSSNID, lblIdentifyName, lblMidName;
    QString lblBeginDate, lblEndDate;
    bool cmdAccrualEnabled = false;
    bool cmdBackEnabled = false;
    bool cmdNextPayPeriodEnabled = true;
    bool dateButtonsEnabled = true; // cmdBeginDate, cmdEndDate, cmdPayDate
    bool navigatorVisible = false; // Data1 "Review Records"
    QString cmdFinalPayPeriodCaption;
    QString cmdRtnMainMenuCaption;
    bool identificationSaveEnabled = false; // frmIDINFO's hidden Save
    QDate PeriodStartDate;
    bool AmountsChanged = false;
    // The outside earnings factor was changed (through << Back) since the
    // last recalculation. Unlike AmountsChanged, an activation of the screen
    // does not clear it: the factor comes back with one.
    bool FactorChanged = false;
    bool deleted = false; // the record was deleted: nothing more is written
    // Each action that changes the record adds an entry to its history in the
    // same transaction; an import that logs the record as a whole turns it off.
    bool logActions = true;
    // Another workstation is editing the record: it is shown, never written.
    bool viewOnly = false;
    // The database's role may only read: every record is open for viewing only.
    bool readOnlyAccess = false;
    // The text snapshot of every row (s.PayPeriodRows) is what the screen's
    // grid shows; work done without the screen does not make it.
    bool keepsGrid = true;
};

class BackPayCalc : public BackPayView
{
public:
    BackPayCalc(AppState& state, Prompter& prompter);
    ~BackPayCalc();

    // Whether the record's edit lock is taken (the screen's edits); the roads
    // without a screen leave it to their caller, which holds the lock itself.
    bool editLocking = false;

    // Called after every change of a text or state the screen shows.
    std::function<void()> onChanged;
    // Called after PayPeriodRows changed (rows from `first` on, or all when -1).
    std::function<void(int first)> onRowsChanged;

    // ---- screen events -------------------------------------------------------
    // Form_Load (mode from NewRecordMode). Opens the database at DatabasePath.
    void load();
    // The activation steps (Form_Activate).
    void activate();
    // A text typed or put into box i of txtBackPayCalc: a pending change of
    // the current row; runs the change rules unless ResetInProgress.
    void setField(int i, const QString& text);
    void setFactorBox(const QString& text);
    // A key typed into an amount box or the factor box.
    void keyTyped()
    {
        if (!viewOnly)
            AmountsChanged = true;
    }
    // LostFocus of A or B: a text the clerk typed is taken to cents ("0.00").
    void leaveAmount(int i);

    // Navigator (edit mode): the current row moves; pending changes are
    // written (an action of their own, in the record's history as "amounts
    // changed"). An amount that is no number is refused first, and the row
    // stays with it.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    int position() const;
    int rowCount() const;

    // Buttons. Each returns when the action is over; false when it was
    // refused (the messages said why) and nothing of it was stored.
    bool addNewPayPeriod(); // "Add New Pay Period"
    bool finalPayPeriod(); // "This is Final Pay Period " / "Recalculate Interest"
    bool accrualDate(); // "&Accrual Date"
    enum class Exit { Stayed, Left };
    Exit returnToMainMenu(); // cmdRtnMainMenu and the close box
    Exit deleteRecord(); // "Delete Record"
    // Unloads: writes what is pending unless the record was deleted or is
    // open for viewing only, then releases the edit lock.
    void unload();

    // The search's edit road: takes the record's edit lock (with
    // editLocking) and loads its rows in edit mode. False (with the "No Record" message) when it has none.
    // When another workstation holds the lock, its message is shown and the
    // record opens for viewing only.
    bool openRecord(const QString& ssn, const QString& code);
    // Whether the edit lock of the record shown is held here.
    bool holdsEditLock() const { return m_lock != nullptr; }
    // Whether a box of the row shown holds a change not yet written.
    bool hasPendingEdits() const { return m_rows && hasEdits(); }

    // Outside earnings Forward: writes the factor into the factor box and, in
    // edit mode, Pay Factor and Adj Gross Back Pay into every row.
    void applyOutsideEarningsFactor();

    // Written by the identification screen's Save (its Back button).
    void saveFromIdentification();

    // ---- computations (public operations of the screen) --------------------
    // The latest period of a new record (the current, last row).
    void CalcInterest();
    // The final accrual of a new record, from the last pay date to the stop date.
    void PrepareFinalAccrual();
    void CalcFinalAccrual();
    void ShowFinalAccrualDates(bool notLast);
    // Rebuilds PayPeriodRows from the row set; the first row becomes current.
    void LoadPayPeriodRows();

    bool isLoaded() const { return m_rows != nullptr; }
    RowSet* rowSet() { return m_rows.get(); }

private:
    struct Snapshot;
    using Kind = AccrualKind;
    // Thrown inside an action: the action is undone and the message shown.
    struct Refusal {
        Message message;
    };
    // Thrown inside an action that needs a rate the table lacks: the action
    // is undone, the message and the rate screen shown, and it runs again.
    struct NeedRates {
        Message message;
    };
    // Thrown when the edit lock was found gone just before the commit.
    struct LockLost {
    };
    // A message of the action, shown once its transaction has ended well.
    void tellAfter(const Message& m) { m_toldAfter.push_back(m); }
    // Before an action writes: true when the edit lock is held (or taken
    // again on an unchanged record); otherwise the record is shown again as
    // stored, for viewing only, the clerk is told, and false returned.
    bool keepEditLock();
    void reopenAsStored(const QString& text);
    // A missing rate met inside an action: asked after the rollback (NeedRates)
    // when the action has a transaction of its own; inside a larger piece of
    // work (a road without screens) asked where it is met, the rates then
    // read again.
    void askForRates(const Message& m);
    qint64 storedVersion() const;
    bool runAction(const std::function<bool()>& body);
    // The record's edit lock (BackPayLock.cpp): without it the record is
    // open for viewing only; `holder` then names who holds it, and
    // tellEditedElsewhere says so. Throws DbError.
    void takeEditLock(const QString& ssn, const QString& code, LockHolder& holder);
    void tellEditedElsewhere(const LockHolder& holder);
    void releaseEditLock();
    // True, after the refusal, when the record is open for viewing only.
    bool refusedWhileViewOnly();
    bool runActionOnce(const std::function<bool()>& body);
    void beginFirstPayPeriod();
    void claimRecordCode();
    void fillNewPeriod(const QDate& start);
    void runActivationSteps();
    void recalculateAll();
    void deleteStoredRecord();
    // The record's history (BackPayLog.cpp): the record as stored before an
    // action, and the entry of the action, written in its transaction.
    StoredRecord storedRecord() const;
    void logAction(LogAction action, const StoredRecord& before, bool computed);
    void logPeriodEntry(LogAction action, std::optional<double> totalBefore);
    bool writeEdits(bool ownAction);
    bool hasEdits() const;
    Accrual::Result accrue(Kind kind, const Accrual::Request& r);
    void storeAccrual(const AccrualPlan& plan, const Accrual::Result& res);
    double carryTotals(int row, const Period& cur);
    void LoadPayPeriodRowsFull();
    void runChangeRules(int i);
    double amountOf(int box) const;
    void showRounded(int box);
    void loadTextsFromRow();
    void flush(); // bound texts -> pending values of the row set
    void writeRow(); // flush + write
    void requeryCached();
    void rebuildRow(int row);
    void reposition();
    void changed();
    QString f(int i) const { return txtBackPayCalc[i]; }
    void set(int i, const QString& t);
    QDate dateOf(int i) const;
    bool checkEntries(bool finalButton);
    // A and B of the current row as numbers within the limits; otherwise the
    // refusal is shown ("Invalid Entry") and false returned.
    bool amountsAccepted();

    // Which box texts differ from the current row's stored values.
    struct Binding {
        std::array<bool, Box::Count> dirty {};
        std::array<bool, Box::Count> shownRounded {}; // display-only rounding
        bool factorDirty = false;
        bool labelsDirty = false;
    };

    AppState& s;
    Prompter& m_prompter;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RowSet> m_rows;
    std::unique_ptr<RecordLock> m_lock;
    Binding m_bind;
    bool m_inRules = false;
    // The version of the record as its rows were read or last written here.
    std::optional<qint64> m_version;
    std::vector<Message> m_toldAfter;
    bool m_ownTransaction = true; // the action running began its transaction
};

// Message texts shared with the screens and tests.
namespace Msg
{
extern const QString IncompleteRateTitle;
extern const QString M1, M2, M3;
extern const QString InvalidEntryTitle;
extern const QString AmountsNotNumbers, AmountsNegative, AmountsTooLarge, AmountTooLarge;
// A change asked for while the record is open for viewing only (information
// box under the application title).
extern const QString ViewOnly;
} // namespace Msg

// Captions of the screen's buttons.
namespace BackPayText
{
extern const QString CancelCaption, SaveCaption, SaveCaptionAfterNew, FinalCaption, RecalcCaption;
// The window title of the screen, and the mark it gets while the record is
// open for viewing only.
extern const QString WindowTitle, ViewOnlyMark;
// Masks of the amounts: nine decimals (the change rules and the computations),
// the factor box, and cents (the amount boxes).
extern const QString NineDecimalMask, FactorMask, CentsMask;
} // namespace BackPayText

// The message that refuses an amount A or B (not a finite number, negative,
// beyond the largest amount), or an empty text when it is accepted.
QString AmountRefusal(std::optional<double> amount);
// The same for the text of an amount box; nothing typed is no refusal.
QString AmountTextRefusal(const QString& text);
// The text an amount box keeps when the clerk leaves it: taken to cents,
// nothing typed counting as 0.00 (a text that is no number stays as typed).
QString LeftAmountText(const QString& typed);
// The change rules on A and B: C := B - A and, with a factor, D := C - factor
// x C, both to nine decimals, as the boxes show them.
struct ChangeRuleResult {
    double c = 0;
    QString cText, dText;
};
ChangeRuleResult ApplyChangeRules(double a, double b, double factor);

// The busy pointer for the length of a scope (the prompter counts nested
// calls, so every true needs its false).
struct BusyPointer {
    Prompter& p;
    explicit BusyPointer(Prompter& pr)
        : p(pr)
    {
        p.setBusy(true);
    }
    ~BusyPointer() { p.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
