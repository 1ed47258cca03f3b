// The interest computations and the record workflows, checked against the
// worked figures of the back pay rules.

#include "EngineFixture.h"

namespace
{

// Two 14-day periods of D = 1000 at 8 per cent, pay date lag 5: the first
// period accrues 14 days; the final accrual runs 10 days to a stop date 9 days
// after the last pay date.
TEST_F(Engine, TwoPeriodsAtEightPercent)
{
    compute(makeCase("01/04/1998", "01/18/1998", "02/14/1998", { { "1000", "2000" }, { "0", "1000" } }));
    QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 2);
    // Starts plus 13 days gives Ends, and Ends plus the lag of 5 gives the pay date: 01/04, 01/17,
    // 01/22.
    EXPECT_EQ(str(bp[0], "Starts"), "01/04/1998");
    EXPECT_EQ(str(bp[0], "Ends"), "01/17/1998");
    EXPECT_EQ(str(bp[0], "Pay Date"), "01/22/1998");
    EXPECT_EQ(str(bp[1], "Starts"), "01/18/1998");
    EXPECT_EQ(str(bp[1], "Ends"), "01/31/1998");
    EXPECT_EQ(str(bp[1], "Pay Date"), "02/05/1998");

    // Interest compounds daily at 0.000219178, and the figures agree with a growth factor rounded
    // to nine decimals: 14 days give 1.003072867, times 1000.
    EXPECT_DOUBLE_EQ(num(bp[0], "Total Owed"), 1003.072867);
    EXPECT_DOUBLE_EQ(num(bp[0], "Cum Int Owed"), 3.072867);
    EXPECT_DOUBLE_EQ(num(bp[0], "Cum Adj Gross"), 1000);
    EXPECT_DOUBLE_EQ(num(bp[0], "Int Rate"), 8);
    EXPECT_DOUBLE_EQ(num(bp[0], "No Days Per Pay Period"), 14);
    EXPECT_DOUBLE_EQ(num(bp[0], "Gross Back Pay Owed"), 1000);

    // The second D joins the first total before interest runs: (1003.072867 + 1000) * 1.002193943
    // for 10 days gives 2007.467494695. Taking off the 2000 of adjusted gross leaves 7.467494695
    // of interest.
    EXPECT_DOUBLE_EQ(num(bp[1], "Total Owed"), 2007.467494695);
    EXPECT_DOUBLE_EQ(num(bp[1], "Cum Int Owed"), 7.467494695);
    EXPECT_DOUBLE_EQ(num(bp[1], "Cum Adj Gross"), 2000);
    EXPECT_DOUBLE_EQ(num(bp[1], "No Days Per Pay Period"), 10);
    EXPECT_EQ(str(bp[1], "Note"), "it's noted"); // shown as typed

    QJsonArray rp = report();
    ASSERT_EQ(rp.size(), 2);
    // The report holds totals in cents, where the Back Pay row keeps the longer fraction.
    EXPECT_DOUBLE_EQ(num(rp[0], "Total Owed"), 1003.07);
    EXPECT_DOUBLE_EQ(num(rp[0], "BackPay"), 1000);
    EXPECT_DOUBLE_EQ(num(rp[0], "Cum Gross Back Pay Owed"), 1000);
    // A daily rate here, 0.08 / 365 to nine decimals, while the Back Pay row holds the yearly 8.
    EXPECT_DOUBLE_EQ(num(rp[0], "Int Rate"), 0.000219178);
    EXPECT_DOUBLE_EQ(num(rp[0], "GrossBackPay"), 1000);
    EXPECT_DOUBLE_EQ(num(rp[1], "Total Owed"), 2007.47);
    EXPECT_DOUBLE_EQ(num(rp[1], "GrossBackPay"), 2000);
    EXPECT_EQ(str(rp[1], "Note"), "it's noted");
    EXPECT_EQ(str(rp[1], "lastfirstname"), "O'Brien, John");
}

TEST_F(Engine, SecondPeriodBuildsOnTheFirst)
{
    // With three periods the middle one runs its full 14 days, not to the stop date, so it shows
    // interest earning interest: 2003.072867 * 1.003072867 = 2009.228043512.
    compute(makeCase("01/04/1998", "02/01/1998", "03/31/1998", { { "0", "1000" }, { "0", "1000" }, { "0", "1000" } }));
    QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 3);
    EXPECT_DOUBLE_EQ(num(bp[1], "Total Owed"), 2009.228043512);
    EXPECT_DOUBLE_EQ(num(bp[1], "Cum Int Owed"), 9.228043512);
    EXPECT_DOUBLE_EQ(num(bp[1], "Cum Adj Gross"), 2000);
}

