/*
 * Turns the steps of a computed accrual into report rows and derives the figures of the period's
 * own row from the same result. StoreAccrualSteps fills one row with what the whole period shares,
 * then changes the step's fields and hands the row on once per step, to the database or to the
 * caller's list. Rows and returned figures start from the same two rounding helpers for totals and
 * interest.
 */
#include "payperiods/AccrualSteps.h"

#include "core/text/Numbers.h"
#include "common/QuoteSql.h"

namespace
{

const QString kMaskNine = QStringLiteral("###0.00#######");
const QString kMaskInterest = QStringLiteral("#,###0.#########");

double cents(double v)
{
    return roundViaMask(v, QStringLiteral("##0.00"));
}

} // namespace

double PlainValue(double v)
{
    return readLocaleNumber(plainNumber(v)).value_or(0.0);
}

bool AccrualInRange(const AccrualPlan& plan, const Accrual::Result& res)
{
    return Accrual::amountInRange(plan.cumAdjGross) && Accrual::amountInRange(res.balance());
}

PeriodResult StoreAccrualSteps(
    Database& db, AppState& s, const AccrualPlan& plan, const Accrual::Result& res, std::vector<ReportStep>* later)
{
    const Period& p = plan.period;
    if (s.ReportNeedsReset)
        ReportRows::clear(db, s.CurrentSSN, s.CurrentSSNId);
    s.ReportNeedsReset = false;
    const bool final = plan.kind == AccrualKind::Final;
    // A final period's total goes through plain number text, the others through the nine-decimal
    // mask.
    auto shownTotal = [&](double t) { return final ? PlainValue(t) : roundViaMask(t, kMaskNine); };
    auto interest = [&](double t) { return roundViaMask(t - plan.interestBase, kMaskInterest); };
    ReportStep st;
    st.ssn = s.CurrentSSN;
    st.code = s.CurrentSSNId;
    st.name = s.CurrentName;
    st.middleName = s.CurrentMiddleName;
    st.agency = p.agency.trimmed();
    st.note = UnquoteSql(p.note.trimmed());
    st.payPeriod = p.payPeriod;
    st.starts = p.starts;
    st.ends = p.ends;
    st.stopDate = s.InterestStopDate;
    st.a = p.a;
    st.b = p.b;
    st.c = p.c;
    st.cumAdjGross = plan.cumAdjGross;
    st.backPay = cents(plan.cumAdjGross);
    st.payFactor = PlainValue(s.OutsideEarningsFactor);
    for (size_t i = 0; i < res.steps.size(); ++i) {
        const Accrual::Step& step = res.steps[i];
        // C joins the running sum once, before grossBackPay reads it below. With a sum of 100 and
        // a C of 50, both steps of a split final period show 150.
        if (final && i == 0)
            s.CumulativeAmounts[1] += p.c;
        st.payDate = step.start;
        // D belongs to the period as a whole, so the steps after the first carry 0.
        st.d = i == 0 ? p.d : 0.0;
        st.dailyRate = roundViaMask(step.dailyRate, QStringLiteral("#0.000000000"));
        st.cumIntOwed = roundViaMask(interest(step.balance), QStringLiteral("##0.00000000000"));
        st.leapYear = step.leapYear;
        st.days = step.days;
        st.totalOwed = cents(shownTotal(step.balance));
        st.grossBackPay = PlainValue(s.CumulativeAmounts[1]);
        if (later)
            later->push_back(st);
        else
            ReportRows::append(db, st);
    }
    PeriodResult r;
    // The steps must not be empty from here on: back() and front() need an element.
    r.intRate = double(Accrual::rateIndicator(final ? res.endRate : res.steps.back().dailyRate));
    r.leapYear = res.endLeapYear;
    r.cumIntOwed = interest(res.balance());
    r.totalOwed = shownTotal(res.balance());
    r.cumAdjGross = plan.cumAdjGross;
    r.days = res.split ? plan.daysAfterSplit : res.steps.front().days;
    s.DailyRate = res.endRate;
    s.RateLeapYear = res.endLeapYear;
    return r;
}
