// Reading settlement files: RFC 4180 records, grouping into employees, and the
// faults of a malformed file with the line they are on.

#include "payperiods/SettlementFile.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace
{

const char* kHeader = "SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,"
                      "InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings,PayPeriod,A,B\n";

// Reads to the end of the file. A fault leaves through the exception, so the caller gets none of
// the employees collected before it. The buffer is declared before the reader, because the reader
// draws on it and must go first.
std::vector<SettlementEmployee> readAll(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    SettlementReader r(b);
    std::vector<SettlementEmployee> out;
    SettlementEmployee e;
    while (r.next(e))
        out.push_back(e);
    return out;
}

// Like readAll, but one level lower: plain records without a header check. When `lines` is given,
// it receives the line each record begins on, in step with the result.
std::vector<QStringList> records(const QByteArray& bytes, std::vector<int>* lines = nullptr)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    CsvReader r(b);
    std::vector<QStringList> out;
    QStringList f;
    while (r.next(f)) {
        out.push_back(f);
        if (lines)
            lines->push_back(r.recordLine());
    }
    return out;
}

} // namespace

TEST(CsvReader, QuotingLineBreaksAndLineNumbers)
{
    // BOM, CRLF, a quoted field with a comma, a doubled quote and a line break,
    // an empty line, a last line without a line break.
    const QByteArray text = "\xEF\xBB\xBF"
                            "a,b,c\r\n"
                            "1,\"x, \"\"y\"\"\r\nz\",3\r\n"
                            "\r\n"
                            ",\"\",last";
    std::vector<int> lines;
    auto r = records(text, &lines);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (QStringList { "a", "b", "c" }));
    // Inside quotes the line break stays as written, carriage return included, and a doubled quote
    // becomes a single one.
    EXPECT_EQ(r[1], (QStringList { "1", "x, \"y\"\r\nz", "3" }));
    EXPECT_EQ(r[2], (QStringList { "", "", "last" }));
    EXPECT_EQ(lines, (std::vector<int> { 1, 2, 5 }));
}

TEST(CsvReader, LongFieldsAcrossReadChunks)
{
    // Fields longer than one read of the stream, quoted and not.
    const QByteArray big(200000, 'x');
    // The quoted field starts at byte 200,002, so both kinds of field run on over several reads.
    const QByteArray text = big + ",\"" + big + "\"\n" + "y,z\n";
    auto r = records(text);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].size(), big.size());
    EXPECT_EQ(r[0][1].size(), big.size());
    // A short record after the long one shows that the reader is still in step.
    EXPECT_EQ(r[1], (QStringList { "y", "z" }));
}

