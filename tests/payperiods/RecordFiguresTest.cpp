// The figures of whole records: the report rows a recalculation replaces,
// the agreement of the running totals, recalculation without change, the
// missing-rate road, the display rounding and the limits of amounts.

#include "EngineFixture.h"

#include <cmath>

namespace
{

QJsonObject record(const TestDb& db, const QString& code = QStringLiteral("A"))
{
    return RecordJson(db.path(), QStringLiteral("123-45-6789"), code, {});
}

NewRecordCase withFactor(NewRecordCase c)
{
    c.hasOutsideEarnings = true;
    c.totalGrossBackPayOwed = QStringLiteral("3");
    c.totalOutsideEarnings = QStringLiteral("1");
    return c;
}

// Every number of two record snapshots within `tolerance` of each other.
void expectFiguresNear(const QJsonObject& a, const QJsonObject& b, double tolerance)
{
    for (const char* table : { "backPay", "report" }) {
        const QJsonArray ra = a[QLatin1String(table)].toArray();
        const QJsonArray rb = b[QLatin1String(table)].toArray();
        ASSERT_EQ(ra.size(), rb.size()) << table;
        for (int i = 0; i < ra.size(); ++i) {
            const QJsonObject oa = ra[i].toObject();
            const QJsonObject ob = rb[i].toObject();
            for (auto it = oa.begin(); it != oa.end(); ++it) {
                if (it.value().isDouble())
                    EXPECT_NEAR(it.value().toDouble(), ob[it.key()].toDouble(), tolerance)
                        << table << " row " << i << " " << it.key().toStdString();
                else
                    EXPECT_EQ(it.value(), ob[it.key()]) << table << " row " << i << " " << it.key().toStdString();
            }
        }
    }
}

// A recalculation replaces the record's report rows, and only its own: the
// rows of the same SSN under another additional code stay.
TEST_F(Engine, RecalculationReplacesOnlyItsOwnReportRows)
{
    const NewRecordCase c = makeCase("03/09/1998", "03/23/1998", "05/29/1998", { { "0", "1000" }, { "0", "1000" } });
    compute(c);
    EXPECT_EQ(compute(c), "B");
    const int ownRows = int(report("A").size());
    const QJsonArray other = report("B");
    ASSERT_GE(ownRows, 3);
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    EXPECT_EQ(report("A").size(), ownRows);
    EXPECT_EQ(report("B"), other);
    RunRecalc(s, p, "123-45-6789", "B", std::nullopt);
    EXPECT_EQ(report("A").size(), ownRows);
}

class LeapFlags : public Engine
{
protected:
    // The third quarter's rate carries the leap year flag; the second's not.
    LeapFlags()
        : Engine(QStringLiteral("01/01/1998,0,8\n04/01/1998,0,7\n07/01/1998,1,7\n"))
    {
    }
};

// Period 1 is paid 03/27/1998 and splits at 04/01. Built, its row keeps the
// flag of the following rate period (07/01); recalculated, that of the stop
// date (05/29, second quarter).
TEST_F(LeapFlags, RecalculationLooksUpTheStopDateAfterTheLastStep)
{
    compute(makeCase("03/09/1998", "03/23/1998", "05/29/1998", { { "0", "1000" }, { "0", "1000" } }));
    EXPECT_EQ(num(backPay()[0], "Leap Yr"), 1);
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    EXPECT_EQ(num(backPay()[0], "Leap Yr"), 0);
    EXPECT_EQ(num(backPay()[0], "Int Rate"), 7);
}

// The final accrual from 03/27 to 04/09 splits at 04/01 (5 + 9 days); the
// last row keeps the length of the whole final period.
TEST_F(Engine, FinalAccrualAcrossARateChangeKeepsItsLength)
{
    compute(makeCase("02/23/1998", "03/09/1998", "04/09/1998", { { "0", "1000" }, { "0", "1000" } }));
    const QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 2);
    EXPECT_EQ(num(bp[1], "No Days Per Pay Period"), 14);
    EXPECT_EQ(str(bp[1], "Pay Date"), "03/27/1998");
    EXPECT_DOUBLE_EQ(num(bp[1], "Adj Gross Back Pay"), 1000);
    const QJsonArray rp = report();
    ASSERT_EQ(rp.size(), 3);
    EXPECT_EQ(num(rp[1], "No Days Per Pay Period"), 5);
    EXPECT_EQ(num(rp[2], "No Days Per Pay Period"), 9);
    EXPECT_EQ(str(rp[2], "Pay Date"), "04/01/1998");
    EXPECT_DOUBLE_EQ(num(rp[2], "Adj Gross Back Pay"), 0);
    EXPECT_DOUBLE_EQ(num(rp[2], "Int Rate"), 0.000191781);
    // The running totals include the last period once.
    EXPECT_DOUBLE_EQ(num(bp[1], "Cum Adj Gross"), 2000);
    EXPECT_DOUBLE_EQ(num(rp[2], "GrossBackPay"), 2000);
}

