#include "core/engine/Rounding.h"

#include "core/text/Numbers.h"

namespace Rounding
{

double roundTo9(double v)
{
    static const QString mask = QStringLiteral("###0.00#######");
    return roundViaMask(v, mask);
}

double roundToCents(double v)
{
    static const QString mask = QStringLiteral("0.00");
    return roundViaMask(v, mask);
}

double roundFactor(double v)
{
    static const QString mask = QStringLiteral("#0.000000000");
    return roundViaMask(v, mask);
}

double roundDailyRate(double v)
{
    static const QString mask = QStringLiteral("#0.000000000");
    return roundViaMask(v, mask);
}

double roundTo11(double v)
{
    static const QString mask = QStringLiteral("##0.00000000000");
    return roundViaMask(v, mask);
}

double roundTo15Digits(double v)
{
    return readLocaleNumber(plainNumber(v)).value_or(0.0);
}

} // namespace Rounding
