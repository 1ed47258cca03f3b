// The pay period screen's actions beyond period entry: the entry checks,
// This is Final Pay Period / Recalculate Interest, Accrual Date, the ways out,
// opening a found record and the outside earnings factor. Each action that
// writes runs in runAction: one transaction, undone as a whole.

#include "payperiods/BackPayCalc.h"
#include "payperiods/RefusalText.h"
#include "services/RecordService.h"
#include "store/RecordRepository.h"

#include "app/Clock.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"

#include <QThread>
#include <cmath>

namespace
{

const QString kNewRecordReminder = QStringLiteral(
    "You have completed data entry for this back pay interest computation record.  The next screen is "
    "an Edit Screen.  You will be able to view data entered for all pay periods.  You will also be able "
    "to change the dollar amounts entered for any pay period and to change the date on which interest "
    "stops accruing.  (Remember that the interest payment must be issued within 30 days after the "
    "interest accrual ending date; otherwise, interest must be recomputed based on a new ending date "
    "that meets the 30-day requirement.)  You may also change the outside earnings factor by clicking "
    "on the Back button.  No other edits, such as adding or deleting pay periods or changing pay "
    "period dates, are permitted.  Be sure to click on the Recalculate Interest button after making "
    "any changes.  When finished, click on the Save & Return to Main Menu button.  For additional "
    "information on how to use the Edit Screen, see Help -- On-Line User Documentation.");

const QString kRecalcReminder
    = QStringLiteral("Remember that the interest payment must be issued within 30 calendar days of the "
                     "interest accrual ending date; otherwise, interest must be recomputed based on a new "
                     "ending date that meets the 30-day requirement.   Be sure to click on the Recalculate "
                     "Interest button after making any changes.  When finished, click on the Save & Return "
                     "to Main Menu button.");

} // namespace

// ---------------------------------------------------------------------------
// State kept to undo a failed action.

struct BackPayCalc::Snapshot {
    AppState state;
    BackPayView view;
    Binding bind;
    std::optional<RowSet::Saved> rows;

    explicit Snapshot(BackPayCalc& c)
        : view(c)
        , bind(c.m_bind)
    {
        // The two large tables are not copied: the rate table is only replaced
        // by a reload, and the pay period rows are rebuilt from the row set.
        RateTable rates = std::move(c.s.RateTable);
        PayPeriodRows periodRows = std::move(c.s.PayPeriodRows);
        state = c.s;
        c.s.RateTable = std::move(rates);
        c.s.PayPeriodRows = std::move(periodRows);
        if (c.m_rows)
            rows = c.m_rows->save();
    }

    // Needs no database: the action may have failed because the server went
    // away. The row set is as the rolled-back action found it, and what the
    // clerk had typed is pending again, for the next action to store.
    void restore(BackPayCalc& c)
    {
        RateTable rates = std::move(c.s.RateTable);
        c.s = state;
        try {
            LoadRateTableInto(c.s);
        } catch (const DbError&) {
            c.s.RateTable = std::move(rates);
        }
        c.s.ResetInProgress = true;
        if (c.m_rows && rows) {
            c.m_rows->restore(*rows);
            c.LoadPayPeriodRowsFull();
        }
        c.s.ResetInProgress = state.ResetInProgress;
        static_cast<BackPayView&>(c) = view;
        c.m_bind = bind;
    }
};

bool BackPayCalc::runAction(const std::function<bool()>& body)
{
    if (refusedWhileViewOnly())
        return false;
    // Another workstation holding the database (a busy file, a deadlock on
    // the server) rolls the action back; it is tried again a few times.
    for (int attempt = 1;; ++attempt) {
        if (!keepEditLock())
            return false;
        try {
            return runActionOnce(body);
        } catch (const DbBusy&) {
            if (attempt == 5)
                throw DbBusy(Database::busyText());
            QThread::msleep(20 * attempt);
        } catch (const NeedRates& need) {
            // Asked with the action rolled back: what the clerk enters on the
            // rate screen is stored on its own, and the action runs again.
            m_prompter.message(need.message);
            m_prompter.showRateScreen();
            LoadRateTableInto(s);
        } catch (const LockLost&) {
            // Looked at again before the next attempt.
        }
    }
}

