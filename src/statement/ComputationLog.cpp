/*
 * Writes and reads the history of each record in the Computation Log table and turns it into text
 * for people. A record is known by SSN and code together, and its entries are numbered from 1 in
 * the order they are stored. Two marks carry meaning for the readers: a rates fingerprint that is
 * not empty says the entry was a computation, and a deletion ends the history of an earlier record
 * with the same SSN and code. Functions that ask about the present state therefore walk the
 * entries from the newest back, and rely on RecordHistory returning them oldest first.
 */
#include "statement/ComputationLog.h"

#include <pwd.h>
#include <unistd.h>

#include "app/Clock.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "store/Database.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace
{

// True when the text goes into JSON as it is: printable ASCII without a
// quotation mark or a backslash.
bool plainJsonText(const QString& t)
{
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u >= 0x7f || u == u'"' || u == u'\\')
            return false;
    }
    // An empty text passes as well, so a change without an old or new value can still be written
    // directly.
    return true;
}

// No changes at all give an empty array, because all_of is true for an empty list and the loop
// then adds nothing.
QString changesJson(const std::vector<FieldChange>& changes)
{
    // The usual entry (field names and amounts) is written directly, as
    // QJsonDocument writes it (keys in order, compact); anything else goes
    // through QJsonDocument.
    if (std::all_of(changes.begin(), changes.end(), [](const FieldChange& c) {
            return plainJsonText(c.field) && plainJsonText(c.before) && plainJsonText(c.after);
        })) {
        // A change of Hours from 8 to 10 becomes [{"field":"Hours","new":"10","old":"8"}]. The new
        // value stands before the old one because the keys are in alphabetical order; both ways of
        // writing must give the same text.
        QString out = QStringLiteral("[");
        for (size_t i = 0; i < changes.size(); ++i) {
            const FieldChange& c = changes[i];
            out += (i ? QStringLiteral(",{\"field\":\"") : QStringLiteral("{\"field\":\"")) + c.field
                + QStringLiteral("\",\"new\":\"") + c.after + QStringLiteral("\",\"old\":\"") + c.before
                + QStringLiteral("\"}");
        }
        return out + QLatin1Char(']');
    }
    // QJsonObject sorts its keys itself, so the order in which they are listed here has no effect
    // on the text.
    QJsonArray a;
    for (const FieldChange& c : changes)
        a.append(QJsonObject { { QStringLiteral("field"), c.field }, { QStringLiteral("old"), c.before },
            { QStringLiteral("new"), c.after } });
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Reads back what changesJson wrote. Text that is empty or not valid JSON gives an empty list
// rather than an error, and a missing key gives an empty string.
std::vector<FieldChange> changesFromJson(const QString& text)
{
    std::vector<FieldChange> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        out.push_back({ o.value(QStringLiteral("field")).toString(), o.value(QStringLiteral("old")).toString(),
            o.value(QStringLiteral("new")).toString() });
    }
    return out;
}

// Keeps a database NULL apart from a stored 0: no total known is not the same as nothing owed.
std::optional<double> optionalNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// The counterpart of optionalNumber: a missing value becomes a null of type double, which is
// stored as NULL and not as 0.
QVariant nullable(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QString amount(const std::optional<double>& v)
{
    return v ? formatMask(*v, QStringLiteral("#,##0.00")) : QStringLiteral("-");
}

} // namespace

