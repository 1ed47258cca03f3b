// Several clerks at once on one server database: twenty creations of records
// for one SSN get twenty codes, and a record being edited by one command is
// refused to another (exit 4) until the first is done.

#include "CliSupport.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

QString writeCase(const QTemporaryDir& dir, int periods)
{
    QJsonObject o;
    o[QStringLiteral("ssn")] = kSsn;
    o[QStringLiteral("first")] = QStringLiteral("Kate");
    o[QStringLiteral("middle")] = QString();
    o[QStringLiteral("last")] = QStringLiteral("O'Brien");
    o[QStringLiteral("agency")] = QStringLiteral("Agency");
    o[QStringLiteral("notes")] = QString();
    o[QStringLiteral("daysPerPayPeriod")] = QStringLiteral("14");
    o[QStringLiteral("payDateLag")] = QStringLiteral("5");
    const QDate first(1998, 1, 4);
    o[QStringLiteral("firstPeriodStart")] = first.toString(QStringLiteral("MM/dd/yyyy"));
    o[QStringLiteral("lastPeriodStart")] = first.addDays(14 * (periods - 1)).toString(QStringLiteral("MM/dd/yyyy"));
    o[QStringLiteral("interestStopDate")] = first.addDays(14 * periods + 30).toString(QStringLiteral("MM/dd/yyyy"));
    QJsonArray ps;
    for (int i = 0; i < periods; ++i)
        ps.append(QJsonObject {
            { QStringLiteral("A"), QStringLiteral("1000") }, { QStringLiteral("B"), QString::number(1500 + i % 7) } });
    o[QStringLiteral("periods")] = ps;
    const QString path = dir.filePath(QStringLiteral("case-%1.json").arg(periods));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(o).toJson());
    return path;
}

class Concurrency : public EngineTest
{
};

} // namespace

QM_ON_BOTH_ENGINES(Concurrency);

TEST_P(Concurrency, TwentyCreationsForOneSsnGetCodesAToT)
{
    TestDb t(ratesEightSeven(), engine());
    QTemporaryDir dir;
    const QString casePath = writeCase(dir, 3);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 20; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(
            QStringLiteral(QM_CLI_PATH), { QStringLiteral("--db"), t.path(), QStringLiteral("compute"), casePath });
    }
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    QStringList codes;
    for (const auto& r : t.db().rows(QStringLiteral("SELECT [SSNId], count(*) FROM [Back Pay] WHERE [SSN] = ? "
                                                    "GROUP BY [SSNId] ORDER BY [SSNId]"),
             { kSsn })) {
        codes << r[0].toString();
        EXPECT_EQ(r[1].toInt(), 3) << r[0].toString().toStdString();
    }
    EXPECT_EQ(codes.join(QString()).toStdString(), "ABCDEFGHIJKLMNOPQRST");
}

// One command edits a record (a long recalculation) while another wants to
// change it: the second is refused with exit 4 and the holder's name, and
// gets through once the first is done.
TEST(ConcurrencyOnServer, ARecordBeingEditedIsRefusedToASecondCommand)
{
    if (testServerUri().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
    TestDb t(Database::shippedRates(), SqlEngine::PostgreSQL);
    QTemporaryDir dir;
    const CliRun made = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), writeCase(dir, 500) });
    ASSERT_EQ(made.exitCode, 0) << made.err.left(400).toStdString();

    QProcess first;
    first.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("--db"), t.path(), QStringLiteral("recalc"), kSsn, QStringLiteral("A"),
            QStringLiteral("--stop-date"), QStringLiteral("12/31/2019") });
    ASSERT_TRUE(first.waitForStarted());
    Database probe(t.path(), Database::Connection::Own);
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    while (!held && clock.elapsed() < 60000 && first.state() == QProcess::Running) {
        held = probe.rows(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted"))[0][0]
                   .toInt()
            > 0;
        if (!held)
            QThread::msleep(5);
    }
    ASSERT_TRUE(held) << "the first command never held the record";
    const CliRun second = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("factor"), kSsn,
        QStringLiteral("A"), QStringLiteral("3000"), QStringLiteral("750") });
    EXPECT_EQ(second.exitCode, 4) << second.err.left(400).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^This record is being edited on another workstation \\(.+ since "
                                                  "\\d\\d:\\d\\d\\)\\. It opens for viewing only\\.\n$"))
                    .match(second.err)
                    .hasMatch())
        << second.err.toStdString();
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().left(400).toStdString();
    const CliRun third = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("factor"), kSsn, QStringLiteral("A"),
        QStringLiteral("3000"), QStringLiteral("750") });
    EXPECT_EQ(third.exitCode, 0) << third.err.left(400).toStdString();
}
