#include "services/RecordService.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "statement/ComputationLog.h"
#include "statement/RecordChanges.h"
#include "statement/StoredRecord.h"
#include "store/RecordLock.h"

CreateOutcome RecordService::create(RecordIdentity id, const RecordSetup& setup,
    const std::vector<PeriodEntry>& periods, const RateTable& rates, const std::optional<FactorTotals>& totals,
    History history)
{
    ComputeOutcome out = ComputeRecord(setup, periods, rates);
    if (auto* refused = std::get_if<Refused>(&out))
        return std::move(*refused);
    if (auto* missing = std::get_if<MissingRate>(&out))
        return *missing;
    ComputedRecord& record = std::get<ComputedRecord>(out);
    Transaction t(m_db);
    QString code = store(std::move(id), setup, record, rates, totals, history);
    t.commit();
    return CreatedRecord { std::move(code), std::move(record) };
}

QString RecordService::store(RecordIdentity id, const RecordSetup& setup, const ComputedRecord& record,
    const RateTable& rates, const std::optional<FactorTotals>& totals, History history, Database::Wait lastRows)
{
    id.code = m_repo.claimCode(id.ssn);
    m_repo.insertNew(id, setup, record, history == History::PeriodByPeriod ? Database::Wait::Now : lastRows);
    if (history == History::PeriodByPeriod)
        logEntry(id, setup, record, rates, totals);
    return id.code;
}

// The entries a record entered period by period leaves: "created" when its
// first period opens (no total yet), "period added" for each period but the
// last and "final period" for the last, each with the period's A and B and
// the record's Total Owed before and after.
void RecordService::logEntry(const RecordIdentity& id, const RecordSetup& setup, const ComputedRecord& record,
    const RateTable& rates, const std::optional<FactorTotals>& totals)
{
    const size_t n = record.periods.size();
    if (n == 0)
        return;
    LogEntry created = MakeLogEntry(LogAction::Created, id.ssn, id.code);
    created.changes = { { QStringLiteral("Pay Periods"), QString(), QStringLiteral("1") },
        { QStringLiteral("Day Back Pay Stops"), QString(), dateMasked(setup.stopDate) } };
    for (FieldChange& c : FactorTotalsChanges(std::nullopt, totals, setup.factor))
        created.changes.push_back(std::move(c));
    // The first period's row is stored when the screen opens, without totals.
    created.totalOwedAfter = 0.0;
    std::vector<LogEntry> entries;
    entries.reserve(n + 1);
    entries.push_back(std::move(created));
    const QString fingerprint = RatesFingerprint(rates);
    const QString mask = QStringLiteral("#,##0.00#######");
    for (size_t i = 0; i < n; ++i) {
        const PeriodFigures& p = record.periods[i];
        LogEntry e = MakeLogEntry(i + 1 < n ? LogAction::PeriodAdded : LogAction::FinalPeriod, id.ssn, id.code);
        const QString name = QStringLiteral("Pay Period %1 ").arg(p.payPeriod);
        e.changes = { { name + QLatin1Char('A'), QString(), formatMask(p.a, mask) },
            { name + QLatin1Char('B'), QString(), formatMask(p.b, mask) } };
        e.ratesFingerprint = fingerprint;
        e.totalOwedBefore = i == 0 ? 0.0 : record.periods[i - 1].totalOwed;
        e.totalOwedAfter = p.totalOwed;
        entries.push_back(std::move(e));
    }
    AppendLogEntries(m_db, std::move(entries));
}

namespace
{

// The entry of a whole-record action: what changed between the record read
// before and as stored now, with the record's Total Owed before and after.
void logChange(
    Database& db, LogAction action, const StoredRecord& before, std::vector<FieldChange> extra, const RateTable* rates)
{
    std::vector<FieldChange> changes = RecordChanges(before, ReadStoredRecord(db, before.ssn, before.code));
    for (FieldChange& c : extra)
        changes.push_back(std::move(c));
    LogRecordAction(db, action, before.ssn, before.code,
        before.empty() ? std::nullopt : std::optional<double>(before.totalOwed()), changes, rates);
}

} // namespace

bool RecordService::commitUnderLock(Transaction& t)
{
    // Looked at last: a lock lost while the change was written lets another
    // workstation in, and what was written here must not be stored then.
    if (m_lock && !m_lock->held())
        return false;
    t.commit();
    return true;
}

ChangeOutcome RecordService::recalculateHere(const QString& ssn, const QString& code, const RateTable& rates)
{
    const StoredRecord before = ReadStoredRecord(m_db, ssn, code);
    const StoredRecordRows stored = m_repo.read(ssn, code);
    ComputeOutcome out = RecalculateRecord(stored.periods, 0, rates);
    if (auto* refused = std::get_if<Refused>(&out))
        return std::move(*refused);
    if (auto* missing = std::get_if<MissingRate>(&out))
        return *missing;
    ComputedRecord& record = std::get<ComputedRecord>(out);
    RecordIdentity id;
    id.ssn = ssn;
    id.code = code;
    m_repo.writeRecalculated(id, stored, record);
    logChange(m_db, LogAction::Recalculated, before, {}, &rates);
    return ChangedRecord { std::move(record) };
}

