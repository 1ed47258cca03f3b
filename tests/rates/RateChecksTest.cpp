// The checks a rate row passes before it is written, how far the table
// reaches, the next quarter, and the plan of a rate file import.

#include "rates/RateChecks.h"
#include "app/Prompter.h"
#include "rates/RateCoverage.h"
#include "rates/RateImport.h"
#include "store/Database.h"
#include "support/TestDb.h"
#include "store/RateRows.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace RateCheck;

namespace
{

// "R" refusal, "C" confirmation, each with its subject's initial, in order.
std::string kinds(const Findings& f)
{
    std::string out;
    for (const Finding& x : f) {
        out += x.refusal ? 'R' : 'C';
        out += x.subject == Subject::EffectiveDate ? 'd' : x.subject == Subject::LeapYear ? 'l' : 'r';
    }
    return out;
}

RateTable table(std::initializer_list<RateEntry> rows)
{
    return RateTable(rows);
}

} // namespace

TEST(RateChecks, ReadingATypedRate)
{
    const struct {
        const char* text;
        std::optional<double> value;
        bool commaRefused;
    } cases[] = {
        { "7.25", 7.25, false }, { " 11 ", 11.0, false }, { "7,25", std::nullopt, true }, // once stored as 725
        { "1,000.5", std::nullopt, true }, { "seven", std::nullopt, false }, // left to the data error box
        { "1e308", 1e308, false }, // a number; the bounds refuse it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RateReading r = ReadRate(QString::fromLatin1(c.text));
        EXPECT_EQ(r.value, c.value);
        ASSERT_EQ(r.refusal.has_value(), c.commaRefused);
        if (r.refusal) {
            EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("comma"))) << r.refusal->text.toStdString();
            EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("\".\" as the decimal point")));
        }
    }
}