bool BackPayCalc::runActionOnce(const std::function<bool()>& body)
{
    Snapshot snap(*this);
    m_toldAfter.clear();
    auto undo = [&] {
        m_toldAfter.clear();
        try {
            snap.restore(*this);
        } catch (...) {
        }
        changed();
    };
    try {
        // A rate another clerk changed counts from the next action on. An
        // action inside a larger piece of work (a new record taken from a
        // file, a group settlement) computes with the rates that work read
        // at its start, as one computation.
        const bool ownTransaction = !m_db->inTransaction();
        m_ownTransaction = ownTransaction;
        Transaction t(*m_db);
        if (ownTransaction)
            LoadRateTableInto(s);
        bool r = body();
        // The lock held to the end: no other workstation can have changed the
        // record while this action read and wrote it.
        std::optional<qint64> version;
        if (m_lock && m_lock->onServer()) {
            if (!m_lock->held())
                throw LockLost {};
            version = storedVersion();
        }
        t.commit();
        if (version)
            m_version = version;
        changed();
        for (const Message& m : std::exchange(m_toldAfter, {}))
            m_prompter.message(m);
        return r;
    } catch (const ActionRefused& refusal) {
        undo();
        m_prompter.message(refusal.message);
        if (refusal.period > 0)
            showFault(refusal.period, refusal.box);
        return false;
    } catch (...) {
        undo();
        throw;
    }
}

void BackPayCalc::askForRates(const Message& m)
{
    if (m_ownTransaction)
        throw NeedRates { m };
    m_prompter.message(m);
    m_prompter.showRateScreen();
    LoadRateTableInto(s);
}

// ---------------------------------------------------------------------------
// Final pay period, recalculation, accrual date

bool BackPayCalc::finalPayPeriod()
{
    if (refusedWhileViewOnly())
        return false;
    BusyPointer busy(m_prompter);
    if (!checkEntries(true)) {
        changed();
        return false;
    }
    const bool newMode = s.NewRecordMode;
    return runAction([&] {
        s.ResetInProgress = true;
        const StoredRecord before = newMode ? StoredRecord() : storedRecord();
        const std::optional<double> totalBefore
            = newMode && logActions ? StoredTotalOwed(*m_db, s.CurrentSSN, s.CurrentSSNId) : std::nullopt;
        writeRow();
        requeryCached();
        LoadPayPeriodRows();
        if (newMode) {
            m_rows->moveLast();
            accrueLatestPeriod(true);
            logPeriodEntry(LogAction::FinalPeriod, totalBefore);
            // The payment date typed on the general input data screen.
            if (s.PaymentDate && logActions)
                RecordService(*m_db).setPaymentDate(s.CurrentSSN, s.CurrentSSNId, s.PaymentDate);
            tellAfter({ kNewRecordReminder, QStringLiteral("Reminder"), MsgIcon::None, MsgButtons::Ok });
            backButtonEnabled = true;
            finalPayPeriodButtonCaption = BackPayText::RecalcCaption;
            nextPayPeriodButtonEnabled = false;
            navigatorVisible = true;
            dateButtonsEnabled = false;
        } else {
            recalculateAll();
            logAction(LogAction::Recalculated, before, true);
            tellAfter({ kRecalcReminder, QStringLiteral("Reminder"), MsgIcon::None, MsgButtons::Ok });
        }
        AmountsChanged = false;
        FactorChanged = false;
        LoadPayPeriodRows();
        ShowFinalAccrualDates(m_rows->count() != 1);
        runActivationSteps();
        showRounded(Box::C);
        showRounded(Box::D);
        returnToMainMenuButtonCaption = BackPayText::SaveCaptionAfterNew;
        s.NewRecordMode = false;
        s.ResetInProgress = false;
        return true;
    });
}

// Every row, first to last, from its stored values: the record engine
// recalculates, and the results go into the rows and [Report].
void BackPayCalc::recalculateAll()
{
    const int n = m_rows->count();
    // What the boxes hold goes into the row before the rows are read.
    flush();
    if (n > 0)
        m_rows->moveTo(0);
    const StoredRecordRows stored = RecordRepository::readRows(*m_rows);
    if (s.PayDateLag == 0)
        s.PayDateLag = int16_t(PayDateLagOf(stored.periods));
    ComputeOutcome out = RecalculateRecord(stored.periods, s.PayDateLag, s.RateTable);
    while (const auto* gap = std::get_if<MissingRate>(&out)) {
        askForRates(MissingRateMessage(*gap));
        out = RecalculateRecord(stored.periods, s.PayDateLag, s.RateTable);
    }
    if (const auto* no = std::get_if<Refused>(&out))
        throw refusedFor(no->refusals.front());
    const ComputedRecord& record = std::get<ComputedRecord>(out);
    RecordRepository::writeFigures(*m_rows, record);
    RecordRepository(*m_db).replaceSteps(recordIdentity(), stored, record);
    // The set-up as the last period leaves it.
    const int m = qMin(n, int(record.periods.size()));
    if (m > 0) {
        const PeriodFigures& last = record.periods[size_t(m - 1)];
        s.CurrentPayPeriod = int16_t(qBound(-32768, last.payPeriod, 32767));
        s.InterestStopDate = last.stopDate;
        s.OutsideEarningsFactor = std::isfinite(last.payFactor) ? last.payFactor : 0.0;
        s.DaysPerPayPeriod = int16_t(qBound(-32768, Accrual::dayCount(last.payDate, last.stopDate) + 1, 32767));
    }
}

