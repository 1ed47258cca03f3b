// Two programs on one file: readers go on while another program writes a
// long transaction, and a writer that has to wait is told so.

#include "store/Database.h"
#include "store/SqliteFile.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// A flag one thread raises and another waits for.
class Gate
{
public:
    void open() { m_open = true; }
    bool isOpen() const { return m_open; }

private:
    std::atomic<bool> m_open { false };
};

// Another program's connection: a connection of its own in its own thread.
// It begins a write, inserts `rows` rows with a tiny page cache (so that the
// change spills into the file before it commits), then holds the transaction
// until the test tells it to commit.
struct Writer {
    Gate writing; // the rows are in, not committed
    Gate commitNow; // opened by the test (at the latest when the writer goes)
    Gate committed;
    Gate ended; // the thread is done, whether it got so far or not
    std::thread thread;

    Writer(const QString& path, int rows)
        : thread([this, path, rows] {
            write(path, rows);
            ended.open();
        })
    {
    }
    ~Writer()
    {
        commitNow.open();
        thread.join();
    }
    // Waits until the rows are in; false (a test failure) when the writer
    // ended without getting there.
    bool isWriting()
    {
        if (!waitUntil([this] { return writing.isOpen() || ended.isOpen(); }, QStringLiteral("the other program's write")))
            return false;
        EXPECT_TRUE(writing.isOpen()) << "the other program could not write";
        return writing.isOpen();
    }

private:
    void write(const QString& path, int rows)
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
            ASSERT_TRUE(q.prepare(
                QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period],[Note]) VALUES (?,?,?,?)")));
            for (int i = 1; i <= rows; ++i) {
                q.bindValue(0, QStringLiteral("222-22-2222"));
                q.bindValue(1, QStringLiteral("A"));
                q.bindValue(2, i);
                q.bindValue(3, QString(300, QLatin1Char('n')));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            writing.open();
            // Should the word never come, the hang guard fails the test.
            waitUntil([this] { return commitNow.isOpen(); }, QStringLiteral("the test's word to commit"));
            QSqlQuery commit(c);
            EXPECT_TRUE(commit.exec(QStringLiteral("COMMIT"))) << commit.lastError().text().toStdString();
            committed.open();
            q.finish();
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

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
    {
        Writer writer(t.path(), 3000);
        ASSERT_TRUE(writer.isWriting());
        // The other program holds its transaction until this read is done: the
        // read does not wait for it (a reader that did would give up and throw).
        EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 1) << "the last committed state";
        EXPECT_FALSE(writer.committed.isOpen()) << "the read waited for the other program's commit";
    }
    EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 3001);
}

TEST_F(Concurrency, AWriterThatWaitsIsToldAndMayStopWaiting)
{
    TestDb t;
    std::vector<qint64> told;
    {
        SCOPED_TRACE("waits while told, and goes on once the other commits");
        Writer writer(t.path(), 10);
        // The other program commits once this one has been told that it waits.
        SqliteFile::busyNotice() = [&told, &writer](qint64 waited) {
            told.push_back(waited);
            writer.commitNow.open();
            return true;
        };
        ASSERT_TRUE(writer.isWriting());
        {
            Transaction tx(t.db());
            t.db().exec(
                QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period]) VALUES ('111-11-1111','A',1)"));
            tx.commit();
        }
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
        Writer writer(t.path(), 10);
        ASSERT_TRUE(writer.isWriting());
        // The other program holds its transaction until this one has given up.
        EXPECT_THROW(Transaction tx(t.db()), DbError);
        EXPECT_FALSE(writer.committed.isOpen()) << "gave up only once the other program had committed";
        EXPECT_EQ(told.size(), 1u);
    }
}
