#pragma once
// The record engine: a back pay record's figures worked out from its typed
// entries, with no screens, no database and no message texts.
//
// ComputeRecord takes what the clerk enters for a new record (RecordSetup and
// each pay period's A and B) and gives every period's stored values and
// every accrual step (one [Report] row each), or the refusals the entries
// meet, or the first date without a rate. The figures are those of the pay
// period screen's road, step for step:
//   - A and B are taken to cents as the amount boxes take them when left;
//   - C := B - A and D := C - factor x C, each to nine decimals;
//   - every period but the last accrues from its pay date over one period
//     (capped at the stop date, which counts) on the total owed so far plus
//     its D; the last accrues from its pay date to the stop date, D added
//     once, and its row keeps the total of D as plain number text gives it;
//   - a period is split into steps at rate changes (AccrualEngine.h); the
//     factor and the balance of each step are rounded to nine decimals.

#include "core/engine/AccrualEngine.h"
#include "core/engine/Refusal.h"
#include "core/rates/RateTable.h"

#include <QDate>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

// The general facts of a record as the set-up screens take them.
struct RecordSetup {
    int periodDays = 14; // days in a pay period
    int payDateLag = 0; // days from the end of a period to its pay date
    QDate firstPeriodStart;
    QDate lastPeriodStart;
    QDate stopDate; // the day interest stops accruing (counted)
    int expectedPeriods = 0; // as the general input works it out
    double factor = 0; // the outside earnings factor (0: none)
};

// An amount as typed. `number` false: the text is no number; `value` is then
// the number it begins with (0 if none), which the change rules work with
// until the amount is refused.
struct AmountEntry {
    double value = 0;
    bool number = true;
};

// Reads a typed amount: an empty (or blank) text is 0; otherwise the whole text by the
// locale reading ("," thousands, "." decimal point).
AmountEntry ReadAmountEntry(const QString& text);

// A pay period's two amounts as typed.
struct PeriodEntry {
    AmountEntry a, b;
};

// One pay period as stored (a [Back Pay] row's figures).
struct PeriodFigures {
    int payPeriod = 0;
    QDate starts, ends, payDate, stopDate;
    double a = 0, b = 0, c = 0, d = 0;
    double payFactor = 0; // the factor as the factor box gives it
    double intRate = 0; // the annual per cent figure of the last rate looked up
    bool leapYear = false;
    double cumIntOwed = 0;
    double totalOwed = 0;
    double cumAdjGross = 0;
    int days = 0;
};

// One accrual step (a [Report] row's figures); `period` indexes the periods.
struct AccrualStep {
    int period = 0;
    QDate start; // the step's first day: the pay date, or the day a rate changed
    double d = 0; // the period's D on its first step, 0 on later ones
    double cumAdjGross = 0;
    double dailyRate = 0;
    double cumIntOwed = 0;
    bool leapYear = false;
    int days = 0;
    double totalOwed = 0; // to the cent
    double backPay = 0; // the adjusted back pay so far, to the cent
    double grossBackPay = 0; // the sum of C so far
    double payFactor = 0;
};

struct ComputedRecord {
    std::vector<PeriodFigures> periods;
    std::vector<AccrualStep> steps;
    // The sums of C and of D over the first `count` periods, as the running
    // sums carry them; AccruePeriod brings them up to the periods held before
    // it adds one, so that a period costs the same however many come before.
    struct RunningSums {
        size_t count = 0;
        double c = 0.0;
        double d = 0.0;
    } sums;
};

// The refusals of a computation, in the order the screen meets them (all that
// one button press shows; the first names the cause).
struct Refused {
    std::vector<Refusal> refusals;
};

using ComputeOutcome = std::variant<ComputedRecord, Refused, MissingRate>;

// The refusal of an amount (not a finite number, below 0, beyond the largest
// amount), if any.
std::optional<Rule> AmountRule(const AmountEntry& amount);

// C and D of a period by the change rules: C := B - A, D := C - factor x C,
// both to nine decimals.
struct ChangeRules {
    double c = 0, d = 0;
};
ChangeRules ApplyChangeRulesTo(double a, double b, double factor);

// The factor as the factor box shows it and the rows keep it.
double StoredFactor(double factor);

ComputeOutcome ComputeRecord(const RecordSetup& setup, const std::vector<PeriodEntry>& periods, const RateTable& rates);

// The checks of the button that ends pay period `number` (Add New Pay Period,
// or This is Final Pay Period when `last`), in the order the screen tells
// them: D below 0, then one period too many or too few. `periodsStored`: the
// periods the record holds as the screen counts them. The amounts are
// checked after these (AmountRule), and only when these pass.
std::vector<Refusal> PeriodRefusals(const RecordSetup& setup, int number, double d, bool last, int periodsStored);

// What working out one more pay period gives: done (its figures appended),
// refused, or the first date without a rate (nothing appended).
using PeriodOutcome = std::variant<std::monostate, Refused, MissingRate>;

// Works out pay period `p` of a new record after the periods `record` holds
// (as worked out here or as stored) and appends its figures and accrual steps
// to `record`. `p` comes with its number, dates, stop date, A to D, factor
// and day count; the accrual, interest and running totals are worked out
// here. The running sums come from the periods before it: the sum of D
// through the period before (its Cum Adj Gross) and the sum of C of all of
// them. `last`: the final pay period, which accrues from its pay date to the
// stop date on every period's D. Every period of ComputeRecord goes through
// here; so does each period the pay period screen adds.
PeriodOutcome AccruePeriod(
    const RecordSetup& setup, ComputedRecord& record, PeriodFigures p, bool last, const RateTable& rates);

// A new outside earnings factor for a record whose periods have the gross
// back pay C of `grossBackPay`: the refusal when a period's D = C - factor x C
// (to nine decimals) would be below 0.
std::optional<Refusal> FactorRefusal(const std::vector<double>& grossBackPay, double factor);

// A change asked for with a recalculation: every period's stop date, or the
// outside earnings factor (every period's Pay Factor, and D := C - factor x
// C to nine decimals).
struct RecordChange {
    std::optional<QDate> stopDate;
    std::optional<double> factor;
};

// Applies the change to the stored periods (nothing is recalculated).
void ApplyRecordChange(std::vector<PeriodFigures>& periods, const RecordChange& change);

// Recalculates a stored record from its first period, as Recalculate Interest
// does: each period from its stored A to D, factor and stop date; every
// period but the last accrues from its pay date over its own days, the last
// from its end plus the pay date lag through its stop date. `payDateLag` 0:
// the lag of the first period (end to pay date). The figures carry `stored`'s
// dates and amounts; refused when a stored amount is out of bounds, or when
// any period's B is below its A or its C or D below 0 (Rule::AdjustedNegative,
// naming the period, Field::B, with A and B in cents).
ComputeOutcome RecalculateRecord(const std::vector<PeriodFigures>& stored, int payDateLag, const RateTable& rates);

// The rules every stored period is held to, whatever road stored it: A and
// B numbers within the limits, and B not below A (nor C or D below 0:
// Rule::AdjustedNegative, Field::B, with A and B in cents). `number`: the
// period's number, from 1. The record's: its first period that breaks one.
std::optional<Refusal> StoredPeriodRefusal(const PeriodFigures& p, int number);
std::optional<Refusal> StoredRecordRefusal(const std::vector<PeriodFigures>& periods);

// The pay date lag of a stored record: days from its first period's end to
// its pay date (0 without periods).
int PayDateLagOf(const std::vector<PeriodFigures>& stored);