// A pay date 5 days before the 7 per cent rate takes effect: steps of 5 and 9
// days, two report rows.
TEST_F(Engine, PeriodSplitAtRateChange)
{
    compute(makeCase("03/09/1998", "03/23/1998", "05/29/1998", { { "0", "1000" }, { "0", "1000" } }));
    QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 2);
    EXPECT_EQ(str(bp[0], "Pay Date"), "03/27/1998");
    // Each step multiplies the total by its own factor: 5 days at 8 per cent give 1001.09637, and
    // 9 days at 7 per cent multiply that by 1.001727354, giving 1002.825617819.
    EXPECT_DOUBLE_EQ(num(bp[0], "Total Owed"), 1002.825617819);
    EXPECT_DOUBLE_EQ(num(bp[0], "Adj Gross Back Pay"), 1000);
    // The Back Pay table keeps one row for the whole period, so its days are the sum 5 + 9 and its
    // rate is that of the last step. The steps themselves show only in the report.
    EXPECT_DOUBLE_EQ(num(bp[0], "No Days Per Pay Period"), 14);
    EXPECT_DOUBLE_EQ(num(bp[0], "Int Rate"), 7);
    QJsonArray rp = report();
    // Two rows for the split first period and at least one for the second.
    ASSERT_GE(rp.size(), 3);
    EXPECT_EQ(str(rp[0], "Pay Date"), "03/27/1998");
    EXPECT_DOUBLE_EQ(num(rp[0], "No Days Per Pay Period"), 5);
    EXPECT_DOUBLE_EQ(num(rp[0], "Adj Gross Back Pay"), 1000);
    EXPECT_DOUBLE_EQ(num(rp[0], "Cum Int Owed"), 1.09637);
    EXPECT_DOUBLE_EQ(num(rp[0], "Int Rate"), 0.000219178);
    EXPECT_EQ(str(rp[1], "Pay Date"), "04/01/1998");
    EXPECT_DOUBLE_EQ(num(rp[1], "No Days Per Pay Period"), 9);
    EXPECT_DOUBLE_EQ(num(rp[1], "No Days Calc"), 9);
    // The second step repeats no amount: D is on the first row only, so adding up the column
    // counts the 1000 once.
    EXPECT_DOUBLE_EQ(num(rp[1], "Adj Gross Back Pay"), 0);
    EXPECT_DOUBLE_EQ(num(rp[1], "Int Rate"), 0.000191781);
    EXPECT_DOUBLE_EQ(num(rp[1], "Total Owed"), 1002.83);
}

// A pay period running past the stop date accrues up to and including it; a
// pay date after the stop date accrues nothing.
TEST_F(Engine, StopDateCapsAccrual)
{
    // Pay dates 01/22, 02/05, 02/19, 03/05; interest stops 02/08.
    compute(makeCase("01/04/1998", "02/15/1998", "02/08/1998",
        { { "0", "1000" }, { "0", "1000" }, { "0", "1000" }, { "0", "1000" } }));
    QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 4);
    EXPECT_DOUBLE_EQ(num(bp[1], "No Days Per Pay Period"), 4); // 02/05..02/08
    // Paid 02/19, after the stop on 02/08: the day count stops at 0 rather than going negative,
    // and D is still added to the total.
    EXPECT_DOUBLE_EQ(num(bp[2], "No Days Per Pay Period"), 0);
    EXPECT_DOUBLE_EQ(num(bp[2], "Total Owed"), num(bp[1], "Total Owed") + 1000);
    // Final accrual from a last pay date past the stop date: 0 days, factor 1.
    EXPECT_DOUBLE_EQ(num(bp[3], "Total Owed"), num(bp[2], "Total Owed") + 1000);
}

// Amounts and running totals are kept in double precision.
TEST_F(Engine, CumulativeAmountKeepsItsCents)
{
    compute(makeCase("01/04/1998", "01/18/1998", "02/14/1998", { { "0", "123456.78" }, { "0", "1" } }));
    // The amount is chosen to show a loss of precision: a 32-bit float would hold 123456.78 as
    // 123456.78125.
    EXPECT_DOUBLE_EQ(num(backPay()[0], "Cum Adj Gross"), 123456.78);
    EXPECT_DOUBLE_EQ(num(report()[0], "GrossBackPay"), 123456.78);
}

// One stop date with the days and the total it must give for the second and last period.
struct FinalCase {
    const char* stop;
    int days;
    double totalOwed;
};

// Joins the Engine fixture to a parameter, so each FinalCase runs as a test with a database of its
// own.
class FinalAccrual : public Engine, public ::testing::WithParamInterface<FinalCase>
{
};

// Last pay date 02/05/1998, previous total owed 1003.072867, D = 1000.
TEST_P(FinalAccrual, DaysAndTotal)
{
    const FinalCase& fc = GetParam();
    compute(makeCase("01/04/1998", "01/18/1998", fc.stop, { { "0", "1000" }, { "0", "1000" } }));
    QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 2);
    // The stop date is printed on failure because it is what tells the cases apart.
    EXPECT_DOUBLE_EQ(num(bp[1], "No Days Per Pay Period"), fc.days) << fc.stop;
    EXPECT_DOUBLE_EQ(num(bp[1], "Total Owed"), fc.totalOwed) << fc.stop;
}

