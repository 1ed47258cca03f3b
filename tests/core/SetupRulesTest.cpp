// The set-up rules of a new record as a table of cases: the identification
// and general input entries in, the refusals in the order the screens tell
// them (and what was read) out. No application object, no database.

#include "core/setup/SetupRules.h"

#include <gtest/gtest.h>

namespace
{

QDate d(const char* mdy)
{
    return QDate::fromString(QString::fromLatin1(mdy), QStringLiteral("MM/dd/yyyy"));
}

std::vector<SetupRule> rules(const std::vector<SetupRefusal>& refusals)
{
    std::vector<SetupRule> out;
    for (const SetupRefusal& r : refusals)
        out.push_back(r.rule);
    return out;
}

// 8 % from 01/01/1998 through 09/30/1998.
RateTable rates()
{
    return { { d("01/01/1998"), false, 8 }, { d("04/01/1998"), false, 8 }, { d("07/01/1998"), false, 8 } };
}

// Four 14-day periods from 01/04/1998, paid 5 days after they end, stopped
// 05/29/1998.
GeneralInput fourPeriods()
{
    GeneralInput g;
    g.daysInPayPeriod = QStringLiteral("14");
    g.daysBetween = QStringLiteral("5");
    g.firstPeriodStart = QStringLiteral("01/04/1998");
    g.lastPeriodStart = QStringLiteral("02/15/1998");
    g.interestStopDate = QStringLiteral("05/29/1998");
    return g;
}

} // namespace

TEST(SetupRules, IdentificationTellsEveryMissingEntryThenTheFirstTextThatCannotBeStored)
{
    using R = SetupRule;
    struct Case {
        const char* what;
        IdentificationInput in;
        std::vector<SetupRule> expected;
    };
    const QString ssn = QStringLiteral("123-45-6789");
    auto id = [&](const QString& ssnText, const QString& first, const QString& last, const QString& agency = QString()) {
        IdentificationInput in;
        in.ssn = ssnText;
        in.first = first;
        in.last = last;
        in.agency = agency;
        return in;
    };
    const Case cases[] = {
        { "all there", id(ssn, QStringLiteral("Kate"), QStringLiteral("Lane")), {} },
        { "nothing typed", id(QStringLiteral("___-__-____"), QString(), QString()),
            { R::SsnMissing, R::FirstNameMissing, R::LastNameMissing } },
        { "a digit missing, blank names", id(QStringLiteral("123-45-678_"), QStringLiteral("  "), QStringLiteral("Lane")),
            { R::SsnMissing, R::FirstNameMissing } },
        { "a name too long", id(ssn, QString(200, QLatin1Char('K')), QStringLiteral("Lane")), { R::EntryTextRefused } },
        { "a tab in the agency", id(ssn, QStringLiteral("Kate"), QStringLiteral("Lane"), QStringLiteral("GSA\tRegion 3")),
            { R::EntryTextRefused } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SetupRefusal> out = IdentificationRefusals(c.in);
        EXPECT_EQ(rules(out), c.expected);
        if (!out.empty() && out[0].rule == R::EntryTextRefused) {
            EXPECT_TRUE(out[0].fault.has_value());
        }
    }
}

TEST(SetupRules, GeneralInputRefusesInTheScreensOrderAndStopsWhereItDoes)
{
    using R = SetupRule;
    struct Case {
        const char* what;
        std::function<void(GeneralInput&)> change;
        std::vector<SetupRule> expected;
        GeneralDateBox invalidDate = GeneralDateBox::None;
    };
    const std::vector<Case> cases {
        { "all there", [](GeneralInput&) {}, {} },
        { "no lag, no period length, no dates",
            [](GeneralInput& g) {
                g.daysBetween.clear();
                g.daysInPayPeriod = QStringLiteral("0");
                g.firstPeriodStart.clear();
                g.lastPeriodStart.clear();
                g.interestStopDate.clear();
            },
            { R::PayDateLagMissing, R::PeriodDaysMissing, R::FirstPeriodStartMissing, R::LastPeriodStartMissing,
                R::StopDateMissing } },
        // A date that does not exist ends the checks at once.
        { "a first day that is no date",
            [](GeneralInput& g) {
                g.daysBetween.clear();
                g.firstPeriodStart = QStringLiteral("13/45/1998");
            },
            { R::PayDateLagMissing, R::NotADate }, GeneralDateBox::FirstPeriodStart },
        { "a stop date that is no date", [](GeneralInput& g) { g.interestStopDate = QStringLiteral("02/30/1998"); },
            { R::NotADate }, GeneralDateBox::InterestStopDate },
        { "the first period after the last",
            [](GeneralInput& g) { g.firstPeriodStart = QStringLiteral("03/01/1998"); }, { R::FirstAfterLast } },
        { "the last period not a whole number of periods on",
            [](GeneralInput& g) { g.lastPeriodStart = QStringLiteral("02/16/1998"); }, { R::NotEvenMultiple } },
        { "both, and the stop date without a rate",
            [](GeneralInput& g) {
                g.lastPeriodStart = QStringLiteral("02/16/1998");
                g.interestStopDate = QStringLiteral("10/01/1998");
            },
            { R::NotEvenMultiple, R::NoRateAtStopDate } },
        { "a payment date that is no date", [](GeneralInput& g) { g.paymentDate = QStringLiteral("07/32/1998"); },
            { R::NotADate }, GeneralDateBox::PaymentDate },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeneralInput g = fourPeriods();
        c.change(g);
        const GeneralInputOutcome out = ReadGeneralInput(g, rates());
        EXPECT_EQ(rules(out.refusals), c.expected);
        EXPECT_EQ(out.invalidDate, c.invalidDate);
    }
}

TEST(SetupRules, GeneralInputGivesTheRecordsSetUpAndThePaymentDatesFinding)
{
    GeneralInput g = fourPeriods();
    GeneralInputOutcome out = ReadGeneralInput(g, rates());
    ASSERT_TRUE(out.refusals.empty());
    EXPECT_EQ(out.facts.daysPerPayPeriod, 14);
    EXPECT_EQ(out.facts.payDateLag, 5);
    EXPECT_EQ(out.facts.firstPeriodStart, d("01/04/1998"));
    EXPECT_EQ(out.facts.lastPeriodStart, d("02/15/1998"));
    EXPECT_EQ(out.facts.stopDate, d("05/29/1998"));
    EXPECT_EQ(out.facts.expectedPeriods, 4); // 42 days / 14 + 1
    EXPECT_TRUE(out.facts.paymentDateRead);
    EXPECT_FALSE(out.facts.paymentDate.has_value());
    EXPECT_FALSE(out.facts.paymentFinding.has_value());

    // Paid 07/15/1998: the stop date is 47 days before, more than the 30
    // allowed; the screen asks whether to go on.
    g.paymentDate = QStringLiteral("07/15/1998");
    out = ReadGeneralInput(g, rates());
    ASSERT_TRUE(out.refusals.empty());
    EXPECT_EQ(out.facts.paymentDate, d("07/15/1998"));
    ASSERT_TRUE(out.facts.paymentFinding.has_value());
    EXPECT_EQ(out.facts.paymentFinding->result, PaymentDateCheck::Result::StopTooEarly);
    EXPECT_EQ(out.facts.paymentFinding->daysBefore, 47);

    // The stop date without a rate names the date.
    g.paymentDate.clear();
    g.interestStopDate = QStringLiteral("10/01/1998");
    out = ReadGeneralInput(g, rates());
    ASSERT_EQ(out.refusals.size(), 1u);
    EXPECT_EQ(out.refusals[0].date, d("10/01/1998"));
}
