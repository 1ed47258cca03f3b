#pragma once
// Reading a group settlement file: one line per employee and pay period,
// "long" layout, as a spreadsheet exports it.
//
// Header (any order, names compared without case; other columns are refused):
//   SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,
//   FirstPeriodStart,LastPeriodStart,InterestStopDate,TotalGrossBackPayOwed,
//   TotalOutsideEarnings,PayPeriod,A,B
//
// Quoting follows RFC 4180: a field may be enclosed in double quotes, and then
// holds commas, line breaks and doubled quotes; CRLF, LF or CR end a record; a
// UTF-8 byte order mark is skipped; empty lines are skipped.
//
// Text encoding: UTF-8, with or without a byte order mark. A file that is not
// valid UTF-8 from end to end (a spreadsheet's "CSV (Comma delimited)" on
// Windows) is read as Windows-1252, so that "Muñoz" stays "Muñoz"; the
// reader says so (encoding()), and the import notes it in its summary. A
// UTF-16 file (byte order mark FF FE or FE FF) is refused with a hint.
//
// An employee is a run of consecutive lines with the same SSN (123-45-6789 or
// nine digits). The thirteen employee columns (SSN to TotalOutsideEarnings)
// repeat on each of its lines and must agree; PayPeriod runs 1, 2, ..., n; A
// and B are amounts; the three dates are dates; the two outside earnings
// columns are both empty (no outside earnings) or both amounts. The checks of
// the record screens themselves (names present, period count, rates, ...) are
// not made here: they run when the record is computed, with their own messages.
//
// The file is read as a stream: one employee at a time is held.

#include "payperiods/RecordRoads.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>
#include <vector>

class QIODevice;

// A fault of the file; `line` is the line of the file (1 is the header) where
// the faulty record begins, 0 when the fault is not on a line (the file
// cannot be read).
class SettlementFileError : public std::runtime_error
{
public:
    SettlementFileError(int line, const QString& message);
    int line;
    QString message;
    // "line N: message" (the message alone for line 0)
    QString text() const;
};

enum class TextEncoding { Utf8, Windows1252 };

// The note for the summary when a file was not UTF-8; empty for UTF-8.
QString EncodingNote(TextEncoding encoding);

// RFC 4180 records from a stream, one at a time.
class CsvReader
{
public:
    // A device that can seek is read once through first to tell its
    // encoding, then from where it stood; a sequential one is taken as UTF-8.
    // Throws SettlementFileError (line 0) for a UTF-16 file.
    explicit CsvReader(QIODevice& in);
    TextEncoding encoding() const { return m_encoding; }
    // A field's bytes as text, in the file's encoding.
    QString decode(const QByteArray& bytes) const;
    // The next non-empty record; false at the end of the input. Throws
    // SettlementFileError on a malformed record.
    bool next(QStringList& fields);
    // The same as bytes (UTF-8): the record's fields are the first n arrays
    // of `fields` (reused from call to call); returns n, 0 at the end.
    int next(std::vector<QByteArray>& fields);
    // The line on which the record last returned begins.
    int recordLine() const { return m_recordLine; }

private:
    bool fill();
    QIODevice& m_in;
    QByteArray m_buf;
    qsizetype m_at = 0;
    bool m_eof = false;
    bool m_started = false;
    int m_line = 1;
    int m_recordLine = 0;
    TextEncoding m_encoding = TextEncoding::Utf8;
};

// One employee of the file: the case its lines describe (texts as written,
// SSN as 123-45-6789) and where it stands in the file.
struct SettlementEmployee {
    NewRecordCase record;
    int firstLine = 0;
    int lastLine = 0;
    std::vector<int> periodLines; // the line of each pay period
};

class SettlementReader
{
public:
    enum Column {
        SSN,
        First,
        Middle,
        Last,
        Agency,
        Notes,
        DaysPerPayPeriod,
        PayDateLag,
        FirstPeriodStart,
        LastPeriodStart,
        InterestStopDate,
        TotalGrossBackPayOwed,
        TotalOutsideEarnings,
        PayPeriod,
        A,
        B,
        ColumnCount
    };
    static const std::array<QString, ColumnCount>& columnNames();

    // Reads and checks the header. Throws SettlementFileError.
    explicit SettlementReader(QIODevice& in);
    // The next employee; false after the last. Throws SettlementFileError.
    bool next(SettlementEmployee& e);
    TextEncoding encoding() const { return m_csv.encoding(); }
    // "SSN, First, Middle, ..., B": every column, as the messages list them.
    static QString columnList();

private:
    bool readLine(); // the next record's bytes into m_raw
    QString text(int column) const; // a column of that record, trimmed
    bool isBlank(const QByteArray& field) const;
    void checkEmployeeColumns();
    void checkPeriodLine(int expectedPeriod, const QString& ssn);

    CsvReader m_csv;
    std::array<int, ColumnCount> m_index {}; // file position of each column
    int m_fieldCount = 0;
    std::vector<QByteArray> m_raw; // the record's fields as read
    std::array<QString, ColumnCount> m_line; // texts of the columns in use
    std::array<QByteArray, ColumnCount> m_firstBytes; // the employee's first line
    int m_lineNo = 0;
    bool m_pending = false; // m_raw holds a line not yet taken
    QSet<QString> m_seen; // SSNs of the employees already read
};

// The SSN as the masked entry field yields it: 123-45-6789 stays, nine digits
// gain their hyphens. Empty when the text is neither.
QString SettlementSsn(const QString& text);