void BackPayCalc::showFault(int period, int box)
{
    if (!m_rows || period < 1 || period > m_rows->count())
        return;
    if (m_rows->position() != period - 1) {
        m_rows->moveTo(period - 1);
        reposition();
    }
    faultBox = box;
    changed();
}

bool BackPayCalc::accrualDate()
{
    if (refusedWhileViewOnly())
        return false;
    const QString previous = endDateLabel;
    for (;;) {
        auto shown = readDate(endDateLabel);
        s.CalendarDate = shown ? *shown : Clock::today();
        s.CalendarDate = m_prompter.pickDate(s.CalendarDate);
        endDateLabel = dateMasked(s.CalendarDate);
        changed();
        // A date before the earliest one is picked again; one the rate table
        // does not cover (which a date before the table's first quarter never
        // is) ends the action.
        if (s.CalendarDate >= s.FirstEffectiveDate) {
            bool leapYear = false;
            if (LookUpDailyRate(s.RateTable, s.CalendarDate, leapYear) == 0) {
                m_prompter.message(
                    Msg::NoRateUpdateBeforeContinuing, Msg::IncompleteRateTitle, MsgIcon::Warning, MsgButtons::Ok);
                return false;
            }
            break;
        }
        m_prompter.message(QStringLiteral("The Begin Date must be later than ") + datePlain(s.FirstEffectiveDate)
                + QStringLiteral("!"),
            QStringLiteral("Invalid Selection"), MsgIcon::None, MsgButtons::Ok);
        endDateLabel = maskedDateText(previous);
        changed();
    }
    const bool moved = storeAccrualDate();
    if (moved)
        checkPaymentDate(false);
    return moved;
}

BackPayCalc::ActionRefused BackPayCalc::refusedFor(const Refusal& r)
{
    const int box = r.field == Field::A ? int(Box::A) : r.field == Field::B || r.field == Field::D ? int(Box::B) : -1;
    return ActionRefused { RefusalMessage(r), r.period, box };
}

void BackPayCalc::refuseBrokenRecord(const std::vector<PeriodFigures>& periods)
{
    if (const std::optional<Refusal> no = StoredRecordRefusal(periods))
        throw refusedFor(*no);
}

bool BackPayCalc::storeAccrualDate()
{
    if (!periodAccepted())
        return false;
    return runAction([&] {
        s.ResetInProgress = true;
        // The whole record is held to the rules before its stop date moves.
        refuseBrokenRecord(RecordRepository::readRows(*m_rows).periods);
        const StoredRecord before = storedRecord();
        flush();
        m_rows->moveLast();
        s.InterestStopDate = readDate(endDateLabel).value_or(QDate());
        set(Box::StopDate, datePlain(s.InterestStopDate));
        s.DaysPerPayPeriod = int16_t(Accrual::dayCount(dateOf(Box::Starts), s.InterestStopDate));
        set(Box::Days, QString::number(s.DaysPerPayPeriod));
        RecordRepository(*m_db).setStopDate(s.CurrentSSN, s.CurrentSSNId, s.InterestStopDate);
        m_rows->requery(RowSet::Requery::Reload);
        m_rows->moveLast();
        logAction(LogAction::StopDateChanged, before, false);
        s.ResetInProgress = false;
        return true;
    });
}

// ---------------------------------------------------------------------------
// Ways out

void BackPayCalc::deleteStoredRecord()
{
    const StoredRecord before = storedRecord();
    RecordRepository(*m_db).remove(s.CurrentSSN, s.CurrentSSNId);
    m_rows->discardPending();
    m_bind = Binding();
    deleted = true;
    logAction(LogAction::Deleted, before, false);
}

BackPayCalc::Exit BackPayCalc::returnToMainMenu()
{
    if (s.ResetInProgress)
        return Exit::Left;
    // Nothing was changed, so there is nothing to save or recalculate.
    if (viewOnly)
        return Exit::Left;
    const bool cancelRole = returnToMainMenuButtonCaption == BackPayText::CancelCaption;
    if (!cancelRole) {
        // An amount that is no number stays on the screen with its refusal,
        // before anything is written or asked.
        if (!amountsAccepted() || !periodAccepted()) {
            changed();
            return Exit::Stayed;
        }
        // The question comes before the write: a recalculation writes the
        // edits itself, and its history entry shows them.
        MsgAnswer a = MsgAnswer::No;
        if (AmountsChanged || FactorChanged)
            a = m_prompter.message(
                QStringLiteral("You have made a change but have not recalculated.  Do you want to recalculate?"),
                QStringLiteral("Warning"), MsgIcon::Warning, MsgButtons::YesNoCancel);
        if (s.RecordUnsaved && a != MsgAnswer::Yes)
            writeEdits(true);
        if (a == MsgAnswer::Cancel)
            return Exit::Stayed;
        if (a == MsgAnswer::Yes)
            finalPayPeriod();
        return Exit::Left;
    }
    MsgAnswer a = m_prompter.message(QStringLiteral("You are about to delete this record.  Do you want to continue?. "),
        QStringLiteral("Warning"), MsgIcon::Warning, MsgButtons::YesNo);
    if (a != MsgAnswer::Yes)
        return Exit::Stayed;
    runAction([this] {
        deleteStoredRecord();
        return true;
    });
    s.ResetInProgress = true;
    return Exit::Left;
}

