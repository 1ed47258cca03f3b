// Every change of a stored record through the record service, on both
// engines: the whole record is held to the rules inside the change (a B below
// A in any period, however it was stored, is refused naming the period), a
// record deleted meanwhile takes no change and no history entry, and a change
// whose server edit lock was lost while it wrote stores nothing.

#include "cli/CliSupport.h"
#include "services/RecordService.h"
#include "statement/ComputationLog.h"
#include "store/RateRows.h"
#include "store/RecordLock.h"
#include "store/RecordRepository.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

// Four 14-day periods from 01/04/1998, paid 5 days after they end, A 1000
// and B 1500 + 10 x the period's index; the interest stops 05/29/1998.
QString storeFourPeriods(Database& db)
{
    RecordSetup s;
    s.periodDays = 14;
    s.payDateLag = 5;
    s.firstPeriodStart = QDate(1998, 1, 4);
    s.lastPeriodStart = QDate(1998, 2, 15);
    s.stopDate = QDate(1998, 5, 29);
    s.expectedPeriods = 4;
    std::vector<PeriodEntry> periods;
    for (int i = 0; i < 4; ++i)
        periods.push_back({ ReadAmountEntry(QStringLiteral("1000")), ReadAmountEntry(QString::number(1500 + 10 * i)) });
    RecordIdentity id;
    id.ssn = kSsn;
    id.name = QStringLiteral("Lane, Kate");
    id.agency = QStringLiteral("Agency");
    const CreateOutcome out = RecordService(db).create(id, s, periods, LoadRateTable(db), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<CreatedRecord>(out));
    return std::holds_alternative<CreatedRecord>(out) ? std::get<CreatedRecord>(out).code : QString();
}

class RecordServiceWrites : public EngineTest
{
};

} // namespace

QM_ON_BOTH_ENGINES(RecordServiceWrites);

TEST_P(RecordServiceWrites, ABBelowAStoredInAnyPeriodIsRefusedByEveryChangeAndNothingIsStored)
{
    struct Change {
        const char* name;
        std::function<ChangeOutcome(RecordService&, const QString& code, const RateTable&)> run;
    };
    const std::vector<Change> changes {
        { "recalculate", [](RecordService& s, const QString& code, const RateTable& r) {
             return s.recalculate(kSsn, code, std::nullopt, r, QDate(1987, 12, 22));
         } },
        { "recalculate with a new stop date", [](RecordService& s, const QString& code, const RateTable& r) {
             return s.recalculate(kSsn, code, QDate(1998, 6, 15), r, QDate(1987, 12, 22));
         } },
        { "the same factor", [](RecordService& s, const QString& code, const RateTable& r) {
             return s.changeFactor(kSsn, code, 0.0, std::nullopt, r);
         } },
        { "a new factor", [](RecordService& s, const QString& code, const RateTable& r) {
             return s.changeFactor(kSsn, code, 0.25, std::nullopt, r);
         } },
    };
    for (const int period : { 1, 3, 4 }) {
        TestDb t(ratesEightSeven(), engine());
        const QString code = storeFourPeriods(t.db());
        // The row as an edit of an older version, or a hand edit, left it.
        RecordRepository(t.db()).setAmounts(kSsn, code, period, 1000, 487.5, -512.5, -512.5);
        const QStringList stored = dumpTables(t.path());
        const int entries = t.count(QStringLiteral("Computation Log"));
        const RateTable rates = LoadRateTable(t.db());
        for (const Change& c : changes) {
            SCOPED_TRACE(testing::Message() << c.name << ", B below A in pay period " << period);
            RecordService service(t.db());
            const ChangeOutcome out = c.run(service, code, rates);
            ASSERT_TRUE(std::holds_alternative<Refused>(out));
            const Refusal& r = std::get<Refused>(out).refusals.front();
            EXPECT_EQ(r.rule, Rule::AdjustedNegative);
            EXPECT_EQ(r.period, period);
            EXPECT_EQ(dumpTables(t.path()), stored);
            EXPECT_EQ(t.count(QStringLiteral("Computation Log")), entries);
        }
    }
}

