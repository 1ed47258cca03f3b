#include "statement/StatementSteps.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "core/engine/AccrualEngine.h"
#include "store/Database.h"

#include <map>

namespace
{

// The rate table lacks a rate the computation had.
struct RateGone {
};

struct StoredStep {
    QDate start;
    int days = 0;
    double dailyRate = 0;
    double totalOwed = 0;
};

// The record's report rows, grouped by pay period in the order written.
std::map<int, std::vector<StoredStep>> storedSteps(Database& db, const StoredRecord& r)
{
    std::map<int, std::vector<StoredStep>> out;
    if (!db.hasTable(QStringLiteral("Report")))
        return out;
    db.forEach(QStringLiteral("SELECT [Pay Period],[Pay Date],[No Days Per Pay Period],[Int Rate],[Total Owed] "
                              "FROM [Report] WHERE [SSN] = ? AND [SSNId] = ? ORDER BY rowid"),
        { r.ssn, r.code }, [&](const QSqlQuery& q) {
            out[q.value(0).toInt()].push_back(
                { fromIso(q.value(1).toString()), q.value(2).toInt(), q.value(3).toDouble(), q.value(4).toDouble() });
        });
    return out;
}

} // namespace

double AnnualRateAt(const RateTable& rates, const QDate& d)
{
    for (const RateEntry& e : rates)
        if (e.effectiveDate.addMonths(3) > d)
            return e.annualRate;
    return 0;
}

RecordSteps ReplayRecordSteps(Database& db, const StoredRecord& record, const RateTable& rates)
{
    RecordSteps out;
    const std::map<int, std::vector<StoredStep>> stored = storedSteps(db, record);
    double previousTotal = 0;
    for (const StoredPeriod& p : record.periods) {
        const double balance = previousTotal + p.d;
        previousTotal = p.totalOwed;
        auto it = stored.find(p.period);
        if (it == stored.end() || it->second.empty())
            continue;
        const std::vector<StoredStep>& rows = it->second;
        int days = 0;
        for (const StoredStep& s : rows)
            days += s.days;
        PeriodSteps ps;
        ps.period = p.period;
        Accrual::Result res;
        try {
            res = Accrual::AccrueBalance(rates, { rows.front().start, days, balance, QDate() },
                [](const QDate&, bool) { throw RateGone(); });
        } catch (const RateGone&) {
            out.matchesStored = false; // a rate the computation had is gone
            continue;
        }
        double before = balance;
        for (const Accrual::Step& s : res.steps) {
            ps.steps.push_back({ s.start, s.days, AnnualRateAt(rates, s.start), s.dailyRate, s.leapYear, s.factor,
                before, s.balance });
            before = s.balance;
        }
        if (res.steps.size() != rows.size()) {
            out.matchesStored = false;
        } else {
            for (size_t i = 0; i < rows.size(); ++i) {
                const Accrual::Step& s = res.steps[i];
                if (s.start != rows[i].start || s.days != rows[i].days
                    || formatMask(s.dailyRate, QStringLiteral("0.000000000"))
                        != formatMask(rows[i].dailyRate, QStringLiteral("0.000000000"))
                    || formatMask(s.balance, QStringLiteral("0.00"))
                        != formatMask(rows[i].totalOwed, QStringLiteral("0.00")))
                    out.matchesStored = false;
            }
        }
        out.periods.push_back(ps);
    }
    return out;
}