BackPayCalc::Exit BackPayCalc::deleteRecord()
{
    if (refusedWhileViewOnly())
        return Exit::Stayed;
    MsgAnswer a = m_prompter.message(
        QStringLiteral("This record will be permanently deleted.  Are you sure you want to continue?"),
        QStringLiteral("Delete Record"), MsgIcon::Warning, MsgButtons::YesNo);
    if (a != MsgAnswer::Yes)
        return Exit::Stayed;
    runAction([this] {
        deleteStoredRecord();
        return true;
    });
    return Exit::Left;
}

void BackPayCalc::unload()
{
    if (m_rows && !deleted && !viewOnly && m_rows->hasCurrent())
        writeEdits(true);
    m_rows.reset();
    m_db.reset();
    // The last write is in: another workstation may edit the record now.
    releaseEditLock();
}

void BackPayCalc::saveFromIdentification()
{
    if (!s.RecordUnsaved || !m_rows || refusedWhileViewOnly())
        return;
    writeEdits(true);
    s.RecordUnsaved = false;
}

bool BackPayCalc::openRecord(const QString& ssn, const QString& code)
{
    if (!m_rows)
        load();
    // The lock before the rows: they are read as its last holder left them.
    LockHolder holder;
    takeEditLock(ssn, code, holder);
    s.CurrentSSN = ssn;
    s.CurrentSSNId = code;
    m_rows->setSource(QStringLiteral("[SSN]=? AND [SSNId]=?"), { ssn, code }, QStringLiteral("[Pay Period]"));
    s.ResetInProgress = true;
    m_rows->requery(RowSet::Requery::Reload);
    s.CurrentName = identifyNameLabel;
    s.CurrentMiddleName = middleNameLabel;
    if (m_rows->count() == 0) {
        releaseEditLock();
        s.ResetInProgress = false;
        m_prompter.message(QStringLiteral("No Records for this combination of SSN and Code!"),
            QStringLiteral("No Record"), MsgIcon::Information, MsgButtons::Ok);
        changed();
        return false;
    }
    LoadPayPeriodRowsFull();
    LoadPayPeriodRows();
    s.PaymentDate = PaymentDateOf(RecordHistory(*m_db, ssn, code));
    // Read under the lock: the record as its rows were read.
    if (m_lock && m_lock->onServer())
        m_version = storedVersion();
    s.ResetInProgress = false;
    accrualButtonEnabled = false;
    // The record opens on its first period, where Back leads to the factor.
    backButtonEnabled = m_rows->position() == 0;
    if (viewOnly && !readOnlyAccess)
        tellEditedElsewhere(holder);
    changed();
    return true;
}

void BackPayCalc::applyOutsideEarningsFactor()
{
    if (refusedWhileViewOnly())
        return;
    // Whether a stored row holds another factor, before the box changes the
    // current row's.
    const bool factorChanged = !s.NewRecordMode && m_db
        && !m_db->rows(QStringLiteral("SELECT 1 FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? AND [Pay Factor]<>? "
                                      "LIMIT 1"),
                    { s.CurrentSSN, s.CurrentSSNId, s.OutsideEarningsFactor })
                .empty();
    if (s.PayScreenOpened)
        setFactorBox(formatMask(s.OutsideEarningsFactor, BackPayText::FactorMask));
    if (s.NewRecordMode || !m_rows)
        return;
    const bool applied = runAction([this] {
        s.ResetInProgress = true;
        const StoredRecord before = storedRecord();
        // What the boxes hold is written first: D follows from the C stored.
        flush();
        m_rows->write();
        std::vector<PeriodFigures> periods = RecordRepository::readRows(*m_rows).periods;
        // The whole record is held to the rules before the factor changes it.
        refuseBrokenRecord(periods);
        RecordChange change;
        change.factor = s.OutsideEarningsFactor;
        ApplyRecordChange(periods, change);
        RecordRepository::writeFactor(*m_rows, periods);
        m_rows->moveFirst();
        logAction(LogAction::FactorChanged, before, false);
        s.ResetInProgress = false;
        return true;
    });
    // A new factor is a change of the record: the return asks to recalculate.
    if (applied && factorChanged) {
        FactorChanged = true;
        changed();
    }
}
