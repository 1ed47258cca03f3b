/*
 * Builds a record's CSV export in memory and writes it to disk. RecordCsv holds one read snapshot
 * while three section writers append in turn to the same byte array: the stored rows, the replayed
 * accrual steps and the calendar year totals. The first section takes its columns from the table
 * itself, while the other two work from the record read at the start. WriteRecordCsv touches the
 * target file only once the whole text exists.
 */
#include "statement/RecordCsv.h"

#include "core/text/SpreadsheetCell.h"

#include "common/PrivateFiles.h"
#include "common/QuoteSql.h"
#include "common/WriteError.h"
#include "core/text/DateText.h"
#include "statement/StatementSteps.h"
#include "statement/StoredRecord.h"
#include "statement/YearTotals.h"
#include "store/Database.h"
#include "store/RateRows.h"

#include <QLocale>
#include <QSaveFile>
#include <QSqlRecord>

namespace
{

// One CSV line with its CR LF.
QByteArray csvLine(const QStringList& fields)
{
    return CsvLine(fields).toUtf8() + "\r\n";
}

// Columns of [Back Pay] that hold dates: shown and ISO side by side.
bool isDateColumn(const QString& name)
{
    static const QStringList dates { QStringLiteral("Starts"), QStringLiteral("Ends"), QStringLiteral("Pay Date"),
        QStringLiteral("Day Back Pay Stops") };
    return dates.contains(name, Qt::CaseInsensitive);
}

// NULL becomes an empty field, which keeps it distinct from a stored 0. Floating-point values go
// through CsvNumber because QVariant's own text can switch to exponent form.
QString cell(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return CsvNumber(v.toDouble());
    default:
        return v.toString();
    }
}

void periodsSection(Database& db, const QString& ssn, const QString& code, QByteArray& out)
{
    out += csvLine({ QStringLiteral("Pay Periods") });
    // Headings depend on the query's columns, so they are written with the first row; a record
    // without rows gets the title line alone.
    bool headed = false;
    // Column positions are found while the first row is handled and reused for every later row.
    QList<int> dateColumns;
    int payDateColumn = -1, noteColumn = -1;
    const RateTable rates = LoadRateTable(db);
    db.forEach(QStringLiteral("SELECT * FROM [Back Pay] WHERE [SSN] = ? AND [SSNId] = ? ORDER BY [Pay Period]"),
        { ssn, code }, [&](const QSqlQuery& q) {
            const QSqlRecord rec = q.record();
            if (!headed) {
                QStringList heads;
                for (int i = 0; i < rec.count(); ++i) {
                    heads << rec.fieldName(i);
                    if (rec.fieldName(i).compare(QLatin1String("Pay Date"), Qt::CaseInsensitive) == 0)
                        payDateColumn = i;
                    if (rec.fieldName(i).compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0)
                        noteColumn = i;
                    // Each date column adds a second heading right after its own. The row loop
                    // below must add its ISO field at the same place, or all later values shift
                    // under the wrong headings.
                    if (isDateColumn(rec.fieldName(i))) {
                        heads << rec.fieldName(i) + QStringLiteral(" (ISO)");
                        dateColumns << i;
                    }
                }
                // [Int Rate] and [Leap Yr] keep the rate of the lookup that
                // ended the period's accrual; beside them, the rate in force
                // on the pay date, as the accrual steps below apply it.
                heads << QStringLiteral("Rate On Pay Date") << QStringLiteral("Leap Year On Pay Date");
                out += csvLine(heads);
                headed = true;
            }
            QStringList fields;
            for (int i = 0; i < rec.count(); ++i) {
                if (dateColumns.contains(i)) {
                    const QString iso = q.value(i).toString();
                    const QDate d = fromIso(iso);
                    // Text that does not parse as a date is written unchanged in both columns, so
                    // the stored value is not lost.
                    fields << (d.isValid() ? dateMasked(d) : iso) << iso;
                } else if (i == noteColumn) {
                    // Kept with its apostrophes doubled; shown as typed.
                    fields << UnquoteSql(q.value(i).toString());
                } else {
                    fields << cell(q.value(i));
                }
            }
            const std::optional<RateEntry> inForce
                = payDateColumn >= 0 ? RateEntryInForce(rates, fromIso(q.value(payDateColumn).toString())) : std::nullopt;
            // Without a rate in force both fields stay empty but are still written, which keeps
            // every row as wide as the headings.
            fields << (inForce ? CsvNumber(inForce->annualRate) : QString())
                   << (inForce ? QString::number(inForce->leapYear ? 1 : 0) : QString());
            out += csvLine(fields);
        });
}

