/*
 * Reads a group settlement from CSV and hands it out one employee at a time, throwing
 * SettlementFileError at the first fault it meets. CsvReader settles the encoding when it is
 * built, then cuts buffered bytes into raw fields. SettlementReader matches the header to its
 * columns in its constructor, and each call of its next gathers the consecutive lines of one SSN
 * into a SettlementEmployee. Reading one employee means reading one line too far, so that line
 * waits in m_raw, with m_pending set, for the following call.
 */
#include "payperiods/SettlementFile.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"

#include <QIODevice>
#include <cmath>

namespace
{
QString faultText(int line, const QString& message)
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message;
}
} // namespace

// The base class is built before the members, so it takes the parameters l and m rather than line
// and message.
SettlementFileError::SettlementFileError(int l, const QString& m)
    : std::runtime_error(faultText(l, m).toStdString())
    , line(l)
    , message(m)
{
}

QString SettlementFileError::text() const
{
    return faultText(line, message);
}

// ---------------------------------------------------------------------------
// CsvReader

namespace
{
constexpr qint64 kChunk = 1 << 16;

// Checks UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF). Returns how many bytes at the end begin a sequence that the
// bytes so far do not complete (0 to 3); `bad` is set on an invalid byte.
int checkUtf8(QByteArrayView b, bool& bad)
{
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        uchar lo = 0x80, hi = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            bad = true;
            return 0;
        }
        for (int k = 1; k < len; ++k) {
            // The buffer ends inside a sequence: for a chunk ending in E2 82 this returns 2, and
            // the caller puts those two bytes in front of the next chunk.
            if (i + k >= n)
                return int(n - i);
            const uchar d = uchar(b[i + k]);
            if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) {
                bad = true;
                return 0;
            }
        }
        i += len;
    }
    return 0;
}

// Whether the rest of the device is valid UTF-8; the device is put back
// where it stood.
bool restIsUtf8(QIODevice& in)
{
    const qint64 start = in.pos();
    QByteArray carry;
    bool bad = false;
    for (;;) {
        const QByteArray chunk = carry + in.read(kChunk);
        // The chunk holds nothing beyond the carried bytes, so the device had no more to give.
        if (chunk.size() == carry.size())
            break;
        const int open = checkUtf8(chunk, bad);
        if (bad)
            break;
        carry = chunk.right(open);
    }
    in.seek(start);
    // Bytes still carried at the end are a sequence cut off by the end of the file, which also
    // makes it invalid.
    return !bad && carry.isEmpty();
}

// Windows-1252 where it differs from Latin-1: 0x80 to 0x9F. The five bytes
// the code page leaves undefined keep their Latin-1 (control) values.
constexpr char16_t kCp1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };
} // namespace

QString EncodingNote(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8
        ? QString()
        : QStringLiteral("The file is not UTF-8; it was read as Windows-1252 (the Windows spreadsheet encoding). "
                         "Check that names with accents read as intended.");
}

CsvReader::CsvReader(QIODevice& in)
    : m_in(in)
{
    // A sequential device cannot go back after a trial read, so the encoding test is skipped and
    // m_encoding keeps its initial value.
    if (in.isSequential())
        return;
    const QByteArray start = in.peek(3);
    // A UTF-16 byte order mark is refused here, before the UTF-8 test. That test would fail on it
    // too, and the file would then be read as Windows-1252 and come out as nonsense.
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        throw SettlementFileError(0,
            QStringLiteral("the file is written in UTF-16 (Unicode text); save it from the spreadsheet as "
                           "\"CSV UTF-8\" or \"CSV (Comma delimited)\""));
    if (!restIsUtf8(in))
        m_encoding = TextEncoding::Windows1252;
}

