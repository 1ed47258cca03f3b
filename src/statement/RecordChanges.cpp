/*
 * Compares two readings of a record and lists the differences as texts for the log. The
 * record-wide fields come first, then the amounts of each pay period, matched by period number and
 * not by position. A side that lacks the record or the period gives empty text, which marks an
 * addition or a removal.
 */
#include "statement/RecordChanges.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"

#include <map>

namespace
{

QString amount(double v)
{
    return formatMask(v, QStringLiteral("#,##0.00#######"));
}

QString date(const QDate& d)
{
    return d.isValid() ? dateMasked(d) : QString();
}

} // namespace

std::vector<FieldChange> RecordChanges(const StoredRecord& before, const StoredRecord& after)
{
    std::vector<FieldChange> out;
    auto note = [&](const QString& field, const QString& was, const QString& now) {
        // The formatted texts are compared, so amounts that differ only beyond the ninth decimal
        // count as unchanged.
        if (was != now)
            out.push_back({ field, was, now });
    };
    auto count = [](const StoredRecord& r) { return r.empty() ? QString() : QString::number(r.periods.size()); };
    note(QStringLiteral("Pay Periods"), count(before), count(after));
    note(QStringLiteral("Day Back Pay Stops"), before.empty() ? QString() : date(before.stopDate),
        after.empty() ? QString() : date(after.stopDate));
    note(QStringLiteral("Pay Factor"), before.empty() ? QString() : plainNumber(before.factor),
        after.empty() ? QString() : plainNumber(after.factor));
    // Keyed by period number, so the changes come out in ascending order; a pointer stays null
    // where that side lacks the period. The pointers refer into `before` and `after`, which
    // outlive the map.
    std::map<int, std::pair<const StoredPeriod*, const StoredPeriod*>> periods;
    for (const StoredPeriod& p : before.periods)
        periods[p.period].first = &p;
    for (const StoredPeriod& p : after.periods)
        periods[p.period].second = &p;
    for (const auto& [n, pair] : periods) {
        const StoredPeriod* was = pair.first;
        const StoredPeriod* now = pair.second;
        const QString name = QStringLiteral("Pay Period %1 ").arg(n);
        // For an added period, A of 2100 is logged as empty before and "2,100.00" after.
        note(name + QLatin1Char('A'), was ? amount(was->a) : QString(), now ? amount(now->a) : QString());
        note(name + QLatin1Char('B'), was ? amount(was->b) : QString(), now ? amount(now->b) : QString());
        note(name + QLatin1Char('D'), was ? amount(was->d) : QString(), now ? amount(now->d) : QString());
    }
    return out;
}