// The last row accrues from Ends plus the pay date lag (03/27, before the
// rate change), not from a stored pay date that differs (04/02, after it).
TEST_F(Engine, LastRowAccruesFromEndsPlusLag)
{
    compute(makeCase("02/23/1998", "03/09/1998", "04/20/1998", { { "0", "1000" }, { "0", "1000" } }));
    db.db().exec("UPDATE [Back Pay] SET [Pay Date]='1998-04-02' WHERE [Pay Period]=2");
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    QJsonArray last;
    for (const QJsonValue& r : report())
        if (num(r, "Pay Period") == 2)
            last.append(r);
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(str(last[0], "Pay Date"), "03/27/1998");
    EXPECT_DOUBLE_EQ(num(last[0], "Int Rate"), 0.000219178);
    EXPECT_EQ(num(last[0], "No Days Per Pay Period"), 5);
    EXPECT_EQ(str(last[1], "Pay Date"), "04/01/1998");
}

// 125 periods of large amounts with an outside earnings factor of 1/3: every
// row's running totals agree with its periods to the cent.
TEST_F(Engine, RunningTotalsAgreeOnALargeRecord)
{
    TestDb wide(QStringLiteral("01/01/1998,0,8\n04/01/1998,0,7\n07/01/1998,0,9\n10/01/1998,0,6\n"
                               "01/01/1999,0,7\n04/01/1999,0,8\n07/01/1999,0,8\n10/01/1999,0,8\n"
                               "01/01/2000,1,8\n04/01/2000,1,9\n07/01/2000,1,9\n10/01/2000,1,9\n"
                               "01/01/2001,0,9\n04/01/2001,0,8\n07/01/2001,0,7\n10/01/2001,0,6\n"
                               "01/01/2002,0,6\n04/01/2002,0,6\n07/01/2002,0,6\n10/01/2002,0,6\n"));
    s.DatabasePath = wide.path();
    LoadRateTableInto(s);
    std::vector<Amounts> periods;
    for (int i = 0; i < 125; ++i)
        periods.push_back({ QString::number(100.25 + i, 'f', 2), QString::number(187654.32 + 3.17 * i, 'f', 2) });
    const QDate first(1998, 1, 4);
    RunNewRecord(
        s, p, withFactor(makeCase(dateMasked(first), dateMasked(first.addDays(14 * 124)), "10/31/2002", periods)));
    auto check = [&](const char* when) {
        const QJsonObject rec = record(wide);
        const QJsonArray bp = rec["backPay"].toArray();
        ASSERT_EQ(bp.size(), 125) << when;
        double sumC = 0, sumD = 0;
        for (int i = 0; i < bp.size(); ++i) {
            sumC += num(bp[i], "Gross Back Pay Owed");
            sumD += num(bp[i], "Adj Gross Back Pay");
            EXPECT_NEAR(num(bp[i], "Cum Adj Gross"), sumD, 0.005) << when << " row " << i;
            EXPECT_NEAR(num(bp[i], "Cum Int Owed") + num(bp[i], "Cum Adj Gross"), num(bp[i], "Total Owed"), 0.005)
                << when << " row " << i;
        }
        const QJsonArray rp = rec["report"].toArray();
        ASSERT_GE(rp.size(), 125) << when;
        const QJsonValue end = rp[rp.size() - 1];
        EXPECT_NEAR(num(end, "GrossBackPay"), sumC, 0.005) << when;
        EXPECT_NEAR(num(end, "BackPay"), sumD, 0.005) << when;
        EXPECT_NEAR(num(end, "Total Owed"), num(bp[124], "Total Owed"), 0.005) << when;
        for (const QJsonValue& r : rp)
            EXPECT_NEAR(num(r, "Cum Int Owed") + num(r, "BackPay"), num(r, "Total Owed"), 0.011) << when;
    };
    check("built");
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    check("recalculated");
}