// These texts are what the Action column holds, and the functions below compare stored entries
// with them. Changing one would make entries already in a file stop matching, so a reworded action
// needs the old rows converted too. A value outside the cases gives a null string.
QString LogActionText(LogAction a)
{
    switch (a) {
    case LogAction::Created:
        return QStringLiteral("created");
    case LogAction::PeriodAdded:
        return QStringLiteral("period added");
    case LogAction::FinalPeriod:
        return QStringLiteral("final period");
    case LogAction::Recalculated:
        return QStringLiteral("recalculated");
    case LogAction::FactorChanged:
        return QStringLiteral("factor changed");
    case LogAction::StopDateChanged:
        return QStringLiteral("stop date changed");
    case LogAction::Deleted:
        return QStringLiteral("deleted");
    case LogAction::ImportedBySettlement:
        return QStringLiteral("imported by group settlement");
    case LogAction::AmountsChanged:
        return QStringLiteral("amounts changed");
    case LogAction::PaymentDateSet:
        return QStringLiteral("payment date set");
    }
    return QString();
}

// Time, user, version and entry number stay unset; the append functions fill them in when the
// entry is stored.
LogEntry MakeLogEntry(LogAction action, const QString& ssn, const QString& code)
{
    LogEntry e;
    e.action = LogActionText(action);
    e.ssn = ssn;
    e.code = code;
    return e;
}

// The first variable that is not blank wins: with USER holding only spaces and LOGNAME holding
// clerk, the result is clerk. The result is never empty, as the last resort is the numeric user
// id, for example uid 1000 for an id without an account.
QString OperatingSystemUser()
{
    for (const char* var : { "USER", "LOGNAME", "USERNAME" }) {
        const QString u = qEnvironmentVariable(var).trimmed();
        if (!u.isEmpty())
            return u;
    }
    // No login name in the environment (a service, a cron job): the account
    // the process runs as.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("uid %1").arg(getuid());
}

// A comment field of Payroll Office,Room 5 gives Payroll Office. The account is looked up by the
// process's user id, whereas the fallback asks the environment first, so the two can belong to
// different names.
QString OperatingSystemUserName()
{
    // The full name is the first comma-separated field of the account's
    // comment (GECOS) field.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_gecos) {
        const QString full = QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!full.isEmpty())
            return full;
    }
    return OperatingSystemUser();
}

// Walks back from the newest entry and overwrites the date at each change, so what remains is the
// oldest change after the last computation. With a recalculation on 3 March, changed amounts on 5
// March and a changed factor on 9 March, the result is 5 March. A change entry that has a
// fingerprint itself counts as a computation and ends the walk. No value means nothing changed
// since. The history must be in entry order.
std::optional<QDate> NotRecalculatedSince(const std::vector<LogEntry>& history)
{
    std::optional<QDate> since;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        // A computation (its entry names the rates it used) or the end of an
        // earlier record of the same code.
        if (!it->ratesFingerprint.isEmpty() || it->action == LogActionText(LogAction::Deleted))
            break;
        if (it->action == LogActionText(LogAction::AmountsChanged)
            || it->action == LogActionText(LogAction::StopDateChanged)
            || it->action == LogActionText(LogAction::FactorChanged))
            since = it->when.toLocalTime().date();
    }
    return since;
}

// The newest payment date entry decides, and a deletion hides what an earlier record of the same
// code had.
std::optional<QDate> PaymentDateOf(const std::vector<LogEntry>& history)
{
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (it->action == LogActionText(LogAction::Deleted))
            break;
        if (it->action != LogActionText(LogAction::PaymentDateSet))
            continue;
        for (const FieldChange& c : it->changes)
            if (c.field == QLatin1String("Payment Date"))
                return readDate(c.after);
        // That newest entry does not name the field, so there is no date; older entries are not
        // asked.
        return std::nullopt;
    }
    return std::nullopt;
}

// The date expected here and in the next three texts is the one from NotRecalculatedSince: the day
// of the first change left uncomputed, not of the latest one.
QString NotRecalculatedWarning(const QDate& since)
{
    return QStringLiteral("Not recalculated since %1: this record was changed after its interest was computed, so "
                          "its totals may not follow from its amounts. Open it with View or Edit and click "
                          "Recalculate Interest.")
        .arg(dateMasked(since));
}

