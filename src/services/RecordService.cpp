#include "services/RecordService.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "statement/ComputationLog.h"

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
    AppendLogEntry(m_db, created);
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
        AppendLogEntry(m_db, e);
    }
}