TEST(RateChecks, RefusalsAndConfirmations)
{
    const QDate q(2027, 4, 1);
    const struct {
        const char* why;
        Proposed row;
        const char* expected;
    } cases[] = {
        { "an ordinary quarter", { q, false, 7 }, "" },
        { "0 and 30 are the bounds", { q, false, 0 }, "" },
        { "30 needs confirmation", { q, false, 30 }, "Cr" },
        { "15 does not", { q, false, 15 }, "" },
        { "15.01 does", { q, false, 15.01 }, "Cr" },
        { "above 30", { q, false, 30.01 }, "Rr" },
        { "1e308", { q, false, 1e308 }, "Rr" },
        { "negative", { q, false, -0.5 }, "Rr" },
        { "not a number", { q, false, std::nan("") }, "Rr" },
        { "infinite", { q, false, HUGE_VAL }, "Rr" },
        { "mid-quarter date", { QDate(2027, 2, 15), false, 7 }, "Cd" },
        { "second day of a quarter", { QDate(2027, 1, 2), false, 7 }, "Cd" },
        { "flag set in a 365-day year", { q, true, 7 }, "Cl" },
        { "flag missing in a 366-day year", { QDate(2028, 1, 1), false, 7 }, "Cl" },
        { "flag set in 2000 (366 days)", { QDate(2000, 7, 1), true, 7 }, "" },
        { "flag set in 1900 (365 days)", { QDate(1900, 7, 1), true, 7 }, "Cl" },
        { "a date taken", { q, false, 7, true, true, true, true }, "Rd" },
        { "refusals come first", { QDate(2027, 2, 15), true, 40, true, true, true, true }, "RrRdCdCl" },
        { "unchecked values pass", { QDate(2027, 2, 15), true, 40, false, false, false, true }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(kinds(Check(c.row)), c.expected);
    }
    // The texts name what is wrong.
    EXPECT_EQ(Check({ q, false, 1e308 })[0].text.toStdString(),
        "The interest rate must be from 0 to 30 per cent; 1E+308 is outside that range.");
    EXPECT_TRUE(Check({ q, true, 7 })[0].text.contains(QStringLiteral("2027 has 365 days")));
    EXPECT_TRUE(Check({ q, false, 7, true, true, true, true })[0].text.contains(QStringLiteral("04/01/2027")));
}

TEST(RateChecks, ApproveShowsTheFirstRefusalOrAsksEachConfirmation)
{
    const Findings refused = Check({ QDate(2027, 2, 15), false, 31 });
    ScriptedPrompter p;
    EXPECT_FALSE(Approve(p, refused));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title.toStdString(), "Invalid Entry");
    EXPECT_EQ(p.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(p.messages[0].buttons, MsgButtons::Ok);

    const Findings two = Check({ QDate(2027, 2, 15), true, 16 });
    ASSERT_EQ(kinds(two), "CrCdCl");
    ScriptedPrompter yes;
    EXPECT_TRUE(Approve(yes, two));
    EXPECT_EQ(yes.messages.size(), 3u);
    for (const Message& m : yes.messages) {
        EXPECT_EQ(m.buttons, MsgButtons::YesNo);
        EXPECT_TRUE(m.text.endsWith(QStringLiteral("Store it anyway?"))) << m.text.toStdString();
    }
    ScriptedPrompter no;
    no.answers = { MsgAnswer::Yes, MsgAnswer::No };
    EXPECT_FALSE(Approve(no, two));
    EXPECT_EQ(no.messages.size(), 2u) << "the first No ends the questions";
}

TEST(RateCoverage, HowFarTheTableReaches)
{
    const struct {
        const char* why;
        RateTable t;
        const char* text;
    } cases[] = {
        { "the shipped table's end: a placeholder row",
            table({ { QDate(2026, 10, 1), false, 7 }, { QDate(2027, 1, 1), false, 0 } }),
            "Interest rates entered through 12/31/2026" },
        { "no placeholder: three months after the last date",
            table({ { QDate(2026, 7, 1), false, 7 }, { QDate(2026, 10, 1), false, 7 } }),
            "Interest rates entered through 12/31/2026" },
        { "the first placeholder counts, not a later rate",
            table({ { QDate(2026, 4, 1), false, 0 }, { QDate(2026, 7, 1), false, 7 } }),
            "Interest rates entered through 03/31/2026" },
        { "a quarter that ends in a short month", table({ { QDate(2027, 11, 30), false, 7 } }),
            "Interest rates entered through 02/28/2028" },
        { "empty", {}, "No interest rates entered" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RateCoverage::StatusText(c.t).toStdString(), c.text);
    }
}

TEST(RateCoverage, NextQuarter)
{
    const QDate today(2026, 8, 20);
    const struct {
        RateTable t;
        QDate start;
        bool leap;
    } cases[] = {
        { table({ { QDate(2027, 1, 1), false, 0 } }), QDate(2027, 4, 1), false },
        { table({ { QDate(2027, 10, 1), false, 7 } }), QDate(2028, 1, 1), true },
        { table({ { QDate(2027, 2, 15), false, 7 } }), QDate(2027, 4, 1), false }, // a mid-quarter last row
        // The latest date, wherever it stands.
        { table({ { QDate(2027, 7, 1), false, 7 }, { QDate(2026, 1, 1), false, 7 } }), QDate(2027, 10, 1), false },
        { {}, QDate(2026, 7, 1), false }, // empty: the quarter of today
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        const RateEntry e = RateCoverage::NextQuarter(c.t, today);
        EXPECT_EQ(e.effectiveDate, c.start);
        EXPECT_EQ(e.leapYear, c.leap);
        EXPECT_EQ(e.annualRate, 0.0);
        EXPECT_TRUE(Check({ e.effectiveDate, e.leapYear, e.annualRate }).empty());
    }
}

TEST(RateImport, PlanOfAFile)
{
    const RateTable now = table({ { QDate(2026, 10, 1), false, 7 }, { QDate(2027, 1, 1), false, 0 } });
    const RateImport::Plan plan = RateImport::MakePlan(
        QStringLiteral("Effective Date,Leap Year,Interest Rate\r\n10/01/2026,0,7\r\n01/01/2027,0,7\r\n"
                       "\"04/01/2027\",0,\"6.5\"\r\n\r\n"),
        now);
    EXPECT_TRUE(plan.refusals.isEmpty()) << plan.refusals.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(plan.confirmations.isEmpty());
    EXPECT_EQ(plan.unchanged, 1);
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_EQ(RateImport::PreviewRow(plan.changes[0]), QStringList({ "01/01/2027", "changed", "No", "0", "No", "7" }));
    EXPECT_EQ(RateImport::PreviewRow(plan.changes[1]), QStringList({ "04/01/2027", "added", "", "", "No", "6.5" }));
    EXPECT_EQ(RateImport::Summary(plan).toStdString(), "1 row to add, 1 row to change, 1 row as they are.");
    EXPECT_EQ(RateImport::PreviewCaptions().size(), 6);
}

TEST(RateImport, EveryRowIsCheckedAndNamedByItsLine)
{
    const RateImport::Plan plan = RateImport::MakePlan(QStringLiteral("01/01/2027,0,7\n"
                                                                      "04/01/2027,0,\"7,25\"\n"
                                                                      "07/01/2027,0,1e308\n"
                                                                      "01/01/2027,0,6\n"
                                                                      "02/15/2027,1,16\n"
                                                                      "10/01/2027,2,7\n"
                                                                      "13/01/2027,0,7\n"
                                                                      "10/01/2027;0;7\n"
                                                                      "10/01/2027,0,lots\n"),
        {});
    const QStringList expectRefused { "Line 2: The interest rate \"7,25\" contains a comma",
        "Line 3: The interest rate must be from 0 to 30", "Line 4: Another row already has the effective date",
        "Line 6: The leap year flag \"2\"", "Line 7: \"13/01/2027\" is not a date", "Line 8: \"10/01/2027;0;7\" is not",
        "Line 9: \"lots\" is not a number" };
    ASSERT_EQ(plan.refusals.size(), expectRefused.size()) << plan.refusals.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < expectRefused.size(); ++i)
        EXPECT_TRUE(plan.refusals[i].startsWith(expectRefused[i])) << plan.refusals[i].toStdString();
    ASSERT_EQ(plan.confirmations.size(), 3);
    for (const QString& c : plan.confirmations)
        EXPECT_TRUE(c.startsWith(QStringLiteral("Line 5: "))) << c.toStdString();

    EXPECT_EQ(RateImport::MakePlan(QStringLiteral("Effective Date,Leap Year,Interest Rate\n"), {}).refusals,
        QStringList { QStringLiteral("The file holds no rates.") });
}