QString NotRecalculatedRefusal(const QDate& since)
{
    return QStringLiteral("The record was changed on %1 and has not been recalculated since, so no statement can be "
                          "printed for it. Open it with View or Edit Existing Records, click Recalculate Interest, "
                          "then print the statement (or run quillmark-cli recalc SSN CODE).")
        .arg(dateMasked(since));
}

QString NotRecalculatedMark(const QDate& since)
{
    return QStringLiteral("(not recalculated since %1)").arg(dateMasked(since));
}

QString NotRecalculatedQuestion(const QDate& since)
{
    return QStringLiteral("This record was changed on %1 and its interest has not been recalculated since, so its "
                          "totals may not follow from its amounts.  Recalculate it now?  (No opens it as stored.)")
        .arg(dateMasked(since));
}

// Does for the whole database what NotRecalculatedSince does for one record. The query fetches
// just the change entries later than each record's last computation or deletion, and each group of
// rows then goes through that same function, so both agree on the date. If the conditions there
// change, the query must change with them.
std::vector<NotRecalculatedRecord> RecordsNotRecalculated(Database& db)
{
    std::vector<NotRecalculatedRecord> out;
    if (!db.hasTable(QStringLiteral("Computation Log")))
        return out;
    // The actions are the program's own texts, written into the statement so
    // that a partial index of the change entries can serve it.
    auto text = [](LogAction a) { return QLatin1Char('\'') + LogActionText(a) + QLatin1Char('\''); };
    // With entry 1 a computation and entries 2 and 3 changes, the inner maximum is 1 and rows 2
    // and 3 come back. A record never computed gets 0, so all its changes count. The join to pay
    // period 1 supplies the name and leaves out logs whose record is no longer stored. The sort
    // order is needed below: it keeps a record's rows together, oldest first.
    const QString sql
        = QStringLiteral("SELECT b.[LastFirstName], l.[SSN], l.[SSNId], l.[Action], l.[Logged At] "
                         "FROM [Computation Log] l JOIN [Back Pay] b ON b.[SSN] = l.[SSN] AND b.[SSNId] = l.[SSNId] "
                         "AND b.[Pay Period] = 1 WHERE l.[Action] IN (%1, %2, %3) AND l.[Entry] > "
                         "(SELECT coalesce(max(c.[Entry]), 0) FROM [Computation Log] c WHERE c.[SSN] = l.[SSN] AND "
                         "c.[SSNId] = l.[SSNId] AND (c.[Rates Fingerprint] <> '' OR c.[Action] = %4)) "
                         "ORDER BY l.[SSN], l.[SSNId], l.[Entry]")
              .arg(text(LogAction::AmountsChanged), text(LogAction::StopDateChanged), text(LogAction::FactorChanged),
                  text(LogAction::Deleted));
    NotRecalculatedRecord record;
    std::vector<LogEntry> changes;
    // Closes one group. An empty group yields no date and adds nothing, which makes the last call
    // harmless when the query found no rows.
    auto endOfRecord = [&] {
        if (const std::optional<QDate> since = NotRecalculatedSince(changes)) {
            record.since = *since;
            out.push_back(record);
        }
        changes.clear();
    };
    db.forEach(sql, {}, [&](const QSqlQuery& q) {
        const QString ssn = q.value(1).toString(), code = q.value(2).toString();
        // Must come before record is overwritten, since record still describes the previous group
        // at this point.
        if (!changes.empty() && (ssn != record.ssn || code != record.code))
            endOfRecord();
        record.name = q.value(0).toString();
        record.ssn = ssn;
        record.code = code;
        LogEntry e;
        e.ssn = ssn;
        e.code = code;
        e.action = q.value(3).toString();
        e.when = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
        changes.push_back(std::move(e));
    });
    // The last group has no following row to close it.
    endOfRecord();
    return out;
}

