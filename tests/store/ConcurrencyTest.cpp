// Two programs on one file: readers go on while another program writes a
// long transaction, and a writer that has to wait is told so.

#include "store/Database.h"
#include "store/SqliteFile.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// Another program's connection: a connection of its own in its own thread.
// It begins a write, inserts `rows` rows with a tiny page cache (so that the
// change spills into the file before it commits), holds the transaction for
// `holdMs`, then commits.
void otherWriter(const QString& path, int rows, int holdMs, std::atomic<bool>& writing)
{
    const QString name = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA cache_size=10")));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(
            q.prepare(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period],[Note]) VALUES (?,?,?,?)")));
        for (int i = 1; i <= rows; ++i) {
            q.bindValue(0, QStringLiteral("222-22-2222"));
            q.bindValue(1, QStringLiteral("A"));
            q.bindValue(2, i);
            q.bindValue(3, QString(300, QLatin1Char('n')));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        writing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        QSqlQuery commit(c);
        EXPECT_TRUE(commit.exec(QStringLiteral("COMMIT"))) << commit.lastError().text().toStdString();
        q.finish();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
}

class Concurrency : public ::testing::Test
{
protected:
    void TearDown() override { SqliteFile::busyNotice() = nullptr; }
};

} // namespace

TEST_F(Concurrency, ReadersGoOnWhileAnotherProgramWritesALongTransaction)
{
    TestDb t;
    t.db().exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period]) VALUES ('111-11-1111','A',1)"));
    std::atomic<bool> writing { false };
    std::thread writer(otherWriter, t.path(), 3000, 2500, std::ref(writing));
    while (!writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 1) << "the last committed state";
    EXPECT_LT(clock.elapsed(), 1500);
    writer.join();
    EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 3001);
}

TEST_F(Concurrency, AWriterThatWaitsIsToldAndMayStopWaiting)
{
    TestDb t;
    std::vector<qint64> told;
    {
        SCOPED_TRACE("waits while told, and goes on once the other commits");
        SqliteFile::busyNotice() = [&told](qint64 waited) {
            told.push_back(waited);
            return true;
        };
        std::atomic<bool> writing { false };
        std::thread writer(otherWriter, t.path(), 10, 1800, std::ref(writing));
        while (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            Transaction tx(t.db());
            t.db().exec(
                QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period]) VALUES ('111-11-1111','A',1)"));
            tx.commit();
        }
        writer.join();
        ASSERT_FALSE(told.empty());
        EXPECT_GE(told.front(), 1000);
        EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 11);
        EXPECT_TRUE(SqliteFile::busyWaitText(told.front()).startsWith(QStringLiteral("Another program is writing")));
    }
    {
        SCOPED_TRACE("stops waiting when the notice says so");
        told.clear();
        SqliteFile::busyNotice() = [&told](qint64 waited) {
            told.push_back(waited);
            return false;
        };
        std::atomic<bool> writing { false };
        std::thread writer(otherWriter, t.path(), 10, 3000, std::ref(writing));
        while (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(Transaction tx(t.db()), DbError);
        EXPECT_LT(clock.elapsed(), 2500);
        EXPECT_EQ(told.size(), 1u);
        writer.join();
    }
}
