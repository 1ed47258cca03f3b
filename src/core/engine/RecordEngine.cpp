#include "core/engine/RecordEngine.h"

#include "core/engine/Rounding.h"
#include "core/text/Numbers.h"

#include <cmath>

using namespace Rounding;

AmountEntry ReadAmountEntry(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (const std::optional<double> v = readLocaleNumber(text))
        return { *v, true };
    return { readLeadingNumber(text), false };
}

namespace
{

// A number of cents; 0 for what no amount can be.
qint64 centsOf(double v)
{
    const double c = v * 100.0;
    return std::isfinite(c) && std::fabs(c) < 1e15 ? qint64(std::llround(c)) : 0;
}

// The amount as its box keeps it once left: a number to the cent, anything
// else as typed.
AmountEntry leftAmount(const AmountEntry& e)
{
    return e.number ? AmountEntry { roundToCents(e.value), true } : e;
}

} // namespace

std::optional<Rule> AmountRule(const AmountEntry& amount)
{
    if (!amount.number || !std::isfinite(amount.value))
        return Rule::AmountNotNumber;
    if (amount.value < 0)
        return Rule::AmountNegative;
    if (amount.value > Accrual::kMaxAmount)
        return Rule::AmountTooLarge;
    return std::nullopt;
}

ChangeRules ApplyChangeRulesTo(double a, double b, double factor)
{
    ChangeRules r;
    r.c = roundTo9(b - a);
    r.d = roundTo9(r.c - factor * r.c);
    return r;
}

double StoredFactor(double factor)
{
    return roundFactor(factor);
}

namespace
{

struct RateGap {
    QDate date;
    bool first;
};

// The running totals as a period is accrued: the sum of D through it, and
// the total owed of the period before; the sum of C is carried from call to
// call in `sumOfC`.
struct Carried {
    double sumOfD;
    double owedBefore;
};

Carried carry(const std::vector<PeriodFigures>& done, const PeriodFigures& p, double& sumOfC)
{
    if (done.empty()) {
        sumOfC = p.c;
        return { p.d, 0.0 };
    }
    sumOfC += p.c;
    return { done.back().cumAdjGross + p.d, done.back().totalOwed };
}

// One accrual and what it leaves: its steps appended to `out`, and the
// figures of its period's row written into `p`. `final`: the accrual after
// the last pay date, whose totals are kept as plain number text gives them.
void keepSteps(const Accrual::Result& res, bool final, int period, PeriodFigures& p, double interestBase,
    double cumAdjGross, int daysAfterSplit, double& sumOfC, double reportFactor, std::vector<AccrualStep>& out)
{
    auto shownTotal = [&](double t) { return final ? roundTo15Digits(t) : roundTo9(t); };
    auto interest = [&](double t) { return roundTo9(t - interestBase); };
    const double backPay = roundToCents(cumAdjGross);
    for (size_t i = 0; i < res.steps.size(); ++i) {
        const Accrual::Step& step = res.steps[i];
        if (final && i == 0)
            sumOfC += p.c;
        AccrualStep st;
        st.period = period;
        st.start = step.start;
        st.d = i == 0 ? p.d : 0.0;
        st.cumAdjGross = cumAdjGross;
        st.dailyRate = roundDailyRate(step.dailyRate);
        st.cumIntOwed = roundTo11(interest(step.balance));
        st.leapYear = step.leapYear;
        st.days = step.days;
        st.totalOwed = roundToCents(shownTotal(step.balance));
        st.backPay = backPay;
        st.grossBackPay = roundTo15Digits(sumOfC);
        st.payFactor = reportFactor;
        out.push_back(st);
    }
    p.intRate = double(Accrual::rateIndicator(final ? res.endRate : res.steps.back().dailyRate));
    p.leapYear = res.endLeapYear;
    p.cumIntOwed = interest(res.balance());
    p.totalOwed = shownTotal(res.balance());
    p.cumAdjGross = cumAdjGross;
    p.days = res.split ? daysAfterSplit : res.steps.front().days;
}

} // namespace

std::vector<Refusal> PeriodRefusals(const RecordSetup& setup, int number, double d, bool last, int periodsStored)
{
    std::vector<Refusal> out;
    if (d < 0)
        out.push_back({ Rule::AdjustedNegative, number, Field::D, {} });
    if (!last) {
        if (number == setup.expectedPeriods)
            out.push_back({ Rule::TooManyPeriods, number, Field::None, { setup.expectedPeriods } });
    } else if (number < setup.expectedPeriods) {
        out.push_back({ Rule::TooFewPeriods, number, Field::None, { setup.expectedPeriods, periodsStored } });
    }
    return out;
}