void stepsSection(Database& db, const StoredRecord& record, QByteArray& out)
{
    const RecordSteps steps = ReplayRecordSteps(db, record, LoadRateTable(db));
    out += csvLine({ QStringLiteral("Accrual Steps") });
    out += csvLine(
        { QStringLiteral("Pay Period"), QStringLiteral("Step"), QStringLiteral("From"), QStringLiteral("From (ISO)"),
            QStringLiteral("Through"), QStringLiteral("Through (ISO)"), QStringLiteral("Days"),
            QStringLiteral("Annual Rate"), QStringLiteral("Daily Rate"), QStringLiteral("Days in Year"),
            QStringLiteral("Growth Factor"), QStringLiteral("Balance Before"), QStringLiteral("Balance After") });
    for (const PeriodSteps& ps : steps.periods) {
        // Steps are numbered from 1 again in each pay period.
        int n = 0;
        for (const StepFigures& f : ps.steps) {
            // The first day counts as a day of the step: 31 days from 01/01 run through 01/31,
            // hence days - 1. A step of 0 days ends on its start date, not the day before.
            const QDate last = f.start.addDays(qMax(f.days - 1, 0));
            out += csvLine({ QString::number(ps.period), QString::number(++n), dateMasked(f.start), dateIso(f.start),
                dateMasked(last), dateIso(last), QString::number(f.days), CsvNumber(f.annualRate),
                CsvNumber(f.dailyRate), QString::number(f.leapYear ? 366 : 365), CsvNumber(f.factor),
                CsvNumber(f.balanceBefore), CsvNumber(f.balanceAfter) });
        }
    }
    // These remarks follow the rows as one-field lines; the steps are written even when they
    // disagree with the rate table or the stored totals.
    if (steps.ratesChanged)
        out += csvLine({ QStringLiteral("The interest rate table has changed since this computation: these steps "
                                        "are those of the computation, at the rates it used.") });
    if (!steps.matchesStored)
        out += csvLine({ QStringLiteral("The stored accrual steps do not add up to the stored totals.") });
}

void yearsSection(const YearTotals& t, QByteArray& out)
{
    const YearTotalsTable text = YearTotalsText(t);
    out += csvLine({ QStringLiteral("Calendar Year Totals") });
    out += csvLine(text.captions);
    auto figures = [](const YearFigures& f, const QString& label) {
        QStringList l { label, QString::number(f.periods) };
        for (qint64 c : f.cents)
            l << centsText(c, false);
        return l;
    };
    // The figures come from `t` and the label from `text`, joined by index, so YearTotalsText has
    // to keep one row per year in the same order.
    for (size_t i = 0; i < t.years.size(); ++i)
        out += csvLine(figures(t.years[i], text.rows[i].value(0)));
    out += csvLine(figures(t.total, text.totals.value(0)));
    // The empty fields place the figure in the sixth column, under D, where the total just above
    // also ends. Total Owed lines up the same way.
    out += csvLine(
        { QStringLiteral("Interest"), QString(), QString(), QString(), QString(), centsText(t.interestCents, false) });
    out += csvLine({ QStringLiteral("Total Owed"), QString(), QString(), QString(), QString(),
        centsText(t.totalOwedCents, false) });
    out += csvLine({ text.note });
}

} // namespace

// Format 'f' rules out exponents and the shortest precision adds no needless digits: 0.1 gives
// "0.1" and 1234567.5 gives "1234567.5". QString::number ignores the user's locale, so the decimal
// point is "." everywhere.
QString CsvNumber(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QByteArray RecordCsv(Database& db, const QString& ssn, const QString& code)
{
    // Every section from one moment of the database: a change stored
    // meanwhile shows in none of them or in all.
    ReadSnapshot snapshot(db);
    QByteArray out;
    // Read after the snapshot is taken, so the steps and year totals agree with the rows that
    // periodsSection queries for itself.
    const StoredRecord record = ReadStoredRecord(db, ssn, code);
    periodsSection(db, ssn, code, out);
    out += "\r\n";
    stepsSection(db, record, out);
    out += "\r\n";
    yearsSection(ComputeYearTotals(record), out);
    return out;
}

void WriteRecordCsv(Database& db, const QString& ssn, const QString& code, const QString& path)
{
    // Built before the file is opened, so a DbError leaves whatever is at `path` untouched.
    const QByteArray data = RecordCsv(db, ssn, code);
    QSaveFile f(path);
    try {
        PrivateFiles::open(f);
    } catch (const WriteError& e) {
        // Turned into ExportError so that callers have one type to catch for every failure to
        // write.
        throw ExportError(e.text());
    }
    // The order matters: commit runs only after all bytes were accepted. After a short write the
    // QSaveFile is destroyed uncommitted, which discards its temporary file and keeps an existing
    // file at `path`.
    if (f.write(data) != data.size() || !f.commit())
        throw ExportError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

QString ExportMsg::action()
{
    return QStringLiteral("Export to CSV...");
}

QString ExportMsg::title()
{
    return QStringLiteral("Export to CSV");
}

QString ExportMsg::fileFilter()
{
    return QStringLiteral("CSV files (*.csv)");
}

QString ExportMsg::defaultName(const QString& ssn, const QString& code)
{
    return ssn + QLatin1Char('-') + code + QStringLiteral(".csv");
}
