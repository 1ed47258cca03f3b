/*
 * Decides whether a settlement employee is already stored, by comparing entries rather than
 * computed results. The case's texts are first turned into the dates, factor and cents a record
 * would hold; then the SSN's stored rows are read, grouped by code, and each group is held against
 * them. A case that can't be turned into such values counts as not stored, which leaves its
 * refusal to the caller's later checks.
 */
#include "payperiods/SettlementRepeat.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "setup/RecordSetup.h"
#include "store/Database.h"

#include <QDate>
#include <cmath>
#include <optional>
#include <vector>

namespace
{

// An amount as the record holds it after the box is left: in cents.
std::optional<qint64> cents(const QString& typed)
{
    const auto v = readLocaleNumber(typed);
    if (!v)
        return std::nullopt;
    return qint64(std::llround(*v * 100));
}

struct Expected {
    int periods = 0;
    QDate firstStart, firstEnd, firstPay, lastStart, stop;
    double factor = 0;
    std::vector<std::pair<qint64, qint64>> amounts; // A and B in cents
};

// What the record screens would store for the case; nullopt when they would
// refuse it before storing anything comparable.
std::optional<Expected> expected(const NewRecordCase& c)
{
    Expected e;
    const int days = toInt16(readLeadingNumber(c.general.daysInPayPeriod)).value_or(0);
    const int lag = toInt16(readLeadingNumber(c.general.daysBetween)).value_or(0);
    const auto first = readDate(c.general.firstPeriodStart);
    const auto last = readDate(c.general.lastPeriodStart);
    const auto stop = readDate(c.general.interestStopDate);
    if (days <= 0 || !first || !last || !stop)
        return std::nullopt;
    e.periods = int(c.periods.size());
    e.firstStart = *first;
    // The start day counts as day one, hence days - 1: 14 days from January 1 end on January 14,
    // and a lag of 7 puts the pay date on January 21.
    e.firstEnd = first->addDays(days - 1);
    e.firstPay = e.firstEnd.addDays(lag);
    e.lastStart = *last;
    e.stop = *stop;
    // Without outside earnings the factor stays 0. Otherwise it is read back from its text, so it
    // has just the digits that text carries.
    if (c.hasOutsideEarnings)
        e.factor = readLeadingNumber(OutsideEarningsFactorText(c.totalGrossBackPayOwed, c.totalOutsideEarnings));
    for (const auto& [a, b] : c.periods) {
        const auto ca = cents(a.isEmpty() ? QStringLiteral("0") : a);
        const auto cb = cents(b.isEmpty() ? QStringLiteral("0") : b);
        if (!ca || !cb)
            return std::nullopt;
        e.amounts.emplace_back(*ca, *cb);
    }
    return e;
}

struct Stored {
    QString code;
    std::vector<QVariantList> rows;
};

bool repeats(const Stored& r, const Expected& e)
{
    // The empty test protects front() and back() below, since a case without periods would match
    // zero rows.
    if (int(r.rows.size()) != e.periods || r.rows.empty())
        return false;
    // Columns: Pay Period, Starts, Ends, Pay Date, A, B, stop date, factor.
    const QVariantList& first = r.rows.front();
    if (fromIso(first[1].toString()) != e.firstStart || fromIso(first[2].toString()) != e.firstEnd
        || fromIso(first[3].toString()) != e.firstPay || fromIso(r.rows.back()[1].toString()) != e.lastStart)
        return false;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const QVariantList& row = r.rows[i];
        // Rows come sorted by pay period, so row i must be period i + 1; periods 1, 2, 2 fail at
        // the third row.
        if (row[0].toInt() != int(i) + 1 || fromIso(row[6].toString()) != e.stop
            || std::fabs(row[7].toDouble() - e.factor) > 1e-12)
            return false;
        if (std::llround(row[4].toDouble() * 100) != e.amounts[i].first
            || std::llround(row[5].toDouble() * 100) != e.amounts[i].second)
            return false;
    }
    return true;
}

} // namespace

QString AlreadyImportedAs(Database& db, const NewRecordCase& c)
{
    const auto want = expected(c);
    if (!want)
        return QString();
    std::vector<Stored> records;
    db.forEach(QStringLiteral("SELECT [SSNId],[Pay Period],[Starts],[Ends],[Pay Date],[Tot Gross Paid],"
                              "[Corrected Tot Gross],[Day Back Pay Stops],[Pay Factor] FROM [Back Pay] "
                              "WHERE [SSN]=? ORDER BY [SSNId],[Pay Period]"),
        { c.id.ssn }, [&records](const QSqlQuery& q) {
            const QString code = q.value(0).toString();
            // Starting a new group on a change of code relies on the query's ORDER BY [SSNId];
            // unsorted rows would split one record into several.
            if (records.empty() || records.back().code != code)
                records.push_back({ code, {} });
            QVariantList row;
            // Column 0 is the code, so row[0] in repeats() is query column 1.
            for (int i = 1; i <= 8; ++i)
                row << q.value(i);
            records.back().rows.push_back(row);
        });
    // If several codes match, the first in [SSNId] order is returned.
    for (const Stored& r : records)
        if (repeats(r, *want))
            return r.code;
    return QString();
}
