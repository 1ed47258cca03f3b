// The spreadsheet export, read back with an RFC 4180 reader: every stored
// value of the record comes back the same, dates both as shown and as ISO.
#include "core/text/DateText.h"
#include "payperiods/SettlementFile.h"
#include "reports/ReportFixture.h"
#include "statement/RecordCsv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace reportfixture;

namespace
{

std::vector<QStringList> readCsv(const QByteArray& data)
{
    // QBuffer takes a pointer to a non-const array, hence the copy. It is declared before the
    // buffer because it must outlive it.
    QByteArray copy = data;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    CsvReader r(b);
    std::vector<QStringList> out;
    QStringList fields;
    while (r.next(fields))
        out.push_back(fields);
    return out;
}

class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The records must be in the table before the UPDATE below, which changes rows and adds
        // none.
        addRecords(t.db());
        // A name with a comma and a quote, and a note over two lines, need
        // quoting; every row of the record carries them.
        t.db().exec(QStringLiteral("UPDATE [Back Pay] SET [LastFirstName] = ?, [Note] = ? WHERE [SSNId] = 'A'"),
            { QStringLiteral("O'Brien, \"Pat\""), QStringLiteral("line one,\r\nline two") });
    }
    TestDb t;
};

TEST_F(Export, ReReadEqualsTheStoredValues)
{
    const std::vector<QStringList> csv = readCsv(RecordCsv(t.db(), kSsn, QStringLiteral("A")));
    // Title, column heads and three period rows: the indexes 0 to 4 used below need at least five.
    ASSERT_GE(csv.size(), 5u);
    EXPECT_EQ(csv[0], QStringList({ "Pay Periods" }));
    const QStringList& heads = csv[1];

    std::vector<QVariantList> stored;
    QStringList columns;
    // Columns are taken from the query itself, so one added to the table later is checked without
    // touching this test. The order by pay period matters, as rows are matched with the file by
    // position.
    t.db().forEach(QStringLiteral("SELECT * FROM [Back Pay] WHERE [SSN] = ? AND [SSNId] = 'A' ORDER BY [Pay Period]"),
        { kSsn }, [&](const QSqlQuery& q) {
            QVariantList r;
            // This runs once for each row; without the clear the names would pile up to three
            // times the real list.
            columns.clear();
            for (int i = 0; i < q.record().count(); ++i) {
                r << q.value(i);
                columns << q.record().fieldName(i);
            }
            stored.push_back(r);
        });
    ASSERT_EQ(stored.size(), 3u);
    for (size_t row = 0; row < stored.size(); ++row) {
        const QStringList& line = csv[2 + row];
        ASSERT_EQ(line.size(), heads.size());
        for (int c = 0; c < columns.size(); ++c) {
            SCOPED_TRACE(columns[c].toStdString() + " of row " + std::to_string(row));
            // Cells are found by their head, not by position, because the ISO columns in between
            // shift everything after them.
            const int at = int(heads.indexOf(columns[c]));
            ASSERT_GE(at, 0);
            const QVariant& v = stored[row][c];
            const QString cell = line[at];
            // Numbers are compared by value, since the same double can be written in more than one
            // way. A date is known by the head to its right, the same name plus " (ISO)": that
            // cell holds the stored text, and the cell itself the date as shown.
            if (v.typeId() == QMetaType::Double)
                EXPECT_EQ(cell.toDouble(), v.toDouble()) << cell.toStdString(); // exactly, not to the cent
            else if (heads.value(at + 1) == columns[c] + QStringLiteral(" (ISO)")) {
                EXPECT_EQ(line[at + 1], v.toString());
                EXPECT_EQ(cell, dateMasked(fromIso(v.toString())));
            } else
                EXPECT_EQ(cell, v.toString());
        }
    }
    EXPECT_EQ(csv[2][heads.indexOf(QStringLiteral("Note"))], QStringLiteral("line one,\r\nline two"));
    // Keeps the date branch above from being skipped unnoticed: it only runs where such a head
    // exists.
    EXPECT_EQ(heads.filter(QStringLiteral("(ISO)")).size(), 4);
    // No numbers with thousands separators or exponents in the period rows.
    for (size_t row = 2; row < 5; ++row)
        for (const QString& cell : { csv[row][heads.indexOf(QStringLiteral("Int Rate"))],
                 csv[row][heads.indexOf(QStringLiteral("Total Owed"))] })
            EXPECT_FALSE(cell.contains(QLatin1Char('e')) || cell.contains(QLatin1Char(','))) << cell.toStdString();

    // Then the calendar-year totals, after an empty line.
    auto at = std::find(csv.begin(), csv.end(), QStringList({ "Calendar Year Totals" }));
    ASSERT_NE(at, csv.end());
    // The lines up to at[4] are read below, so the section must be long enough before it is
    // indexed.
    ASSERT_GE(csv.end() - at, 6);
    // The difference is 4234.50 - 3234.50 = 1000.00. All three periods fall in 1998, so the line
    // for all years repeats the same figures.
    EXPECT_EQ(at[2], QStringList({ "1998", "3", "3234.50", "4234.50", "1000.00", "1000.00" }));
    EXPECT_EQ(at[3], QStringList({ "All years", "3", "3234.50", "4234.50", "1000.00", "1000.00" }));
    EXPECT_EQ(at[4].value(0), QStringLiteral("Interest"));
    EXPECT_EQ(at[4].value(5), QStringLiteral("3.07"));
}

