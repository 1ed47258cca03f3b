#include "payperiods/NewRecordEntry.h"

#include "common/DateText.h"
#include "common/Numbers.h"
#include "payperiods/AccrualSteps.h"
#include "payperiods/BackPayCalc.h"
#include "setup/RecordSetup.h"
#include "store/RowSet.h"

namespace
{

// A day without a rate: the screen road shows the rate screen or gives up.
struct RateMissing {
};

// What the screen stores of a box's text in column `col`.
QVariant stored(const QString& text, int col)
{
    return StoredValue(text, BackPayColumns()[col]);
}

// A text box of a new row: an empty text leaves the column as the new row
// has it, without a value.
QVariant boxText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The dates of the record, first and last, come back from their screen text
// as they are: so do all the dates between.
bool plainDate(const QDate& d)
{
    return d.isValid() && readDate(dateMasked(d)) == d;
}

} // namespace

std::optional<NewRecordPlan> PlanNewRecord(AppState& s, Database& db, const NewRecordCase& c)
{
    const int n = int(c.periods.size());
    if (n == 0 || n != s.ExpectedPeriodCount || s.DaysPerPayPeriod <= 0)
        return std::nullopt;
    const QDate first = s.FirstPeriodStart;
    const QDate lastEnds = first.addDays(qint64(n) * s.DaysPerPayPeriod - 1);
    if (!plainDate(first) || !plainDate(lastEnds.addDays(s.PayDateLag)) || !plainDate(s.InterestStopDate))
        return std::nullopt;

    s.CumulativeAmounts[1] = 0;
    s.CurrentPayPeriod = 1;
    // The record's report rows are cleared when it is stored.
    s.ReportNeedsReset = false;
    // The rows are kept and stored at the end, in two batches: on a server
    // that is two round trips for the record instead of some per period.
    // Nothing is read or written here: the code is set when the record is
    // stored (StoreNewRecordPlan).
    RowSet rows(db, QStringLiteral("Back Pay"), BackPayColumns());
    NewRecordPlan plan;
    plan.backPayInsertSql = rows.insertSql();
    std::vector<QVariantList>& backPay = plan.backPay;
    std::vector<ReportStep>& steps = plan.steps;
    backPay.reserve(size_t(n));

    const QString nine = BackPayText::NineDecimalMask;
    const QString factorText = formatMask(s.OutsideEarningsFactor, BackPayText::FactorMask);
    const double factor = readLeadingNumber(factorText);
    const QVariant storedFactor = stored(factorText, BackPayCol::PayFactor);
    const QVariant stopDate = stored(dateMasked(s.InterestStopDate), BackPayCol::DayBackPayStops);
    auto missing = [](const QDate&, bool) { throw RateMissing {}; };
    std::vector<Period> periods;
    periods.reserve(size_t(n));
    QDate start = first;
    try {
        for (int i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            // The boxes of the period, as typed and left, and C and D by the
            // change rules.
            const QString aText = LeftAmountText(c.periods[size_t(i)].first);
            const QString bText = LeftAmountText(c.periods[size_t(i)].second);
            if (!AmountTextRefusal(aText).isEmpty() || !AmountTextRefusal(bText).isEmpty())
                return std::nullopt;
            const ChangeRuleResult rules = ApplyChangeRules(readLeadingNumber(aText), readLeadingNumber(bText), factor);
            if (readLeadingNumber(rules.dText) < 0)
                return std::nullopt;

            Period p;
            p.payPeriod = s.CurrentPayPeriod;
            p.starts = start;
            p.ends = start.addDays(s.DaysPerPayPeriod - 1);
            p.payDate = p.ends.addDays(s.PayDateLag);
            p.stopDate = s.InterestStopDate;
            p.a = stored(aText, BackPayCol::TotGrossPaid).toDouble();
            p.b = stored(bText, BackPayCol::CorrectedTotGross).toDouble();
            p.c = stored(rules.cText, BackPayCol::GrossBackPayOwed).toDouble();
            p.d = stored(rules.dText, BackPayCol::AdjGrossBackPay).toDouble();
            p.days = s.DaysPerPayPeriod;
            p.agency = boxText(s.CurrentAgency).toString();
            p.note = boxText(s.CurrentNotes).toString();

            using namespace BackPayCol;
            QVariantList row(BackPayCol::Count);
            row[PayPeriod] = qint64(p.payPeriod);
            row[Starts] = p.starts;
            row[Ends] = p.ends;
            row[PayDate] = p.payDate;
            row[TotGrossPaid] = p.a;
            row[CorrectedTotGross] = p.b;
            row[GrossBackPayOwed] = p.c;
            row[AdjGrossBackPay] = p.d;
            row[DayBackPayStops] = stopDate;
            row[MName] = s.CurrentMiddleName;
            row[Agency] = boxText(s.CurrentAgency);
            row[Note] = boxText(s.CurrentNotes);
            row[PayFactor] = storedFactor;
            row[SSN] = s.CurrentSSN;
            row[SSNId] = s.CurrentSSNId;
            row[LastFirstName] = s.CurrentName;

            PeriodResult r;
            if (!last) {
                // Add New Pay Period: the period accrues from its pay date
                // over one period, on the running totals so far.
                double owedBefore = 0;
                if (i == 0) {
                    s.CumulativeAmounts[0] = p.d;
                    s.CumulativeAmounts[1] = p.c;
                } else {
                    s.CumulativeAmounts[0] = periods.back().cumAdjGross + p.d;
                    s.CumulativeAmounts[1] += p.c;
                    owedBefore = periods.back().totalOwed;
                }
                const int days = Accrual::accrualDays(p.payDate, s.DaysPerPayPeriod, s.InterestStopDate, false);
                const Accrual::Result res
                    = Accrual::AccrueBalance(s.RateTable, { p.payDate, days, owedBefore + p.d, QDate() }, missing);
                const AccrualPlan plan { AccrualKind::Period, p, s.CumulativeAmounts[0],
                    roundViaMask(s.CumulativeAmounts[0], nine), p.days };
                if (!AccrualInRange(plan, res))
                    return std::nullopt;
                r = StoreAccrualSteps(db, s, plan, res, &steps);
            } else {
                // This is Final Pay Period: the last period accrues from its
                // pay date to the stop date, on all the periods' D.
                s.DaysPerPayPeriod = int16_t(Accrual::finalAccrualDays(p.payDate, s.InterestStopDate));
                double totalAdj = 0;
                for (const Period& q : periods)
                    totalAdj += q.d;
                totalAdj += p.d;
                const double owed = p.d + (periods.empty() ? 0.0 : periods.back().totalOwed);
                const int days = Accrual::accrualDays(p.payDate, s.DaysPerPayPeriod, s.InterestStopDate, true);
                const Accrual::Result res
                    = Accrual::AccrueBalance(s.RateTable, { p.payDate, days, owed, s.InterestStopDate }, missing);
                const AccrualPlan plan { AccrualKind::Final, p, totalAdj, PlainValue(totalAdj), s.DaysPerPayPeriod };
                if (!AccrualInRange(plan, res))
                    return std::nullopt;
                r = StoreAccrualSteps(db, s, plan, res, &steps);
            }
            for (const auto& [col, v] : PeriodResultValues(r))
                row[col] = v;
            backPay.push_back(rows.insertValues(row));
            p.cumAdjGross = r.cumAdjGross;
            p.cumIntOwed = r.cumIntOwed;
            p.totalOwed = r.totalOwed;
            periods.push_back(p);
            if (!last) {
                s.CurrentPayPeriod = int16_t(s.CurrentPayPeriod + 1);
                start = start.addDays(s.DaysPerPayPeriod);
            }
        }
    } catch (const RateMissing&) {
        return std::nullopt;
    }
    return plan;
}

QString StoreNewRecordPlan(AppState& s, Database& db, NewRecordPlan& plan, Database::Wait lastRows)
{
    s.CurrentSSNId = ClaimSSNId(db, s.CurrentSSN);
    const QVariant code(s.CurrentSSNId);
    for (QVariantList& row : plan.backPay)
        row[BackPayCol::SSNId] = code;
    std::vector<QVariantList> report;
    report.reserve(plan.steps.size());
    for (ReportStep& st : plan.steps) {
        st.code = s.CurrentSSNId;
        report.push_back(ReportRows::values(st));
    }
    ReportRows::clear(db, s.CurrentSSN, s.CurrentSSNId);
    db.insertRows(plan.backPayInsertSql, plan.backPay);
    db.insertRows(ReportRows::insertSql(), report, lastRows);
    return s.CurrentSSNId;
}
