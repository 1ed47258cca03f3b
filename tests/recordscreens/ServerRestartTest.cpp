// The database server stops and starts again in the middle of a pay period
// screen's action, with a corrected amount typed: what the clerk typed is
// stored by the next action that succeeds, and no history entry tells of a
// recalculation that stored nothing. The test runs a server of its own,
// since it stops it.

#include "RecordScreensFixture.h"
#include "cli/CliSupport.h"
#include "ui/PayPeriodScreen.h"

#include <QCoreApplication>
#include <QFile>
#include "support/TestCluster.h"

#include <QProcess>

namespace
{


class ServerRestartScreens : public RecordScreensTest
{
protected:
    void SetUp() override
    {
        if (testServerUri().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
        // Durable: a commit the program was told of survives the server's
        // sudden stop, as on a real server.
        qputenv("QM_PG_DURABLE", "1");
        const bool up = cluster(QStringLiteral("start"), dir);
        qunsetenv("QM_PG_DURABLE");
        ASSERT_TRUE(up);
        started = true;
        {
            Database admin(QStringLiteral("postgresql://quillmark@/postgres?host=") + dir, Database::Connection::Own);
            admin.command(QStringLiteral("CREATE DATABASE restart"));
        }
        QFile rates(db.dir() + QStringLiteral("/rates.csv"));
        ASSERT_TRUE(rates.open(QIODevice::WriteOnly));
        rates.write(ratesEightSeven().toUtf8());
        rates.close();
        const CliRun init = runCli(
            { QStringLiteral("--db"), uri, QStringLiteral("init"), QStringLiteral("--rates"), rates.fileName() });
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        QFile json(db.dir() + QStringLiteral("/case.json"));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(NewRecordCaseJson(NewRecordEntries(),
            { { QStringLiteral("1000"), QStringLiteral("1500") },
                { QStringLiteral("1000"), QStringLiteral("1600") } }));
        json.close();
        const CliRun compute = runCli({ QStringLiteral("--db"), uri, QStringLiteral("compute"), json.fileName() });
        ASSERT_EQ(compute.exitCode, 0) << compute.err.toStdString();
        RecordScreensTest::SetUp();
        state.DatabasePath = uri;
        LoadRateTableInto(state);
    }
    void TearDown() override
    {
        Database::writeHook() = nullptr;
        prompter.onMessage = nullptr;
        if (started) {
            screens.hide(ScreenName::CalculationBackPay);
            ResetAppState(ctx);
            screens.releaseUnloaded();
            cluster(QStringLiteral("stop"), dir);
        }
        RecordScreensTest::TearDown();
    }

    double storedB(int period)
    {
        Database check(uri, Database::Connection::Own);
        return check
            .rows(QStringLiteral("SELECT [Corrected Tot Gross] FROM [Back Pay] WHERE [SSNId]='A' AND [Pay Period]=?"),
                { period })[0][0]
            .toDouble();
    }
    int recalculationsLogged()
    {
        Database check(uri, Database::Connection::Own);
        return check.rows(QStringLiteral("SELECT count(*) FROM [Computation Log] WHERE [Action]='recalculated'"))[0][0]
            .toInt();
    }

    const QString dir = QStringLiteral("/tmp/qm-pgr-") + QString::number(QCoreApplication::applicationPid());
    const QString uri = QStringLiteral("postgresql://quillmark@/restart?host=") + dir;
    bool started = false;
};

} // namespace

TEST_F(ServerRestartScreens, ATypedCorrectionIsStoredByTheNextActionAfterTheServerCameBack)
{
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(pay->logic().holdsEditLock());

    struct Case {
        const char* what;
        QString typed;
        QString shown; // once left
        bool atFirstWrite; // else while the action's Reminder box is up
        QStringList titles; // of the boxes of this action and the next
        int logged; // recalculations in the history after both
    };
    const Case cases[] = {
        { "the server stops at the action's first write", QStringLiteral("1900"), QStringLiteral("1,900.00"), true,
            { QStringLiteral("Database Error"), QStringLiteral("Reminder") }, 1 },
        { "the server stops while the Reminder box is up", QStringLiteral("2100"), QStringLiteral("2,100.00"), false,
            { QStringLiteral("Reminder"), QStringLiteral("Reminder") }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        typeInto(box(5), c.typed);
        QTest::keyClick(box(5), Qt::Key_Tab);
        settle();
        bool stopped = false, restarted = false;
        const auto stop = [&] {
            stopped = true;
            ASSERT_TRUE(cluster(QStringLiteral("kill"), dir));
        };
        if (c.atFirstWrite)
            Database::writeHook() = [&](const QString&) {
                if (!stopped)
                    stop();
            };
        prompter.onMessage = [&](const Message& m) {
            if (!c.atFirstWrite && !stopped && m.title == QStringLiteral("Reminder"))
                stop();
            // The server is back before the clerk closes the box.
            if (stopped && !restarted) {
                restarted = true;
                ASSERT_TRUE(cluster(QStringLiteral("restart"), dir));
            }
        };
        prompter.messages.clear();
        click(pay, QStringLiteral("cmdFinalPayPeriod"));
        settle();
        Database::writeHook() = nullptr;
        prompter.onMessage = nullptr;
        ASSERT_TRUE(stopped);
        // The screen still shows what was typed.
        EXPECT_EQ(box(5)->text(), c.shown);

        click(pay, QStringLiteral("cmdFinalPayPeriod"));
        settle();
        EXPECT_EQ(prompter.titles(), c.titles) << prompter.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(storedB(1), c.typed.toDouble());
        EXPECT_EQ(recalculationsLogged(), c.logged);
        ExpectWholeRecord(uri, QStringLiteral("A"));
        EXPECT_TRUE(pay->logic().holdsEditLock());
    }
}
