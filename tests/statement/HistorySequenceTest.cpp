// The history a record gathers through a scripted sequence of actions, each
// run as the command-line companion runs it (the same roads the screens take).
#include "ComputedRecord.h"
#include "statement/ComputationLog.h"
#include "support/TestDb.h"
#include "store/RateRows.h"

#include <gtest/gtest.h>

namespace
{

// Runs one record from creation to deletion through the command line and compares its whole
// history with a scripted list. A command may leave more than one entry, so the list is longer
// than the sequence of commands. The entries are matched by position, with their field changes,
// rates fingerprint and the totals owed before and after. The last total is read from the record
// just before the deletion, to be compared with the entries on both sides of it.
struct Expected {
    const char* action;
    std::vector<FieldChange> changes;
    bool computed; // a rates fingerprint
};

TEST(HistorySequence, EveryActionLeavesExactlyItsEntry)
{
    TestDb t(ratesEightSeven());
    const QString db = t.path();
    // The three periods owe B - A = 500, 600 and 700, the amounts that the factor change reduces
    // further down.
    computed::Run r = computed::compute(db,
        R"({"ssn": "123-45-6789", "first": "Pat", "last": "Doe", "daysPerPayPeriod": "14", "payDateLag": "6",
        "firstPeriodStart": "12/21/1997", "lastPeriodStart": "01/18/1998", "interestStopDate": "03/31/1998",
        "periods": [{"A": "1000", "B": "1500"}, {"A": "1000", "B": "1600"}, {"A": "1000", "B": "1700"}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first recalc leaves two entries, the new stop date and the recalculation; factor also
    // leaves two, and the plain recalc one. With four from the creation and one from the deletion
    // that makes ten.
    for (const QStringList& args : { QStringList { "recalc", "123-45-6789", "A", "--stop-date", "06/30/1998" },
             QStringList { "factor", "123-45-6789", "A", "2100", "210" },
             QStringList { "recalc", "123-45-6789", "A" } }) {
        r = computed::cli(QStringList { "--db", db } + args);
        ASSERT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // Has to be read before the delete command, which takes the record away.
    const std::optional<double> lastTotal = StoredTotalOwed(t.db(), QStringLiteral("123-45-6789"), QStringLiteral("A"));
    r = computed::cli({ "--db", db, "delete", "123-45-6789", "A" });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The factor is 210 / 2100 = 0.1, so column D keeps nine tenths of the amounts: 500 becomes
    // 450, 600 becomes 540 and 700 becomes 630.
    const std::vector<Expected> expected = {
        { "created", { { "Pay Periods", "", "1" }, { "Day Back Pay Stops", "", "03/31/1998" } }, false },
        { "period added", { { "Pay Period 1 A", "", "1,000.00" }, { "Pay Period 1 B", "", "1,500.00" } }, true },
        { "period added", { { "Pay Period 2 A", "", "1,000.00" }, { "Pay Period 2 B", "", "1,600.00" } }, true },
        { "final period", { { "Pay Period 3 A", "", "1,000.00" }, { "Pay Period 3 B", "", "1,700.00" } }, true },
        { "stop date changed", { { "Day Back Pay Stops", "03/31/1998", "06/30/1998" } }, false },
        { "recalculated", {}, true },
        { "factor changed",
            { { "Pay Factor", "0", "0.1" }, { "Pay Period 1 D", "500.00", "450.00" },
                { "Pay Period 2 D", "600.00", "540.00" }, { "Pay Period 3 D", "700.00", "630.00" },
                { "Total Gross Back Pay Owed", "", "2,100.00" }, { "Total Outside Earnings", "", "210.00" } },
            false },
        // The factor command answers Yes to the recalculate question.
        { "recalculated", {}, true },
        { "recalculated", {}, true },
        { "deleted", { { "Pay Periods", "3", "" } }, false },
    };
    const std::vector<LogEntry> h = RecordHistory(t.db(), QStringLiteral("123-45-6789"), QStringLiteral("A"));
    // Stops the test on a wrong count, since the loop and the fixed indexes 5 and 8 below rely on
    // it.
    ASSERT_EQ(h.size(), expected.size());
    // One fingerprint serves for all computed entries because no command here alters the rate
    // table.
    const QString rates = RatesFingerprint(LoadRateTable(t.db()));
    for (size_t i = 0; i < h.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + expected[i].action);
        EXPECT_EQ(h[i].action.toStdString(), expected[i].action);
        EXPECT_EQ(h[i].changes.size(), expected[i].changes.size());
        // Bounded by the shorter list, so a missing or extra change is reported by the size check
        // above and not read out of range.
        for (size_t k = 0; k < std::min(h[i].changes.size(), expected[i].changes.size()); ++k)
            EXPECT_EQ(h[i].changes[k], expected[i].changes[k])
                << h[i].changes[k].field.toStdString() << ": " << h[i].changes[k].before.toStdString() << " -> "
                << h[i].changes[k].after.toStdString();
        EXPECT_EQ(h[i].ratesFingerprint, expected[i].computed ? rates : QString());
        // Each entry starts where the one before it ended.
        if (i > 0) {
            EXPECT_EQ(h[i].totalOwedBefore, h[i - 1].totalOwedAfter);
        }
    }
    EXPECT_FALSE(h.front().totalOwedBefore.has_value());
    // The stop date moved by three months: the recalculation raised the total.
    EXPECT_GT(*h[5].totalOwedAfter, *h[5].totalOwedBefore);
    // Entry 8 is the last recalculation, the one directly before the deletion.
    EXPECT_EQ(h[8].totalOwedAfter, lastTotal);
    EXPECT_EQ(h.back().totalOwedBefore, lastTotal);
    // After the deletion there is no total left to record.
    EXPECT_FALSE(h.back().totalOwedAfter.has_value());
}

} // namespace