// The first period accrues from 01/22 to 02/04, so 02/04 is the earliest stop date that leaves its
// 1003.072867 whole; an earlier one would shorten that period too and change the expected totals.
// With 0 days the factor is 1 and the result is 1003.072867 + 1000 = 2003.072867.
INSTANTIATE_TEST_SUITE_P(Cases, FinalAccrual,
    ::testing::Values(FinalCase { "02/14/1998", 10, 2007.467494695 },
        // stop date on the last pay date: no day is counted
        FinalCase { "02/05/1998", 0, 2003.072867 },
        // stop date the day before: nothing accrues
        FinalCase { "02/04/1998", 0, 2003.072867 }));

TEST(EngineLeap, LeapYearRate)
{
    // Each line of the table gives an effective date, a leap year flag and a yearly rate. The test
    // stands outside the Engine fixture because it needs this table in place of the default one.
    TestDb db(QStringLiteral("01/01/2000,1,8\n04/01/2000,1,8\n"));
    AppState s = engineState(db);
    ScriptedPrompter p;
    NewRecordCase c = makeCase("01/02/2000", "01/16/2000", "02/15/2000", { { "0", "1000" }, { "0", "1000" } });
    RunNewRecord(s, p, c);
    QJsonArray bp = RecordJson(db.path(), "123-45-6789", "A", {})["backPay"].toArray();
    EXPECT_DOUBLE_EQ(bp[0].toObject()["Int Rate"].toDouble(), 7);
    EXPECT_EQ(bp[0].toObject()["Leap Yr"].toInt(), 1);
    QJsonArray rp = RecordJson(db.path(), "123-45-6789", "A", {})["report"].toArray();
    // The daily rate divides by 366 in a leap year: 0.08 / 366 = 0.000218579, against 0.000219178
    // for 365 days.
    EXPECT_DOUBLE_EQ(rp[0].toObject()["Int Rate"].toDouble(), 0.000218579);
}

// A recalculation without changes reproduces the rows of the periods that
// ran their full length.
TEST_F(Engine, RecalculationReproducesStoredRows)
{
    compute(makeCase("01/04/1998", "02/01/1998", "03/31/1998", { { "0", "1000" }, { "100", "1200" }, { "0", "900" } }));
    // Both tables are read before the recalculation, since it writes to the same record.
    QJsonArray before = backPay();
    QJsonArray reportBefore = report();
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    QJsonArray after = backPay();
    ASSERT_EQ(after.size(), 3);
    // The third row is left out of the comparison: its accrual runs to the stop date instead of a
    // full 14 days.
    for (int i = 0; i < 2; ++i) {
        for (const char* col : { "Cum Int Owed", "Total Owed", "Cum Adj Gross" })
            EXPECT_DOUBLE_EQ(num(after[i], col), num(before[i], col)) << "row " << i << " " << col;
        EXPECT_EQ(report()[i], reportBefore[i]) << "report row " << i;
    }
    EXPECT_EQ(p.messages.back().title, "Reminder");
}

TEST_F(Engine, RecalculationAfterAmountChange)
{
    compute(makeCase("01/04/1998", "02/01/1998", "03/31/1998", { { "0", "1000" }, { "0", "1000" }, { "0", "1000" } }));
    QJsonArray before = backPay();
    {
        // B of the first period raised by 100 on the edit screen.
        Database handle(db.path());
        BackPayCalc calc(s, p);
        // Edit mode is set before load(), and the record is opened before activate(); the other
        // tests that edit a stored record keep the same order.
        s.NewRecordMode = false;
        calc.load();
        ASSERT_TRUE(calc.openRecord("123-45-6789", "A"));
        calc.activate();
        // Typing, setting the text and leaving the box together stand for one edit by the user.
        calc.keyTyped();
        calc.setField(5, "1100");
        calc.leaveAmount(5);
        // C is B less A, 1100 - 0. D equals C because this record has no outside earnings to take
        // off.
        EXPECT_EQ(calc.boxText[Box::C], "1100.00");
        EXPECT_EQ(calc.boxText[Box::D], "1100.00");
        // On a stored record this button recalculates, so the edit is already worked into the
        // totals when the return is pressed.
        ASSERT_TRUE(calc.finalPayPeriod());
        ASSERT_EQ(calc.returnToMainMenu(), BackPayCalc::Exit::Left);
        calc.unload();
    }
    QJsonArray after = backPay();
    EXPECT_DOUBLE_EQ(num(after[0], "Cum Adj Gross"), 1100);
    // The raise is in the first period only, yet each later row must grow as well, because a row
    // starts from the total of the one before.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(num(after[i], "Total Owed"), num(before[i], "Total Owed")) << i;
        EXPECT_GT(num(after[i], "Cum Int Owed"), num(before[i], "Cum Int Owed")) << i;
    }
}

