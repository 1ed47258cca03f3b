// Telling an employee of a settlement file that is stored already: the
// record the new-record road stored for the same entries is found, and a
// change of any compared entry makes the employee new.

#include "payperiods/SettlementRepeat.h"
#include "SettlementFixture.h"
#include "app/Prompter.h"
#include "support/TestDb.h"

#include <functional>

namespace
{

// Stores records through the new-record road in a database of its own, then asks AlreadyImportedAs
// which code, if any, holds the same entries. The test runs in order: a lookup before anything is
// stored, the two base records, a table of changed copies that are looked up but not stored, and
// last a second record for one SSN. The lookups see what store wrote because both use the one
// database.
class SettlementRepeatTest : public ::testing::Test
{
protected:
    SettlementRepeatTest()
        : db(settlementRates())
    {
    }
    // Builds a fresh AppState on each call, so nothing carries over between records except through
    // the database. A refusal or a missing rate is not caught here: it leaves as an exception and
    // fails the test.
    QString store(const NewRecordCase& k)
    {
        AppState s = stateFor(db.path());
        ScriptedPrompter p;
        return RunNewRecord(s, p, k);
    }
    TestDb db;
};

} // namespace

TEST_F(SettlementRepeatTest, TheSameEntriesAreFoundAndAnyChangedEntryIsNew)
{
    // Employee 1 has no outside earnings, employee 2 has them.
    const NewRecordCase plain = caseOf(employees()[0]);
    const NewRecordCase outside = caseOf(employees()[1]);
    EXPECT_EQ(AlreadyImportedAs(db.db(), plain), QString()); // nothing stored yet
    ASSERT_EQ(store(plain), QStringLiteral("A"));
    // Also A, since codes run separately for each SSN.
    ASSERT_EQ(store(outside), QStringLiteral("A"));
    EXPECT_EQ(AlreadyImportedAs(db.db(), plain), QStringLiteral("A"));
    EXPECT_EQ(AlreadyImportedAs(db.db(), outside), QStringLiteral("A"));

    const struct {
        const char* what;
        // A reference, so plain and outside must outlive the table.
        const NewRecordCase& base;
        std::function<void(NewRecordCase&)> change;
        bool same;
    } cases[] = {
        { "amounts written otherwise", plain,
            [](NewRecordCase& k) {
                // The fixture has 1,200.00 here and 1500 below: amounts match by value, not by
                // spelling.
                k.periods[2].first = QStringLiteral("1200");
                k.periods[0].second = QStringLiteral("1,500.00");
            },
            true },
        { "names, agency and notes are not compared", plain,
            [](NewRecordCase& k) {
                k.id.first = QStringLiteral("Jon");
                k.id.notes.clear();
            },
            true },
        { "one A by a cent", plain, [](NewRecordCase& k) { k.periods[3].first = QStringLiteral("0.01"); }, false },
        { "one B", plain, [](NewRecordCase& k) { k.periods[5].second = QStringLiteral("1900.21"); }, false },
        { "a period fewer", plain, [](NewRecordCase& k) { k.periods.pop_back(); }, false },
        { "the stop date", plain, [](NewRecordCase& k) { k.general.interestStopDate = QStringLiteral("07/01/1999"); },
            false },
        { "the pay date lag", plain, [](NewRecordCase& k) { k.general.daysBetween = QStringLiteral("6"); }, false },
        { "the first start", plain,
            [](NewRecordCase& k) {
                // Both starts move by one day, so they stay 70 days apart and still give six
                // 14-day periods; only the dates differ.
                k.general.firstPeriodStart = QStringLiteral("01/05/1998");
                k.general.lastPeriodStart = QStringLiteral("03/16/1998");
            },
            false },
        { "the outside earnings", outside, [](NewRecordCase& k) { k.totalOutsideEarnings = QStringLiteral("2600"); },
            false },
        { "no outside earnings", outside, [](NewRecordCase& k) { k.hasOutsideEarnings = false; }, false },
        { "another SSN", plain, [](NewRecordCase& k) { k.id.ssn = QStringLiteral("111-11-1112"); }, false },
    };
    for (const auto& c : cases) {
        // A copy, so that one case's change does not reach the next.
        NewRecordCase k = c.base;
        c.change(k);
        EXPECT_EQ(AlreadyImportedAs(db.db(), k), c.same ? QStringLiteral("A") : QString()) << c.what;
    }

    // A second record of the same person with other entries: only the one
    // that repeats is named.
    NewRecordCase other = plain;
    other.general.interestStopDate = QStringLiteral("09/30/1999");
    ASSERT_EQ(store(other), QStringLiteral("B"));
    EXPECT_EQ(AlreadyImportedAs(db.db(), other), QStringLiteral("B"));
    // The newer record B must not hide A, whose stop date is still 06/30/1999.
    EXPECT_EQ(AlreadyImportedAs(db.db(), plain), QStringLiteral("A"));
}
