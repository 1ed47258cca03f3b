#include "core/engine/AccrualEngine.h"

#include "core/text/Numbers.h"

#include <cmath>

namespace Accrual
{

double round9(double v)
{
    static const QString mask = QStringLiteral("###0.00#######");
    return roundViaMask(v, mask);
}

bool amountInRange(double v)
{
    return std::isfinite(v) && v >= 0 && v <= kMaxAmount;
}

qint64 clampToInt(double v, qint64 lo, qint64 hi)
{
    if (!std::isfinite(v))
        return 0;
    if (v <= double(lo))
        return lo;
    if (v >= double(hi))
        return hi;
    return qint64(std::nearbyint(v));
}

qint64 rateIndicator(double dailyRate)
{
    const double v = std::floor(dailyRate * 36501.0);
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        return 0;
    return qint64(v);
}

int dayCount(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(qBound<qint64>(qint64(-32768), from.daysTo(to), qint64(32767)));
}

int finalAccrualDays(const QDate& lastPayDate, const QDate& stop)
{
    const int k = lastPayDate == stop ? 0 : dayCount(lastPayDate, stop) + 1;
    return qMax(k, 0);
}

int accrualDays(const QDate& start, int periodDays, const QDate& stop, bool capOnOrAfter)
{
    if (!start.isValid() || !stop.isValid())
        return qMax(periodDays, 0);
    // An accrual that starts on the stop date has no day to count: the stop
    // date counts only as the last day of an accrual that began before it.
    if (start >= stop)
        return 0;
    const QDate end = start.addDays(periodDays);
    const bool cap = capOnOrAfter ? end >= stop : end > stop;
    const qint64 days = cap ? start.daysTo(stop) + 1 : periodDays;
    return int(qBound<qint64>(qint64(0), days, qint64(32767)));
}

double growth(double dailyRate, int days)
{
    return round9(std::pow(1.0 + dailyRate, double(days)));
}

int daysToNextChange(const RateTable& rates, const QDate& d)
{
    int n = DaysToNextRateChange(rates, d);
    if (n == 0 && !rates.empty() && d.isValid()) {
        const qint64 k = d.daysTo(rates.back().effectiveDate.addMonths(3));
        n = int(qBound<qint64>(qint64(0), k, qint64(32767)));
    }
    return n;
}

namespace
{


// The rate at `at`, asking `missing` until one covers it.
double rateAt(const RateTable& rates, const QDate& at, bool first, bool& leap, const RateMissing& missing)
{
    for (;;) {
        const double rate = LookUpDailyRate(rates, at, leap);
        if (rate != 0)
            return rate;
        missing(at, first);
    }
}

} // namespace

Result AccrueBalance(const RateTable& rates, const Request& r, const RateMissing& missing)
{
    Result out;
    bool leap = false;
    double rate = rateAt(rates, r.start, true, leap, missing);
    int next = daysToNextChange(rates, r.start);
    double balance = r.balance;
    if (next >= r.days) {
        const double factor = growth(rate, r.days);
        balance = round9(balance * factor);
        out.steps.push_back({ r.start, r.days, rate, leap, factor, balance });
        out.endRate = rate;
        out.endLeapYear = leap;
        return out;
    }
    out.split = true;
    QDate stepStart = r.start;
    int stepDays = next;
    int remaining = r.days - next;
    for (;;) {
        const double factor = growth(rate, stepDays);
        balance = round9(balance * factor);
        out.steps.push_back({ stepStart, stepDays, rate, leap, factor, balance });
        stepStart = stepStart.addDays(next);
        if (remaining == 0) {
            // The lookup after the last step: its rate and flag are what the
            // period's row keeps; a date without a rate is not asked for.
            const QDate at = r.lookupAfterLast.isValid() ? r.lookupAfterLast : stepStart;
            out.endRate = LookUpDailyRate(rates, at, leap);
            out.endLeapYear = leap;
            return out;
        }
        rate = rateAt(rates, stepStart, false, leap, missing);
        next = daysToNextChange(rates, stepStart);
        if (next <= 0)
            next = remaining; // no later change known: the rest is one step
        if (next < remaining) {
            stepDays = next;
            remaining -= next;
        } else {
            stepDays = remaining;
            remaining = 0;
        }
    }
}

} // namespace Accrual