// Last row paid 06/04/1999 with interest stopping 06/30/1999: 27 days.
TEST_F(Engine, LastRowDayCountInRecalculation)
{
    reset();
    // A second database takes the place of the fixture's for this test. The state must be pointed
    // at it and its rates loaded again, and the rows are read through RecordJson below, since
    // backPay() would still look in db.
    TestDb wide(QStringLiteral("01/01/1999,0,7\n04/01/1999,0,8\n07/01/1999,0,8\n"));
    s.DatabasePath = wide.path();
    LoadRateTableInto(s);
    RunNewRecord(s, p, makeCase("05/03/1999", "05/17/1999", "06/30/1999", { { "0", "500" }, { "0", "500" } }));
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    QJsonArray bp = RecordJson(wide.path(), "123-45-6789", "A", {})["backPay"].toArray();
    ASSERT_EQ(bp.size(), 2);
    EXPECT_EQ(bp[1].toObject()["Pay Date"].toString(), "06/04/1999");
    // Both ends count: 06/04 to 06/30 is 30 - 4 + 1 = 27 days.
    EXPECT_EQ(bp[1].toObject()["No Days Per Pay Period"].toInt(), 27);
}

TEST_F(Engine, OutsideEarningsFactor)
{
    // Outside earnings over total gross, as text with nine decimals: 2500 / 10000.
    EXPECT_EQ(OutsideEarningsFactorText("10000", "2500"), "0.250000000");
    EXPECT_EQ(OutsideEarningsFactorText("3", "1"), "0.333333333");
    // Empty earnings give a factor of zero. So does a total that is not wholly a number: 12abc is
    // not read as 12, which would give 0.083333333.
    EXPECT_EQ(OutsideEarningsFactorText("3", ""), "0.000000000");
    EXPECT_EQ(OutsideEarningsFactorText("12abc", "1"), "0.000000000");
    NewRecordCase c = makeCase("01/04/1998", "01/18/1998", "02/14/1998", { { "1000", "1500" }, { "0", "1000" } });
    c.hasOutsideEarnings = true;
    c.totalGrossBackPayOwed = "10000";
    c.totalOutsideEarnings = "2500";
    compute(c);
    QJsonArray bp = backPay();
    // C of the first period is 1500 - 1000 = 500, and the factor 0.25 takes a quarter off it: 375.
    // The second period's 1000 becomes 750 the same way.
    EXPECT_DOUBLE_EQ(num(bp[0], "Gross Back Pay Owed"), 500);
    EXPECT_DOUBLE_EQ(num(bp[0], "Adj Gross Back Pay"), 375);
    EXPECT_DOUBLE_EQ(num(bp[1], "Adj Gross Back Pay"), 750);
    EXPECT_DOUBLE_EQ(num(bp[0], "Pay Factor"), 0.25);

    // Forward in edit mode writes the new factor and D into every row; a new
    // factor is a change, so Save & Return asks to recalculate, and the
    // companion's Yes recalculates: the totals follow the new D.
    p.messages.clear();
    RunFactor(s, p, "123-45-6789", "A", "3", "1");
    // The question need not be the last message, so the texts are gathered and searched; on
    // failure the whole list is printed.
    QStringList texts;
    for (const Message& m : p.messages)
        texts << m.text;
    EXPECT_TRUE(texts.contains("You have made a change but have not recalculated.  Do you want to recalculate?"))
        << texts.join('\n').toStdString();
    QJsonArray after = backPay();
    EXPECT_DOUBLE_EQ(num(after[0], "Pay Factor"), 0.333333333);
    // Compared within a tolerance because the expected value is itself worked out in floating
    // point, about 666.666667.
    EXPECT_NEAR(num(after[1], "Adj Gross Back Pay"), 1000 - 1000 * 0.333333333, 1e-9);
    // D fell from 750 to about 666.67, so a lower total shows that the interest was computed again
    // and not just the factor stored.
    EXPECT_LT(num(after[1], "Total Owed"), num(bp[1], "Total Owed"));
    // Recalculated already: another recalculation changes nothing.
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    EXPECT_EQ(backPay(), after);

    // The same totals again: no change, no question.
    p.messages.clear();
    RunFactor(s, p, "123-45-6789", "A", "3", "1");
    for (const Message& m : p.messages)
        EXPECT_NE(m.title, "Warning") << m.text.toStdString();
}