ChangeOutcome RecordService::recalculate(const QString& ssn, const QString& code, std::optional<QDate> stopDate,
    const RateTable& rates, const QDate& earliest)
{
    if (stopDate) {
        bool leap = false;
        if (LookUpDailyRate(rates, *stopDate, leap) == 0)
            return Refused { { { Rule::NoRateAtStopDate, 0, Field::None, { stopDate->toJulianDay() } } } };
        if (*stopDate < earliest)
            return Refused { { { Rule::StopDateTooEarly, 0, Field::None, { earliest.toJulianDay() } } } };
    }
    Transaction t(m_db);
    if (!m_repo.exists(ssn, code))
        return RecordGone {};
    if (stopDate) {
        const StoredRecord before = ReadStoredRecord(m_db, ssn, code);
        m_repo.setStopDate(ssn, code, *stopDate);
        logChange(m_db, LogAction::StopDateChanged, before, {}, nullptr);
    }
    ChangeOutcome out = recalculateHere(ssn, code, rates);
    if (std::holds_alternative<ChangedRecord>(out) && !commitUnderLock(t))
        return EditLockLost {};
    return out;
}

ChangeOutcome RecordService::changeFactor(const QString& ssn, const QString& code, double factor,
    const std::optional<FactorTotals>& totals, const RateTable& rates)
{
    Transaction t(m_db);
    if (!m_repo.exists(ssn, code))
        return RecordGone {};
    StoredRecordRows stored = m_repo.read(ssn, code);
    // The whole record is held to the rules first: a B below A stored in any
    // period is refused as such, whatever the factor.
    if (std::optional<Refusal> no = StoredRecordRefusal(stored.periods))
        return Refused { { std::move(*no) } };
    std::vector<double> grossBackPay;
    grossBackPay.reserve(stored.periods.size());
    for (const PeriodFigures& p : stored.periods)
        grossBackPay.push_back(p.c);
    if (const std::optional<Refusal> no = FactorRefusal(grossBackPay, factor))
        return Refused { { *no } };
    const bool changed = m_repo.hasOtherFactor(ssn, code, factor);
    const StoredRecord before = ReadStoredRecord(m_db, ssn, code);
    RecordChange change;
    change.factor = factor;
    ApplyRecordChange(stored.periods, change);
    m_repo.setFactor(ssn, code, stored.periods);
    // The totals the new factor was worked out from, beside those of the
    // factor it replaced.
    const std::optional<FactorTotals> was = RecordedFactorTotals(RecordHistory(m_db, ssn, code), before.factor);
    logChange(m_db, LogAction::FactorChanged, before, FactorTotalsChanges(was, totals, factor), nullptr);
    ChangeOutcome out = ChangedRecord { ComputedRecord { stored.periods, {}, {} } };
    if (changed)
        out = recalculateHere(ssn, code, rates);
    if (std::holds_alternative<ChangedRecord>(out) && !commitUnderLock(t))
        return EditLockLost {};
    return out;
}

WriteStatus RecordService::setPaymentDate(const QString& ssn, const QString& code, std::optional<QDate> paymentDate)
{
    Transaction t(m_db);
    if (!m_repo.exists(ssn, code))
        return WriteStatus::Gone;
    const std::optional<QDate> was = PaymentDateOf(RecordHistory(m_db, ssn, code));
    if (was == paymentDate)
        return WriteStatus::Unchanged;
    LogRecordAction(m_db, LogAction::PaymentDateSet, ssn, code, std::nullopt,
        { { QStringLiteral("Payment Date"), was ? dateMasked(*was) : QString(),
            paymentDate ? dateMasked(*paymentDate) : QString() } },
        nullptr);
    return commitUnderLock(t) ? WriteStatus::Done : WriteStatus::LockLost;
}

RecordService::Removed RecordService::remove(const QString& ssn, const QString& code)
{
    Transaction t(m_db);
    if (!m_repo.exists(ssn, code))
        return { WriteStatus::Gone, 0 };
    const StoredRecord before = ReadStoredRecord(m_db, ssn, code);
    m_repo.remove(ssn, code);
    LogRecordAction(m_db, LogAction::Deleted, ssn, code,
        before.empty() ? std::nullopt : std::optional<double>(before.totalOwed()),
        { { QStringLiteral("Pay Periods"), QString::number(before.periods.size()), QString() } }, nullptr);
    if (!commitUnderLock(t))
        return { WriteStatus::LockLost, 0 };
    return { WriteStatus::Done, int(before.periods.size()) };
}
