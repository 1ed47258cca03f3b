#pragma once
// The accrual steps of a record's last computation, as the accrual engine
// takes them: for each pay period, the accrual its [Report] rows record (its
// start, the pay date or the start of its final accrual, and its days in
// all) is run again through Accrual::AccrueBalance from the balance the
// computation started it with (the Total Owed of the period before plus the
// period's D), which gives every step's rate, factor and balance. Nothing is
// stored. The steps are checked against the stored rows: when they differ
// (the rate table was changed since the computation) `matchesStored` is
// false and the statement says so.

#include "core/rates/RateTable.h"
#include "statement/StepText.h"
#include "statement/StoredRecord.h"

#include <vector>

class Database;

struct PeriodSteps {
    int period = 0;
    std::vector<StepFigures> steps;
};

struct RecordSteps {
    std::vector<PeriodSteps> periods; // periods that have report rows, in order
    bool matchesStored = true;
};

RecordSteps ReplayRecordSteps(Database& db, const StoredRecord& record, const RateTable& rates);

// The annual rate (per cent) of the entry in force on `d`, by the rule of
// LookUpDailyRate; 0 when none is.
double AnnualRateAt(const RateTable& rates, const QDate& d);