TEST_F(Engine, IdentificationChecksAndCodes)
{
    // Clears old messages and sets the answers afresh, so the message counts below belong to a
    // single call.
    auto forward = [&](IdentificationInput in, std::deque<MsgAnswer> answers) {
        p.messages.clear();
        p.answers = answers;
        return IdentificationForward(s, p, in);
    };
    // An unfilled number mask and a first name of one space must both count as empty.
    IdentificationInput blank { "___-__-____", " ", "", "", "", "" };
    EXPECT_FALSE(forward(blank, {}));
    // Without a Cancel the checks go on after a message, so all three gaps are reported in one
    // pass. A Cancel on the first message, tried below, ends them there.
    ASSERT_EQ(p.messages.size(), 3u);
    EXPECT_EQ(p.messages[0].text, "You must enter a Social Security Number before proceeding.");
    EXPECT_EQ(p.messages[1].text, "You must enter a first name before proceeding.");
    EXPECT_EQ(p.messages[2].text, "You must enter a last name before proceeding.");
    EXPECT_EQ(p.messages[0].title, "Incomplete Entry");
    EXPECT_EQ(p.messages[0].buttons, MsgButtons::OkCancel);
    EXPECT_FALSE(forward(blank, { MsgAnswer::Cancel }));
    EXPECT_EQ(p.messages.size(), 1u);

    IdentificationInput ok { "123-45-6789", " Ann ", "", "Lee", "", "a'b" };
    EXPECT_TRUE(forward(ok, {}));
    // Spaces in the name are kept: one follows the comma and one belongs to the typed first name,
    // hence two in a row.
    EXPECT_EQ(s.CurrentName, "Lee,  Ann ");
    // The state holds the note with its apostrophe doubled, while a stored note reads back as
    // typed, as the two-period test shows.
    EXPECT_EQ(s.CurrentNotes, "a''b");
    EXPECT_EQ(s.CurrentSSNId, "A");

    // Bare rows are enough here, since only the codes in use matter for choosing the next one.
    auto addRows = [&](const QString& code, int n) {
        for (int i = 0; i < n; ++i)
            db.db().exec(
                "INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period]) VALUES (?,?,?)", { "123-45-6789", code, i + 1 });
    };
    addRows("B", 1);
    // The first free letter is taken, not the one after the highest: with only B in use the answer
    // is A.
    EXPECT_EQ(NextSSNId(db.db(), "123-45-6789"), "A");
    addRows("A", 3);
    EXPECT_EQ(NextSSNId(db.db(), "123-45-6789"), "C");
    // Fills D to Z and leaves C as the one gap, which must still be found although Z is taken.
    for (char c = 'D'; c <= 'Z'; ++c)
        addRows(QString(QChar(c)), 1);
    EXPECT_EQ(NextSSNId(db.db(), "123-45-6789"), "C");
    // Now all 26 letters are in use for this number, and a further record has to be refused.
    addRows("C", 1);
    EXPECT_FALSE(forward(ok, {}));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title, "Invalid Entry");
}

TEST_F(Engine, GeneralInputChecks)
{
    auto validate = [&](GeneralInput in, std::deque<MsgAnswer> answers = {}) {
        p.messages.clear();
        p.answers = answers;
        return ValidateGeneralInput(s, p, in);
    };
    GeneralInput good { "14", "5", "01/04/1998", "01/18/1998", "02/14/1998" };
    EXPECT_TRUE(validate(good));
    // 01/04 to 01/18 is 14 days, one step, and the first period itself makes 2.
    EXPECT_EQ(s.ExpectedPeriodCount, 2);
    EXPECT_TRUE(p.messages.empty());

    GeneralInput same = good;
    // Equal first and last dates are allowed and mean a single period; only a last date before the
    // first is refused, as checked further down.
    same.lastPeriodStart = "01/04/1998";
    EXPECT_TRUE(validate(same));
    EXPECT_EQ(s.ExpectedPeriodCount, 1);

    GeneralInput lag0 = good;
    // A lag of zero is treated as not entered.
    lag0.daysBetween = "0";
    EXPECT_FALSE(validate(lag0));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text,
        "You must enter the number of days between end of pay period and date paychecks are "
        "normally issued before proceeding.");

    GeneralInput uneven = good;
    // 15 days after the first start, one more than a whole period.
    uneven.lastPeriodStart = "01/19/1998";
    EXPECT_FALSE(validate(uneven));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(
        p.messages[0].text, "The date you entered is not an even multiple of 14 days after the first effective date.");
    EXPECT_EQ(p.messages[0].buttons, MsgButtons::Ok);

    GeneralInput reversed = good;
    reversed.firstPeriodStart = "02/01/1998";
    // Cancel ends the checks after this message. Without it, further checks on the same dates
    // could add messages and upset the count.
    EXPECT_FALSE(validate(reversed, { MsgAnswer::Cancel }));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text,
        "The first day of the first pay period must come before the first day of the last pay "
        "period before proceeding.");

    GeneralInput noStop = good;
    // Has the shape of a date but no such month or day. The message quotes the text as entered.
    noStop.interestStopDate = "13/45/1998";
    EXPECT_FALSE(validate(noStop));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text, "13/45/1998 is not a valid date. Please enter it as MM/DD/YYYY.");

    GeneralInput uncovered = good;
    // Relies on the fixture's default table having no rate for this day; a longer default table
    // would make this input acceptable.
    uncovered.interestStopDate = "07/01/1998";
    EXPECT_FALSE(validate(uncovered));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title, "Incomplete Interest Rate Table");
    EXPECT_EQ(p.messages[0].text,
        "There is no Interest rate in the table covering dates specified!  Update Interest Rates before continuing.");
}