TEST_F(Export, TheFileEndsItsLinesWithCrLfAndIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    WriteRecordCsv(t.db(), kSsn, QStringLiteral("A"), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    EXPECT_EQ(data, RecordCsv(t.db(), kSsn, QStringLiteral("A")));
    // Every line feed must have its carriage return, including the one inside the quoted note,
    // which was stored as CR LF.
    EXPECT_EQ(data.count("\r\n"), data.count("\n"));
    EXPECT_TRUE(data.startsWith("Pay Periods\r\n"));

    // The folder does not exist, and the export is expected to report that, not to create it.
    const QString bad = dir.filePath(QStringLiteral("missing/folder/a.csv"));
    try {
        WriteRecordCsv(t.db(), kSsn, QStringLiteral("A"), bad);
        ADD_FAILURE() << "no error for an unwritable path";
    } catch (const ExportError& e) {
        EXPECT_TRUE(e.msg.startsWith(QStringLiteral("Cannot write ") + bad)) << e.msg.toStdString();
    }
    // After the failure only the first export is left in the folder, with no partial file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "a.csv" }));
}

struct CliRun {
    int code;
    QString out, err;
};

// The exit code and both outputs are read only after finished() has waited for the process to end.
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QM_CLI_PATH), args);
    finished(p);
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

TEST_F(Export, TheCommandLineWritesTheFileAndShowsTheYears)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    CliRun r = cli({ "--db", t.path(), "export", kSsn, "A", "--csv", path });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), RecordCsv(t.db(), kSsn, QStringLiteral("A")));

    // An unknown record must fail before the target is created, so that no empty file is taken for
    // an export.
    r = cli({ "--db", t.path(), "export", kSsn, "Z", "--csv", dir.filePath(QStringLiteral("z.csv")) });
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("z.csv"))));
    // Leaving out --csv gives the same exit code 2 as the unknown record.
    EXPECT_EQ(cli({ "--db", t.path(), "export", kSsn, "A" }).code, 2);

    r = cli({ "--db", t.path(), "show", kSsn, "A", "--years" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    // Title, column heads, 1998, all years and the note on interest. An additional pay year would
    // add a line and move the ones after it.
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_EQ(lines[0].toStdString(), "Back Pay by Calendar Year of the Pay Date");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1998"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("All years"))) << lines[3].toStdString();
    // On screen the amount has a thousands separator; the same total in the CSV is 1000.00.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("1,000.00"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Interest of 3.07 is not wages"))) << lines[4].toStdString();
}

} // namespace