// Windows-1252 has one character per byte, so the text is sized once and filled in place. Bytes
// outside 0x80 to 0x9F keep their value: 0xE9 becomes U+00E9.
QString CsvReader::decode(const QByteArray& bytes) const
{
    if (m_encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const char c : bytes) {
        const uchar b = uchar(c);
        *to++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// Replaces the whole buffer, so it may be called only when every byte up to its end has been used.
// Pointers into m_buf do not outlive the call. Once a read comes back empty, m_eof keeps later
// calls from asking the device again.
bool CsvReader::fill()
{
    if (m_eof)
        return false;
    m_buf = m_in.read(kChunk);
    m_at = 0;
    if (m_buf.isEmpty()) {
        m_eof = true;
        return false;
    }
    return true;
}

bool CsvReader::next(QStringList& fields)
{
    std::vector<QByteArray> raw;
    const int n = next(raw);
    fields.clear();
    for (int i = 0; i < n; ++i)
        fields.append(decode(raw[size_t(i)]));
    return n > 0;
}

// Returns the number of fields in the next record, or 0 at the end of the input. The vector grows
// but does not shrink, so entries from the returned count onward are left over from longer records
// and must not be read.
int CsvReader::next(std::vector<QByteArray>& fields)
{
    auto more = [&] { return m_at < m_buf.size() || fill(); };
    for (;;) {
        int count = 0;
        if (!more())
            return 0;
        // The UTF-8 byte order mark is dropped once, at the very start; otherwise it would stick
        // to the first header name and make that column unknown.
        if (!m_started) {
            m_started = true;
            if (m_buf.startsWith("\xEF\xBB\xBF"))
                m_at += 3;
            if (!more())
                return 0;
        }
        // A quoted field may contain line breaks, so the record's first line is kept apart from
        // the running m_line and is the one reported.
        m_recordLine = m_line;
        bool quotedSeen = false;
        for (;;) {
            // One field, then its separator. The vector's arrays are reused.
            if (int(fields.size()) <= count)
                fields.resize(size_t(count) + 1);
            QByteArray& field = fields[size_t(count)];
            field.resize(0);
            if (more() && m_buf[m_at] == '"') {
                quotedSeen = true;
                ++m_at;
                const int opened = m_line;
                for (;;) {
                    if (!more())
                        throw SettlementFileError(m_recordLine,
                            QStringLiteral("the quoted field opened on line %1 is never closed").arg(opened));
                    const char c = m_buf[m_at++];
                    if (c == '"') {
                        // A doubled quote stands for one quote and the field goes on; a single one
                        // closes it. So "a ""b""" yields a "b" with its inner quotes.
                        if (more() && m_buf[m_at] == '"') {
                            ++m_at;
                            field.append('"');
                            continue;
                        }
                        break;
                    }
                    // CR LF counts as one line: the CR is passed over when an LF follows, and the
                    // LF is counted. Both bytes still go into the field.
                    if (c == '\n' || (c == '\r' && !(more() && m_buf[m_at] == '\n')))
                        ++m_line;
                    field.append(c);
                }
                // After the closing quote only a separator or the end of the input may follow, so
                // even a blank there is refused.
                if (more()) {
                    const char c = m_buf[m_at];
                    if (c != ',' && c != '\n' && c != '\r')
                        throw SettlementFileError(m_recordLine,
                            QStringLiteral("a closing quote must end its field (a quote "
                                           "inside a quoted field is written twice)"));
                }
            } else {
                // Unquoted: take whole spans of the buffer at once.
                for (;;) {
                    if (!more())
                        break;
                    // The pointers are taken afresh on each pass because more() may have replaced
                    // the buffer.
                    const char* p = m_buf.constData() + m_at;
                    const char* end = m_buf.constData() + m_buf.size();
                    const char* q = p;
                    while (q < end && *q != ',' && *q != '\n' && *q != '\r' && *q != '"')
                        ++q;
                    field.append(p, q - p);
                    m_at += q - p;
                    // The field may continue in the next chunk, so the loop goes round again;
                    // more() then refills the buffer or ends the field at the end of the input.
                    if (q == end)
                        continue;
                    if (*q == '"')
                        throw SettlementFileError(m_recordLine,
                            QStringLiteral("a quote inside a field that does not begin with "
                                           "one (enclose the field in quotes and write the "
                                           "quote twice)"));
                    break;
                }
            }
            ++count;
            // The last line needs no line break. A comma just before the end still opens another
            // field: "a," gives two fields, the second empty.
            if (!more())
                break;
            const char sep = m_buf[m_at++];
            if (sep == ',')
                continue;
            // Takes CR LF as one line end; a CR alone or an LF alone also ends the record.
            if (sep == '\r' && more() && m_buf[m_at] == '\n')
                ++m_at;
            ++m_line;
            break;
        }
        // A line holding just a pair of quotes is not skipped here: quotedSeen makes it a record
        // with one empty field.
        if (count == 1 && fields[0].isEmpty() && !quotedSeen)
            continue; // an empty line
        return count;
    }
}

// ---------------------------------------------------------------------------
// SettlementReader

QString SettlementSsn(const QString& text)
{
    const QString t = text.trimmed();
    auto digits = [&](qsizetype from, qsizetype n) {
        for (qsizetype i = from; i < from + n; ++i)
            if (!t[i].isDigit() || t[i].unicode() > 127)
                return false;
        return true;
    };
    if (t.size() == 9 && digits(0, 9))
        return t.left(3) + QLatin1Char('-') + t.mid(3, 2) + QLatin1Char('-') + t.mid(5);
    if (t.size() == 11 && digits(0, 3) && t[3] == QLatin1Char('-') && digits(4, 2) && t[6] == QLatin1Char('-')
        && digits(7, 4))
        return t;
    return QString();
}

// The position in this list is the column constant used to index m_index and m_line, so the two
// orders must stay the same.
const std::array<QString, SettlementReader::ColumnCount>& SettlementReader::columnNames()
{
    static const std::array<QString, ColumnCount> names {
        QStringLiteral("SSN"),
        QStringLiteral("First"),
        QStringLiteral("Middle"),
        QStringLiteral("Last"),
        QStringLiteral("Agency"),
        QStringLiteral("Notes"),
        QStringLiteral("DaysPerPayPeriod"),
        QStringLiteral("PayDateLag"),
        QStringLiteral("FirstPeriodStart"),
        QStringLiteral("LastPeriodStart"),
        QStringLiteral("InterestStopDate"),
        QStringLiteral("TotalGrossBackPayOwed"),
        QStringLiteral("TotalOutsideEarnings"),
        QStringLiteral("PayPeriod"),
        QStringLiteral("A"),
        QStringLiteral("B"),
    };
    return names;
}

QString SettlementReader::columnList()
{
    return QStringList(columnNames().begin(), columnNames().end()).join(QStringLiteral(", "));
}

// Columns may stand in any order and any letter case. m_index maps each column to its position in
// the file, and -1 marks one not met yet, which serves both the duplicate and the missing test.
SettlementReader::SettlementReader(QIODevice& in)
    : m_csv(in)
{
    QStringList header;
    if (!m_csv.next(header))
        throw SettlementFileError(1,
            QStringLiteral("the file is empty; its first line must be the header with the columns %1")
                .arg(columnList()));
    const int headerLine = m_csv.recordLine();
    m_index.fill(-1);
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header[i].trimmed();
        int c = 0;
        while (c < ColumnCount && columnNames()[c].compare(name, Qt::CaseInsensitive) != 0)
            ++c;
        if (c == ColumnCount)
            throw SettlementFileError(headerLine,
                QStringLiteral("unknown column \"%1\" in the header; the columns are %2").arg(name, columnList()));
        if (m_index[c] >= 0)
            throw SettlementFileError(
                headerLine, QStringLiteral("column %1 appears twice in the header").arg(columnNames()[c]));
        m_index[c] = i;
    }
    for (int c = 0; c < ColumnCount; ++c)
        if (m_index[c] < 0)
            throw SettlementFileError(headerLine,
                QStringLiteral("the header has no column %1; the columns are %2").arg(columnNames()[c], columnList()));
    // With no unknown, repeated or missing column left, this equals ColumnCount; readLine holds
    // every data line to it.
    m_fieldCount = int(header.size());
}

namespace
{

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The bytes without ASCII blanks around them. Two fields with the same
// trimmed bytes have the same trimmed text; fields that differ here are
// compared again as texts (which also trim other blanks).
QByteArrayView asciiTrimmed(const QByteArray& b)
{
    qsizetype from = 0, to = b.size();
    while (from < to && isAsciiSpace(b[from]))
        ++from;
    while (to > from && isAsciiSpace(b[to - 1]))
        --to;
    return QByteArrayView(b.constData() + from, to - from);
}

} // namespace

bool SettlementReader::isBlank(const QByteArray& b) const
{
    const QByteArrayView t = asciiTrimmed(b);
    if (t.isEmpty())
        return true;
    // A byte of 0x80 or more may belong to a blank that is not ASCII, such as a no-break space, so
    // the cell is decoded and trimmed as text. Plain ASCII cells avoid that cost.
    for (char c : t)
        if (uchar(c) >= 0x80)
            return m_csv.decode(b).trimmed().isEmpty();
    return false;
}

bool SettlementReader::readLine()
{
    // A spreadsheet's empty rows come out as lines of empty fields: skipped.
    int n = 0;
    for (;;) {
        n = m_csv.next(m_raw);
        if (n == 0)
            return false;
        bool blank = true;
        // Only the first n entries belong to this line; m_raw may hold older ones behind them.
        for (int i = 0; i < n && blank; ++i)
            blank = isBlank(m_raw[size_t(i)]);
        if (!blank)
            break;
    }
    m_lineNo = m_csv.recordLine();
    // The test comes after the blank lines are skipped, so an empty row with a different number of
    // commas is no error.
    if (n != m_fieldCount)
        throw SettlementFileError(
            m_lineNo, QStringLiteral("%1 columns where the header has %2").arg(n).arg(m_fieldCount));
    return true;
}

QString SettlementReader::text(int column) const
{
    // An empty cell is an empty text, as typed into an empty box (never a
    // null text, which would be stored as a missing value).
    QString t = m_csv.decode(m_raw[size_t(m_index[column])]).trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

// Runs on an employee's first line only, since next compares the later lines with that one. The
// numbers and dates are tested for being readable but kept as text, because the record takes them
// as typed.
void SettlementReader::checkEmployeeColumns()
{
    const auto& names = columnNames();
    if (SettlementSsn(m_line[SSN]).isEmpty())
        throw SettlementFileError(
            m_lineNo, QStringLiteral("SSN \"%1\" is not written 123-45-6789 or as nine digits").arg(m_line[SSN]));
    for (int c : { DaysPerPayPeriod, PayDateLag })
        if (!readLocaleNumber(m_line[c]))
            throw SettlementFileError(m_lineNo, QStringLiteral("%1 \"%2\" is not a number").arg(names[c], m_line[c]));
    for (int c : { FirstPeriodStart, LastPeriodStart, InterestStopDate })
        if (!readDate(m_line[c]))
            throw SettlementFileError(
                m_lineNo, QStringLiteral("%1 \"%2\" is not a date (MM/DD/YYYY)").arg(names[c], m_line[c]));
    const bool gross = !m_line[TotalGrossBackPayOwed].isEmpty();
    const bool outside = !m_line[TotalOutsideEarnings].isEmpty();
    if (gross != outside)
        throw SettlementFileError(m_lineNo,
            QStringLiteral("TotalGrossBackPayOwed and TotalOutsideEarnings must "
                           "both be given, or both be empty when there are no "
                           "outside earnings"));
    // Both cells are known to be filled or empty together by now, so testing gross covers the two
    // of them.
    for (int c : { TotalGrossBackPayOwed, TotalOutsideEarnings })
        if (gross && !readLocaleNumber(m_line[c]))
            throw SettlementFileError(m_lineNo, QStringLiteral("%1 \"%2\" is not an amount").arg(names[c], m_line[c]));
}

// Checks the three columns that change from line to line. expected is the number the employee's
// next period must have, starting at 1.
void SettlementReader::checkPeriodLine(int expected, const QString& ssn)
{
    const auto& names = columnNames();
    auto p = readLocaleNumber(m_line[PayPeriod]);
    // The comparison with floor refuses fractions and NaN, and the limit refuses infinity and
    // keeps the conversion to qint64 in range.
    if (!p || *p != std::floor(*p) || std::fabs(*p) > 1e9)
        throw SettlementFileError(
            m_lineNo, QStringLiteral("PayPeriod \"%1\" is not a whole number").arg(m_line[PayPeriod]));
    const qint64 period = qint64(*p);
    if (period != expected) {
        QString why;
        // This case must come first: no earlier period exists yet, and a PayPeriod of 0 would
        // otherwise be reported as appearing twice.
        if (expected == 1)
            why = QStringLiteral("the first line of SSN %1 has PayPeriod %2; its periods must run 1, 2, 3, ... in "
                                 "order")
                      .arg(ssn)
                      .arg(period);
        else if (period == expected - 1)
            why = QStringLiteral("PayPeriod %1 of SSN %2 appears twice").arg(period).arg(ssn);
        else if (period > expected)
            why = QStringLiteral("PayPeriod %1 of SSN %2 follows PayPeriod %3: %4 is missing")
                      .arg(period)
                      .arg(ssn)
                      .arg(expected - 1)
                      .arg(period == expected + 1 ? QString::number(expected)
                                                  : QStringLiteral("%1 to %2").arg(expected).arg(period - 1));
        else
            why = QStringLiteral("PayPeriod %1 of SSN %2 follows PayPeriod %3; its periods must run 1, 2, 3, ... "
                                 "in order")
                      .arg(period)
                      .arg(ssn)
                      .arg(expected - 1);
        throw SettlementFileError(m_lineNo, why);
    }
    for (int c : { A, B }) {
        // An empty cell gets its own message, so that a period without pay is written as 0 and not
        // simply left out.
        if (m_line[c].isEmpty())
            throw SettlementFileError(m_lineNo, QStringLiteral("%1 is empty (write 0 for no pay)").arg(names[c]));
        if (!readLocaleNumber(m_line[c]))
            throw SettlementFileError(m_lineNo, QStringLiteral("%1 \"%2\" is not an amount").arg(names[c], m_line[c]));
    }
}

// Returns false only when no line is left. e is reset on the way, so after a throw it may hold
// part of an employee and must not be used.
bool SettlementReader::next(SettlementEmployee& e)
{
    // A pending line is already in m_raw and has passed readLine, so reading again would lose it.
    if (!m_pending && !readLine())
        return false;
    m_pending = false;
    for (int c = 0; c < ColumnCount; ++c)
        m_line[c] = text(c);
    checkEmployeeColumns();
    const QString ssn = SettlementSsn(m_line[SSN]);
    // Lines that follow each other are gathered in the loop below, so an SSN found here was
    // finished earlier and other lines came between.
    if (m_seen.contains(ssn))
        throw SettlementFileError(m_lineNo,
            QStringLiteral("SSN %1 appears again after other employees; the lines "
                           "of one employee must follow each other")
                .arg(ssn));
    const std::array<QString, ColumnCount> first = m_line;
    // The loop relies on the employee's columns running from SSN to TotalOutsideEarnings without a
    // gap. The bytes are copied because the next readLine overwrites m_raw.
    for (int c = SSN; c <= TotalOutsideEarnings; ++c)
        m_firstBytes[c] = asciiTrimmed(m_raw[size_t(m_index[c])]).toByteArray();
    e = SettlementEmployee();
    e.firstLine = m_lineNo;
    NewRecordCase& k = e.record;
    k.id.ssn = ssn;
    k.id.first = m_line[First];
    k.id.middle = m_line[Middle];
    k.id.last = m_line[Last];
    k.id.agency = m_line[Agency];
    k.id.notes = m_line[Notes];
    k.general.daysInPayPeriod = m_line[DaysPerPayPeriod];
    k.general.daysBetween = m_line[PayDateLag];
    k.general.firstPeriodStart = m_line[FirstPeriodStart];
    k.general.lastPeriodStart = m_line[LastPeriodStart];
    k.general.interestStopDate = m_line[InterestStopDate];
    k.hasOutsideEarnings = !m_line[TotalGrossBackPayOwed].isEmpty();
    if (k.hasOutsideEarnings) {
        k.totalGrossBackPayOwed = m_line[TotalGrossBackPayOwed];
        k.totalOutsideEarnings = m_line[TotalOutsideEarnings];
    }
    int expected = 1;
    for (;;) {
        checkPeriodLine(expected, ssn);
        // periods and periodLines grow together, so entry p - 1 of each belongs to period p;
        // RefusalFileText needs this to name the right line.
        k.periods.emplace_back(m_line[A], m_line[B]);
        e.periodLines.push_back(m_lineNo);
        e.lastLine = m_lineNo;
        if (!readLine())
            break;
        // The employee's columns repeat: their bytes are compared, and only
        // a difference is read as text.
        auto same = [&](int c) { return asciiTrimmed(m_raw[size_t(m_index[c])]) == m_firstBytes[c]; };
        // Different bytes may still be the same SSN, written with and without hyphens. An
        // unreadable SSN gives an empty text, which ends this employee here and is refused by
        // checkEmployeeColumns on the next call.
        if (!same(SSN) && SettlementSsn(text(SSN)) != ssn) {
            m_pending = true;
            break;
        }
        // Starts after SSN, whose spelling may vary within one employee. The other columns must
        // match as trimmed text, so 100 and 100.00 count as different.
        for (int c = First; c <= TotalOutsideEarnings; ++c) {
            if (same(c))
                continue;
            const QString t = text(c);
            if (t != first[c])
                throw SettlementFileError(m_lineNo,
                    QStringLiteral("%1 \"%2\" differs from \"%3\" on line %4, the "
                                   "first line of SSN %5")
                        .arg(columnNames()[c], t, first[c])
                        .arg(e.firstLine)
                        .arg(ssn));
        }
        // Only these three are refreshed, since the employee's columns have just been found equal
        // to the first line's.
        for (int c : { PayPeriod, A, B })
            m_line[c] = text(c);
        ++expected;
    }
    // Entered only once the employee is complete; from here on a further line with this SSN is an
    // error.
    m_seen.insert(ssn);
    return true;
}