TEST_F(Engine, PeriodCountChecks)
{
    // "This is Final Pay Period" on period 3 of 5.
    NewRecordCase c = makeCase("01/04/1998", "03/01/1998", "03/31/1998", { { "0", "1" }, { "0", "1" }, { "0", "1" } });
    // 01/04 to 03/01 is 56 days, four steps of 14, so 5 periods are expected. The case gives
    // three, but the message counts 2, because the third is still on the screen when the final
    // button is pressed.
    try {
        compute(c);
        FAIL() << "accepted a record short of its periods";
    } catch (const RoadRefused& r) {
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text,
            "Based upon the entries in the General Input Data Screen there are 5 pay periods.  You have only "
            "entered 2 pay period!  Please enter all pay periods before selecting the Final Pay Period button.");
    }
    // The first two periods had been accepted before the refusal, and nothing of them may remain.
    EXPECT_EQ(db.count("Back Pay"), 0);
    EXPECT_EQ(db.count("Report"), 0);

    // One period more than expected.
    try {
        // Equal start dates allow 1 period, and the case brings two.
        compute(makeCase("01/04/1998", "01/04/1998", "03/31/1998", { { "0", "1" }, { "0", "1" } }));
        FAIL() << "accepted an extra period";
    } catch (const RoadRefused& r) {
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text,
            "Based upon the entries in the General Input Data Screen there are only 1 pay periods!  You are "
            "attempting to exceed this amount.  Please check your entries to ensure accuracy.  If entries are "
            "correct you should select the \"This is Final Pay Period\" button! ");
    }

    // Negative D.
    try {
        // C is 900 - 1000 = -100, and with no outside earnings D is the same.
        compute(makeCase("01/04/1998", "01/18/1998", "03/31/1998", { { "1000", "900" }, { "0", "1" } }));
        FAIL() << "accepted a negative adjusted gross back pay";
    } catch (const RoadRefused& r) {
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, "Adjusted Gross Pay can not be less than 0.  Please check your entries!");
    }
    EXPECT_EQ(db.count("Back Pay"), 0);
}

TEST_F(Engine, NewPeriodStartsWithPreviousAmounts)
{
    s.NewRecordMode = true;
    // The two input screens come first: they put the record's identity, dates and expected period
    // count into the state that the calculation screen then works from.
    ASSERT_TRUE(IdentificationForward(s, p, { "123-45-6789", "A", "", "B", "", "" }));
    ASSERT_TRUE(ValidateGeneralInput(s, p, { "14", "5", "01/04/1998", "01/18/1998", "02/14/1998" }));
    BackPayCalc calc(s, p);
    calc.load();
    calc.activate();
    EXPECT_EQ(calc.returnToMainMenuButtonCaption, "Cancel && &Return to Main Menu");
    EXPECT_FALSE(calc.navigatorVisible);
    // An amount left empty turns into 0.00 on leaving the box.
    calc.setField(4, "");
    calc.leaveAmount(4);
    EXPECT_EQ(calc.boxText[Box::A], "0.00");
    calc.setField(4, "1000");
    calc.setField(5, "1500");
    // C follows as soon as B is set; the box has not been left yet.
    EXPECT_EQ(calc.boxText[Box::C], "500.00");
    // Adding a period moves the dates on by 14 days and keeps the amounts, so equal periods need
    // no retyping.
    ASSERT_TRUE(calc.addNewPayPeriod());
    EXPECT_EQ(calc.boxText[Box::PayPeriod], "2");
    EXPECT_EQ(calc.boxText[Box::Starts], "01/18/1998");
    EXPECT_EQ(calc.boxText[Box::PayDate], "02/05/1998");
    EXPECT_EQ(calc.boxText[Box::A], "1000.00");
    EXPECT_EQ(calc.boxText[Box::D], "500.00");
    ASSERT_TRUE(calc.finalPayPeriod());
    // Finishing the record turns the same screen from entry to editing: the captions change, the
    // navigator appears, the dates are locked and the first row is shown.
    EXPECT_EQ(calc.returnToMainMenuButtonCaption, "Save && &Return to Main Menu");
    EXPECT_EQ(calc.finalPayPeriodButtonCaption, "Recalculate &Interest");
    EXPECT_TRUE(calc.navigatorVisible);
    EXPECT_FALSE(calc.nextPayPeriodButtonEnabled);
    EXPECT_FALSE(calc.dateButtonsEnabled);
    EXPECT_TRUE(calc.backButtonEnabled);
    EXPECT_EQ(calc.position(), 0);
    EXPECT_FALSE(calc.accrualButtonEnabled);
    // The accrual date can be changed on the last row only, since the accrual up to the stop date
    // belongs to that row. The labels show its span, from the last pay date to the stop date.
    calc.moveLast();
    EXPECT_TRUE(calc.accrualButtonEnabled);
    EXPECT_FALSE(calc.backButtonEnabled);
    EXPECT_EQ(calc.beginDateLabel, "02/05/1998");
    EXPECT_EQ(calc.endDateLabel, "02/14/1998");
}