TEST(SettlementReader, GroupsEmployeesAndKeepsTheTexts)
{
    // Columns in another order; SSN as nine digits on one line and masked on
    // the next; blanks around a repeated column; quoted notes with a comma and
    // a line break; outside earnings on the second employee only.
    const QByteArray text
        = "PayPeriod,A,B,SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,"
          "LastPeriodStart,InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings\n"
          "1,1000,1500,123456789,John,Q,O'Brien,Corvane,\"late, see\nfile\",14,5,01/04/1998,01/18/1998,06/30/1999,,\n"
          "2, 1000 ,\"1,500.00\",123-45-6789,John,Q, O'Brien\t,Corvane,\"late, see\nfile\",14,5,01/04/1998,01/18/1998,"
          "06/30/1999,,\n"
          "1,0,250,987-65-4321,Ann,,Lee,,,14,5,1/4/98,01/04/1998,06/30/1999,10000,2500\n";
    auto e = readAll(text);
    ASSERT_EQ(e.size(), 2u);
    const NewRecordCase& a = e[0].record;
    // The first record writes this SSN as 123456789. Both spellings become the dashed form before
    // they are compared, or the two records would count as different employees.
    EXPECT_EQ(a.id.ssn, "123-45-6789");
    // The second record has a blank before and a tab after the name; they are stripped first, or
    // the column would be reported as differing.
    EXPECT_EQ(a.id.last, "O'Brien");
    EXPECT_EQ(a.id.notes, "late, see\nfile");
    EXPECT_EQ(a.general.daysInPayPeriod, "14");
    EXPECT_EQ(a.general.interestStopDate, "06/30/1999");
    // Both totals are empty on this employee's records. The second employee gives both, which
    // turns the flag on.
    EXPECT_FALSE(a.hasOutsideEarnings);
    ASSERT_EQ(a.periods.size(), 2u);
    EXPECT_EQ(a.periods[1].first, "1000");
    // Amounts stay as text with their thousands separator; turning them into numbers is left to
    // later steps.
    EXPECT_EQ(a.periods[1].second, "1,500.00");
    EXPECT_EQ(e[0].firstLine, 2);
    EXPECT_EQ(e[0].lastLine, 4);
    const NewRecordCase& b = e[1].record;
    EXPECT_EQ(b.id.ssn, "987-65-4321");
    EXPECT_TRUE(b.hasOutsideEarnings);
    EXPECT_EQ(b.totalGrossBackPayOwed, "10000");
    EXPECT_EQ(b.totalOutsideEarnings, "2500");
    // A date with a short year is accepted and kept as typed.
    EXPECT_EQ(b.general.firstPeriodStart, "1/4/98");
    EXPECT_EQ(e[1].firstLine, 6);
}

TEST(SettlementReader, FaultsNameTheirLine)
{
    // The first 13 columns of a valid record, ending in a comma; line() adds PayPeriod, A and B to
    // make 16.
    const QByteArray emp = "111-22-3333,Jo,,Doe,,,14,5,01/04/1998,01/18/1998,06/30/1999,,,";
    auto line = [&](const char* rest) { return emp + rest + "\n"; };
    const struct {
        const char* name;
        QByteArray text; // after the header
        int line;
        const char* says;
    } cases[] = {
        { "period gap", line("1,1,2") + line("3,1,2"), 3,
            "PayPeriod 3 of SSN 111-22-3333 follows PayPeriod 1: 2 is missing" },
        { "period twice", line("1,1,2") + line("2,1,2") + line("2,1,2"), 4,
            "PayPeriod 2 of SSN 111-22-3333 appears twice" },
        { "first period not 1", line("2,1,2"), 2, "has PayPeriod 2" },
        { "period goes back", line("1,1,2") + line("2,1,2") + line("3,1,2") + line("1,1,2"), 5,
            "PayPeriod 1 of SSN 111-22-3333 follows PayPeriod 3" },
        { "period not whole", line("1.5,1,2"), 2, "PayPeriod \"1.5\" is not a whole number" },
        { "amount", line("1,1,2") + line("2,12O,2"), 3, "A \"12O\" is not an amount" },
        { "empty amount", line("1,1,"), 2, "B is empty" },
        { "fewer columns", line("1,1,2") + "111-22-3333,Jo,,Doe,,,14,5,01/04/1998\n", 3,
            "9 columns where the header has 16" },
        { "columns disagree", line("1,1,2") + "111-22-3333,Jo,,Dough,,,14,5,01/04/1998,01/18/1998,06/30/1999,,,2,1,2\n",
            3, "Last \"Dough\" differs from \"Doe\" on line 2" },
        { "date", "111-22-3333,Jo,,Doe,,,14,5,01/04/1998,02/30/1998,06/30/1999,,,1,1,2\n", 2,
            "LastPeriodStart \"02/30/1998\" is not a date" },
        { "days", "111-22-3333,Jo,,Doe,,,two weeks,5,01/04/1998,01/18/1998,06/30/1999,,,1,1,2\n", 2,
            "DaysPerPayPeriod \"two weeks\" is not a number" },
        { "one outside column", "111-22-3333,Jo,,Doe,,,14,5,01/04/1998,01/18/1998,06/30/1999,10000,,1,1,2\n", 2,
            "must both be given" },
        { "outside amount", "111-22-3333,Jo,,Doe,,,14,5,01/04/1998,01/18/1998,06/30/1999,10000,n/a,1,1,2\n", 2,
            "TotalOutsideEarnings \"n/a\" is not an amount" },
        { "ssn", "111-22-333,Jo,,Doe,,,14,5,01/04/1998,01/18/1998,06/30/1999,,,1,1,2\n", 2,
            "SSN \"111-22-333\" is not written 123-45-6789" },
        { "ssn again later",
            line("1,1,2") + "222-22-3333,Al,,Roe,,,14,5,01/04/1998,01/18/1998,06/30/1999,,,1,1,2\n" + line("1,1,2"), 4,
            "SSN 111-22-3333 appears again" },
        // The first record spans lines 2 and 3: the second begins on line 4.
        { "line count after a quoted line break",
            "111-22-3333,Jo,,Doe,,\"two\nlines\",14,5,01/04/1998,01/18/1998,06/30/1999,,,1,1,2\n"
            "111-22-3333,Jo,,Doe,,\"two\nlines\",14,5,01/04/1998,01/18/1998,06/30/1999,,,2,1,x\n",
            4, "B \"x\" is not an amount" },
        { "unclosed quote", line("1,1,2") + "111-22-3333,Jo,,Doe,,\"open,14\n", 3, "never closed" },
        { "quote inside a field", line("1,1,2") + "111-22-3333,J\"o,,Doe\n", 3, "a quote inside a field" },
        { "text after a closing quote", "111-22-3333,\"Jo\"x,,Doe\n", 2, "a closing quote must end its field" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readAll(QByteArray(kHeader) + c.text);
            // Reached when the whole file was read without an exception, which would otherwise let
            // the case pass unnoticed.
            ADD_FAILURE() << "no fault reported";
        } catch (const SettlementFileError& e) {
            EXPECT_EQ(e.line, c.line) << e.text().toStdString();
            EXPECT_TRUE(e.message.contains(QString::fromUtf8(c.says))) << e.text().toStdString();
        }
    }
}

