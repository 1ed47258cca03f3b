// The record commands against a record that breaks the rules or went away
// while they waited, as a clerk at a terminal meets them: a B below A stored
// in any period (however it got there) is refused by recalc and factor,
// naming the period, with exit 2 and nothing stored; a command that waited
// for another program's write which deleted the record stores and logs
// nothing and exits 1; outside earnings totals are held to the amounts' rules.

#include "CliSupport.h"
#include "store/RecordRepository.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

const QString kSsn = QStringLiteral("333-33-3333");
const QString kCode = QStringLiteral("A");

// Four biweekly periods from 01/04/1998, A 1000 and B 1500.
QJsonObject caseObject()
{
    return FourPeriodCase(kSsn, QStringLiteral("05/29/1998"), [](int) { return QStringLiteral("1500"); });
}

QString writeCase(const QTemporaryDir& dir)
{
    return WriteJson(dir.filePath(QStringLiteral("case.json")), caseObject());
}

QStringList history(const QString& location)
{
    Database db(location, Database::Connection::Own);
    QStringList out;
    for (const auto& r : db.rows(QStringLiteral("SELECT [Action] FROM [Computation Log] WHERE [SSN]=? AND [SSNId]=? "
                                                "ORDER BY [Entry]"),
             { kSsn, kCode }))
        out << r[0].toString();
    return out;
}

class RecordRules : public EngineTest
{
};

} // namespace

QM_ON_BOTH_ENGINES(RecordRules);

TEST_P(RecordRules, RecalcAndFactorRefuseABBelowAInAnyPeriodNamingIt)
{
    QTemporaryDir dir;
    const QString file = writeCase(dir);
    for (const int period : { 1, 2, 4 }) {
        SCOPED_TRACE(testing::Message() << "B below A in pay period " << period);
        TestDb t(ratesEightSeven(), engine());
        const CliRun made = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), file });
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        {
            Database db(t.path(), Database::Connection::Own);
            RecordRepository(db).setAmounts(kSsn, kCode, period, 1000, 487.5, -512.5, -512.5);
        }
        const QStringList stored = dumpTables(t.path());
        const QStringList logged = history(t.path());
        const QString named = QStringLiteral("pay period %1: B is less than A, so D would be negative").arg(period);
        for (const QStringList& args :
            { QStringList { QStringLiteral("recalc"), kSsn, kCode },
                QStringList { QStringLiteral("recalc"), kSsn, kCode, QStringLiteral("--stop-date"),
                    QStringLiteral("06/15/1998") },
                QStringList { QStringLiteral("factor"), kSsn, kCode, QStringLiteral("4000"), QStringLiteral("1000") } }) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const CliRun r = runCli(QStringList { QStringLiteral("--db"), t.path() } + args);
            EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(named)) << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_EQ(dumpTables(t.path()), stored);
            EXPECT_EQ(history(t.path()), logged);
        }
    }
}

// Queued behind another program's write that deletes the record: the
// command finds the record gone once it may write.
TEST(RecordRulesOnFile, ACommandQueuedBehindADeleteStoresAndLogsNothing)
{
    QTemporaryDir dir;
    const QString file = writeCase(dir);
    for (const QStringList& args : { QStringList { QStringLiteral("payment-date"), kSsn, kCode,
                                         QStringLiteral("07/15/1998") },
             QStringList { QStringLiteral("recalc"), kSsn, kCode },
             QStringList { QStringLiteral("factor"), kSsn, kCode, QStringLiteral("4000"), QStringLiteral("1000") },
             QStringList { QStringLiteral("delete"), kSsn, kCode } }) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        TestDb t(ratesEightSeven());
        const CliRun made = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), file });
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

        Database other(t.path(), Database::Connection::Own);
        other.begin(); // holds the file's write lock
        QProcess p;
        p.start(QStringLiteral(QM_CLI_PATH), QStringList { QStringLiteral("--db"), t.path() } + args);
        // Waits until the command says it is waiting for the write.
        QString err;
        QElapsedTimer waited;
        waited.start();
        while (!err.contains(QStringLiteral("Another program is writing")) && waited.elapsed() < 60000
            && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(200);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        ASSERT_TRUE(err.contains(QStringLiteral("Another program is writing"))) << err.toStdString();
        RecordRepository(other).remove(kSsn, kCode);
        other.commit();
        ASSERT_TRUE(finished(p));
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("was deleted on another workstation"))) << err.toStdString();
        EXPECT_EQ(t.committedCount(QStringLiteral("Back Pay")), 0);
        // Nothing after the record's entries of its creation.
        const QStringList logged = history(t.path());
        EXPECT_FALSE(logged.isEmpty());
        EXPECT_FALSE(logged.contains(QStringLiteral("payment date set")));
        EXPECT_FALSE(logged.contains(QStringLiteral("recalculated")));
        EXPECT_FALSE(logged.contains(QStringLiteral("deleted")));
    }
}

