// quillmark-cli's record commands run as a program: what they print. The
// commands that write print one line; --print and show print the record.

#include "support/RunProgram.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The program in a temporary folder, on the database x.mdb there.
class CliRecordTest : public ::testing::Test
{
protected:
    ProgramRun db(const QStringList& args)
    {
        return runProgram(QStringLiteral(QM_CLI_PATH),
            QStringList { QStringLiteral("--db"), QStringLiteral("x.mdb") } + args, dir.path());
    }
    QTemporaryDir dir;
};

const char* kCase = R"({"ssn": "123-45-6789", "first": "Ann", "last": "Lee", "agency": "Treasury",
  "daysPerPayPeriod": "14", "payDateLag": "5", "firstPeriodStart": "01/04/1998",
  "lastPeriodStart": "02/01/1998", "interestStopDate": "12/31/1998",
  "periods": [{"A": "1000", "B": "1500"}, {"A": "1000", "B": "1750.25"}, {"A": "900", "B": "2100"}]})";

QStringList lines(const QString& out)
{
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QJsonObject record(const ProgramRun& r)
{
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// "12,345.68" from the record's last pay period, as the summary line gives it.
QString lastTotal(const QJsonObject& rec, const char* column)
{
    const QJsonArray rows = rec[QStringLiteral("backPay")].toArray();
    const double v = rows.isEmpty() ? -1 : rows.last().toObject()[QLatin1String(column)].toDouble();
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(v, 'f', 2);
}

} // namespace

TEST_F(CliRecordTest, WritingCommandsPrintOneLineAndPrintOrShowPrintTheRecord)
{
    ProgramRun r = db({ QStringLiteral("init") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(lines(r.out).size(), 1);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("created x.mdb with "))) << r.out.toStdString();
    QFile f(dir.filePath(QStringLiteral("case.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kCase);
    f.close();

    // compute: one line, whose totals are those the record shows.
    r = db({ QStringLiteral("compute"), QStringLiteral("case.json") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(lines(r.out).size(), 1) << r.out.toStdString();
    const QString computed = r.out.trimmed();
    ProgramRun shown = db({ QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("A") });
    ASSERT_EQ(shown.exitCode, 0);
    const QJsonObject a = record(shown);
    ASSERT_EQ(a[QStringLiteral("backPay")].toArray().size(), 3);
    EXPECT_EQ(computed,
        QStringLiteral("computed SSN 123-45-6789 code A: 3 pay periods, interest %1, total owed %2")
            .arg(lastTotal(a, "Cum Int Owed"), lastTotal(a, "Total Owed")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("total owed \\d,\\d{3}\\.\\d\\d$")).match(computed).hasMatch())
        << computed.toStdString();

    // --print: the record as show prints it (plus the road's messages).
    r = db({ QStringLiteral("compute"), QStringLiteral("case.json"), QStringLiteral("--print") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject b = record(r);
    EXPECT_EQ(b[QStringLiteral("code")].toString(), QStringLiteral("B"));
    shown = db({ QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("B") });
    EXPECT_EQ(b[QStringLiteral("backPay")], record(shown)[QStringLiteral("backPay")]);
    EXPECT_EQ(b[QStringLiteral("report")], record(shown)[QStringLiteral("report")]);

    // recalc without a change: the same totals; with --print the record.
    r = db({ QStringLiteral("recalc"), QStringLiteral("123-45-6789"), QStringLiteral("A") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QString(computed).replace(QStringLiteral("computed"), QStringLiteral("recalculated")));
    r = db({ QStringLiteral("recalc"), QStringLiteral("123-45-6789"), QStringLiteral("A"), QStringLiteral("--print") });
    EXPECT_EQ(record(r)[QStringLiteral("backPay")].toArray().size(), 3) << r.out.toStdString();

    // factor: the record's totals after the change, in one line.
    r = db({ QStringLiteral("factor"), QStringLiteral("123-45-6789"), QStringLiteral("A"), QStringLiteral("3000"),
        QStringLiteral("1000") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject changed
        = record(db({ QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("A") }));
    EXPECT_EQ(r.out.trimmed(),
        QStringLiteral("factor changed for SSN 123-45-6789 code A: 3 pay periods, interest %1, total owed %2")
            .arg(lastTotal(changed, "Cum Int Owed"), lastTotal(changed, "Total Owed")));
    EXPECT_NEAR(changed[QStringLiteral("backPay")].toArray().at(0).toObject()[QStringLiteral("Pay Factor")].toDouble(),
        1.0 / 3, 1e-6);

    // delete: what went; the record is gone.
    r = db({ QStringLiteral("delete"), QStringLiteral("123-45-6789"), QStringLiteral("B") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("deleted SSN 123-45-6789 code B: 3 pay periods\n"));
    EXPECT_EQ(db({ QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("B") }).exitCode, 2);

    // rates set: the rate as stored.
    r = db({ QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2027"), QStringLiteral("6.5") });
    EXPECT_EQ(r.out, QStringLiteral("changed the rate of 01/01/2027: 6.5, leap 0\n"));
    r = db({ QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("4/1/2027"), QStringLiteral("0") });
    EXPECT_EQ(r.out, QStringLiteral("added the rate of 04/01/2027: 0, leap 0\n"));
}

// compute says only its one line: nothing of the screens reaches the
// terminal. A factor whose outside earnings exceed the gross back pay would
// make D negative: refused with exit 2 and the screen's words, and nothing
// of the record changes.
TEST_F(CliRecordTest, ComputeSaysOneLineAndAFactorThatMakesDNegativeStoresNothing)
{
    ASSERT_EQ(db({ QStringLiteral("init") }).exitCode, 0);
    QFile f(dir.filePath(QStringLiteral("case.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kCase);
    f.close();
    ProgramRun r = db({ QStringLiteral("compute"), QStringLiteral("case.json") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(lines(r.out).size(), 1);

    const QStringList show = { QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("A") };
    const QString before = db(show).out;
    r = db({ QStringLiteral("factor"), QStringLiteral("123-45-6789"), QStringLiteral("A"), QStringLiteral("10000"),
        QStringLiteral("12000") });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QStringLiteral("Invalid Entry: Adjusted Gross Pay can not be less than 0.  Please check your "
                                    "entries!\n"));
    EXPECT_EQ(db(show).out, before);
    const ProgramRun history
        = db({ QStringLiteral("history"), QStringLiteral("123-45-6789"), QStringLiteral("A") });
    EXPECT_FALSE(history.out.contains(QStringLiteral("factor changed"))) << history.out.toStdString();
}