// The action is stored in lower case and capitalized for display only. All three values go into
// one arg call, so a percent sign in a user name is not taken for a placeholder. The day is in
// local time.
QString LastActionText(const LogEntry& e)
{
    QString action = e.action;
    if (!action.isEmpty())
        action[0] = action[0].toUpper();
    return QStringLiteral("%1 on %2 by %3").arg(action, dateMasked(e.when.toLocalTime().date()), e.user);
}

QString ProgramVersion()
{
    // QStringLiteral needs a literal, so the build must define the macro as a quoted string.
    return QStringLiteral(QUILLMARK_VERSION);
}

// SHA-256 over one line per rate, in table order, so the same rates in another order give another
// fingerprint.
QString RatesFingerprint(const RateTable& rates)
{
    // Every action of a computation logs the same table: the last one's
    // fingerprint is kept, so that entering a long record does not hash the
    // whole table again for each period.
    static RateTable lastTable;
    static QString lastPrint;
    // Compares just the fields that go into the hash; a field added there must be added here, or a
    // changed table would get the old fingerprint. The test for an empty lastPrint matters on the
    // first call: an empty table would otherwise equal the still empty lastTable and return no
    // fingerprint, which readers take as no computation. The sizes are compared first because
    // std::equal reads as many elements from lastTable as rates has.
    const bool same = !lastPrint.isEmpty() && lastTable.size() == rates.size()
        && std::equal(rates.begin(), rates.end(), lastTable.begin(), [](const RateEntry& a, const RateEntry& b) {
               return a.effectiveDate == b.effectiveDate && a.leapYear == b.leapYear && a.annualRate == b.annualRate;
           });
    if (same)
        return lastPrint;
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const RateEntry& r : rates)
        h.addData(QStringLiteral("%1,%2,%3\n")
                      .arg(dateIso(r.effectiveDate))
                      .arg(r.leapYear ? 1 : 0)
                      .arg(plainNumber(r.annualRate))
                      .toUtf8());
    lastTable = rates;
    lastPrint = QString::fromLatin1(h.result().toHex());
    return lastPrint;
}

// Values the caller has set for time, user and version are kept; only missing ones are filled in.
// The returned copy has these and the entry number.
LogEntry AppendLogEntry(Database& db, LogEntry e)
{
    if (!e.when.isValid())
        e.when = Clock::now();
    if (e.user.isEmpty())
        e.user = OperatingSystemUser();
    if (e.version.isEmpty())
        e.version = ProgramVersion();
    // The maximum over no rows is NULL, which coalesce turns into 0, so a record's first entry
    // gets 1, and after entry 7 comes 8. SSN and code are bound twice, first as values to store
    // and then as the filter for the numbering.
    Transaction t(db);
    // Numbered within the record, in the statement that stores it: the index
    // on (SSN, SSNId, Entry) finds the last number at once, however long the
    // log grows.
    const auto stored
        = db.rows(QStringLiteral("INSERT INTO [Computation Log] ([Entry],[Logged At],[OS User],[Program Version],"
                                 "[Action],[SSN],[SSNId],[Changes],[Rates Fingerprint],[Total Owed Before],"
                                 "[Total Owed After]) SELECT coalesce(max([Entry]), 0) + 1,?,?,?,?,?,?,?,?,?,? "
                                 "FROM [Computation Log] WHERE [SSN] = ? AND [SSNId] = ? RETURNING [Entry]"),
            { e.when.toUTC().toString(Qt::ISODateWithMs), e.user, e.version, e.action, e.ssn, e.code,
                changesJson(e.changes), e.ratesFingerprint, nullable(e.totalOwedBefore), nullable(e.totalOwedAfter),
                e.ssn, e.code });
    // The SELECT yields one row even for a new record, so an empty result means nothing was
    // inserted. The exception leaves before the commit.
    if (stored.empty())
        throw DbError(QStringLiteral("The computation log entry was not stored."));
    e.entry = stored[0][0].toLongLong();
    t.commit();
    return e;
}

