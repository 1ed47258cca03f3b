// quillmark-cli run as a program: init, the rate commands and its exit codes.

#include "CliFixture.h"

#include <QDir>
#include <QFile>

TEST_F(CliTest, InitThenRateLookup)
{
    ASSERT_NO_FATAL_FAILURE(init());
    const struct {
        const char* date;
        const char* line;
    } cases[] = {
        { "03/31/1998", "daily=0.000219178 leap=0 next=1" }, { "4/1/1998", "daily=0.000191781 leap=0 next=91" },
        { "2/15/88", "daily=0.000273224 leap=1 next=46" }, // 10% over 366 days
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        CliRun r = db({ QStringLiteral("rate-lookup"), QString::fromLatin1(c.date) });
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
    CliRun r = db({ QStringLiteral("init") });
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
    CliRun r
        = db({ QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("6.5") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList after = rateLines();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.last(), QStringLiteral("01/01/2027,0,6.5"));
    EXPECT_EQ(after.mid(0, after.size() - 1), before.mid(0, before.size() - 1));

    // The lookup sees the new rate.
    r = db({ QStringLiteral("rate-lookup"), QStringLiteral("02/01/2027") });
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("daily=0.000178082 leap=0 next=0"));

    // A new date adds a row in date order.
    r = db({ QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("4/1/2027"), QStringLiteral("0"),
        QStringLiteral("--leap"), QStringLiteral("0") });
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
        const char* named; // the message names the bad input
    } cases[] = {
        { { QStringLiteral("rate-lookup"), QStringLiteral("2/30/1998") }, "2/30/1998" },
        { { QStringLiteral("rate-lookup"), QStringLiteral("1998-01-01") }, "1998-01-01" },
        { { QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("13/01/1998"), QStringLiteral("7") },
            "13/01/1998" },
        { { QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("lots") },
            "lots" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        CliRun r = db(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.named))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(rateLines(), before);

    CliRun r = db({ QStringLiteral("frobnicate") });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("frobnicate"))) << r.err.toStdString();
}

TEST_F(CliTest, InitWithABadRateFileLeavesNoDatabase)
{
    QFile rates(dir.filePath(QStringLiteral("rates.csv")));
    ASSERT_TRUE(rates.open(QIODevice::WriteOnly));
    rates.write("Effective Date,Leap Year,Interest Rate\n01/01/1998,0,8\n04/31/1998,0,7\n");
    rates.close();
    CliRun r = db({ QStringLiteral("init"), QStringLiteral("--rates"), QStringLiteral("rates.csv") });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("04/31/1998"))) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("rates.csv") });

    // The same file with the bad line mended makes a database of those rates.
    ASSERT_TRUE(rates.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rates.write("01/01/1998,0,8\n04/01/1998,0,7\n");
    rates.close();
    r = db({ QStringLiteral("init"), QStringLiteral("--rates"), QStringLiteral("rates.csv") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(rateLines(), (QStringList { QStringLiteral("01/01/1998,0,8"), QStringLiteral("04/01/1998,0,7") }));
}

TEST_F(CliTest, MissingDatabaseExitsWithOneAndIsNotCreated)
{
    const QStringList commands[] = {
        { QStringLiteral("rate-lookup"), QStringLiteral("03/31/1998") },
        { QStringLiteral("rates"), QStringLiteral("list") },
        { QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("6.5") },
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        CliRun r = db(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("unable to open database file"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.mdb"))));
    }
}
