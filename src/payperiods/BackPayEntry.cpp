// The pay period screen's entry of a new record: load and activation, the
// first period, the entry checks and Add New Pay Period.

#include "payperiods/BackPayCalc.h"
#include "payperiods/RefusalText.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "setup/RecordSetup.h"

// ---------------------------------------------------------------------------
// Load, activation and the periods of a new record

void BackPayCalc::load()
{
    m_db = std::make_unique<Database>(s.DatabasePath);
    m_rows = std::make_unique<RowSet>(*m_db, QStringLiteral("Back Pay"), BackPayColumns());
    m_rows->onReposition = [this] { reposition(); };
    m_rows->onRowWritten = [this](int row) { rebuildRow(row); };
    s.ResetInProgress = true;
    // The row set starts empty: a new record begins its first row at once, and
    // a found record sets its own selection.
    m_rows->setSource(QStringLiteral("1=0"), {}, QString());
    m_rows->requery();
    s.PayPeriodRows.clear();
    accrualButtonEnabled = false;
    backButtonEnabled = false;
    beginDateLabel.clear();
    endDateLabel.clear();
    dateButtonsEnabled = true;
    finalPayPeriodButtonCaption = BackPayText::FinalCaption;
    if (s.NewRecordMode) {
        nextPayPeriodButtonEnabled = true;
        navigatorVisible = false;
        s.RecordUnsaved = true;
        returnToMainMenuButtonCaption = BackPayText::CancelCaption;
    } else {
        finalPayPeriodButtonCaption = BackPayText::RecalcCaption;
        nextPayPeriodButtonEnabled = false;
        navigatorVisible = true;
        returnToMainMenuButtonCaption = BackPayText::SaveCaption;
        s.ResetInProgress = false;
    }
    AmountsChanged = false;
    FactorChanged = false;
    changed();
}

void BackPayCalc::activate()
{
    if (s.NewRecordMode && !s.PayScreenInitialised) {
        const bool stored = runAction([this] {
            beginFirstPayPeriod();
            return true;
        });
        // The stored record is this workstation's to edit; should another
        // one have opened it in the meantime, this one only views it.
        if (stored) {
            LockHolder holder;
            takeEditLock(s.CurrentSSN, s.CurrentSSNId, holder);
            if (m_lock && m_lock->onServer())
                m_version = storedVersion();
            if (viewOnly && !readOnlyAccess)
                tellEditedElsewhere(holder);
        }
    }
    runActivationSteps();
    changed();
}

// The record's code is taken in the transaction that stores its first period.
void BackPayCalc::claimRecordCode()
{
    s.CurrentSSNId = ClaimSSNId(*m_db, s.CurrentSSN);
}

// The boxes of a new period: its dates, the record's texts and the factor.
void BackPayCalc::fillNewPeriod(const QDate& start)
{
    identifyNameLabel = s.CurrentName;
    middleNameLabel = s.CurrentMiddleName;
    ssnShownLabel = s.CurrentSSN;
    ssnIdLabel = s.CurrentSSNId;
    m_bind.labelsDirty = true;
    PeriodStartDate = start;
    set(Box::PayPeriod, QString::number(s.CurrentPayPeriod));
    set(Box::Starts, dateMasked(start));
    const QDate ends = start.addDays(s.DaysPerPayPeriod - 1);
    set(Box::Ends, dateMasked(ends));
    set(Box::PayDate, dateMasked(ends.addDays(s.PayDateLag)));
    set(Box::StopDate, dateMasked(s.InterestStopDate));
    set(Box::Days, QString::number(s.DaysPerPayPeriod));
    set(Box::MName, s.CurrentMiddleName);
    set(Box::Agency, s.CurrentAgency);
    set(Box::Note, s.CurrentNotes);
    outsideEarningsFactorBox = formatMask(s.OutsideEarningsFactor, BackPayText::FactorMask);
    m_bind.factorDirty = true;
}

void BackPayCalc::beginFirstPayPeriod()
{
    claimRecordCode();
    m_rows->beginNew();
    loadTextsFromRow();
    identificationSaveEnabled = true;
    if (s.CurrentPayPeriod == 0)
        s.CurrentPayPeriod = 1;
    fillNewPeriod(s.FirstPeriodStart);
    writeRow();
    m_rows->setSource(
        QStringLiteral("[SSN]=? AND [SSNId]=?"), { s.CurrentSSN, s.CurrentSSNId }, QStringLiteral("[Pay Period]"));
    m_rows->requery(RowSet::Requery::Reload);
    LoadPayPeriodRowsFull();
    LoadPayPeriodRows();
    m_rows->moveLast();
    logPeriodEntry(LogAction::Created, std::nullopt);
    s.ResetInProgress = false;
}

