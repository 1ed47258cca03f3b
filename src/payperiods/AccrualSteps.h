#pragma once
// What one accrual leaves in the record: a report row per step and the
// figures of its period's row. The pay period screen's computations and the
// record engine (core/engine/RecordEngine.h) work out the same figures.

#include "app/AppState.h"
#include "core/engine/AccrualEngine.h"
#include "payperiods/PayRecord.h"
#include "store/Database.h"

enum class AccrualKind { Period, Recalc, Final };

struct AccrualPlan {
    AccrualKind kind;
    Period period;
    double interestBase; // interest is the balance minus this
    double cumAdjGross; // as the row and the report show it
    int daysAfterSplit; // the row's day count after a split
};

// The value of a field shown as plain number text (15 significant digits).
double PlainValue(double v);

// True when the plan's running total and the accrual's balance are amounts a
// record may carry; a plan that fails is refused before anything is stored.
bool AccrualInRange(const AccrualPlan& plan, const Accrual::Result& res);

// Appends the accrual's steps to [Report] (clearing the record's steps first
// when s.ReportNeedsReset) and returns the figures of the period's row. Keeps
// the running sum of C (s.CumulativeAmounts[1]) and the last rate in `s`.
// With `later`, the steps are added to it instead, for the caller to store.
PeriodResult StoreAccrualSteps(Database& db, AppState& s, const AccrualPlan& plan, const Accrual::Result& res,
    std::vector<ReportStep>* later = nullptr);
