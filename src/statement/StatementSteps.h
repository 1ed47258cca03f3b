#pragma once
// The accrual steps of a record's last computation, as its [Report] rows hold
// them: for each pay period, each step's first day, days, daily rate and year
// length as stored, from the balance the computation started the period with
// (the Total Owed of the period before plus the period's D); the step's factor
// and balance follow from these by the accrual engine's rule. Nothing is
// stored, and the rate table in force now changes none of it: a step whose
// daily rate the table no longer gives shows the rate it was computed with,
// and `ratesChanged` is set.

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
    // Every step's balance equals its stored Total Owed to the cent.
    bool matchesStored = true;
    // The rate table gives another daily rate for a step than the one the
    // computation used (a rate corrected since).
    bool ratesChanged = false;
};

RecordSteps ReplayRecordSteps(Database& db, const StoredRecord& record, const RateTable& rates);

// Whether the rate table, as it is now, gives a step that began on `start`
// the daily rate and year length it was computed with.
bool TableGivesStepRate(const RateTable& rates, const QDate& start, double dailyRate, bool leapYear);

// The annual rate (per cent) of the entry in force on `d`, by the rule of
// LookUpDailyRate; 0 when none is.
double AnnualRateAt(const RateTable& rates, const QDate& d);