namespace
{

// Brings the record's running sums up to the periods it holds: the sum of C
// as the running sum carries it (the first period's C, each later one added
// to it), and the sum of D added up from 0.
void catchUp(ComputedRecord& record)
{
    ComputedRecord::RunningSums& s = record.sums;
    if (s.count > record.periods.size())
        s = {};
    for (; s.count < record.periods.size(); ++s.count) {
        const PeriodFigures& q = record.periods[s.count];
        s.c = s.count == 0 ? q.c : s.c + q.c;
        s.d += q.d;
    }
}

} // namespace

PeriodOutcome AccruePeriod(
    const RecordSetup& setup, ComputedRecord& record, PeriodFigures p, bool last, const RateTable& rates)
{
    const int index = int(record.periods.size());
    const double reportFactor = roundTo15Digits(setup.factor);
    catchUp(record);
    double sumOfC = record.sums.c;
    auto missing = [&](const QDate& at, bool first) { throw RateGap { at, first }; };
    try {
        Accrual::Result res;
        double interestBase, cumAdjGross;
        int daysAfterSplit;
        if (!last) {
            // The period accrues from its pay date over one period, on the
            // total owed so far plus its D.
            const Carried t = carry(record.periods, p, sumOfC);
            const int days = Accrual::accrualDays(p.payDate, setup.periodDays, setup.stopDate, false);
            res = Accrual::AccrueBalance(rates, { p.payDate, days, t.owedBefore + p.d, QDate() }, missing);
            interestBase = t.sumOfD;
            cumAdjGross = roundTo9(t.sumOfD);
            daysAfterSplit = p.days;
        } else {
            // The last period accrues from its pay date to the stop date, on
            // every period's D.
            const int finalDays = int16_t(Accrual::finalAccrualDays(p.payDate, setup.stopDate));
            const double totalAdj = record.sums.d + p.d;
            const double owed = p.d + (record.periods.empty() ? 0.0 : record.periods.back().totalOwed);
            const int days = Accrual::accrualDays(p.payDate, finalDays, setup.stopDate, true);
            res = Accrual::AccrueBalance(rates, { p.payDate, days, owed, setup.stopDate }, missing);
            interestBase = totalAdj;
            cumAdjGross = roundTo15Digits(totalAdj);
            daysAfterSplit = finalDays;
        }
        if (!Accrual::amountInRange(cumAdjGross) || !Accrual::amountInRange(res.balance()))
            return Refused { { { Rule::TotalsTooLarge, p.payPeriod, Field::None, {} } } };
        keepSteps(res, last, index, p, interestBase, cumAdjGross, daysAfterSplit, sumOfC, reportFactor, record.steps);
        record.periods.push_back(p);
    } catch (const RateGap& gap) {
        return MissingRate { gap.date, p.payPeriod, gap.first, last };
    }
    return std::monostate();
}

ComputeOutcome ComputeRecord(const RecordSetup& setup, const std::vector<PeriodEntry>& entries, const RateTable& rates)
{
    const int n = int(entries.size());
    const double factor = roundFactor(setup.factor);
    ComputedRecord out;
    out.periods.reserve(size_t(n));
    QDate start = setup.firstPeriodStart;
    for (int i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const AmountEntry a = leftAmount(entries[size_t(i)].a);
        const AmountEntry b = leftAmount(entries[size_t(i)].b);
        const ChangeRules rules = ApplyChangeRulesTo(a.value, b.value, factor);

        // The checks of the button that ends the period, in the screen's
        // order: all of the first group are told, then the amounts. The
        // screen counts the periods stored: the first is stored when the
        // screen opens, the others when the next is added.
        const int number = i + 1;
        Refused refused { PeriodRefusals(setup, number, rules.d, last, qMax(i, 1)) };
        if (!refused.refusals.empty()) {
            // The values of a negative D: A and B in cents.
            for (Refusal& r : refused.refusals)
                if (r.rule == Rule::AdjustedNegative)
                    r.values = { centsOf(a.value), centsOf(b.value) };
            return refused;
        }
        if (const auto rule = AmountRule(a))
            return Refused { { { *rule, number, Field::A, {} } } };
        if (const auto ruleB = AmountRule(b))
            return Refused { { { *ruleB, number, Field::B, {} } } };

        PeriodFigures p;
        p.payPeriod = number;
        p.starts = start;
        p.ends = start.addDays(setup.periodDays - 1);
        p.payDate = p.ends.addDays(setup.payDateLag);
        p.stopDate = setup.stopDate;
        p.a = a.value;
        p.b = b.value;
        p.c = rules.c;
        p.d = rules.d;
        p.payFactor = factor;
        p.days = setup.periodDays;
        PeriodOutcome done = AccruePeriod(setup, out, p, last, rates);
        if (auto* no = std::get_if<Refused>(&done))
            return std::move(*no);
        if (auto* gap = std::get_if<MissingRate>(&done))
            return *gap;
        start = start.addDays(setup.periodDays);
    }
    return out;
}