// The outside earnings totals are amounts like A and B: a text that is no
// amount, or one below 0, is refused (exit 2, naming the argument or key)
// and nothing is stored; before, "abc" gave the factor 0 and "-5" a negative
// factor that raised the total owed.
TEST(RecordRulesOnFile, OutsideEarningsTotalsThatAreNoAmountsAreRefused)
{
    QTemporaryDir dir;
    TestDb t(ratesEightSeven());
    const CliRun made = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), writeCase(dir) });
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QStringList stored = dumpTables(t.path());
    struct Case {
        const char *gross, *outside, *named;
    };
    for (const Case& c : { Case { "abc", "10", "GROSS" }, Case { "10000", "2500x", "OUTSIDE" },
             Case { "-5", "1", "GROSS" }, Case { "10000", "-2500", "OUTSIDE" } }) {
        SCOPED_TRACE(testing::Message() << c.gross << " " << c.outside);
        const CliRun r = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("factor"), kSsn, kCode,
            QString::fromLatin1(c.gross), QString::fromLatin1(c.outside) });
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.named))) << r.err.toStdString();
        EXPECT_EQ(dumpTables(t.path()), stored);
    }
    // The same totals in a case file.
    QJsonObject o = caseObject();
    for (const Case& c : { Case { "abc", "10", "totalGrossBackPayOwed" }, Case { "10000", "-1", "totalOutsideEarnings" } }) {
        SCOPED_TRACE(testing::Message() << "case file " << c.gross << " " << c.outside);
        o[QStringLiteral("outsideEarnings")] = QJsonObject { { QStringLiteral("totalGrossBackPayOwed"), QString::fromLatin1(c.gross) },
            { QStringLiteral("totalOutsideEarnings"), QString::fromLatin1(c.outside) } };
        const QString path = WriteJson(dir.filePath(QStringLiteral("totals.json")), o);
        const CliRun r = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), path });
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.named))) << r.err.toStdString();
        EXPECT_EQ(dumpTables(t.path()), stored);
    }
}

// A case file with too few or too many pay periods is told so in the file's
// terms, counted as the file gives them, not with the screen's button.
TEST(RecordRulesOnFile, ACaseFileWithTheWrongNumberOfPeriodsSaysSoInItsOwnTerms)
{
    QTemporaryDir dir;
    TestDb t(ratesEightSeven());
    for (const int given : { 3, 5 }) {
        SCOPED_TRACE(given);
        QJsonObject c = caseObject();
        c[QStringLiteral("periods")] = CasePeriods(given, [](int) { return QStringLiteral("1500"); });
        const QString path = WriteJson(dir.filePath(QStringLiteral("count.json")), c);
        const CliRun r = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), path });
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.trimmed(),
            QStringLiteral("case file: periods: %1 given, 4 due from 01/04/1998 to 02/15/1998").arg(given));
        EXPECT_EQ(t.committedCount(QStringLiteral("Back Pay")), 0);
    }
}
