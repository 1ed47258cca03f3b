// The group settlement import against the same employees computed one by one
// through the new-record road, and its all-or-nothing rules.

#include "payperiods/SettlementImport.h"
#include "SettlementFixture.h"
#include "app/AppState.h"
#include "app/Prompter.h"
#include "payperiods/BackPayCalc.h"
#include "payperiods/RecordRoads.h"
#include "support/FullDisk.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Runs the new-record road as `compute` does; the code, or empty when refused
// (with the messages in `why`).
QString computeOne(const QString& dbPath, const NewRecordCase& k, QString* why = nullptr)
{
    AppState s = stateFor(dbPath);
    ScriptedPrompter p;
    try {
        return RunNewRecord(s, p, k);
    } catch (const RoadRefused& r) {
        SettlementOutcome o;
        o.status = SettlementOutcome::Status::Refused;
        o.messages = r.messages;
        if (why)
            *why = o.statusText();
    } catch (const MissingRateAbort&) {
        if (why)
            *why = QStringLiteral("missing rate");
    }
    return QString();
}

// Where two arrays of rows first differ: "row i, [field]: a | b".
std::string firstDifference(const QJsonValue& av, const QJsonValue& bv)
{
    const QJsonArray a = av.toArray(), b = bv.toArray();
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const QJsonObject ra = a[i].toObject(), rb = b[i].toObject();
        for (auto it = ra.begin(); it != ra.end(); ++it)
            if (rb.value(it.key()) != it.value())
                return QStringLiteral("row %1, [%2]: %3 | %4")
                    .arg(i)
                    .arg(it.key(), it.value().toVariant().toString(), rb.value(it.key()).toVariant().toString())
                    .toStdString();
    }
    return QStringLiteral("%1 rows | %2 rows").arg(a.size()).arg(b.size()).toStdString();
}

class SettlementImportTest : public ::testing::Test
{
protected:
    SettlementImportTest()
        : imported(settlementRates())
        , oneByOne(settlementRates())
    {
        // Both databases hold a record for 555-55-5555 before the import.
        const NewRecordCase earlier = caseOf(employees()[4]);
        EXPECT_EQ(computeOne(imported.path(), earlier), "A");
        EXPECT_EQ(computeOne(oneByOne.path(), earlier), "A");
        file = writeFile(dir, "settlement.csv", settlementCsv(employees()));
    }

    QTemporaryDir dir;
    TestDb imported;
    TestDb oneByOne;
    QString file;

