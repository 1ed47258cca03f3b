// The record engine as a table of cases: typed entries in, stored figures,
// refusals or a missing rate out. No application object, no database.

#include "core/engine/RecordEngine.h"
#include "core/engine/Rounding.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{

QDate d(const char* mdy)
{
    return QDate::fromString(QString::fromLatin1(mdy), QStringLiteral("MM/dd/yyyy"));
}

// 8 % from 01/01/1998 through 06/30/1998 (two quarters, no leap year).
RateTable eightPerCent()
{
    return { { d("01/01/1998"), false, 8 }, { d("04/01/1998"), false, 8 } };
}

PeriodEntry amounts(const char* a, const char* b)
{
    return { ReadAmountEntry(QString::fromLatin1(a)), ReadAmountEntry(QString::fromLatin1(b)) };
}

// Two 14-day periods from 01/04/1998, paid 6 days after they end.
RecordSetup twoPeriods(const char* stop)
{
    RecordSetup s;
    s.periodDays = 14;
    s.payDateLag = 6;
    s.firstPeriodStart = d("01/04/1998");
    s.lastPeriodStart = d("01/18/1998");
    s.stopDate = d(stop);
    s.expectedPeriods = 2;
    return s;
}

} // namespace

// Two periods of D = 1000 at 8 per cent: the first accrues 14 days (total
// owed 1003.072867); the last accrues from its pay date (02/06/1998) through
// the stop date 9 days later, 10 days: factor 1.002193943, T = (1000 +
// 1003.072867) x 1.002193943 = 2007.467494695.
TEST(RecordEngine, TheWorkedExampleOfTwoPeriodsAndAFinalAccrual)
{
    const ComputeOutcome out
        = ComputeRecord(twoPeriods("02/15/1998"), { amounts("0", "1000"), amounts("0", "1000") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(out));
    const ComputedRecord& r = std::get<ComputedRecord>(out);
    ASSERT_EQ(r.periods.size(), 2u);
    EXPECT_EQ(r.periods[0].payDate, d("01/23/1998"));
    EXPECT_EQ(r.periods[0].totalOwed, 1003.072867);
    EXPECT_EQ(r.periods[0].days, 14);
    EXPECT_EQ(r.periods[1].payDate, d("02/06/1998"));
    EXPECT_EQ(r.periods[1].days, 10);
    EXPECT_EQ(r.periods[1].cumAdjGross, 2000);
    EXPECT_EQ(r.periods[1].totalOwed, 2007.467494695);
    EXPECT_EQ(r.periods[1].cumIntOwed, 7.467494695);
    EXPECT_EQ(r.periods[1].intRate, 8); // the whole part of 0.000219178 x 36501
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[1].dailyRate, 0.000219178);
    EXPECT_EQ(r.steps[1].totalOwed, 2007.47);
    EXPECT_EQ(r.steps[1].grossBackPay, 2000);
}

// A split at a rate change: a period paid 03/25/1998 accrues 7 days at the
// first rate and 7 at the second; the later step carries D 0.
TEST(RecordEngine, AnAccrualSplitAtARateChangeGivesOneStepPerRate)
{
    RateTable rates = { { d("01/01/1998"), false, 8 }, { d("04/01/1998"), false, 7 }, { d("07/01/1998"), false, 7 } };
    RecordSetup s;
    s.periodDays = 14;
    s.payDateLag = 6;
    s.firstPeriodStart = d("03/05/1998");
    s.lastPeriodStart = d("03/19/1998");
    s.stopDate = d("05/29/1998");
    s.expectedPeriods = 2;
    const ComputeOutcome out = ComputeRecord(s, { amounts("0", "500"), amounts("0", "500") }, rates);
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(out));
    const ComputedRecord& r = std::get<ComputedRecord>(out);
    ASSERT_GE(r.steps.size(), 3u);
    EXPECT_EQ(r.steps[0].start, d("03/24/1998"));
    EXPECT_EQ(r.steps[0].days, 8);
    EXPECT_EQ(r.steps[0].d, 500);
    EXPECT_EQ(r.steps[1].start, d("04/01/1998"));
    EXPECT_EQ(r.steps[1].days, 6);
    EXPECT_EQ(r.steps[1].d, 0);
    EXPECT_EQ(r.steps[1].dailyRate, Rounding::roundDailyRate(7.0 / 36500));
    // The row of a split period keeps one period's days and the last rate.
    EXPECT_EQ(r.periods[0].days, 14);
    EXPECT_EQ(r.periods[0].intRate, 7);
}

