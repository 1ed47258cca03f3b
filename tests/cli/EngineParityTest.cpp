// The same commands on an SQLite file and on the server store the same
// values, digit for digit: new records, recalculation, a changed factor, a
// changed rate, a group settlement and a deletion.

#include "CliSupport.h"
#include "support/TestDb.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

QByteArray caseJson()
{
    QJsonObject o;
    o[QStringLiteral("ssn")] = kSsn;
    o[QStringLiteral("first")] = QStringLiteral("Kate");
    o[QStringLiteral("middle")] = QStringLiteral("M");
    o[QStringLiteral("last")] = QStringLiteral("O'Brien");
    o[QStringLiteral("agency")] = QStringLiteral("Agency of 'Quotes'");
    o[QStringLiteral("notes")] = QStringLiteral("Grievance 42; it's settled");
    o[QStringLiteral("daysPerPayPeriod")] = QStringLiteral("14");
    o[QStringLiteral("payDateLag")] = QStringLiteral("5");
    o[QStringLiteral("firstPeriodStart")] = QStringLiteral("01/04/1998");
    o[QStringLiteral("lastPeriodStart")] = QStringLiteral("03/15/1998");
    o[QStringLiteral("interestStopDate")] = QStringLiteral("06/30/1998");
    o[QStringLiteral("outsideEarnings")]
        = QJsonObject { { QStringLiteral("totalGrossBackPayOwed"), QStringLiteral("3000") },
              { QStringLiteral("totalOutsideEarnings"), QStringLiteral("750") } };
    QJsonArray periods;
    const char* ab[][2] = { { "1000", "1500.10" }, { "1000", "1499.99" }, { "0", "333.33" }, { "1000", "1000" },
        { "1200", "1900.5" }, { "1000", "1777.77" } };
    for (const auto& p : ab)
        periods.append(QJsonObject {
            { QStringLiteral("A"), QString::fromLatin1(p[0]) }, { QStringLiteral("B"), QString::fromLatin1(p[1]) } });
    o[QStringLiteral("periods")] = periods;
    return QJsonDocument(o).toJson();
}

QByteArray settlementCsv()
{
    return "SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,"
           "InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings,PayPeriod,A,B\n"
           "555-55-5555,Ana,,\"Smith, Jr.\",Agency 1,class member,14,5,02/01/1998,02/15/1998,08/31/1998,,,1,900,1400\n"
           "555-55-5555,Ana,,\"Smith, Jr.\",Agency 1,class "
           "member,14,5,02/01/1998,02/15/1998,08/31/1998,,,2,900,1400.25\n"
           "123-45-6789,Kate,M,O'Brien,Agency 2,,14,5,03/01/1998,03/01/1998,07/31/1998,,,1,100,200\n";
}

class EngineParity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testServerUri().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
        casePath = files.filePath(QStringLiteral("case.json"));
        csvPath = files.filePath(QStringLiteral("settlement.csv"));
        QFile c(casePath), s(csvPath);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly) && s.open(QIODevice::WriteOnly));
        c.write(caseJson());
        s.write(settlementCsv());
    }

    // Runs the same command on both databases; both must end the same way.
    void onBoth(const QStringList& args, int expectedExit = 0)
    {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun a = runCli(QStringList { QStringLiteral("--db"), lite.path() } + args);
        const CliRun b = runCli(QStringList { QStringLiteral("--db"), server.path() } + args);
        EXPECT_EQ(a.exitCode, expectedExit) << a.err.left(400).toStdString();
        EXPECT_EQ(b.exitCode, expectedExit) << b.err.left(400).toStdString();
        // The batch reports its own run time.
        static const QRegularExpression took(QStringLiteral(" in [0-9.]+ s"));
        expectSameLines(a.out, b.out, "output");
        expectSameLines(QString(a.err).replace(took, QStringLiteral(" in T s")),
            QString(b.err).replace(took, QStringLiteral(" in T s")), "errors");
    }

    // The first line that differs, not the whole text.
    static void expectSameLines(const QString& lite, const QString& server, const char* what)
    {
        const QStringList a = lite.split(QLatin1Char('\n'));
        const QStringList b = server.split(QLatin1Char('\n'));
        for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QString x = a.value(i, QStringLiteral("(none)"));
            const QString y = b.value(i, QStringLiteral("(none)"));
            if (x != y) {
                ADD_FAILURE() << what << " line " << i + 1 << "\n SQLite: " << x.toStdString()
                              << "\n server: " << y.toStdString();
                return;
            }
        }
    }

    void expectSameTables()
    {
        const QStringList a = dumpTables(lite.path());
        const QStringList b = dumpTables(server.path());
        EXPECT_EQ(a.size(), b.size());
        expectSameLines(a.join(QLatin1Char('\n')), b.join(QLatin1Char('\n')), "stored rows");
    }

    QTemporaryDir files;
    QString casePath, csvPath;
    static QString rates()
    {
        return QStringLiteral("01/01/1998,0,8\n04/01/1998,0,7\n07/01/1998,0,7\n10/01/1998,0,8\n01/01/1999,0,8\n");
    }
    TestDb lite { rates() };
    TestDb server { rates(), SqlEngine::PostgreSQL };
};

} // namespace

TEST_F(EngineParity, EveryCommandStoresTheSameValues)
{
    onBoth({ QStringLiteral("compute"), casePath });
    onBoth({ QStringLiteral("compute"), casePath }); // a second record: code B
    expectSameTables();
    onBoth({ QStringLiteral("recalc"), kSsn, QStringLiteral("A"), QStringLiteral("--stop-date"),
        QStringLiteral("09/30/1998") });
    onBoth({ QStringLiteral("factor"), kSsn, QStringLiteral("B"), QStringLiteral("3000"), QStringLiteral("1500") });
    onBoth({ QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("07/01/1998"), QStringLiteral("6") });
    onBoth({ QStringLiteral("recalc"), kSsn, QStringLiteral("B") });
    onBoth({ QStringLiteral("batch"), csvPath });
    expectSameTables();
    onBoth({ QStringLiteral("show"), kSsn, QStringLiteral("C") });
    onBoth({ QStringLiteral("delete"), kSsn, QStringLiteral("A") });
    onBoth({ QStringLiteral("show"), kSsn, QStringLiteral("A") }, 2);
    expectSameTables();
    EXPECT_EQ(lite.committedCount(QStringLiteral("Back Pay")), 6 + 2 + 1);
}