TEST_P(RecordServiceWrites, ARecordDeletedMeanwhileTakesNoChangeAndNoHistoryEntry)
{
    TestDb t(ratesEightSeven(), engine());
    const QString code = storeFourPeriods(t.db());
    const RateTable rates = LoadRateTable(t.db());
    // Found, then deleted by another command before this one's change.
    ASSERT_EQ(RecordService(t.db()).remove(kSsn, code).status, WriteStatus::Done);
    const int entries = t.count(QStringLiteral("Computation Log"));
    RecordService service(t.db());
    EXPECT_TRUE(std::holds_alternative<RecordGone>(
        service.recalculate(kSsn, code, std::nullopt, rates, QDate(1987, 12, 22))));
    EXPECT_TRUE(std::holds_alternative<RecordGone>(
        service.recalculate(kSsn, code, QDate(1998, 6, 1), rates, QDate(1987, 12, 22))));
    EXPECT_TRUE(std::holds_alternative<RecordGone>(service.changeFactor(kSsn, code, 0.5, std::nullopt, rates)));
    EXPECT_EQ(service.setPaymentDate(kSsn, code, QDate(1998, 7, 15)), WriteStatus::Gone);
    EXPECT_EQ(service.remove(kSsn, code).status, WriteStatus::Gone);
    EXPECT_EQ(t.count(QStringLiteral("Computation Log")), entries);
    EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 0);
    EXPECT_EQ(t.count(QStringLiteral("Report")), 0);
}

// The lock's own server session ends while the change writes (an
// administrator, an idle timeout): another workstation could take the lock
// now, so the change stores nothing and says so.
TEST_P(RecordServiceWrites, AChangeWhoseEditLockWasLostWhileItWroteStoresNothing)
{
    if (!onServer())
        GTEST_SKIP() << "an SQLite file has one workstation at a time: its lock cannot be lost";
    TestDb t(ratesEightSeven(), engine());
    const QString code = storeFourPeriods(t.db());
    const RateTable rates = LoadRateTable(t.db());
    struct Change {
        const char* name;
        std::function<bool(RecordService&)> lost;
    };
    const std::vector<Change> changes {
        { "recalculate", [&](RecordService& s) {
             return std::holds_alternative<EditLockLost>(
                 s.recalculate(kSsn, code, QDate(1998, 6, 1), rates, QDate(1987, 12, 22)));
         } },
        { "factor", [&](RecordService& s) {
             return std::holds_alternative<EditLockLost>(s.changeFactor(kSsn, code, 0.5, std::nullopt, rates));
         } },
        { "payment date", [&](RecordService& s) {
             return s.setPaymentDate(kSsn, code, QDate(1998, 7, 15)) == WriteStatus::LockLost;
         } },
        { "delete", [&](RecordService& s) { return s.remove(kSsn, code).status == WriteStatus::LockLost; } },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(editLocksGone(t.path()));
        std::unique_ptr<RecordLock> lock = RecordLock::take(t.path(), kSsn, code);
        ASSERT_TRUE(lock);
        const QStringList stored = dumpTables(t.path());
        const int entries = t.count(QStringLiteral("Computation Log"));
        // The lock's session ended from the change's first write.
        Database admin(t.path(), Database::Connection::Own);
        bool ended = false;
        Database::writeHook() = [&](const QString&) {
            if (ended)
                return;
            ended = true;
            admin.rows(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_locks WHERE locktype = "
                                      "'advisory' AND pid <> pg_backend_pid() AND database = (SELECT oid FROM "
                                      "pg_database WHERE datname = current_database())"));
        };
        RecordService service(t.db());
        service.guardWith(lock.get());
        const bool lost = c.lost(service);
        Database::writeHook() = nullptr;
        EXPECT_TRUE(ended);
        EXPECT_TRUE(lost);
        EXPECT_EQ(dumpTables(t.path()), stored);
        EXPECT_EQ(t.count(QStringLiteral("Computation Log")), entries);
    }
}