TEST(RecordEngine, EntriesTheRulesRefuseAreTypedWithTheirPeriodAndField)
{
    struct Case {
        const char* what;
        std::vector<PeriodEntry> periods;
        int expected;
        Rule rule;
        int period;
        Field field;
        std::vector<qint64> values;
    };
    const std::vector<Case> cases = {
        { "B below A", { amounts("0", "100"), amounts("200", "150") }, 2, Rule::AdjustedNegative, 2, Field::D,
            { 20000, 15000 } },
        { "A no number", { amounts("12abc", "100"), amounts("0", "1") }, 2, Rule::AmountNotNumber, 1, Field::A, {} },
        { "A below 0 but D not", { amounts("-5", "100"), amounts("0", "1") }, 2, Rule::AmountNegative, 1, Field::A,
            {} },
        { "B too large", { amounts("0", "1"), amounts("0", "1000000000") }, 2, Rule::AmountTooLarge, 2, Field::B, {} },
        { "one period more", { amounts("0", "1"), amounts("0", "1"), amounts("0", "1") }, 2, Rule::TooManyPeriods, 2,
            Field::None, { 2 } },
        { "two periods fewer", { amounts("0", "1") }, 3, Rule::TooFewPeriods, 1, Field::None, { 3, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSetup s = twoPeriods("02/15/1998");
        s.expectedPeriods = c.expected;
        const ComputeOutcome out = ComputeRecord(s, c.periods, eightPerCent());
        ASSERT_TRUE(std::holds_alternative<Refused>(out));
        const Refusal& r = std::get<Refused>(out).refusals.front();
        EXPECT_EQ(r.rule, c.rule);
        EXPECT_EQ(r.period, c.period);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.values, c.values);
    }
}

// Both checks of the button are told at once: D below 0 on the period where
// the general input's count is reached.
TEST(RecordEngine, ANegativeDAndOnePeriodTooManyAreToldTogether)
{
    const ComputeOutcome out = ComputeRecord(
        twoPeriods("02/15/1998"), { amounts("0", "1"), amounts("5", "1"), amounts("0", "1") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<Refused>(out));
    const auto& list = std::get<Refused>(out).refusals;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rule, Rule::AdjustedNegative);
    EXPECT_EQ(list[1].rule, Rule::TooManyPeriods);
}

// The pay period screen adds one period at a time after the periods it has
// stored: each builds on their figures, a missing rate leaves them as they
// were, and once the rate is there the record is the one worked out whole.
TEST(RecordEngine, APeriodAddedAfterStoredPeriodsBuildsOnTheirFigures)
{
    const RecordSetup setup = twoPeriods("08/15/1998");
    auto entered = [&](int number, double b) {
        PeriodFigures p;
        p.payPeriod = number;
        p.starts = setup.firstPeriodStart.addDays(14 * (number - 1));
        p.ends = p.starts.addDays(13);
        p.payDate = p.ends.addDays(setup.payDateLag);
        p.stopDate = setup.stopDate;
        p.b = p.c = p.d = b;
        p.days = 14;
        return p;
    };
    ComputedRecord record;
    ASSERT_TRUE(std::holds_alternative<std::monostate>(
        AccruePeriod(setup, record, entered(1, 1000), false, eightPerCent())));
    ASSERT_EQ(record.periods.size(), 1u);
    EXPECT_EQ(record.periods[0].totalOwed, 1003.072867);

    // The final accrual runs past the table's last quarter.
    const PeriodOutcome gap = AccruePeriod(setup, record, entered(2, 500), true, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<MissingRate>(gap));
    EXPECT_EQ(std::get<MissingRate>(gap).date, d("07/01/1998"));
    EXPECT_EQ(std::get<MissingRate>(gap).period, 2);
    EXPECT_TRUE(std::get<MissingRate>(gap).finalAccrual);
    EXPECT_EQ(record.periods.size(), 1u);
    EXPECT_EQ(record.steps.size(), 1u);

    RateTable rates = eightPerCent();
    rates.push_back({ d("07/01/1998"), false, 7 });
    ASSERT_TRUE(
        std::holds_alternative<std::monostate>(AccruePeriod(setup, record, entered(2, 500), true, rates)));
    const ComputeOutcome whole = ComputeRecord(setup, { amounts("0", "1000"), amounts("0", "500") }, rates);
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(whole));
    const ComputedRecord& w = std::get<ComputedRecord>(whole);
    ASSERT_EQ(record.periods.size(), w.periods.size());
    for (size_t i = 0; i < w.periods.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.periods[i].intRate, w.periods[i].intRate);
        EXPECT_EQ(record.periods[i].leapYear, w.periods[i].leapYear);
        EXPECT_EQ(record.periods[i].cumIntOwed, w.periods[i].cumIntOwed);
        EXPECT_EQ(record.periods[i].totalOwed, w.periods[i].totalOwed);
        EXPECT_EQ(record.periods[i].cumAdjGross, w.periods[i].cumAdjGross);
        EXPECT_EQ(record.periods[i].days, w.periods[i].days);
    }
    ASSERT_EQ(record.steps.size(), w.steps.size());
    ASSERT_GE(w.steps.size(), 3u); // the final accrual is split at the rate change
    for (size_t i = 0; i < w.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.steps[i].period, w.steps[i].period);
        EXPECT_EQ(record.steps[i].start, w.steps[i].start);
        EXPECT_EQ(record.steps[i].days, w.steps[i].days);
        EXPECT_EQ(record.steps[i].cumIntOwed, w.steps[i].cumIntOwed);
        EXPECT_EQ(record.steps[i].totalOwed, w.steps[i].totalOwed);
        EXPECT_EQ(record.steps[i].grossBackPay, w.steps[i].grossBackPay);
    }
    EXPECT_EQ(w.steps.back().grossBackPay, 1500);
}

