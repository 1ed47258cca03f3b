#pragma once
// The logic of the pay period screen (PayPeriodScreen), toolkit-free.
//
// It holds the screen's one updatable row set over [Back Pay], the texts of
// the bound boxes of the current row (boxText, one per Box, the factor box,
// the four identification labels), the E row, the control states of both
// modes, and every action of the screen: the first pay period of a new
// record, amount entry with its change rules, Add New Pay Period, This is
// Final Pay Period / Recalculate Interest, Accrual Date, the return, delete
// and back buttons. Every figure comes from the record engine
// (core/engine/RecordEngine.h): C and D as amounts are typed, each period's
// interest as it is entered, a whole record's as it is recalculated; the
// repository (store/RecordRepository.h) writes them.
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
// The computations (BackPayAccrual.cpp) read the record's periods as stored
// (RecordRepository::readRows), let the record engine work out the latest
// one, and write its figures into its row and its steps into [Report]. Box
// texts are what the screen shows: the "0.00" rounding of an amount box on
// display changes no stored value.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/engine/RecordEngine.h"
#include "payperiods/PayRecord.h"
#include "statement/ComputationLog.h"
#include "statement/StoredRecord.h"
#include "store/Database.h"
#include "store/RecordLock.h"
#include "store/RecordRepository.h"
#include "store/RowSet.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The bound boxes of the pay period screen, one per column of the current row
// it shows (the screen's box of each is named "txtBackPayCalc_N", N its number).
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
    std::array<QString, Box::Count> boxText;
    QString outsideEarningsFactorBox;
    QString ssnShownLabel, ssnIdLabel, identifyNameLabel, middleNameLabel;
    QString beginDateLabel, endDateLabel;
    bool accrualButtonEnabled = false;
    bool backButtonEnabled = false;
    bool nextPayPeriodButtonEnabled = true;
    bool dateButtonsEnabled = true; // beginDateButton, endDateButton, payDateButton
    bool navigatorVisible = false; // Data1 "Review Records"
    QString finalPayPeriodButtonCaption;
    QString returnToMainMenuButtonCaption;
    bool identificationSaveEnabled = false; // IdentificationScreen's hidden Save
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
    // After a refusal that names a period's amount: the box at fault (Box::A
    // or Box::B), on that period, now shown; -1 otherwise. The screen puts
    // the focus there and clears it.
    int faultBox = -1;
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
    // A text typed or put into box i (a Box): a pending change of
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
    Exit returnToMainMenu(); // returnToMainMenuButton and the close box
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

    // A record opened for editing that was changed after its last
    // computation (NotRecalculatedSince): the clerk is asked whether to
    // recalculate it now, Yes the default. True for Yes; the caller then runs
    // Recalculate Interest. Asks nothing of a record open for viewing only.
    bool askToRecalculate();

    // The payment date box (BackPayReview.cpp). Its text, from PaymentDate.
    QString paymentDateText() const;
    // The stop date against the payment date in words (empty without a
    // payment date or a stop date).
    QString paymentDateCheckText() const;
    // The box confirmed with `text`: a text that is no date is refused
    // ("Invalid Entry") and false returned. Otherwise the date (none when
    // empty) becomes PaymentDate: for a new record it is stored with its
    // final period, for a stored record at once in its history ("payment date
    // set"). When the stop date is then more than 30 days before it, or after
    // it, the edit screen warns and offers to move the stop date to the
    // nearest date allowed (the payment date less 30 days, or the payment
    // date) and to recalculate: Yes moves it as Accrual Date does and runs
    // Recalculate Interest.
    bool paymentDateEntered(const QString& text);
    // Accrual Date with a date given instead of picked: the same checks (the
    // earliest date, a rate for it) and the same change of the stop date.
    bool moveStopDate(const QDate& stopDate);

    // Outside earnings Forward: writes the factor into the factor box and, in
    // edit mode, Pay Factor and Adj Gross Back Pay into every row.
    void applyOutsideEarningsFactor();

    // Written by the identification screen's Save (its Back button).
    void saveFromIdentification();

    // ---- computations (public operations of the screen) --------------------
    // The interest of the latest period of a new record (the current, last
    // row), worked out by the record engine after the periods stored before
    // it and written with its steps. `final`: the final pay period, which
    // accrues from its pay date to the stop date.
    void accrueLatestPeriod(bool final);
    void ShowFinalAccrualDates(bool notLast);
    // Rebuilds PayPeriodRows from the row set; the first row becomes current.
    void LoadPayPeriodRows();

    bool isLoaded() const { return m_rows != nullptr; }
    RowSet* rowSet() { return m_rows.get(); }

private:
    struct Snapshot;
    // Thrown inside an action: the action is undone and the message shown.
    struct ActionRefused {
        Message message;
        // The period (from 1) and box at fault, shown once the action is
        // undone; 0: none.
        int period = 0;
        int box = -1;
    };
    // The refusal of a period's amounts: its message, on its period and box.
    static ActionRefused refusedFor(const Refusal& r);
    // After an undone action: shows pay period `period` (from 1) with the
    // focus meant for `box`.
    void showFault(int period, int box);
    // Throws ActionRefused when a period of `periods` (as stored) breaks the
    // record engine's rules (StoredRecordRefusal), naming it.
    static void refuseBrokenRecord(const std::vector<PeriodFigures>& periods);
    // The refusal of the amounts of the period shown (a B below A), if any,
    // after amountsAccepted passed; the message is shown and false returned.
    bool periodAccepted();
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
    // The stop date shown in the E row stored in every row (Accrual Date).
    bool storeAccrualDate();
    // After the stop date or the payment date changed: the warning (and on
    // the edit screen the offer) when they are more than 30 days apart.
    void checkPaymentDate(bool offerMove);
    void recalculateAll();
    void deleteStoredRecord();
    // The record's history (BackPayLog.cpp): the record as stored before an
    // action, and the entry of the action, written in its transaction.
    StoredRecord storedRecord() const;
    void logAction(LogAction action, const StoredRecord& before, bool computed);
    void logPeriodEntry(LogAction action, std::optional<double> totalBefore);
    bool writeEdits(bool ownAction);
    bool hasEdits() const;
    // The record's set-up and identity as the set-up screens left them.
    RecordSetup recordSetup() const;
    RecordIdentity recordIdentity() const;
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
    const QString& shown(int box) const { return boxText[box]; }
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
// No rate covers a date: where a period's accrual begins (or a date picked),
// later in a period split at rate changes, and in the final accrual or a
// recalculation.
extern const QString NoRateUpdateBeforeContinuing, NoRateEnterInRateTable, NoRateReturnToMainTable;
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
// Masks of the amounts as the boxes show them: nine decimals (C and D), the
// factor box, and cents (the amount boxes). They shape texts only; the
// figures are the record engine's.
extern const QString NineDecimalMask, FactorMask, CentsMask;
} // namespace BackPayText

// The text an amount box keeps when the clerk leaves it: the amount as the
// record engine reads it, taken to cents, nothing typed counting as 0.00 (a
// text that is no number stays as typed).
QString LeftAmountText(const QString& typed);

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