TEST(SettlementReader, HeaderFaults)
{
    // Every column, separated so that a message box can wrap the list.
    const QString all = "SSN, First, Middle, Last, Agency, Notes, DaysPerPayPeriod, PayDateLag, FirstPeriodStart, "
                        "LastPeriodStart, InterestStopDate, TotalGrossBackPayOwed, TotalOutsideEarnings, PayPeriod, "
                        "A, B";
    EXPECT_EQ(SettlementReader::columnList(), all);
    // Here `text` is the whole file, header included. "SSN,SSN,First" also lacks columns, so it
    // shows that a repeated column is reported ahead of missing ones.
    const struct {
        QByteArray text;
        const char* says;
        bool listsColumns;
    } cases[] = {
        { "", "the file is empty", true },
        { "SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,"
          "InterestStopDate,TotalGrossBackPayOwed,PayPeriod,A,B\n",
            "the header has no column TotalOutsideEarnings", true },
        { "SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,"
          "InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings,PayPeriod,A,B,Remark\n",
            "unknown column \"Remark\"", true },
        { "SSN,SSN,First\n", "column SSN appears twice", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        try {
            readAll(c.text);
            ADD_FAILURE() << "no fault reported";
        } catch (const SettlementFileError& e) {
            // Holds for the empty file too, which has no line at all.
            EXPECT_EQ(e.line, 1);
            EXPECT_TRUE(e.message.contains(QString::fromUtf8(c.says))) << e.text().toStdString();
            // Compared both ways: the full list must be there when expected and absent for the
            // repeated column, where it would not help.
            EXPECT_EQ(e.message.contains(all), c.listsColumns) << e.text().toStdString();
        }
    }
}

TEST(SettlementReader, Utf8WithOrWithoutMarkElseWindows1252)
{
    // The SSN is put in front by withLast, which also swaps LAST for the name in the bytes under
    // test.
    const QByteArray line = ",Mary,,LAST,Corvane,,14,5,01/04/1998,01/04/1998,06/30/1999,,,1,1000,1500\n";
    // `before` goes ahead of the header, where a byte order mark belongs. The line is copied
    // because replace() changes its object in place.
    auto withLast = [&](const QByteArray& last, const QByteArray& before = QByteArray()) {
        return before + kHeader + "123-45-6789" + QByteArray(line).replace("LAST", last);
    };
    // In Windows-1252 the bytes F1, 93, 94 and 80 are ñ, the two curly quotes and the euro sign.
    // F1 followed by a plain letter is not valid UTF-8, so that file falls back.
    const struct {
        const char* what;
        QByteArray bytes;
        QString last;
        TextEncoding encoding;
    } cases[] = {
        { "UTF-8", withLast("Mu\xC3\xB1oz"), QStringLiteral("Mu\u00F1oz"), TextEncoding::Utf8 },
        { "UTF-8 with a byte order mark", withLast("Mu\xC3\xB1oz", "\xEF\xBB\xBF"), QStringLiteral("Mu\u00F1oz"),
            TextEncoding::Utf8 },
        { "Windows-1252", withLast("Mu\xF1oz \x93Jr\x94 \x80"), QStringLiteral("Mu\u00F1oz \u201CJr\u201D \u20AC"),
            TextEncoding::Windows1252 },
        { "an overlong form is not UTF-8", withLast("\xC0\xAF"), QStringLiteral("\u00C0\u00AF"),
            TextEncoding::Windows1252 },
        { "a surrogate is not UTF-8", withLast("\xED\xA0\x80"), QStringLiteral("\u00ED\u00A0\u20AC"),
            TextEncoding::Windows1252 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer b;
        b.setData(c.bytes);
        b.open(QIODevice::ReadOnly);
        SettlementReader r(b);
        // Asked before the first next(): the encoding is already settled when the reader has been
        // built.
        EXPECT_EQ(r.encoding(), c.encoding);
        // The note is empty for UTF-8 and has a text for Windows-1252.
        EXPECT_EQ(EncodingNote(r.encoding()).isEmpty(), c.encoding == TextEncoding::Utf8);
        SettlementEmployee e;
        ASSERT_TRUE(r.next(e));
        EXPECT_EQ(e.record.id.last, c.last);
    }

    // A character split between two reads of the check is still UTF-8; a
    // sequence cut off by the end of the file is not.
    for (const bool cut : { false, true }) {
        SCOPED_TRACE(cut ? "cut off" : "split");
        // 65,535 letters put C3 at byte 65,536, the last of a 64 KiB block, and B1 at the start of
        // the next one.
        QByteArray bytes = QByteArray((1 << 16) - 1, 'x') + "\xC3\xB1";
        // Leaves C3 without its second byte, so the file cannot be UTF-8 and the byte is read as
        // the single character U+00C3.
        if (cut)
            bytes.chop(1);
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        // CsvReader is used directly because these bytes have no header, which SettlementReader
        // would refuse.
        CsvReader r(b);
        EXPECT_EQ(r.encoding(), cut ? TextEncoding::Windows1252 : TextEncoding::Utf8);
        QStringList f;
        ASSERT_TRUE(r.next(f));
        EXPECT_EQ(f.value(0).right(1), cut ? QStringLiteral("\u00C3") : QStringLiteral("\u00F1"));
    }

    // UTF-16 is refused with its name.
    QBuffer b;
    // The length is given because the text holds zero bytes; without it the array would end at the
    // first one, after 3 bytes instead of 6.
    b.setData(QByteArray("\xFF\xFEh\0i\0", 6));
    b.open(QIODevice::ReadOnly);
    try {
        // Building the reader must already throw; next() is not called here.
        CsvReader r(b);
        ADD_FAILURE() << "UTF-16 taken";
    } catch (const SettlementFileError& e) {
        EXPECT_TRUE(e.message.contains(QStringLiteral("UTF-16"))) << e.text().toStdString();
    }
}