// Factor 1/3, A = 100.25, B = 1000.75: a recalculation without change moves
// no figure by a cent, and a second one changes nothing at all.
TEST_F(Engine, RecalculationWithoutChange)
{
    compute(withFactor(makeCase("01/04/1998", "02/01/1998", "04/30/1998",
        { { "100.25", "1000.75" }, { "100.25", "1000.75" }, { "100.25", "1000.75" } })));
    const QJsonObject built = record(db);
    EXPECT_NEAR(num(built["backPay"].toArray()[0], "Adj Gross Back Pay"), 600.3333336335, 1e-9);
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    const QJsonObject once = record(db);
    expectFiguresNear(built, once, 0.005);
    RunRecalc(s, p, "123-45-6789", "A", std::nullopt);
    const QJsonObject twice = record(db);
    EXPECT_EQ(twice["backPay"], once["backPay"]);
    EXPECT_EQ(twice["report"], once["report"]);
}

// Amounts carried into a new period, typed again or not, give C and D by the
// change rules; the "0.00" shown in the boxes changes no stored value.
TEST_F(Engine, CarriedAmountsAndDisplayRounding)
{
    s.NewRecordMode = true;
    ASSERT_TRUE(IdentificationForward(s, p, { "123-45-6789", "A", "", "B", "", "" }));
    ASSERT_TRUE(ValidateGeneralInput(s, p, { "14", "5", "01/04/1998", "02/01/1998", "04/30/1998" }));
    TakeOutsideEarningsFactor(s, OutsideEarningsFactorText("3", "1"));
    {
        BackPayCalc calc(s, p);
        calc.load();
        calc.activate();
        calc.setField(Box::A, "100.25");
        calc.leaveAmount(Box::A);
        calc.setField(Box::B, "1000.75");
        calc.leaveAmount(Box::B);
        ASSERT_TRUE(calc.addNewPayPeriod());
        ASSERT_TRUE(calc.addNewPayPeriod());
        ASSERT_TRUE(calc.finalPayPeriod());
        EXPECT_EQ(calc.boxText[Box::C], "900.50");
        EXPECT_EQ(calc.boxText[Box::D], "600.33");
        ASSERT_EQ(calc.returnToMainMenu(), BackPayCalc::Exit::Left);
        ResetAppState(s, [&] { calc.unload(); });
    }
    const QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(num(bp[i], "Gross Back Pay Owed"), 900.5) << i;
        EXPECT_NEAR(num(bp[i], "Adj Gross Back Pay"), 600.3333336335, 1e-9) << i;
    }
    // Opened for editing and left without a change: nothing moves.
    const QJsonObject before = record(db);
    BackPayCalc calc(s, p);
    calc.load();
    ASSERT_TRUE(calc.openRecord("123-45-6789", "A"));
    calc.activate();
    calc.moveNext();
    calc.leaveAmount(Box::A);
    calc.moveLast();
    calc.unload();
    EXPECT_EQ(record(db), before);
}

