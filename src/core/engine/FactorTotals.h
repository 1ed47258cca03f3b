#pragma once
// The two totals an outside earnings factor is worked out from: the total
// gross back pay owed and the total outside earnings (factor = outside /
// gross, to nine decimals).

#include <QString>
#include <optional>

struct FactorTotals {
    double grossBackPayOwed = 0;
    double outsideEarnings = 0;
    bool operator==(const FactorTotals& o) const
    {
        return grossBackPayOwed == o.grossBackPayOwed && outsideEarnings == o.outsideEarnings;
    }
};

// The totals as typed (screen boxes, case file, settlement columns): nullopt
// unless both are numbers.
std::optional<FactorTotals> ReadFactorTotals(const QString& gross, const QString& outside);

// The factor the totals give, as the outside earnings screen works it out:
// 0 when either total is 0.
double FactorOf(const FactorTotals& t);

// Whether the totals give `factor` (compared to nine decimals).
bool TotalsGiveFactor(const FactorTotals& t, double factor);
