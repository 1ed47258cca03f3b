// quillmark-cli run as a program: init, the rate commands and its exit codes.

#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CliRun = ProgramRun;

// Runs the command-line program in a temporary folder with an argument list.
class CliTest : public ::testing::Test {
protected:
    CliRun cli(const QStringList& args) { return runProgram(QStringLiteral(QM_CLI_PATH), args, dir.path()); }

    CliRun db(const QStringList& args) { return cli(QStringList{QStringLiteral("--db"), QStringLiteral("x.mdb")} + args); }

    void init()
    {
        CliRun r = db({QStringLiteral("init")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("x.mdb"))));
    }

    QStringList rateLines()
    {
        CliRun r = db({QStringLiteral("rates"), QStringLiteral("list")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(CliTest, InitThenRateLookup)
{
    ASSERT_NO_FATAL_FAILURE(init());
    const struct {
        const char* date;
        const char* line;
    } cases[] = {
        {"03/31/1998", "daily=0.000219178 leap=0 next=1"},
        {"4/1/1998", "daily=0.000191781 leap=0 next=91"},
        {"2/15/88", "daily=0.000273224 leap=1 next=46"},  // 10% over 366 days
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        CliRun r = db({QStringLiteral("rate-lookup"), QString::fromLatin1(c.date)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed().toStdString(), std::string(c.line));
    }
}

TEST_F(CliTest, InitRefusesAnExistingFile)
{
    ASSERT_NO_FATAL_FAILURE(init());
    const QString path = dir.filePath(QStringLiteral("x.mdb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    CliRun r = db({QStringLiteral("init")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("x.mdb"))) << r.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(CliTest, RatesSetChangesOrAddsARow)
{
    ASSERT_NO_FATAL_FAILURE(init());
    const QStringList before = rateLines();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.last(), QStringLiteral("01/01/2027,0,0"));

    // An existing date: its rate changes, nothing is added.
    CliRun r = db({QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("6.5")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList after = rateLines();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.last(), QStringLiteral("01/01/2027,0,6.5"));
    EXPECT_EQ(after.mid(0, after.size() - 1), before.mid(0, before.size() - 1));

    // The lookup sees the new rate.
    r = db({QStringLiteral("rate-lookup"), QStringLiteral("02/01/2027")});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("daily=0.000178082 leap=0 next=0"));

    // A new date adds a row in date order.
    r = db({QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("4/1/2027"), QStringLiteral("0"),
            QStringLiteral("--leap"), QStringLiteral("0")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    after = rateLines();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[after.size() - 2], QStringLiteral("01/01/2027,0,6.5"));
    EXPECT_EQ(after.last(), QStringLiteral("04/01/2027,0,0"));
}

TEST_F(CliTest, BadInputExitsWithTwo)
{
    ASSERT_NO_FATAL_FAILURE(init());
    const QStringList before = rateLines();
    const struct {
        QStringList args;
        const char* named;  // the message names the bad input
    } cases[] = {
        {{QStringLiteral("rate-lookup"), QStringLiteral("2/30/1998")}, "2/30/1998"},
        {{QStringLiteral("rate-lookup"), QStringLiteral("1998-01-01")}, "1998-01-01"},
        {{QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("13/01/1998"), QStringLiteral("7")}, "13/01/1998"},
        {{QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("lots")}, "lots"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        CliRun r = db(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.named))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(rateLines(), before);

    CliRun r = db({QStringLiteral("frobnicate")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("frobnicate"))) << r.err.toStdString();
}

TEST_F(CliTest, InitWithABadRateFileLeavesNoDatabase)
{
    QFile rates(dir.filePath(QStringLiteral("rates.csv")));
    ASSERT_TRUE(rates.open(QIODevice::WriteOnly));
    rates.write("Effective Date,Leap Year,Interest Rate\n01/01/1998,0,8\n04/31/1998,0,7\n");
    rates.close();
    CliRun r = db({QStringLiteral("init"), QStringLiteral("--rates"), QStringLiteral("rates.csv")});
    // A bad line is bad input, refused before any file is made.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Line 3: \"04/31/1998\" is not a date"))) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rates.csv")});

    // A rate out of bounds is refused like on every other road.
    ASSERT_TRUE(rates.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rates.write("01/01/1998,0,8\n04/01/1998,0,1e308\n");
    rates.close();
    r = db({QStringLiteral("init"), QStringLiteral("--rates"), QStringLiteral("rates.csv"), QStringLiteral("--force")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Line 2: The interest rate must be from 0 to 30"))) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rates.csv")});

    // The same file with the bad line mended makes a database of those rates.
    ASSERT_TRUE(rates.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rates.write("01/01/1998,0,8\n04/01/1998,0,7\n");
    rates.close();
    r = db({QStringLiteral("init"), QStringLiteral("--rates"), QStringLiteral("rates.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(rateLines(), (QStringList{QStringLiteral("01/01/1998,0,8"), QStringLiteral("04/01/1998,0,7")}));
}

TEST_F(CliTest, MissingDatabaseExitsWithOneAndIsNotCreated)
{
    const QStringList commands[] = {
        {QStringLiteral("rate-lookup"), QStringLiteral("03/31/1998")},
        {QStringLiteral("rates"), QStringLiteral("list")},
        {QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("6.5")},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        CliRun r = db(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, QStringLiteral("x.mdb does not exist\n"));
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.mdb"))));
    }
}

TEST_F(CliTest, EveryRoadARateEntersByRefusesWhatTheScreenRefuses)
{
    ASSERT_NO_FATAL_FAILURE(init());
    QFile csv(dir.filePath(QStringLiteral("new.csv")));
    auto writeCsv = [&](const char* text) {
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        csv.write(text);
        csv.close();
    };
    const QStringList before = rateLines();
    const QString set = QStringLiteral("set"), rates = QStringLiteral("rates");
    const struct {
        QStringList args;
        const char* csv;   // written to new.csv first when set
        const char* says;  // the message on standard error
        bool forceStores;  // a confirmation: --force stores it
    } cases[] = {
        {{rates, set, QStringLiteral("01/01/1990"), QStringLiteral("1e308")}, nullptr, "from 0 to 30 per cent", false},
        {{rates, set, QStringLiteral("01/01/2027"), QStringLiteral("7,25")}, nullptr, "contains a comma", false},
        {{rates, set, QStringLiteral("01/01/2027"), QStringLiteral("-1")}, nullptr, "from 0 to 30 per cent", false},
        {{rates, set, QStringLiteral("01/01/2027"), QStringLiteral("16")}, nullptr, "unusually high", true},
        {{rates, set, QStringLiteral("02/15/2027"), QStringLiteral("7")}, nullptr, "not the first day", true},
        {{rates, set, QStringLiteral("04/01/2027"), QStringLiteral("7"), QStringLiteral("--leap"), QStringLiteral("1")},
         nullptr, "2027 has 365 days", true},
        {{rates, QStringLiteral("import"), QStringLiteral("new.csv")}, "01/01/2027,0,7\n04/01/2027,0,31\n",
         "Line 2: The interest rate must be from 0 to 30", false},
        {{rates, QStringLiteral("import"), QStringLiteral("new.csv")}, "04/01/2027,0,7\n04/01/2027,0,7\n",
         "Line 2: Another row already has the effective date 04/01/2027", false},
        {{rates, QStringLiteral("import"), QStringLiteral("new.csv")}, "07/01/2027,1,7\n", "2027 has 365 days", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        if (c.csv)
            writeCsv(c.csv);
        CliRun r = db(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
        EXPECT_EQ(rateLines(), before) << "nothing is stored";
        r = db(c.args + QStringList{QStringLiteral("--force")});
        if (c.forceStores) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_NE(rateLines(), before);
            // Back to the shipped table for the next case.
            QFile::remove(dir.filePath(QStringLiteral("x.mdb")));
            ASSERT_NO_FATAL_FAILURE(init());
        } else {
            EXPECT_EQ(r.exitCode, 2) << "a refusal is not overridden";
            EXPECT_EQ(rateLines(), before);
        }
    }
}

TEST_F(CliTest, RatesAddAppendsQuartersAndImportFillsThem)
{
    ASSERT_NO_FATAL_FAILURE(init());
    CliRun r = db({QStringLiteral("rates"), QStringLiteral("add")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("added 04/01/2027,0,0"));

    r = db({QStringLiteral("rates"), QStringLiteral("add"), QStringLiteral("--through"), QStringLiteral("02/15/2028")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("added 07/01/2027,0,0"), QStringLiteral("added 10/01/2027,0,0"),
                           QStringLiteral("added 01/01/2028,1,0")}));
    r = db({QStringLiteral("rates"), QStringLiteral("add"), QStringLiteral("--through"), QStringLiteral("03/31/2028")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("nothing to add"))) << r.out.toStdString();
    r = db({QStringLiteral("rates"), QStringLiteral("add"), QStringLiteral("--through"), QStringLiteral("12/31/2099")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("at most 40"))) << r.err.toStdString();
    QStringList lines = rateLines();
    EXPECT_EQ(lines.last(), QStringLiteral("01/01/2028,1,0"));

    // The published rates from a file: previewed, then stored in one go.
    QFile csv(dir.filePath(QStringLiteral("published.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Effective Date,Leap Year,Interest Rate\n10/01/2026,0,7\n01/01/2027,0,7\n04/01/2027,0,6.5\n");
    csv.close();
    const QStringList importArgs{QStringLiteral("rates"), QStringLiteral("import"), QStringLiteral("published.csv")};
    r = db(importArgs + QStringList{QStringLiteral("--dry-run")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("changed 01/01/2027,0,0 -> 01/01/2027,0,7"),
                           QStringLiteral("changed 04/01/2027,0,0 -> 04/01/2027,0,6.5"),
                           QStringLiteral("0 rows to add, 2 rows to change, 1 row as they are.")}));
    EXPECT_EQ(rateLines(), lines) << "a dry run stores nothing";
    r = db(importArgs);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = db({QStringLiteral("rate-lookup"), QStringLiteral("05/01/2027")});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("daily=0.000178082 leap=0 next=61"));
}

// A record whose amounts go beyond what a record may carry: exit 2 with the
// message, and nothing stored.
TEST_F(CliTest, ComputeRefusesAmountsBeyondTheLimit)
{
    init();
    auto caseFile = [&](const char* b) {
        const QString path = dir.filePath(QStringLiteral("case.json"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(R"({"ssn": "123-45-6789", "first": "Ann", "last": "Lee", "daysPerPayPeriod": "14",
            "payDateLag": "5", "firstPeriodStart": "01/04/1998", "lastPeriodStart": "01/18/1998",
            "interestStopDate": "02/14/1998", "periods": [{"A": "0", "B": ")")
            + b + R"("}, {"A": "0", "B": "1"}]})");
        return path;
    };
    CliRun r = db({ QStringLiteral("compute"), caseFile("1000000000") });
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "Invalid Entry: The pay amounts A and B can not be more than 999,999,999.99.  Please check your entries!")))
        << r.err.toStdString();
    r = db({ QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("A") });
    EXPECT_NE(r.exitCode, 0);
    r = db({ QStringLiteral("compute"), caseFile("1000.50") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}