TEST_F(Engine, CancelAndDeleteRemoveTheRecord)
{
    s.NewRecordMode = true;
    ASSERT_TRUE(IdentificationForward(s, p, { "123-45-6789", "A", "", "B", "", "" }));
    ASSERT_TRUE(ValidateGeneralInput(s, p, { "14", "5", "01/04/1998", "02/01/1998", "03/14/1998" }));
    {
        BackPayCalc calc(s, p);
        calc.load();
        calc.activate();
        calc.setField(5, "100");
        ASSERT_TRUE(calc.addNewPayPeriod());
        ASSERT_TRUE(calc.addNewPayPeriod());
        // Two periods are stored while the third of the three expected is still on the screen.
        EXPECT_EQ(db.count("Back Pay"), 2);
        EXPECT_GT(db.count("Report"), 0);
        // Declining the deletion keeps the user on the screen with the rows untouched; only Yes
        // removes them and leaves.
        p.answers = { MsgAnswer::No };
        EXPECT_EQ(calc.returnToMainMenu(), BackPayCalc::Exit::Stayed);
        EXPECT_EQ(db.count("Back Pay"), 2);
        p.answers = { MsgAnswer::Yes };
        EXPECT_EQ(calc.returnToMainMenu(), BackPayCalc::Exit::Left);
        EXPECT_EQ(p.messages.back().text, "You are about to delete this record.  Do you want to continue?. ");
        ResetAppState(s, [&] { calc.unload(); });
    }
    EXPECT_EQ(db.count("Back Pay"), 0);
    EXPECT_EQ(db.count("Report"), 0);

    reset();
    compute(makeCase("01/04/1998", "01/18/1998", "02/14/1998", { { "0", "1" }, { "0", "1" } }));
    // A record whose report rows are already gone must still be deletable.
    db.db().exec("DELETE FROM [Report]");
    RunDelete(s, p, "123-45-6789", "A");
    EXPECT_EQ(p.messages.back().title, "Delete Record");
    EXPECT_EQ(db.count("Back Pay"), 0);
}

TEST_F(Engine, AccrualDateSetsEveryRow)
{
    compute(makeCase("01/04/1998", "02/01/1998", "03/14/1998", { { "0", "1" }, { "0", "1" }, { "0", "1" } }));
    // A date no rate covers: nothing stored.
    s.NewRecordMode = false;
    BackPayCalc calc(s, p);
    calc.load();
    ASSERT_TRUE(calc.openRecord("123-45-6789", "A"));
    calc.activate();
    // The accrual button is enabled on the last row only.
    calc.moveLast();
    ASSERT_TRUE(calc.accrualButtonEnabled);
    p.dates = { QDate(1998, 8, 1) };
    EXPECT_FALSE(calc.accrualDate());
    EXPECT_EQ(p.messages.back().title, "Incomplete Interest Rate Table");
    // All three rows must still hold the old stop date, because each row of a record carries it.
    EXPECT_EQ(db.count("Back Pay", "[Day Back Pay Stops]='1998-03-14'"), 3);
    // Before the earliest date: "Invalid Selection", then the picker again.
    p.dates = { QDate(1987, 12, 21), QDate(1998, 3, 20) };
    ASSERT_TRUE(calc.accrualDate());
    EXPECT_EQ(p.messages.back().text, "The Begin Date must be later than 12/22/1987!");
    EXPECT_EQ(db.count("Back Pay", "[Day Back Pay Stops]='1998-03-20'"), 3);
    // The state has to follow the stored rows, or later steps would go on with the old stop date.
    EXPECT_EQ(s.InterestStopDate, QDate(1998, 3, 20));
}

TEST_F(Engine, AnAccrualDateRefusedAsTooEarlyShowsThePreviousDateAsDatesAreShown)
{
    compute(makeCase("01/04/1998", "02/01/1998", "03/14/1998", { { "0", "1" }, { "0", "1" }, { "0", "1" } }));
    s.NewRecordMode = false;
    // The E row's end date as each pick begins.
    struct Watch : ScriptedPrompter {
        const BackPayCalc* calc = nullptr;
        std::vector<QString> shown;
        QDate pickDate(const QDate& d) override
        {
            shown.push_back(calc->endDateLabel);
            return ScriptedPrompter::pickDate(d);
        }
    } watch;
    BackPayCalc calc(s, watch);
    // Set only now because the screen needs its prompter first. pickDate() reads through this
    // pointer, so it must be set before accrualDate() runs.
    watch.calc = &calc;
    calc.load();
    ASSERT_TRUE(calc.openRecord("123-45-6789", "A"));
    calc.activate();
    calc.moveLast();
    watch.dates = { QDate(1987, 12, 21), QDate(1998, 3, 20) };
    ASSERT_TRUE(calc.accrualDate());
    // The second entry is the telling one: after the refusal the label is back at the stored date,
    // in the form MM/DD/YYYY, and does not show the refused one.
    EXPECT_EQ(watch.shown, (std::vector<QString> { QStringLiteral("03/14/1998"), QStringLiteral("03/14/1998") }));
    EXPECT_EQ(calc.endDateLabel, QStringLiteral("03/20/1998"));
}