    int cli(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
    {
        QProcess p;
        p.setProgram(QStringLiteral(QM_CLI_PATH));
        p.setArguments(QStringList { "--db", imported.path() } + args);
        p.start();
        EXPECT_TRUE(finished(p));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
};

} // namespace

TEST_F(SettlementImportTest, StoresWhatTheRoadStoresOneByOne)
{
    ASSERT_EQ(CheckSettlementFile(file), 6);
    std::vector<std::pair<int, int>> progress;
    // Repeats allowed: employee 5 has the same entries as its earlier record
    // and is stored again, as the road stores it (code B).
    SettlementSummary sum = ImportSettlement(
        imported.path(), file, 6,
        [&](int done, int total) {
            progress.emplace_back(done, total);
            return true;
        },
        true);
    ASSERT_FALSE(sum.cancelled);
    ASSERT_EQ(sum.employees.size(), 6u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 6));
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));

    const char* expectedCode[] = { "A", "A", "", "", "B", "A" };
    for (size_t i = 0; i < employees().size(); ++i) {
        const Employee& e = employees()[i];
        const SettlementOutcome& o = sum.employees[i];
        SCOPED_TRACE(e.ssn);
        QString why;
        const QString code = computeOne(oneByOne.path(), caseOf(e), &why);
        EXPECT_EQ(o.ssn, QString::fromUtf8(e.ssn));
        EXPECT_EQ(o.code, code);
        EXPECT_EQ(o.code, QString::fromUtf8(expectedCode[i]));
        EXPECT_EQ(o.periods, int(e.periods.size()));
        if (code.isEmpty()) {
            EXPECT_FALSE(o.computed());
            if (o.status == SettlementOutcome::Status::Refused) {
                // Employee 3's B is less than A in its third period, on the
                // file's line 14: worded for the file; the screens' messages
                // are kept.
                EXPECT_EQ(o.fileReason, "line 14, period 3: B is less than A, so D would be negative");
                EXPECT_EQ(o.statusText(), o.fileReason);
                SettlementOutcome screens;
                screens.status = SettlementOutcome::Status::Refused;
                screens.messages = o.messages;
                EXPECT_EQ(screens.statusText(), why);
            }
            EXPECT_EQ(imported.count("Back Pay", "[SSN]=?", { o.ssn }), 0);
            EXPECT_EQ(imported.count("Report", "[SSN]=?", { o.ssn }), 0);
            continue;
        }
        const QJsonObject a = RecordJson(imported.path(), o.ssn, o.code, {});
        const QJsonObject b = RecordJson(oneByOne.path(), o.ssn, o.code, {});
        ASSERT_EQ(a.value("backPay").toArray().size(), int(e.periods.size()));
        EXPECT_EQ(a.value("backPay"), b.value("backPay")) << firstDifference(a.value("backPay"), b.value("backPay"));
        EXPECT_EQ(a.value("report"), b.value("report")) << firstDifference(a.value("report"), b.value("report"));

        // The summary's figures are the stored record's.
        const QJsonArray rows = a.value("backPay").toArray();
        const QJsonObject last = rows.last().toObject();
        double gross = 0;
        for (const QJsonValue& r : rows)
            gross += r.toObject().value("Gross Back Pay Owed").toDouble();
        EXPECT_DOUBLE_EQ(o.grossBackPay, gross);
        EXPECT_EQ(o.adjustedBackPay, last.value("Cum Adj Gross").toDouble());
        EXPECT_EQ(o.interest, last.value("Cum Int Owed").toDouble());
        EXPECT_EQ(o.totalOwed, last.value("Total Owed").toDouble());
        EXPECT_EQ(o.interestStopDate, QDate::fromString(last.value("Day Back Pay Stops").toString(), "MM/dd/yyyy"));
        EXPECT_EQ(o.statusText(), "ok");
    }
    // The fixture has what it is meant to have: employee 1's fifth period,
    // paid 03/19/1998, accrues across the rate change of 04/01/1998 in two
    // steps.
    int steps = 0;
    for (const QJsonValue& r : RecordJson(imported.path(), "111-11-1111", "A", {}).value("report").toArray())
        steps += r.toObject().value("Pay Period").toInt() == 5 ? 1 : 0;
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(sum.employees[2].status, SettlementOutcome::Status::Refused);
    ASSERT_FALSE(sum.employees[2].messages.empty());
    EXPECT_TRUE(sum.employees[2].messages[0].text.contains("Adjusted Gross Pay can not be less than 0"));
    EXPECT_EQ(sum.employees[3].status, SettlementOutcome::Status::MissingRate);
    EXPECT_TRUE(sum.employees[3].statusText().startsWith("Incomplete Interest Rate Table: "))
        << sum.employees[3].statusText().toStdString();
    // Nothing else was stored: the records of both databases are the same.
    EXPECT_EQ(imported.count("Back Pay"), oneByOne.count("Back Pay"));
    EXPECT_EQ(imported.count("Report"), oneByOne.count("Report"));
}

TEST_F(SettlementImportTest, SummaryRowsAndTotals)
{
    SettlementSummary sum = ImportSettlement(imported.path(), file, 6, {}, true);
    auto rows = SettlementSummaryRows(sum);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(SettlementSummaryHeader().join(','),
        "SSN,Code,Name,Pay Periods,Gross Back Pay,Adjusted Back Pay,Interest,Total Owed,Interest Stop Date,Status");
    // The two refused employees first, then the others in file order.
    QStringList order;
    for (const QStringList& r : rows)
        order << r[0];
    EXPECT_EQ(order.join(' '), "333-33-3333 444-44-4444 111-11-1111 222-22-2222 555-55-5555 666-66-6666 Total");
    EXPECT_EQ(rows[2].mid(0, 4), (QStringList { "111-11-1111", "A", "O'Brien, John Q", "6" }));
    EXPECT_EQ(rows[2][8], "06/30/1999");
    EXPECT_EQ(rows[2][9], "ok");
    // Employee 1's gross back pay: 500 + 500.55 + 600 + 2000 + 0 + 1000.10.
    EXPECT_EQ(rows[2][4], "4,600.65");
    // Employee 2: 2000 + 2000 + 1234.56 + 200, of which the factor 0.25
    // leaves three quarters.
    EXPECT_EQ(rows[3][4], "5,434.56");
    EXPECT_EQ(rows[3][5], "4,075.92");
    EXPECT_EQ(rows[0].mid(1, 7), (QStringList { "", "Middle, Refused", "5", "", "", "", "" }));
    EXPECT_EQ(rows[0][8], "06/30/1999");
    const QStringList& total = rows.back();
    EXPECT_EQ(total[0], "Total");
    EXPECT_EQ(total[2], "4 computed, 2 refused");
    EXPECT_EQ(total[3], "15");
    auto centsOf = [](QString t) { return qRound64(t.remove(',').toDouble() * 100); };
    for (int c = 4; c < 8; ++c) {
        qint64 cents = 0;
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            cents += centsOf(rows[r][c]);
        EXPECT_EQ(centsOf(total[c]), cents) << "column " << c;
    }

    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    WriteSettlementSummaryCsv(csv, sum);
    const QList<QByteArray> lines = csv.data().split('\n');
    ASSERT_EQ(lines.size(), 9); // header, six employees, totals, and the end after the last CRLF
    EXPECT_TRUE(lines[4].startsWith("222-22-2222,A,\"Lee, Jr., Ann\",4,\"5,434.56\",")) << lines[4].toStdString();
    EXPECT_TRUE(lines[7].startsWith("Total,,\"4 computed, 2 refused\",15,")) << lines[7].toStdString();
}

