#include "statement/StatementSteps.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "core/engine/AccrualEngine.h"
#include "store/Database.h"

#include <cmath>
#include <map>

namespace
{

struct StoredStep {
    QDate start;
    int days = 0;
    double dailyRate = 0;
    bool leapYear = false;
    double totalOwed = 0;
};

// The record's report rows, grouped by pay period in the order written.
std::map<int, std::vector<StoredStep>> storedSteps(Database& db, const StoredRecord& r)
{
    std::map<int, std::vector<StoredStep>> out;
    if (!db.hasTable(QStringLiteral("Report")))
        return out;
    db.forEach(QStringLiteral("SELECT [Pay Period],[Pay Date],[No Days Per Pay Period],[Int Rate],[Leap Yr],"
                              "[Total Owed] FROM [Report] WHERE [SSN] = ? AND [SSNId] = ? ORDER BY rowid"),
        { r.ssn, r.code }, [&](const QSqlQuery& q) {
            out[q.value(0).toInt()].push_back({ fromIso(q.value(1).toString()), q.value(2).toInt(),
                q.value(3).toDouble(), q.value(4).toInt() != 0, q.value(5).toDouble() });
        });
    return out;
}

// The annual rate (per cent) a step's stored daily rate was looked up from:
// the table's entry in force on the step's first day when it gives that daily
// rate; otherwise the rate the daily rate was worked out from (daily rate x
// the days of the year, to the hundredth of a per cent: the daily rate keeps
// nine decimals of rate / 36,500 or / 36,600, which tells every rate of two
// decimals from its neighbours), and `changed` is set.
double annualRateOf(const RateTable& rates, const StoredStep& s, bool& changed)
{
    if (TableGivesStepRate(rates, s.start, s.dailyRate, s.leapYear))
        return AnnualRateAt(rates, s.start);
    changed = true;
    return std::round(s.dailyRate * (s.leapYear ? 36600.0 : 36500.0) * 100.0) / 100.0;
}

} // namespace

bool TableGivesStepRate(const RateTable& rates, const QDate& start, double dailyRate, bool leapYear)
{
    bool leap = false;
    const double daily = LookUpDailyRate(rates, start, leap);
    return daily != 0 && daily == dailyRate && leap == leapYear;
}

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
        double balance = previousTotal + p.d;
        previousTotal = p.totalOwed;
        auto it = stored.find(p.period);
        if (it == stored.end() || it->second.empty())
            continue;
        PeriodSteps ps;
        ps.period = p.period;
        // Each step at the rate it was computed with, as its row holds it.
        for (const StoredStep& s : it->second) {
            const double factor = Accrual::growth(s.dailyRate, s.days);
            const double after = Accrual::round9(balance * factor);
            ps.steps.push_back({ s.start, s.days, annualRateOf(rates, s, out.ratesChanged), s.dailyRate, s.leapYear,
                factor, balance, after });
            if (formatMask(after, QStringLiteral("0.00")) != formatMask(s.totalOwed, QStringLiteral("0.00")))
                out.matchesStored = false;
            balance = after;
        }
        out.periods.push_back(ps);
    }
    return out;
}