// A rate missing in the middle of a split: the rate screen opens, the user
// enters the rate, and the computation goes on with it.
TEST(EngineMissingRate, RateScreenThenRetry)
{
    // The second quarter's rate is not entered yet; the stop date lies in the
    // third quarter, whose rate is known.
    TestDb db(QStringLiteral("01/01/1998,0,8\n04/01/1998,0,0\n07/01/1998,0,7\n10/01/1998,0,0\n"));
    AppState s = engineState(db);
    ScriptedPrompter p;
    // Plays the user at the rate screen: the hook fills in the 7 per cent the computation was
    // missing.
    p.onRateScreen = [&] { setRate(db, "1998-04-01", 7); };
    // Period 1 is paid 03/27/1998 and its 14 days cross 04/01.
    RunNewRecord(s, p, makeCase("03/09/1998", "03/23/1998", "07/15/1998", { { "0", "1000" }, { "0", "1000" } }));
    // One opening is enough: the rate is read again afterwards and the later steps of the quarter
    // find it too.
    EXPECT_EQ(p.rateScreens, 1);
    ASSERT_GE(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title, "Incomplete Interest Rate Table");
    EXPECT_EQ(p.messages[0].text,
        "There is no Interest rate in the table covering dates specified! Enter the interest "
        "rate in the Interest Rates table.");
    QJsonArray bp = RecordJson(db.path(), "123-45-6789", "A", {})["backPay"].toArray();
    // The same figures as with the rate known from the start.
    EXPECT_DOUBLE_EQ(bp[0].toObject()["Total Owed"].toDouble(), 1002.825617819);
}

TEST(EngineMissingRate, CommandLineStopsOnMissingRate)
{
    // A rate of 0 stands for one not entered. The stop date 03/31 lies in the known quarter, so
    // the gap comes up only while the first period is being computed.
    TestDb db(QStringLiteral("01/01/1998,0,8\n04/01/1998,0,0\n"));
    AppState s = engineState(db);
    ScriptedPrompter p; // no rate screen
    // Period 1 paid 03/27/1998 accrues 14 days across 04/01, whose rate is not
    // known: nothing of the record may be stored.
    EXPECT_THROW(
        RunNewRecord(s, p, makeCase("03/09/1998", "03/23/1998", "03/31/1998", { { "0", "1000" }, { "0", "1000" } })),
        MissingRateAbort);
    EXPECT_EQ(db.count("Back Pay"), 0);
    EXPECT_EQ(db.count("Report"), 0);
}

// The last rate period has no later effective date: accrual inside it ends;
// it gives the same figures as a table that names the next quarter.
TEST(EngineBounded, LastRatePeriodWithoutSuccessor)
{
    // Each run has a database of its own, so the rate table is the only thing that differs between
    // the two results.
    auto run = [](const QString& rates) {
        TestDb db(rates);
        AppState s = engineState(db);
        ScriptedPrompter p;
        RunNewRecord(s, p,
            makeCase("01/04/1998", "02/01/1998", "03/20/1998", { { "0", "1000" }, { "0", "1000" }, { "0", "700" } }));
        return RecordJson(db.path(), "123-45-6789", "A", {});
    };
    QJsonObject alone = run("01/01/1998,0,8\n");
    QJsonObject withNext = run("01/01/1998,0,8\n04/01/1998,0,7\n");
    EXPECT_EQ(alone["backPay"], withNext["backPay"]);
    EXPECT_EQ(alone["report"], withNext["report"]);
    // Two empty results would also compare equal, so the row count shows that something was
    // computed.
    EXPECT_EQ(alone["backPay"].toArray().size(), 3);
}

// An error in the middle of a recalculation leaves the record as it was.
TEST_F(Engine, FailedRecalculationChangesNothing)
{
    compute(makeCase("01/04/1998", "02/01/1998", "03/31/1998", { { "0", "1000" }, { "0", "1000" }, { "0", "1000" } }));
    // Changes the amounts behind the screen's back, so a recalculation has new figures to write
    // and a half-finished one would show.
    db.db().exec(
        "UPDATE [Back Pay] SET [Corrected Tot Gross]=2000, [Gross Back Pay Owed]=2000, [Adj Gross Back Pay]=2000");
    // Taken after the UPDATE: the record must return to these edited amounts with their old
    // totals, not to the first computation.
    QJsonObject before = RecordJson(db.path(), "123-45-6789", "A", {});
    int writes = 0;
    // Fails on the second report row, when the recalculation has already written at least one and
    // has something to undo.
    Database::writeHook() = [&](const QString& sql) {
        if (sql.startsWith("INSERT INTO [Report]") && ++writes == 2)
            throw DbError("disk I/O error");
    };
    EXPECT_THROW(RunRecalc(s, p, "123-45-6789", "A", std::nullopt), DbError);
    // The hook is reached without a database object and holds a reference to the local counter, so
    // it must be cleared before the recalculation below and before the test ends.
    Database::writeHook() = nullptr;
    QJsonObject after = RecordJson(db.path(), "123-45-6789", "A", {});
    EXPECT_EQ(after["backPay"], before["backPay"]);
    EXPECT_EQ(after["report"], before["report"]);
    // And the recalculation runs through afterwards.
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    // The edited D of 2000 now counts, which shows the failed attempt did not block a later one.
    EXPECT_DOUBLE_EQ(num(backPay()[0], "Cum Adj Gross"), 2000);
}

} // namespace