// An amount box left shows the amount as the record engine reads it, to the
// cent; nothing typed, or only blanks, is 0.00 and is stored as 0, as the
// command line stores it; a text that is no number stays as typed.
TEST_F(Engine, AnAmountBoxLeftShowsTheAmountTheEngineReads)
{
    const std::pair<QString, QString> cases[] = { { "", "0.00" }, { "   ", "0.00" }, { "1,234.565", "1234.57" },
        { " 0.005 ", "0.01" }, { "12abc", "12abc" } };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(LeftAmountText(typed), shown) << typed.toStdString();

    compute(makeCase("01/04/1998", "01/18/1998", "02/14/1998", { { "   ", "2000" }, { "0", "1000" } }));
    const QJsonArray bp = backPay();
    ASSERT_EQ(bp.size(), 2);
    const QJsonValue a = bp[0].toObject()["Tot Gross Paid"];
    ASSERT_TRUE(a.isDouble());
    EXPECT_EQ(a.toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(num(bp[0], "Gross Back Pay Owed"), 2000);
}

// No rate at a pay date while the record is built: the message, the rate
// screen, and the period computed again, as often as needed.
TEST(EngineMissingRateAtStart, RateScreenUntilTheRateIsThere)
{
    TestDb db(QStringLiteral("01/01/1998,0,8\n04/01/1998,0,0\n07/01/1998,0,7\n"));
    AppState s = engineState(db);
    ScriptedPrompter p;
    p.onRateScreen = [&] {
        if (p.rateScreens == 2)
            setRate(db, "1998-04-01", 7);
    };
    // Period 1 is paid 04/10/1998, in the quarter without a rate.
    const NewRecordCase c = makeCase("03/23/1998", "04/06/1998", "07/15/1998", { { "0", "1000" }, { "0", "1000" } });
    RunNewRecord(s, p, c);
    EXPECT_EQ(p.rateScreens, 2);
    ASSERT_GE(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].text, Msg::NoRateUpdateBeforeContinuing);
    EXPECT_EQ(p.messages[1].text, Msg::NoRateUpdateBeforeContinuing);
    const QJsonArray bp = record(db)["backPay"].toArray();
    ASSERT_EQ(bp.size(), 2);
    EXPECT_DOUBLE_EQ(bp[0].toObject()["Cum Adj Gross"].toDouble(), 1000);
    EXPECT_GT(bp[0].toObject()["Total Owed"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(bp[1].toObject()["Cum Adj Gross"].toDouble(), 2000);
    EXPECT_GT(bp[1].toObject()["Total Owed"].toDouble(), bp[0].toObject()["Total Owed"].toDouble() + 1000);

    // Without a rate screen (the command line): nothing is stored.
    setRate(db, "1998-04-01", 0);
    db.db().exec("DELETE FROM [Back Pay]");
    db.db().exec("DELETE FROM [Report]");
    LoadRateTableInto(s);
    ScriptedPrompter cli;
    EXPECT_THROW(RunNewRecord(s, cli, c), MissingRateAbort);
    EXPECT_EQ(db.count("Back Pay"), 0);
    EXPECT_EQ(db.count("Report"), 0);
}

// A rate entered while an action waited stays stored when the action fails.
TEST(EngineMissingRateAtStart, RatesTypedWhileAnActionWaitsAreKept)
{
    TestDb db(QStringLiteral("01/01/1998,0,8\n04/01/1998,0,0\n07/01/1998,0,7\n"));
    AppState s = engineState(db);
    ScriptedPrompter p;
    p.onRateScreen = [&] { setRate(db, "1998-04-01", 7); };
    s.NewRecordMode = true;
    ASSERT_TRUE(IdentificationForward(s, p, { "123-45-6789", "A", "", "B", "", "" }));
    ASSERT_TRUE(ValidateGeneralInput(s, p, { "14", "5", "03/23/1998", "04/06/1998", "07/15/1998" }));
    BackPayCalc calc(s, p);
    calc.load();
    calc.activate();
    calc.setField(Box::B, "1000");
    Database::writeHook() = [](const QString& sql) {
        if (sql.startsWith("INSERT INTO [Report]"))
            throw DbError("disk I/O error");
    };
    EXPECT_THROW(calc.addNewPayPeriod(), DbError);
    Database::writeHook() = nullptr;
    EXPECT_EQ(p.rateScreens, 1);
    EXPECT_EQ(db.count("Interest Rate", "[Effective Date]='1998-04-01' AND [Interest Rate]=7"), 1);
    EXPECT_EQ(db.count("Report"), 0);
    bool leap = false;
    EXPECT_DOUBLE_EQ(LookUpDailyRate(s.RateTable, QDate(1998, 4, 10), leap), 0.000191781);
    // The action runs through afterwards without asking again.
    ASSERT_TRUE(calc.addNewPayPeriod());
    EXPECT_EQ(p.rateScreens, 1);
    calc.unload();
}

struct LimitCase {
    const char* what;
    std::vector<Amounts> periods;
    QString message;
};

// Amounts that are not finite numbers, negative, or beyond 999,999,999.99,
// and running totals beyond it: refused with their message, nothing stored.
TEST_F(Engine, AmountLimits)
{
    const LimitCase cases[] = {
        { "negative A", { { "-1", "100" }, { "0", "1" } }, Msg::AmountsNegative },
        { "negative A and B", { { "-5", "-1" }, { "0", "1" } }, Msg::AmountsNegative },
        { "not finite", { { "0", "1e400" }, { "0", "1" } }, Msg::AmountsNotNumbers },
        { "no number", { { "0", "nan" }, { "0", "1" } }, Msg::AmountsNotNumbers },
        { "too large", { { "0", "1000000000" }, { "0", "1" } }, Msg::AmountsTooLarge },
        { "running total", { { "0", "999999999.99" }, { "0", "999999999.99" } }, Msg::AmountTooLarge },
    };
    for (const LimitCase& c : cases) {
        reset();
        try {
            compute(makeCase("01/04/1998", "01/18/1998", "02/14/1998", c.periods));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const RoadRefused& r) {
            ASSERT_FALSE(r.messages.empty()) << c.what;
            EXPECT_EQ(r.messages.back().text, c.message) << c.what;
            EXPECT_EQ(r.messages.back().title, "Invalid Entry") << c.what;
        }
        EXPECT_EQ(db.count("Back Pay"), 0) << c.what;
        EXPECT_EQ(db.count("Report"), 0) << c.what;
    }
    // The largest amount is accepted.
    reset();
    compute(makeCase("01/04/1998", "01/04/1998", "01/10/1998", { { "0", "999999999.99" } }));
    EXPECT_DOUBLE_EQ(num(backPay()[0], "Adj Gross Back Pay"), 999999999.99);
}

} // namespace
