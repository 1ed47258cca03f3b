#pragma once
// A record for a spreadsheet: one CSV file (RFC 4180: fields separated by
// commas, quoted when they hold a comma, a quote or a line break, quotes
// doubled, lines ended by CR LF; UTF-8) in sections separated by an empty
// line, each with a title line and a line of headings:
//
//   Pay Periods           every stored column of [Back Pay] in table order;
//                         beside each date as shown (MM/DD/YYYY) the same
//                         date in ISO form (YYYY-MM-DD) in its own column
//   Accrual Steps         each step of the last computation (StatementSteps.h):
//                         period, step, from and through (shown and ISO),
//                         days, annual and daily rate, days in the year,
//                         growth factor, balance before and after
//   Calendar Year Totals  year, pay periods, A, B, C, D, then the record's
//                         totals; the note on interest below
//
// Numbers are plain: "." decimal point, no thousands separators, amounts as
// stored with as many digits as it takes to read the same value back.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class Database;

struct ExportError : std::runtime_error {
    explicit ExportError(const QString& m)
        : std::runtime_error(m.toStdString())
        , msg(m)
    {
    }
    QString msg;
};

// A stored number as the export writes it: the shortest plain decimal that
// reads back as the same double.
QString CsvNumber(double v);

// The whole file. Throws DbError when the database cannot be read.
QByteArray RecordCsv(Database& db, const QString& ssn, const QString& code);
// Writes it to `path`, whole or not at all. Throws ExportError when the file
// cannot be written, DbError when the database cannot be read.
void WriteRecordCsv(Database& db, const QString& ssn, const QString& code, const QString& path);

// Texts of the export on the report road.
namespace ExportMsg {
QString action();       // "Export to CSV..."
QString title();        // of the file dialog and of an error box
QString fileFilter();   // "CSV files (*.csv)"
QString defaultName(const QString& ssn, const QString& code);  // "123-45-6789-A.csv"
}  // namespace ExportMsg
