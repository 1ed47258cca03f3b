/*
 * Carries the two outside earnings totals through a record's history and into the statement.
 * FactorTotalsChanges turns newly entered totals into log changes, RecordedFactorTotals later
 * rebuilds them from the logged texts, and FactorStatementLine words the result. Both of the first
 * two drop totals that do not give the factor at hand, so the field names and the text form of an
 * amount are what the writing and reading sides must share.
 */
#include "statement/FactorTotals.h"

#include "core/text/Numbers.h"

namespace
{

QString amount(double v)
{
    return formatMask(v, QStringLiteral("#,##0.00#######"));
}

// A deletion counts too: history outlives the record, so entries older than it belong to an
// earlier record under the same SSN and code.
bool beginsRecord(const LogEntry& e)
{
    return e.action == LogActionText(LogAction::Created) || e.action == LogActionText(LogAction::ImportedBySettlement)
        || e.action == LogActionText(LogAction::Deleted);
}

} // namespace

QString FactorGrossField()
{
    return QStringLiteral("Total Gross Back Pay Owed");
}

QString FactorOutsideField()
{
    return QStringLiteral("Total Outside Earnings");
}

std::vector<FieldChange> FactorTotalsChanges(
    const std::optional<FactorTotals>& before, const std::optional<FactorTotals>& entered, double factor)
{
    std::vector<FieldChange> out;
    if (!entered || !TotalsGiveFactor(*entered, factor))
        return out;
    auto note = [&](const QString& field, std::optional<double> was, double now) {
        // Compared exactly, not to the cent; a total with no known earlier value is logged with an
        // empty "before".
        if (!was || *was != now)
            out.push_back({ field, was ? amount(*was) : QString(), amount(now) });
    };
    note(FactorGrossField(), before ? std::optional<double>(before->grossBackPayOwed) : std::nullopt,
        entered->grossBackPayOwed);
    note(FactorOutsideField(), before ? std::optional<double>(before->outsideEarnings) : std::nullopt,
        entered->outsideEarnings);
    return out;
}

std::optional<FactorTotals> RecordedFactorTotals(const std::vector<LogEntry>& history, double factor)
{
    // An entry lists only the totals that changed: each is taken from the
    // newest entry that lists it.
    QString gross, outside;
    // Newest entry first. If "created" lists 2,100.00 and 210.00 and a later entry lists only
    // outside earnings 420.00, the result is 2,100.00 and 420.00.
    for (auto it = history.rbegin(); it != history.rend() && (gross.isEmpty() || outside.isEmpty()); ++it) {
        for (const FieldChange& c : it->changes) {
            if (gross.isEmpty() && c.field == FactorGrossField())
                gross = c.after;
            else if (outside.isEmpty() && c.field == FactorOutsideField())
                outside = c.after;
        }
        // Tested after the entry's changes are read, because the entry that begins a record can
        // itself list the totals.
        if (beginsRecord(*it))
            break;
    }
    const std::optional<FactorTotals> t = ReadFactorTotals(gross, outside);
    if (t && TotalsGiveFactor(*t, factor))
        return t;
    return std::nullopt;
}

QString FactorStatementLine(double factor, const std::optional<FactorTotals>& totals)
{
    QString line = factor == 0
        ? QStringLiteral("Outside earnings factor: none (no outside earnings were deducted, D equals C)")
        : QStringLiteral("Outside earnings factor: %1").arg(formatMask(factor, QStringLiteral("0.00##########")));
    // With factor 0 and no totals the sentence simply ends: nothing was deducted, so no missing
    // totals need mentioning.
    if (totals)
        line += QStringLiteral(" (total gross back pay owed %1, total outside earnings %2)")
                    .arg(amount(totals->grossBackPayOwed), amount(totals->outsideEarnings));
    else if (factor != 0)
        line += QStringLiteral("; the two totals it was worked out from (total gross back pay owed and total "
                               "outside earnings) were not recorded for this record");
    return line + QLatin1Char('.');
}