void BackPayCalc::runActivationSteps()
{
    s.PayScreenInitialised = true;
    s.PayScreenOpened = true;
    AmountsChanged = false;
    if (m_rows && m_rows->hasCurrent()) {
        showRounded(Box::A);
        showRounded(Box::B);
    }
}

bool BackPayCalc::addNewPayPeriod()
{
    if (refusedWhileViewOnly())
        return false;
    BusyPointer busy(m_prompter);
    if (!checkEntries(false)) {
        changed();
        return false;
    }
    return runAction([this] {
        s.ResetInProgress = true;
        const std::optional<double> totalBefore
            = logActions ? StoredTotalOwed(*m_db, s.CurrentSSN, s.CurrentSSNId) : std::nullopt;
        writeRow();
        LoadPayPeriodRows();
        m_rows->moveLast();
        accrueLatestPeriod(false);
        logPeriodEntry(LogAction::PeriodAdded, totalBefore);
        runActivationSteps();
        s.RecordUnsaved = true;
        flush();
        // The new period carries A and B of the last one; C and D follow
        // from them by the change rules, as if the clerk had typed them.
        const Period last = PeriodAt(*m_rows, m_rows->count() - 1);
        m_rows->beginNew();
        loadTextsFromRow();
        s.CurrentPayPeriod = int16_t(s.CurrentPayPeriod + 1);
        fillNewPeriod(PeriodStartDate.addDays(s.DaysPerPayPeriod));
        const QString amountMask = QStringLiteral("##0.00#######");
        set(Box::A, formatMask(last.a, amountMask));
        set(Box::B, formatMask(last.b, amountMask));
        s.ResetInProgress = false;
        runChangeRules(Box::B);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Entry checks shared by Add New Pay Period and This is Final Pay Period.

bool BackPayCalc::checkEntries(bool finalButton)
{
    bool result = true;
    for (int i = Box::PayPeriod; i <= Box::PayDate; ++i) {
        if (shown(i).trimmed().isEmpty()) {
            MsgAnswer a = m_prompter.message(
                QStringLiteral("All date fields must be completed before adding a new pay period."),
                QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel);
            if (a == MsgAnswer::Cancel)
                return false;
            result = false;
        }
    }
    // The record engine's checks of the period, on the D the screen shows.
    for (const Refusal& r : PeriodRefusals(
             recordSetup(), s.CurrentPayPeriod, readLeadingNumber(shown(Box::D)), finalButton, m_rows->count())) {
        m_prompter.message(RefusalMessage(r));
        // Recalculate Interest on the edit screen lands on the B at fault.
        if (r.rule == Rule::AdjustedNegative && !s.NewRecordMode)
            faultBox = Box::B;
        result = false;
    }
    return result && amountsAccepted();
}

// The amount columns hold numbers within the record's limits: anything else
// is refused here rather than stored.
bool BackPayCalc::amountsAccepted()
{
    for (int i : { Box::A, Box::B }) {
        if (const std::optional<Rule> rule = AmountRule(ReadAmountEntry(shown(i)))) {
            m_prompter.message(RefusalMessage({ *rule, s.CurrentPayPeriod, i == Box::A ? Field::A : Field::B, {} }));
            return false;
        }
    }
    return true;
}

// The period shown is held to the rule it met when it was entered: an edit
// that leaves B below A (D below 0) is refused before it is written, with the
// focus on B.
bool BackPayCalc::periodAccepted()
{
    if (s.NewRecordMode || viewOnly || !m_rows || !m_rows->hasCurrent())
        return true;
    // The rule every stored period is held to, on the amounts shown.
    PeriodFigures p;
    p.a = amountOf(Box::A);
    p.b = amountOf(Box::B);
    const ChangeRules rules = ApplyChangeRulesTo(p.a, p.b, s.OutsideEarningsFactor);
    p.c = rules.c;
    p.d = rules.d;
    const std::optional<Refusal> no = StoredPeriodRefusal(p, m_rows->position() + 1);
    if (!no)
        return true;
    m_prompter.message(RefusalMessage(*no));
    faultBox = refusedFor(*no).box;
    return false;
}
