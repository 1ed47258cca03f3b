#pragma once
// The accrual engine: interest compounded daily on a balance, over typed
// values only (dates, doubles, day counts, the rate table). No rows, no box
// texts, no prompter.
//
// AccrueBalance accrues a balance from a start date over a number of days.
// When a rate change falls inside those days the accrual is split into steps,
// one per rate; each step multiplies the balance by its factor, (1 + daily
// rate) to the power of the step's days, and the factor and the balance after
// the step are both rounded to nine decimals. These are the only rounding
// rules of the computations: every other figure is derived from the steps.
//
// The period accrual, the whole-record recalculation and the final accrual all
// call AccrueBalance; they differ only in the balance they start from and the
// date of the lookup made after the last step of a split.

#include "core/rates/RateTable.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace Accrual
{

// The largest amount or running total a record may carry.
constexpr double kMaxAmount = 999999999.99;

// Nine-decimal rounding (the mask "###0.00#######").
double round9(double v);

// The factor of a step: (1 + daily rate) to the power of its days, to nine
// decimals.
double growth(double dailyRate, int days);

// True when v is a finite number within 0..kMaxAmount.
bool amountInRange(double v);

// The whole part of dailyRate x 36501: the annual per cent figure shown as the
// period's rate. Out-of-range or non-finite rates give 0.
qint64 rateIndicator(double dailyRate);

// A double taken to the nearest integer, clamped to lo..hi (0 when not finite).
qint64 clampToInt(double v, qint64 lo, qint64 hi);

// Days from a date to another, clamped to -32768..32767.
int dayCount(const QDate& from, const QDate& to);

// The day count of the final accrual: from the last pay date through the
// stop date, 0 when they are the same day (never negative).
int finalAccrualDays(const QDate& lastPayDate, const QDate& stop);

// Days of accrual from `start`: one period of `periodDays`, or up to and
// including the stop date when the period would run past it (strictly later,
// or on or after it when `capOnOrAfter`). 0 when `start` is on or after the
// stop date: no day of interest is counted when the accrual would start on
// the stop date itself.
int accrualDays(const QDate& start, int periodDays, const QDate& stop, bool capOnOrAfter);

// Days from d to the next rate change. When the table has no later effective
// date, the rate in force runs to the end of its three months; past that the
// date has no rate and 0 is returned.
int daysToNextChange(const RateTable& rates, const QDate& d);

struct Step {
    QDate start;
    int days = 0;
    double dailyRate = 0;
    bool leapYear = false;
    double factor = 1;
    double balance = 0; // after the step
};

struct Request {
    QDate start;
    int days = 0;
    double balance = 0; // before the first step
    // Where the lookup after the last step of a split is made; invalid: at the
    // start of the following rate period.
    QDate lookupAfterLast;
};

struct Result {
    std::vector<Step> steps;
    // The rate and leap year flag of the last lookup: the start's for a single
    // step, the one after the last step for a split.
    double endRate = 0;
    bool endLeapYear = false;
    bool split = false;
    double balance() const { return steps.empty() ? 0 : steps.back().balance; }
};

// Called when no rate covers `at` (`first`: the start of the accrual). It may
// change the rate table (the lookup is then repeated, as often as needed) or
// throw to give the accrual up.
using RateMissing = std::function<void(const QDate& at, bool first)>;

Result AccrueBalance(const RateTable& rates, const Request& r, const RateMissing& missing);

} // namespace Accrual
