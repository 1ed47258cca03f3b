#include "core/engine/FactorTotals.h"

#include "core/text/Numbers.h"

namespace
{

const QString kNineDecimals = QStringLiteral("0.000000000");

} // namespace

std::optional<FactorTotals> ReadFactorTotals(const QString& gross, const QString& outside)
{
    const std::optional<double> g = readLocaleNumber(gross);
    const std::optional<double> o = readLocaleNumber(outside);
    if (!g || !o)
        return std::nullopt;
    return FactorTotals { *g, *o };
}

double FactorOf(const FactorTotals& t)
{
    if (t.grossBackPayOwed == 0 || t.outsideEarnings == 0)
        return 0;
    return readLeadingNumber(formatMask(t.outsideEarnings / t.grossBackPayOwed, kNineDecimals));
}

bool TotalsGiveFactor(const FactorTotals& t, double factor)
{
    return formatMask(FactorOf(t), kNineDecimals) == formatMask(factor, kNineDecimals);
}
