#pragma once
// The named rounding steps of the computations. Each equals, bit for bit,
// rendering the value through its mask and reading the text back (the
// conventions of formatMask: 15 significant digits first, then half away from
// zero on the exact binary value); masks are otherwise only for what is shown.

namespace Rounding
{

// Nine decimals: the change rules, the balances, the interest.
double roundTo9(double v);
// Cents: an amount box left by the clerk, the report's totals.
double roundToCents(double v);
// Nine decimals as the factor box shows the outside earnings factor.
double roundFactor(double v);
// Nine decimals of a daily rate as [Report] keeps it.
double roundDailyRate(double v);
// Eleven decimals: [Report]'s Cum Int Owed.
double roundTo11(double v);
// Fifteen significant digits: a value as its plain number text reads back.
double roundTo15Digits(double v);

} // namespace Rounding
