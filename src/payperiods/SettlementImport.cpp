#include "payperiods/SettlementImport.h"

#include "core/text/DateText.h"
#include "core/text/SpreadsheetCell.h"
#include "core/text/Numbers.h"
#include "payperiods/BackPayCalc.h"
#include "payperiods/RecordRoads.h"
#include "payperiods/RefusalText.h"
#include "services/RecordService.h"
#include "payperiods/SettlementRepeat.h"
#include "statement/FactorTotals.h"
#include "setup/RecordSetup.h"
#include "store/Database.h"
#include "store/RateRows.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSqlQuery>
#include <cmath>
#include <memory>

namespace SettlementMsg
{
const QString Title = QStringLiteral("Group Settlement");

QString fileFault(const SettlementFileError& e)
{
    return QStringLiteral("The settlement file cannot be imported; nothing was stored.\n\n") + e.text();
}

QString cancelled()
{
    return QStringLiteral("The import was cancelled; nothing was stored.");
}

QString counts(const SettlementSummary& s)
{
    QString t = QStringLiteral("%1 employees: %2 computed, %3 refused")
                    .arg(s.employees.size())
                    .arg(s.computedCount())
                    .arg(s.refusedCount());
    if (s.repeatedCount() > 0)
        t += QStringLiteral(", %1 already imported").arg(s.repeatedCount());
    return t + QLatin1Char('.');
}

const QString StopTitle = QStringLiteral("Stop the Import?");

QString confirmStop(int done, int total)
{
    return QStringLiteral("Stop the import? Nothing of this file will be stored: the %1 of %2 employees done so far "
                          "are discarded.\n\nYes stops the import; No goes on.")
        .arg(done)
        .arg(total);
}

QString progress(int done, int total)
{
    return QStringLiteral("Computing the records of the settlement: %1 of %2 employees done.").arg(done).arg(total);
}

QString cannotSave(const QString& path, const QString& why)
{
    return QStringLiteral("The summary cannot be saved as %1.\n\n%2").arg(path, why);
}
} // namespace SettlementMsg

QString SettlementOutcome::statusText() const
{
    if (computed())
        return QStringLiteral("ok");
    if (status == Status::AlreadyImported)
        return QStringLiteral("already imported as code %1").arg(code);
    if (!fileReason.isEmpty())
        return fileReason;
    QStringList parts;
    for (const Message& m : messages)
        parts << (m.title.isEmpty() ? QStringLiteral("Quillmark") : m.title) + QStringLiteral(": ") + m.text;
    if (parts.isEmpty())
        parts << QStringLiteral("refused");
    return parts.join(QStringLiteral(" | "));
}

int SettlementSummary::computedCount() const
{
    int n = 0;
    for (const SettlementOutcome& o : employees)
        n += o.computed() ? 1 : 0;
    return n;
}

int SettlementSummary::refusedCount() const
{
    int n = 0;
    for (const SettlementOutcome& o : employees)
        n += o.refused() ? 1 : 0;
    return n;
}

int SettlementSummary::repeatedCount() const
{
    return int(employees.size()) - computedCount() - refusedCount();
}

