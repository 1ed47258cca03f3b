#pragma once
// The outside earnings totals (core/engine/FactorTotals.h) in a record's
// history. The record's rows keep only the factor; the
// totals travel in the history: the entry of the action that set the factor
// (created, imported by group settlement, factor changed) lists them among
// its changes, and the statement reads them back from there.

#include "core/engine/FactorTotals.h"
#include "statement/ComputationLog.h"

#include <QString>
#include <optional>
#include <vector>

// The names of the two fields in a log entry's changes.
QString FactorGrossField(); // "Total Gross Back Pay Owed"
QString FactorOutsideField(); // "Total Outside Earnings"

// The changes to log for totals entered with an action that set the factor
// to `factor`: one per total that differs from `before` (the totals of the
// factor the record had, if known). None when nothing was entered or the
// totals do not give `factor`.
std::vector<FieldChange> FactorTotalsChanges(
    const std::optional<FactorTotals>& before, const std::optional<FactorTotals>& entered, double factor);

// The totals of the record's factor: each as the newest entry of its history
// (oldest first, as RecordHistory gives it) that lists it holds it, looked
// for back to the entry that began the record. nullopt when the history does
// not hold both, or when they do not give `factor` (the factor was set since
// by a road that did not record them).
std::optional<FactorTotals> RecordedFactorTotals(const std::vector<LogEntry>& history, double factor);

// The statement's sentence on the factor, with its totals, or with the note
// that they were not recorded:
//   "Outside earnings factor: 0.1 (total gross back pay owed 2,100.00, total
//    outside earnings 210.00)."
QString FactorStatementLine(double factor, const std::optional<FactorTotals>& totals);