std::optional<Refusal> FactorRefusal(const std::vector<double>& grossBackPay, double factor)
{
    for (size_t i = 0; i < grossBackPay.size(); ++i) {
        const double c = grossBackPay[i];
        if (roundTo9(c - c * factor) < 0)
            return Refusal { Rule::AdjustedNegative, int(i) + 1, Field::D, {} };
    }
    return std::nullopt;
}

void ApplyRecordChange(std::vector<PeriodFigures>& periods, const RecordChange& change)
{
    for (PeriodFigures& p : periods) {
        if (change.stopDate)
            p.stopDate = *change.stopDate;
        if (change.factor) {
            p.payFactor = *change.factor;
            p.d = roundTo9(p.c - p.c * *change.factor);
        }
    }
}

std::optional<Refusal> StoredPeriodRefusal(const PeriodFigures& p, int number)
{
    const std::optional<Rule> ruleA = AmountRule({ p.a, true });
    const std::optional<Rule> ruleB = AmountRule({ p.b, true });
    if (ruleA || ruleB)
        return Refusal { ruleA ? *ruleA : *ruleB, number, ruleA ? Field::A : Field::B, {} };
    // The rule a period meets when it is entered, however its amounts came to
    // be stored: a B below A (or a C or D below 0) is refused.
    if (p.b < p.a || p.c < 0 || p.d < 0)
        return Refusal { Rule::AdjustedNegative, number, Field::B, { centsOf(p.a), centsOf(p.b) } };
    return std::nullopt;
}

std::optional<Refusal> StoredRecordRefusal(const std::vector<PeriodFigures>& periods)
{
    for (size_t i = 0; i < periods.size(); ++i)
        if (std::optional<Refusal> no = StoredPeriodRefusal(periods[i], int(i) + 1))
            return no;
    return std::nullopt;
}

ComputeOutcome RecalculateRecord(const std::vector<PeriodFigures>& stored, int payDateLag, const RateTable& rates)
{
    const int n = int(stored.size());
    ComputedRecord out;
    out.periods.reserve(size_t(n));
    const int lag = payDateLag != 0 ? payDateLag : PayDateLagOf(stored);
    double sumOfC = 0;
    int period = 0;
    auto missing = [&](const QDate& at, bool first) { throw RateGap { at, first }; };
    try {
        for (int i = 0; i < n; ++i) {
            PeriodFigures p = stored[size_t(i)];
            const int number = i + 1;
            if (std::optional<Refusal> no = StoredPeriodRefusal(p, number))
                return Refused { { std::move(*no) } };
            const double factor = std::isfinite(p.payFactor) ? p.payFactor : 0.0;
            const Carried t = carry(out.periods, p, sumOfC);
            const bool last = i + 1 == n;
            // The last period accrues from the end of its period plus the lag
            // and counts its days from its pay date through the stop date.
            const QDate start = last ? p.ends.addDays(lag) : p.payDate;
            const int count
                = last ? Accrual::dayCount(p.payDate, p.stopDate) + 1 : Accrual::dayCount(p.starts, p.ends) + 1;
            const int periodDays = int16_t(qBound(-32768, count, 32767));
            const int days = Accrual::accrualDays(start, periodDays, p.stopDate, false);
            period = i;
            const Accrual::Result res
                = Accrual::AccrueBalance(rates, { start, days, t.owedBefore + p.d, p.stopDate }, missing);
            const double cumAdjGross = roundTo9(t.sumOfD);
            if (!Accrual::amountInRange(cumAdjGross) || !Accrual::amountInRange(res.balance()))
                return Refused { { { Rule::TotalsTooLarge, number, Field::None, {} } } };
            keepSteps(res, false, i, p, t.sumOfD, cumAdjGross, count, sumOfC, roundTo15Digits(factor), out.steps);
            out.periods.push_back(p);
        }
    } catch (const RateGap& gap) {
        return MissingRate { gap.date, period + 1, gap.first, true };
    }
    return out;
}

int PayDateLagOf(const std::vector<PeriodFigures>& stored)
{
    return stored.empty() ? 0 : int16_t(Accrual::dayCount(stored.front().ends, stored.front().payDate));
}