// For several entries of one record. The SSN and code of the first entry are used for all of them,
// so entries of different records must not be mixed in one call.
void AppendLogEntries(Database& db, std::vector<LogEntry> entries)
{
    if (entries.empty())
        return;
    const QString ssn = entries.front().ssn, code = entries.front().code;
    // Time, user and version are found once, so entries stored together without a time of their
    // own all get the same one.
    const QDateTime now = Clock::now();
    const QString user = OperatingSystemUser();
    const QString version = ProgramVersion();
    Transaction t(db);
    const auto last = db.rows(
        QStringLiteral("SELECT coalesce(max([Entry]), 0) FROM [Computation Log] WHERE [SSN] = ? AND [SSNId] = ?"),
        { ssn, code });
    // The last number is read once and counted on in memory: after a last entry of 7, the new ones
    // get 8, 9 and so on. Reading and inserting share the transaction.
    qint64 entry = last.empty() ? 0 : last[0][0].toLongLong();
    std::vector<QVariantList> rows;
    rows.reserve(entries.size());
    for (LogEntry& e : entries) {
        if (!e.when.isValid())
            e.when = now;
        // The values must stand in the order of the column list in the INSERT below.
        rows.push_back({ ++entry, e.when.toUTC().toString(Qt::ISODateWithMs), e.user.isEmpty() ? user : e.user,
            e.version.isEmpty() ? version : e.version, e.action, ssn, code, changesJson(e.changes), e.ratesFingerprint,
            nullable(e.totalOwedBefore), nullable(e.totalOwedAfter) });
    }
    db.insertRows(QStringLiteral("INSERT INTO [Computation Log] ([Entry],[Logged At],[OS User],[Program Version],"
                                 "[Action],[SSN],[SSNId],[Changes],[Rates Fingerprint],[Total Owed Before],"
                                 "[Total Owed After]) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
        rows);
    t.commit();
}

// The row of the highest pay period holds the record's total. No rows give no value, while a NULL
// total in an existing row reads as 0.
std::optional<double> StoredTotalOwed(Database& db, const QString& ssn, const QString& code)
{
    const auto r = db.rows(QStringLiteral("SELECT [Total Owed] FROM [Back Pay] WHERE [SSN] = ? AND [SSNId] = ? "
                                          "ORDER BY [Pay Period] DESC LIMIT 1"),
        { ssn, code });
    if (r.empty())
        return std::nullopt;
    return r[0][0].toDouble();
}

// Call it after the record's rows are written, because the new total is read from the database
// here; the old total must be fetched by the caller beforehand. After a deletion no row is left
// and the new total stays unset. Passing rates marks the entry as a computation, which ends the
// not recalculated state, so pass them only when interest was computed with them.
LogEntry LogRecordAction(Database& db, LogAction action, const QString& ssn, const QString& code,
    std::optional<double> totalOwedBefore, std::vector<FieldChange> changes, const RateTable* rates)
{
    LogEntry e = MakeLogEntry(action, ssn, code);
    e.totalOwedBefore = totalOwedBefore;
    e.totalOwedAfter = StoredTotalOwed(db, ssn, code);
    e.changes = std::move(changes);
    if (rates)
        e.ratesFingerprint = RatesFingerprint(*rates);
    return AppendLogEntry(db, e);
}

std::vector<LogEntry> RecordHistory(Database& db, const QString& ssn, const QString& code)
{
    std::vector<LogEntry> out;
    // An older file opened read-only could not be given the table: no history.
    if (!db.hasTable(QStringLiteral("Computation Log")))
        return out;
    db.forEach(QStringLiteral("SELECT [Entry],[Logged At],[OS User],[Program Version],[Action],[Changes],"
                              "[Rates Fingerprint],[Total Owed Before],[Total Owed After] FROM [Computation Log] "
                              "WHERE [SSN] = ? AND [SSNId] = ? ORDER BY [Entry]"),
        { ssn, code }, [&](const QSqlQuery& q) {
            LogEntry e;
            e.entry = q.value(0).toLongLong();
            // Stored in UTC with its mark, so the value read back is the same instant whatever the
            // local time zone.
            e.when = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
            e.user = q.value(2).toString();
            e.version = q.value(3).toString();
            e.action = q.value(4).toString();
            e.ssn = ssn;
            e.code = code;
            e.changes = changesFromJson(q.value(5).toString());
            e.ratesFingerprint = q.value(6).toString();
            e.totalOwedBefore = optionalNumber(q.value(7));
            e.totalOwedAfter = optionalNumber(q.value(8));
            out.push_back(e);
        });
    return out;
}

// Returns the newest entry of any action except a deletion, whether or not it has a fingerprint. A
// deletion is passed over and does not end the search, unlike in NotRecalculatedSince.
std::optional<LogEntry> LastComputationEntry(Database& db, const QString& ssn, const QString& code)
{
    const std::vector<LogEntry> all = RecordHistory(db, ssn, code);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->action != LogActionText(LogAction::Deleted))
            return *it;
    return std::nullopt;
}