TEST(RateImport, TheShippedFilePassesEveryCheck)
{
    const RateImport::Plan plan = RateImport::MakePlan(Database::shippedRates(), {});
    EXPECT_TRUE(plan.refusals.isEmpty()) << plan.refusals.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(plan.confirmations.isEmpty()) << plan.confirmations.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(plan.changes.size(), 150u);
}

TEST(RateImport, ApplyWritesAllOrNothing)
{
    TestDb db(QStringLiteral("10/01/2026,0,7\n01/01/2027,0,0\n"));
    const RateImport::Plan plan = RateImport::MakePlan(
        QStringLiteral("01/01/2027,0,7\n04/01/2027,0,6.5\n07/01/2027,0,0\n"), LoadRateTable(db.db()));
    ASSERT_EQ(plan.changes.size(), 3u);
    int writes = 0;
    Database::writeHook() = [&writes](const QString&) {
        if (++writes == 3)
            throw DbError(QStringLiteral("disk I/O error"));
    };
    EXPECT_THROW(RateImport::Apply(db.db(), plan), DbError);
    Database::writeHook() = nullptr;
    EXPECT_EQ(db.count(QStringLiteral("Interest Rate")), 2);
    EXPECT_EQ(db.count(QStringLiteral("Interest Rate"), QStringLiteral("[Interest Rate] = 0")), 1);

    RateImport::Apply(db.db(), plan);
    EXPECT_EQ(db.count(QStringLiteral("Interest Rate")), 4);
    EXPECT_EQ(
        RateCoverage::StatusText(LoadRateTable(db.db())).toStdString(), "Interest rates entered through 06/30/2027");
}
