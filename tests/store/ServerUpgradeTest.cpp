// A server database made by an earlier version gains the tables added since
// when it is opened, and keeps its records; a user who may not create tables
// still opens it.

#include "statement/ComputationLog.h"
#include "store/Database.h"
#include "support/TestDb.h"
#include "store/RateRows.h"

#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

class ServerUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testServerUri().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
        t = std::make_unique<TestDb>(ratesEightSeven(), SqlEngine::PostgreSQL);
        // A record, then the log table taken away: the database as an
        // earlier version left it.
        t->db().exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period],[Total Owed]) "
                                    "VALUES (?,?,?,?)"),
            { kSsn, QStringLiteral("A"), 1, 501.25 });
        t->db().command(QStringLiteral("DROP TABLE [Computation Log]"));
        ASSERT_EQ(t->db().tableName(QStringLiteral("Computation Log")), QString());
    }

    QStringList logIndexes(Database& db)
    {
        QStringList names;
        for (const QVariantList& r :
            db.rows(QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = ? ORDER BY indexname"),
                { QStringLiteral("Computation Log") }))
            names << r[0].toString();
        return names;
    }

    std::unique_ptr<TestDb> t;
};

TEST_F(ServerUpgrade, AnOlderDatabaseGainsTheLogTableOnOpenAndKeepsItsRecords)
{
    Database db(t->path(), Database::Connection::Own);
    EXPECT_EQ(db.tableName(QStringLiteral("computation log")).toStdString(), "Computation Log");
    EXPECT_EQ(db.columnNames(QStringLiteral("Computation Log")).join(QLatin1Char('|')).toStdString(),
        "Entry|Logged At|OS User|Program Version|Action|SSN|SSNId|Changes|Rates Fingerprint|Total Owed Before|"
        "Total Owed After");
    EXPECT_EQ(logIndexes(db).join(QLatin1Char('|')).toStdString(), "Computation Log Record|Computation Log_pkey");
    const auto kept = db.rows(QStringLiteral("SELECT [SSN],[SSNId],[Total Owed] FROM [Back Pay]"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0][0].toString(), kSsn);
    EXPECT_EQ(kept[0][2].toDouble(), 501.25);
    EXPECT_EQ(LoadRateTable(db).size(), 2u);

    // The table takes entries at once, and a second opening finds it there.
    AppendLogEntry(db, MakeLogEntry(LogAction::Recalculated, kSsn, QStringLiteral("A")));
    Database again(t->path(), Database::Connection::Own);
    EXPECT_EQ(RecordHistory(again, kSsn, QStringLiteral("A")).size(), 1u);
}

TEST_F(ServerUpgrade, AUserWhoMayNotCreateTablesStillOpensTheDatabase)
{
    const QString role = QStringLiteral("qm_clerk_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    testServerCommand(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN"));
    t->db().command(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    t->db().command(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO ") + role);
    QUrl url(t->path());
    url.setUserName(role);
    {
        Database clerk(url.toString(), Database::Connection::Own);
        EXPECT_EQ(clerk.tableName(QStringLiteral("Computation Log")), QString());
        EXPECT_EQ(clerk.rows(QStringLiteral("SELECT [Total Owed] FROM [Back Pay]")).at(0).at(0).toDouble(), 501.25);
        EXPECT_TRUE(RecordHistory(clerk, kSsn, QStringLiteral("A")).empty());
        // An action that writes the log fails with the server's reason, and
        // takes nothing with it.
        try {
            Transaction tx(clerk);
            clerk.exec(QStringLiteral("UPDATE [Back Pay] SET [Total Owed]=? WHERE [SSN]=?"), { 600.0, kSsn });
            AppendLogEntry(clerk, MakeLogEntry(LogAction::Recalculated, kSsn, QStringLiteral("A")));
            tx.commit();
            ADD_FAILURE() << "the log entry was written without its table";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.msg.contains(QStringLiteral("Computation Log"))) << e.msg.toStdString();
        }
        EXPECT_EQ(clerk.rows(QStringLiteral("SELECT [Total Owed] FROM [Back Pay]")).at(0).at(0).toDouble(), 501.25);
    }
    {
        // The owner's next opening adds the table.
        Database owner(t->path(), Database::Connection::Own);
        EXPECT_EQ(owner.tableName(QStringLiteral("Computation Log")).toStdString(), "Computation Log");
    }
    t.reset(); // the database, and with it the role's rights in it

    testServerCommand(QStringLiteral("DROP ROLE ") + role);
}

} // namespace