TEST(RecordEngine, ADateWithoutARateIsAMissingRateNeverAGuess)
{
    // The final accrual runs past the table's last quarter.
    const ComputeOutcome out
        = ComputeRecord(twoPeriods("08/15/1998"), { amounts("0", "1"), amounts("0", "1") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<MissingRate>(out));
    EXPECT_EQ(std::get<MissingRate>(out).date, d("07/01/1998"));
    EXPECT_EQ(std::get<MissingRate>(out).period, 2);
    EXPECT_TRUE(std::get<MissingRate>(out).finalAccrual);
    EXPECT_FALSE(std::get<MissingRate>(out).firstOfAccrual);

    // A period's own accrual past the table's end: its first day has no rate.
    RecordSetup late = twoPeriods("09/15/1998");
    late.firstPeriodStart = d("06/21/1998");
    late.lastPeriodStart = d("07/05/1998");
    const ComputeOutcome first = ComputeRecord(late, { amounts("0", "1"), amounts("0", "1") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<MissingRate>(first));
    EXPECT_EQ(std::get<MissingRate>(first).date, d("07/10/1998"));
    EXPECT_EQ(std::get<MissingRate>(first).period, 1);
    EXPECT_TRUE(std::get<MissingRate>(first).firstOfAccrual);
    EXPECT_FALSE(std::get<MissingRate>(first).finalAccrual);
}

// A stop date on a pay date: the accrual that starts on it counts no day,
// for the last period (new and recalculated) and for any earlier one.
TEST(RecordEngine, AnAccrualStartingOnTheStopDateCountsNoDay)
{
    const ComputeOutcome last
        = ComputeRecord(twoPeriods("02/06/1998"), { amounts("0", "1000"), amounts("0", "1000") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(last));
    const ComputedRecord& r = std::get<ComputedRecord>(last);
    EXPECT_EQ(r.periods[1].days, 0);
    EXPECT_EQ(r.steps.back().days, 0);
    EXPECT_DOUBLE_EQ(r.periods[1].totalOwed, 1000 + r.periods[0].totalOwed);
    const ComputeOutcome again = RecalculateRecord(r.periods, 6, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(again));
    EXPECT_EQ(std::get<ComputedRecord>(again).periods[1].totalOwed, r.periods[1].totalOwed);
    EXPECT_EQ(std::get<ComputedRecord>(again).steps.back().days, 0);

    // The first period's pay date (01/23/1998) is the stop date.
    RecordSetup early = twoPeriods("01/23/1998");
    const ComputeOutcome first = ComputeRecord(early, { amounts("0", "1000"), amounts("0", "1000") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(first));
    EXPECT_EQ(std::get<ComputedRecord>(first).periods[0].totalOwed, 1000);
    EXPECT_EQ(std::get<ComputedRecord>(first).periods[0].cumIntOwed, 0);

    // A day later both days count.
    const ComputeOutcome next
        = ComputeRecord(twoPeriods("02/07/1998"), { amounts("0", "1000"), amounts("0", "1000") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<ComputedRecord>(next));
    EXPECT_EQ(std::get<ComputedRecord>(next).steps.back().days, 2);
}

// Before the table's first quarter there is no rate: a missing rate.
TEST(RecordEngine, APayDateBeforeTheTableIsAMissingRate)
{
    RecordSetup before = twoPeriods("03/31/1998");
    before.firstPeriodStart = d("12/07/1997");
    before.lastPeriodStart = d("12/21/1997");
    const ComputeOutcome out = ComputeRecord(before, { amounts("0", "1"), amounts("0", "1") }, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<MissingRate>(out));
    EXPECT_EQ(std::get<MissingRate>(out).date, d("12/26/1997"));
    EXPECT_EQ(std::get<MissingRate>(out).period, 1);
}

TEST(RecordEngine, TheChangeRulesAndTheFactorCheck)
{
    // C and D to nine decimals; D = C - factor x C.
    const ChangeRules r = ApplyChangeRulesTo(1000.10, 1500.35, 0.2);
    EXPECT_EQ(r.c, 500.25);
    EXPECT_EQ(r.d, 400.2);
    // A factor above 1 makes the first period with C above 0 refused.
    const auto no = FactorRefusal({ 0, 100, 200 }, 1.2);
    ASSERT_TRUE(no);
    EXPECT_EQ(no->rule, Rule::AdjustedNegative);
    EXPECT_EQ(no->period, 2);
    EXPECT_FALSE(FactorRefusal({ 0, 100, 200 }, 0.5));
    EXPECT_FALSE(FactorRefusal({ 100 }, 1.0)); // D exactly 0
}

// The named rounding steps: 15 significant digits first, then half away from
// zero (2.675 is 2.67499999999999982236431605997495353221893310546875 in
// binary, 2.67500000000000 to 15 digits).
TEST(Rounding, NamedStepsRoundAsTheMasksDo)
{
    struct Case {
        double in, cents, nine;
    };
    const Case cases[] = {
        { 2.675, 2.68, 2.675 },
        { 0.125, 0.13, 0.125 },
        { -0.005, -0.01, -0.005 },
        { 1.0000000005, 1.0, 1.000000001 },
        { 1234567.8949999999, 1234567.9, 1234567.895 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Rounding::roundToCents(c.in), c.cents);
        EXPECT_EQ(Rounding::roundTo9(c.in), c.nine);
    }
    EXPECT_EQ(Rounding::roundTo15Digits(0.1 + 0.2), 0.3);
}

TEST(RecordEngine, TypedAmountsReadTheWholeTextOrAreNoNumber)
{
    EXPECT_EQ(ReadAmountEntry(QString()).value, 0);
    EXPECT_TRUE(ReadAmountEntry(QStringLiteral("  ")).number);
    EXPECT_EQ(ReadAmountEntry(QStringLiteral("1,250.50")).value, 1250.5);
    const AmountEntry bad = ReadAmountEntry(QStringLiteral("12abc"));
    EXPECT_FALSE(bad.number);
    EXPECT_EQ(bad.value, 12); // what the change rules work with meanwhile
}

namespace
{

// Three 14-day periods of D = 1000, paid 6 days after they end, stopped
// 05/29/1998; rates 8 per cent through 06/30/1998.
ComputedRecord threePeriods()
{
    RecordSetup s = twoPeriods("05/29/1998");
    s.lastPeriodStart = d("02/01/1998");
    s.expectedPeriods = 3;
    const ComputeOutcome out
        = ComputeRecord(s, { amounts("0", "1000"), amounts("0", "1000"), amounts("0", "1000") }, eightPerCent());
    return std::get<ComputedRecord>(out);
}

ComputedRecord recalculated(const std::vector<PeriodFigures>& stored)
{
    const ComputeOutcome out = RecalculateRecord(stored, 0, eightPerCent());
    EXPECT_TRUE(std::holds_alternative<ComputedRecord>(out));
    return std::holds_alternative<ComputedRecord>(out) ? std::get<ComputedRecord>(out) : ComputedRecord {};
}

} // namespace

// Recalculating without a change gives the first periods the figures they
// were entered with; a second recalculation changes nothing at all.
TEST(RecordRecalculation, WithoutAChangeTheFiguresStay)
{
    const ComputedRecord made = threePeriods();
    const ComputedRecord once = recalculated(made.periods);
    ASSERT_EQ(once.periods.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(once.periods[i].cumIntOwed, made.periods[i].cumIntOwed);
        EXPECT_EQ(once.periods[i].totalOwed, made.periods[i].totalOwed);
        EXPECT_EQ(once.periods[i].cumAdjGross, made.periods[i].cumAdjGross);
    }
    EXPECT_NEAR(once.periods[2].totalOwed, made.periods[2].totalOwed, 1e-8);
    const ComputedRecord twice = recalculated(once.periods);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(twice.periods[i].totalOwed, once.periods[i].totalOwed);
        EXPECT_EQ(twice.periods[i].cumIntOwed, once.periods[i].cumIntOwed);
    }
    EXPECT_EQ(twice.steps.size(), once.steps.size());
}

TEST(RecordRecalculation, ChangesReachEveryLaterPeriod)
{
    const ComputedRecord made = threePeriods();

    // B of the first period 100 higher: C and D follow, and every total.
    std::vector<PeriodFigures> raised = made.periods;
    raised[0].b += 100;
    raised[0].c = raised[0].d = 1100;
    const ComputedRecord more = recalculated(raised);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(more.periods[i].totalOwed, made.periods[i].totalOwed);
        EXPECT_GT(more.periods[i].cumIntOwed, made.periods[i].cumIntOwed);
        EXPECT_EQ(more.periods[i].cumAdjGross, made.periods[i].cumAdjGross + 100);
    }

    // A factor of 0.25: D = C - 0.25 x C on every period, totals on 2,250.
    std::vector<PeriodFigures> withFactor = made.periods;
    RecordChange factor;
    factor.factor = 0.25;
    ApplyRecordChange(withFactor, factor);
    EXPECT_EQ(withFactor[1].d, 750);
    EXPECT_EQ(withFactor[1].payFactor, 0.25);
    EXPECT_EQ(recalculated(withFactor).periods[2].cumAdjGross, 2250);

    // A later stop date: the last period accrues through it.
    std::vector<PeriodFigures> later = made.periods;
    RecordChange stop;
    stop.stopDate = d("06/28/1998");
    ApplyRecordChange(later, stop);
    const ComputedRecord longer = recalculated(later);
    EXPECT_EQ(longer.periods[2].stopDate, d("06/28/1998"));
    EXPECT_EQ(longer.periods[2].days, made.periods[2].days + 30);
    EXPECT_GT(longer.periods[2].cumIntOwed, made.periods[2].cumIntOwed);
}

// The last period accrues from the end of its period plus the first period's
// lag, whatever its stored pay date says.
TEST(RecordRecalculation, TheLastPeriodAccruesFromItsEndPlusTheLag)
{
    std::vector<PeriodFigures> stored = threePeriods().periods;
    stored[2].payDate = stored[2].payDate.addDays(3);
    const ComputedRecord r = recalculated(stored);
    const auto first
        = std::find_if(r.steps.begin(), r.steps.end(), [](const AccrualStep& st) { return st.period == 2; });
    ASSERT_NE(first, r.steps.end());
    EXPECT_EQ(first->start, stored[2].ends.addDays(6));
}

TEST(RecordRecalculation, AStoredAmountOutOfBoundsIsRefused)
{
    std::vector<PeriodFigures> stored = threePeriods().periods;
    stored[1].b = -1;
    const ComputeOutcome out = RecalculateRecord(stored, 0, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<Refused>(out));
    const Refusal& r = std::get<Refused>(out).refusals.front();
    EXPECT_EQ(r.rule, Rule::AmountNegative);
    EXPECT_EQ(r.period, 2);
    EXPECT_EQ(r.field, Field::B);

    stored = threePeriods().periods;
    RecordChange stop;
    stop.stopDate = d("09/30/1998"); // beyond the table
    ApplyRecordChange(stored, stop);
    const ComputeOutcome gap = RecalculateRecord(stored, 0, eightPerCent());
    ASSERT_TRUE(std::holds_alternative<MissingRate>(gap));
    EXPECT_EQ(std::get<MissingRate>(gap).date, d("07/01/1998"));
    EXPECT_TRUE(std::get<MissingRate>(gap).finalAccrual);
}

// A B below A stored in any period (by an older version, a settlement, a hand
// edit of the row) is refused by the recalculation, naming that period; so is
// a D below 0 left in a row whose amounts say otherwise.
TEST(RecordRecalculation, ABBelowAInAnyPeriodIsRefusedNamingThePeriod)
{
    struct Case {
        const char* what;
        size_t index;
        double a, b, c, d;
    };
    const Case cases[] = {
        { "first period, B below A", 0, 1000, 500, -500, -500 },
        { "middle period, B below A", 1, 1000, 487.5, -512.5, -512.5 },
        { "last period, B below A", 2, 2000, 1999.99, -0.01, -0.01 },
        { "middle period, C and D stale below 0", 1, 0, 1000, 1000, -37.5 },
        { "last period, B below A with C and D as before", 2, 1000, 500, 1000, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeriodFigures> stored = threePeriods().periods;
        PeriodFigures& p = stored[c.index];
        p.a = c.a;
        p.b = c.b;
        p.c = c.c;
        p.d = c.d;
        const ComputeOutcome out = RecalculateRecord(stored, 0, eightPerCent());
        ASSERT_TRUE(std::holds_alternative<Refused>(out));
        const std::vector<Refusal>& r = std::get<Refused>(out).refusals;
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].rule, Rule::AdjustedNegative);
        EXPECT_EQ(r[0].period, int(c.index) + 1);
        EXPECT_EQ(r[0].field, Field::B);
        ASSERT_EQ(r[0].values.size(), 2u);
        EXPECT_EQ(r[0].values[0], qint64(c.a * 100 + 0.5));
        EXPECT_EQ(r[0].values[1], qint64(c.b * 100 + 0.5));
    }
}