namespace
{

void openFile(QFile& f)
{
    if (!f.open(QIODevice::ReadOnly))
        throw SettlementFileError(0, QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
}

QString displayName(const IdentificationInput& id)
{
    QString n = id.last + QStringLiteral(", ") + id.first;
    if (!id.middle.isEmpty())
        n += QLatin1Char(' ') + id.middle;
    return n;
}

// The figures of the stored record, in one statement; returns the Total Owed
// of its last row (nullopt when it has none).
std::optional<double> readFigures(Database& db, SettlementOutcome& o)
{
    const auto r = db.rows(
        QStringLiteral("SELECT s.t, l.[Cum Adj Gross], l.[Cum Int Owed], l.[Total Owed], l.[Day Back Pay Stops], "
                       "l.[Pay Period] FROM (SELECT total([Gross Back Pay Owed]) AS t FROM [Back Pay] "
                       "WHERE [SSN]=? AND [SSNId]=?) AS s LEFT JOIN (SELECT [Cum Adj Gross], [Cum Int Owed], "
                       "[Total Owed], [Day Back Pay Stops], [Pay Period] FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? "
                       "ORDER BY [Pay Period] DESC, rowid DESC LIMIT 1) AS l ON 1=1"),
        { o.ssn, o.code, o.ssn, o.code });
    if (r.empty())
        return std::nullopt;
    o.grossBackPay = r[0][0].toDouble();
    if (r[0][5].isNull())
        return std::nullopt;
    o.adjustedBackPay = r[0][1].toDouble();
    o.interest = r[0][2].toDouble();
    o.totalOwed = r[0][3].toDouble();
    o.interestStopDate = fromIso(r[0][4].toString());
    return o.totalOwed;
}

} // namespace

int CheckSettlementFile(const QString& path)
{
    QFile f(path);
    openFile(f);
    SettlementReader reader(f);
    SettlementEmployee e;
    int n = 0;
    while (reader.next(e))
        ++n;
    if (n == 0)
        throw SettlementFileError(2, QStringLiteral("the file has a header but no pay period lines"));
    return n;
}

SettlementSummary ImportSettlement(
    const QString& databasePath, const QString& path, int total, const SettlementProgress& progress, bool allowRepeat)
{
    SettlementSummary summary;
    // One outcome per employee, room for all of them at once: a vector that
    // grew by doubling would hold the old and the new buffer at its peak.
    summary.employees.reserve(size_t(qMax(total, 0)));
    QFile f(path);
    openFile(f);
    SettlementReader reader(f);
    summary.note = EncodingNote(reader.encoding());
    Database db(databasePath); // held for the whole run: one connection, its statements kept
    // The whole run is one transaction: a page cache of 8 MB (instead of
    // SQLite's 2 MB) keeps the pages it changes again and again from being
    // written out before the commit.
    if (!db.dialect().isServer())
        db.command(QStringLiteral("PRAGMA cache_size=-8192"));
    Transaction whole(db);
    RecordService service(db);
    // The whole import is one piece of work: it computes with the rates in
    // force when it starts.
    const RateTable rates = LoadRateTable(db);
    if (progress && !progress(0, total)) {
        summary.cancelled = true;
        return summary;
    }
    // An employee stored whose last rows may still be going in to the server
    // while the next one is worked out; its log entry, its figures and the
    // end of its part follow then, in the order they always had.
    struct Behind {
        SettlementOutcome o;
        std::unique_ptr<Savepoint> part;
        std::vector<FieldChange> changes;
        QString ratesFingerprint;
    };
    std::optional<Behind> behind;
    // Ends the employee stored last; false when the clerk cancels.
    auto finishBehind = [&]() {
        if (!behind)
            return true;
        Behind& b = *behind;
        // The entry's Total Owed after is the one the figures read.
        LogEntry entry = MakeLogEntry(LogAction::ImportedBySettlement, b.o.ssn, b.o.code);
        entry.totalOwedAfter = readFigures(db, b.o);
        entry.changes = std::move(b.changes);
        entry.ratesFingerprint = b.ratesFingerprint;
        AppendLogEntry(db, entry);
        b.part->release();
        summary.employees.push_back(std::move(b.o));
        behind.reset();
        return !progress || progress(int(summary.employees.size()), total);
    };
    auto cancelled = [&]() {
        behind.reset(); // its part is undone, then `whole` rolls back
        summary.employees.clear();
        summary.cancelled = true;
        return summary;
    };
    SettlementEmployee e;
    while (reader.next(e)) {
        SettlementOutcome o;
        o.line = e.firstLine;
        o.ssn = e.record.id.ssn;
        o.name = displayName(e.record.id);
        o.periods = int(e.record.periods.size());
        o.interestStopDate = readDate(e.record.general.interestStopDate).value_or(QDate());
        // Worked out before anything is asked of the database, so that the
        // last employee's rows go in meanwhile.
        std::optional<ComputeOutcome> ahead;
        {
            // Refused by the set-up checks: told below, with their messages.
            const auto checked = CheckNewRecord(e.record, rates, nullptr);
            if (const auto* entries = std::get_if<NewRecordInput>(&checked))
                ahead = ComputeRecord(entries->setup, entries->periods, rates);
        }
        if (!finishBehind())
            return cancelled();
        // The check and the code's claim are one step under the SSN's lock:
        // another import of the same file at the same time finds this one's
        // records once it has stored them, and never stores them twice.
        LockSSN(db, e.record.id.ssn);
        const QString stored = allowRepeat ? QString() : AlreadyImportedAs(db, e.record);
        if (!stored.isEmpty()) {
            // Stored by an earlier import of the same entries: not again.
            o.status = SettlementOutcome::Status::AlreadyImported;
            o.code = stored;
        } else {
            // The set-up checks again, now with the codes stored.
            const auto checked = CheckNewRecord(e.record, rates, &db);
            if (const auto* no = std::get_if<SetupRefused>(&checked)) {
                o.status = no->noRateAt ? SettlementOutcome::Status::MissingRate : SettlementOutcome::Status::Refused;
                o.code.clear();
                for (const SetupRefusal& r : no->refusals)
                    o.messages.push_back(SetupRefusalMessage(r));
            } else {
                const NewRecordInput& entries = std::get<NewRecordInput>(checked);
                const ComputeOutcome out
                    = ahead ? std::move(*ahead) : ComputeRecord(entries.setup, entries.periods, rates);
                if (const auto* no = std::get_if<Refused>(&out)) {
                    o.status = SettlementOutcome::Status::Refused;
                    for (const Refusal& r : no->refusals)
                        o.messages.push_back(RefusalMessage(r));
                    o.fileReason = RefusalFileText(
                        no->refusals.front(), e.firstLine, e.periodLines, int(e.record.periods.size()));
                } else if (const auto* gap = std::get_if<MissingRate>(&out)) {
                    o.status = SettlementOutcome::Status::MissingRate;
                    o.messages = { MissingRateMessage(*gap) };
                } else {
                    auto part = std::make_unique<Savepoint>(db);
                    o.code = service.store(entries.id, entries.setup, std::get<ComputedRecord>(out), rates,
                        entries.totals, RecordService::History::ByCaller, Database::Wait::Behind);
                    std::vector<FieldChange> changes
                        = { { QStringLiteral("Settlement File"), QString(), QFileInfo(path).fileName() },
                              { QStringLiteral("Pay Periods"), QString(), QString::number(o.periods) } };
                    const auto totals
                        = ReadFactorTotals(e.record.totalGrossBackPayOwed, e.record.totalOutsideEarnings);
                    for (FieldChange& c :
                        FactorTotalsChanges(std::nullopt, totals, totals ? FactorOf(*totals) : 0.0))
                        changes.push_back(std::move(c));
                    behind = Behind { std::move(o), std::move(part), std::move(changes),
                        RatesFingerprint(rates) };
                    continue;
                }
            }
        }
        summary.employees.push_back(std::move(o));
        if (progress && !progress(int(summary.employees.size()), total))
            return cancelled();
    }
    if (!finishBehind())
        return cancelled();
    whole.commit();
    return summary;
}

// ---------------------------------------------------------------------------
// The summary table

namespace
{

// Amounts to the cent, half away from zero, as the mask "0.00" rounds. A
// stored value no record can hold (not finite, or beyond any amount) counts 0.
qint64 cents(double v)
{
    const double c = readLeadingNumber(formatMask(v, QStringLiteral("0.00"))) * 100.0;
    if (!std::isfinite(c) || std::fabs(c) > 1e15)
        return 0;
    return qint64(std::llround(c));
}

// "1,234.56": thousands separated, as on the reports.
QString centsText(qint64 c)
{
    const qint64 a = c < 0 ? -c : c;
    QString whole = QString::number(a / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (c < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.')
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QStringList SettlementSummaryHeader()
{
    return { QStringLiteral("SSN"), QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Pay Periods"),
        QStringLiteral("Gross Back Pay"), QStringLiteral("Adjusted Back Pay"), QStringLiteral("Interest"),
        QStringLiteral("Total Owed"), QStringLiteral("Interest Stop Date"), QStringLiteral("Status") };
}

std::vector<QStringList> SettlementSummaryRows(const SettlementSummary& summary)
{
    std::vector<QStringList> rows;
    rows.reserve(summary.employees.size() + 1);
    ForEachSettlementSummaryRow(summary, [&](const QStringList& r) { rows.push_back(r); });
    return rows;
}

void ForEachSettlementSummaryRow(const SettlementSummary& summary, const std::function<void(const QStringList&)>& f)
{
    qint64 sum[4] = { 0, 0, 0, 0 };
    qint64 periods = 0;
    // The refused employees first, then the others; each group in file order.
    std::vector<const SettlementOutcome*> order;
    for (const bool refusedGroup : { true, false })
        for (const SettlementOutcome& o : summary.employees)
            if (o.refused() == refusedGroup)
                order.push_back(&o);
    for (const SettlementOutcome* e : order) {
        const SettlementOutcome& o = *e;
        QStringList r { o.ssn, o.code, o.name, QString::number(o.periods) };
        if (o.computed()) {
            const double v[4] = { o.grossBackPay, o.adjustedBackPay, o.interest, o.totalOwed };
            for (int i = 0; i < 4; ++i) {
                const qint64 c = cents(v[i]);
                sum[i] += c;
                r << centsText(c);
            }
            periods += o.periods;
        } else {
            r << QString() << QString() << QString() << QString();
        }
        r << (o.interestStopDate.isValid() ? dateMasked(o.interestStopDate) : QString()) << o.statusText();
        f(r);
    }
    QString counted
        = QStringLiteral("%1 computed, %2 refused").arg(summary.computedCount()).arg(summary.refusedCount());
    if (summary.repeatedCount() > 0)
        counted += QStringLiteral(", %1 already imported").arg(summary.repeatedCount());
    QStringList t { QStringLiteral("Total"), QString(), counted, QString::number(periods) };
    for (qint64 c : sum)
        t << centsText(c);
    t << QString() << QString();
    f(t);
}

void WriteSettlementSummaryCsv(QIODevice& out, const SettlementSummary& summary)
{
    auto put = [&](const QStringList& fields) {
        const QByteArray line = CsvLine(fields).toUtf8() + "\r\n";
        if (out.write(line) != line.size())
            throw SettlementFileError(0, QStringLiteral("cannot write the summary: ") + out.errorString());
    };
    put(SettlementSummaryHeader());
    // Row by row: the rows of a large settlement are not all made at once.
    ForEachSettlementSummaryRow(summary, put);
    if (!summary.note.isEmpty())
        put({ QStringLiteral("Note"), QString(), summary.note });
}

QStringList SettlementSummaryLines(const SettlementSummary& summary)
{
    QStringList lines;
    if (!summary.note.isEmpty())
        lines << QStringLiteral("Note: ") + summary.note;
    for (const SettlementOutcome& o : summary.employees)
        if (!o.computed() && !o.fileReason.isEmpty())
            lines << QStringLiteral("SSN %1: %2").arg(o.ssn, o.fileReason);
        else if (!o.computed())
            lines << QStringLiteral("line %1, SSN %2: %3").arg(o.line).arg(o.ssn, o.statusText());
    lines << SettlementMsg::counts(summary);
    return lines;
}
