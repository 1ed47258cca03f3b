#pragma once
// What an action changed in a record, as the log of computations keeps it:
// the record read before and after the action, compared field by field on
// what a clerk enters or sets (A and B of each period, D where the factor
// moved it, the interest stop date, the outside earnings factor) and on the
// periods added or removed. The computed figures (interest, running totals)
// are not listed: Total Owed before and after stands for them.

#include "statement/ComputationLog.h"
#include "statement/StoredRecord.h"

#include <vector>

// Field names: "Pay Periods", "Day Back Pay Stops", "Pay Factor", and
// "Pay Period N A" (B, D) for the amounts of period N.
std::vector<FieldChange> RecordChanges(const StoredRecord& before, const StoredRecord& after);