TEST_F(SettlementImportTest, AFailureOrCancelStoresNothing)
{
    const int backPay = imported.count("Back Pay");
    const int report = imported.count("Report");
    auto unchanged = [&] {
        EXPECT_EQ(imported.count("Back Pay"), backPay);
        EXPECT_EQ(imported.count("Report"), report);
    };

    {
        SCOPED_TRACE("cancelled after the second employee");
        SettlementSummary sum
            = ImportSettlement(imported.path(), file, 6, [](int done, int) { return done < 2; });
        EXPECT_TRUE(sum.cancelled);
        EXPECT_TRUE(sum.employees.empty());
        unchanged();
    }
    {
        SCOPED_TRACE("a database error in the fifth employee");
        int writes = 0;
        Database::writeHook() = [&](const QString& sql) {
            if (sql.contains("Back Pay") && sql.startsWith("INSERT") && ++writes == 6 + 4 + 3 + 2 + 2)
                throw DbError("disk I/O error");
        };
        EXPECT_THROW(ImportSettlement(imported.path(), file, 6), DbError);
        Database::writeHook() = nullptr;
        unchanged();
    }
    {
        SCOPED_TRACE("a fault at the end of the file");
        QByteArray bytes = settlementCsv(employees());
        bytes += "777-77-7777,Late,,Fault,,,14,5,01/04/1998,01/04/1998,06/30/1999,,,1,1000,15OO\r\n";
        const QString bad = writeFile(dir, "bad.csv", bytes);
        try {
            ImportSettlement(imported.path(), bad, 7);
            ADD_FAILURE() << "no fault";
        } catch (const SettlementFileError& e) {
            EXPECT_EQ(e.line, 24);
        }
        unchanged();
        EXPECT_THROW(CheckSettlementFile(bad), SettlementFileError);
    }
    // The database is usable afterwards and the import then stores everything
    // (repeats allowed: the fixture's earlier record of 555-55-5555 has the same entries).
    SettlementSummary sum = ImportSettlement(imported.path(), file, 6, {}, true);
    EXPECT_EQ(sum.computedCount(), 4);
    EXPECT_EQ(imported.count("Back Pay"), backPay + 6 + 4 + 3 + 2);
}