namespace
{

// Hours changed from nothing to 10 reads Hours: - -> 10; the dash keeps an empty value visible.
QString changesText(const std::vector<FieldChange>& changes)
{
    QStringList parts;
    for (const FieldChange& c : changes)
        parts << c.field + QStringLiteral(": ") + (c.before.isEmpty() ? QStringLiteral("-") : c.before)
                + QStringLiteral(" -> ") + (c.after.isEmpty() ? QStringLiteral("-") : c.after);
    return parts.join(QStringLiteral("; "));
}

// History times are shown in UTC and say so, whereas the dates in the notices above are local
// days; near midnight the two can differ by a day.
QString whenText(const QDateTime& when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC");
}

} // namespace

// Each row must follow the order of the eight captions. A missing total leaves its cell empty
// here, and the fingerprint is cut to its first 16 of 64 digits, enough to compare by eye. The
// text for an empty history is set in any case; the caller can tell by the rows whether it
// applies.
HistoryTable HistoryTableText(const QString& ssn, const QString& code, const std::vector<LogEntry>& entries)
{
    HistoryTable t;
    t.title = QStringLiteral("History of %1 %2").arg(ssn, code);
    t.captions = { QStringLiteral("When"), QStringLiteral("User"), QStringLiteral("Version"), QStringLiteral("Action"),
        QStringLiteral("Total Owed Before"), QStringLiteral("Total Owed After"), QStringLiteral("Rates"),
        QStringLiteral("Changes") };
    for (const LogEntry& e : entries)
        t.rows.push_back(
            { whenText(e.when), e.user, e.version, e.action, e.totalOwedBefore ? amount(e.totalOwedBefore) : QString(),
                e.totalOwedAfter ? amount(e.totalOwedAfter) : QString(), e.ratesFingerprint.left(16),
                changesText(e.changes) });
    t.emptyText = QStringLiteral("No change of this record has been logged.");
    return t;
}

QString LogEntryText(const LogEntry& e)
{
    QString line = whenText(e.when) + QStringLiteral("  ") + e.user + QStringLiteral("  ") + e.version
        + QStringLiteral("  ") + e.action;
    // One known total is enough for this part; the other then shows as a dash, so a first
    // computation reads - -> followed by the new total.
    if (e.totalOwedBefore || e.totalOwedAfter)
        line += QStringLiteral("  Total Owed ") + amount(e.totalOwedBefore) + QStringLiteral(" -> ")
            + amount(e.totalOwedAfter);
    if (!e.ratesFingerprint.isEmpty())
        line += QStringLiteral("  rates ") + e.ratesFingerprint.left(16);
    if (!e.changes.empty())
        line += QStringLiteral("  [") + changesText(e.changes) + QLatin1Char(']');
    return line;
}