TEST_F(SettlementImportTest, CommandLine)
{
    QString dbPath = imported.path();
    auto run = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        QProcess p;
        p.setProgram(QStringLiteral(QM_CLI_PATH));
        p.setArguments(QStringList { "--db", dbPath } + args);
        p.start();
        EXPECT_TRUE(finished(p));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    const int before = imported.count("Back Pay");

    // A malformed file: status 2, the line named, nothing stored.
    QString out, err;
    const QString bad = writeFile(dir, "bad.csv", settlementCsv(employees()).replace(",1500.55\r\n", ",1500..55\r\n"));
    EXPECT_EQ(run({ "batch", bad, "--summary", dir.filePath("none.csv") }, &out, &err), 2);
    EXPECT_TRUE(err.contains("line 3: B \"1500..55\" is not an amount")) << err.toStdString();
    EXPECT_EQ(imported.count("Back Pay"), before);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.csv")));

    // Without --allow-repeat, 555-55-5555 (stored before with the same
    // entries) is skipped and said to be; nothing else is stored by this run.
    const QString pdf = dir.filePath("pdf");
    const QString summary = dir.filePath("summary.csv");
    const QString rollback = dir.filePath("rollback.mdb");
    // Fold the write-ahead log into the file before the file is copied.
    imported.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE(QFile::copy(imported.path(), rollback));
    dbPath = rollback;
    EXPECT_EQ(run({ "batch", file }, &out, &err), 3) << err.toStdString();
    EXPECT_TRUE(out.contains("line 19, SSN 555-55-5555: already imported as code A")) << out.toStdString();
    EXPECT_TRUE(out.contains("6 employees: 3 computed, 2 refused, 1 already imported.")) << out.toStdString();
    dbPath = imported.path();

    // The good file with --allow-repeat: a missing rate among the refusals
    // gives status 3.
    EXPECT_EQ(run({ "batch", file, "--pdf", pdf, "--summary", summary, "--allow-repeat" }, &out, &err), 3)
        << err.toStdString();
    EXPECT_TRUE(out.contains("SSN 333-33-3333: line 14, period 3: B is less than A, so D would be negative"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("line 17, SSN 444-44-4444: Incomplete Interest Rate Table: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("6 employees: 4 computed, 2 refused.")) << out.toStdString();
    EXPECT_TRUE(err.contains("6/6 employees done")) << err.toStdString();
    QFile s(summary);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    EXPECT_EQ(s.readAll().count("\r\n"), 8);
    for (const char* rec : { "111-11-1111-A", "222-22-2222-A", "555-55-5555-B", "666-66-6666-A" })
        for (const char* name : { "Kest.pdf", "Detailed.pdf", "Summary.pdf" })
            EXPECT_TRUE(QFile::exists(QDir(pdf).filePath(QString::fromUtf8(rec) + "/" + name))) << rec << "/" << name;
    EXPECT_EQ(QDir(pdf).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);
}

// An employee whose amounts go beyond what a record may carry is refused with
// its message; the others are stored.
TEST_F(SettlementImportTest, AmountBeyondTheLimitRefusesOnlyThatEmployee)
{
    std::vector<Employee> list { employees()[0], employees()[5] };
    list[0].periods[1].second = "1000000000";
    const QString path = writeFile(dir, "limits.csv", settlementCsv(list));
    const SettlementSummary sum = ImportSettlement(imported.path(), path, 2, {});
    ASSERT_EQ(sum.employees.size(), 2u);
    EXPECT_EQ(sum.employees[0].status, SettlementOutcome::Status::Refused);
    ASSERT_FALSE(sum.employees[0].messages.empty());
    EXPECT_EQ(sum.employees[0].messages.back().text, Msg::AmountsTooLarge);
    EXPECT_EQ(imported.count("Back Pay", "[SSN]=?", { QStringLiteral("111-11-1111") }), 0);
    EXPECT_TRUE(sum.employees[1].computed());
    EXPECT_EQ(imported.count("Back Pay", "[SSN]=?", { QStringLiteral("666-66-6666") }), 2);
}

// The summary or the reports land on a full disk: the records stay stored,
// the command fails with the path and the reason, and no file is left half
// written under its name.
TEST_F(SettlementImportTest, CommandLineOnAFullDisk)
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    const int before = imported.count("Back Pay");
    QString out, err;
    const QString summary = QDir(disk.folder()).filePath("summary.csv");
    // The fixture's employee 5 is stored already: allowed again, every
    // computed employee is stored.
    EXPECT_EQ(cli({ "batch", file, "--summary", summary, "--allow-repeat" }, &out, &err), 1) << out.toStdString();
    EXPECT_TRUE(err.contains("Cannot write " + summary + ": No space left on device")) << err.toStdString();
    EXPECT_EQ(imported.count("Back Pay"), before + 6 + 4 + 3 + 2);
    EXPECT_TRUE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString pdf = QDir(disk.folder()).filePath("pdf");
    EXPECT_EQ(cli({ "batch", file, "--pdf", pdf, "--allow-repeat" }, &out, &err), 1) << out.toStdString();
    EXPECT_TRUE(err.contains("Cannot write " + pdf + "/111-11-1111-")) << err.toStdString();
    EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
    for (const QString& d : QDir(pdf).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(QDir(QDir(pdf).filePath(d)).entryList(QDir::Files | QDir::Hidden).isEmpty()) << d.toStdString();
}

TEST_F(SettlementImportTest, TheSameEntriesAreNotStoredTwiceUnlessAllowed)
{
    const QString s = imported.path();
    using Status = SettlementOutcome::Status;
    // 555-55-5555 has a record of the file's entries already (the fixture's).
    const SettlementSummary first = ImportSettlement(s, file, 6);
    EXPECT_EQ(first.employees[4].status, Status::AlreadyImported);
    EXPECT_EQ(first.employees[4].statusText(), "already imported as code A");
    EXPECT_EQ(first.computedCount(), 3);
    const int rows = imported.count("Back Pay");

    // The whole file again: nobody stored twice, the refusals as before.
    const SettlementSummary again = ImportSettlement(s, file, 6);
    EXPECT_EQ(imported.count("Back Pay"), rows);
    EXPECT_EQ(SettlementMsg::counts(again), "6 employees: 0 computed, 2 refused, 4 already imported.");
    for (const SettlementOutcome& o : again.employees) {
        if (!o.refused()) {
            EXPECT_EQ(o.statusText(), "already imported as code A") << o.ssn.toStdString();
        }
    }
    EXPECT_TRUE(SettlementSummaryLines(again).contains("line 2, SSN 111-11-1111: already imported as code A"));

    // Allowed: each stored again under its next code.
    const SettlementSummary repeated = ImportSettlement(s, file, 6, {}, true);
    EXPECT_EQ(repeated.computedCount(), 4);
    EXPECT_EQ(repeated.employees[0].code, "B");
    EXPECT_EQ(repeated.employees[4].code, "B");
}

TEST_F(SettlementImportTest, AFileThatIsNotUtf8IsReadAsWindows1252WithANote)
{
    QByteArray bytes = settlementCsv({ employees()[5] });
    bytes.replace("Digits", "Mu\xF1oz");
    const QString path = writeFile(dir, "windows.csv", bytes);
    const SettlementSummary sum = ImportSettlement(imported.path(), path, 1);
    ASSERT_EQ(sum.employees.size(), 1u);
    EXPECT_EQ(sum.employees[0].name, QStringLiteral("Mu\u00F1oz, Nine D"));
    EXPECT_EQ(sum.note, EncodingNote(TextEncoding::Windows1252));
    EXPECT_FALSE(sum.note.isEmpty());
    EXPECT_EQ(SettlementSummaryLines(sum).first(), "Note: " + sum.note);
    EXPECT_EQ(imported.count("Back Pay", "[LastFirstName]=?", { QStringLiteral("Mu\u00F1oz, Nine") }), 2);
}

// Each refusal of an employee is worded for the file: the line (and the pay
// period) where the fault is, and what it is.
TEST(SettlementRefusals, AreWordedForTheFile)
{
    // The first employee of the fixture (six periods, lines 2 to 7) with one
    // fault each.
    const Employee base = employees()[0];
    struct Case {
        const char* name;
        std::function<void(Employee&)> fault;
        const char* reason;
    };
    const Case cases[] = {
        { "B below A", [](Employee& e) { e.periods[2] = { "2000", "1500" }; },
            "line 4, period 3: B is less than A, so D would be negative" },
        { "below zero", [](Employee& e) { e.periods[4].first = "-5"; }, "line 6, period 5: A is less than 0" },
        { "beyond any amount", [](Employee& e) { e.periods[0].second = "1000000000"; },
            "line 2, period 1: B is more than 999,999,999.99" },
        { "totals beyond the limit",
            [](Employee& e) {
                for (auto& p : e.periods)
                    p = { "0", "999999999.99" };
            },
            "line 2: the amounts add up to more than 999,999,999.99" },
        { "a period too many", [](Employee& e) { e.periods.push_back({ "1", "2" }); },
            "line 2: the dates give 6 pay periods, the file has 7" },
        { "a period short", [](Employee& e) { e.periods.pop_back(); },
            "line 2: the dates give 6 pay periods, the file has 5" },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDb db(settlementRates());
        Employee e = base;
        c.fault(e);
        const QString file = writeFile(dir, "one.csv", settlementCsv({ e }));
        const SettlementSummary sum = ImportSettlement(db.path(), file, 1, {});
        ASSERT_EQ(sum.employees.size(), 1u);
        EXPECT_TRUE(sum.employees[0].refused());
        EXPECT_EQ(sum.employees[0].statusText().toStdString(), c.reason);
        EXPECT_EQ(db.count("Back Pay"), 0);
    }
}
