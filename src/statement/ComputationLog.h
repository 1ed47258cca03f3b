#pragma once
// The history of a record: table [Computation Log], one row per action that
// changed it, kept when the record is deleted. An entry says when (UTC), who
// (the operating-system user), with which program version, the action, the
// fields it changed with their old and new values, a fingerprint of the rate
// table the computation used, and Total Owed before and after.
//
// AppendLogEntry writes inside the caller's transaction, so that an action
// and its entry are stored together or not at all.

#include "core/rates/RateTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Database;

enum class LogAction {
    Created,
    PeriodAdded,
    FinalPeriod,
    Recalculated,
    FactorChanged,
    StopDateChanged,
    Deleted,
    ImportedBySettlement,
    AmountsChanged,
    PaymentDateSet,
};

// "created", "period added", "final period", "recalculated", "factor
// changed", "stop date changed", "deleted", "imported by group settlement",
// "amounts changed" (edits of a stored period written without a
// recalculation).
QString LogActionText(LogAction a);

struct FieldChange {
    QString field;
    QString before;
    QString after;
    bool operator==(const FieldChange& o) const { return field == o.field && before == o.before && after == o.after; }
};

struct LogEntry {
    qint64 entry = 0; // order of writing within the record, from 1; set by AppendLogEntry
    QDateTime when; // set by AppendLogEntry (Clock::now) when invalid
    QString user; // set by AppendLogEntry when empty
    QString version; // set by AppendLogEntry when empty
    QString action; // LogActionText
    QString ssn, code;
    std::vector<FieldChange> changes;
    QString ratesFingerprint; // empty when the action computed nothing
    std::optional<double> totalOwedBefore, totalOwedAfter;
};

LogEntry MakeLogEntry(LogAction action, const QString& ssn, const QString& code);

// Appends the entry (numbering it and filling when, user and version) and
// returns it as stored. Throws DbError.
LogEntry AppendLogEntry(Database& db, LogEntry e);
// Appends several entries of one record (SSN and code of the first) at once,
// numbered on from its last entry, in the caller's transaction or one of
// their own. Throws DbError.
void AppendLogEntries(Database& db, std::vector<LogEntry> entries);

// The record's Total Owed as its last row (by Pay Period) holds it; nullopt
// when the record has no rows.
std::optional<double> StoredTotalOwed(Database& db, const QString& ssn, const QString& code);

// The entry of an action on a record, appended: Total Owed after is read
// from the database as the action left it, the fingerprint taken of `rates`
// when the action computed (null: it did not). Call inside the action's
// transaction, after its writes.
LogEntry LogRecordAction(Database& db, LogAction action, const QString& ssn, const QString& code,
    std::optional<double> totalOwedBefore, std::vector<FieldChange> changes, const RateTable* rates);

// Every entry of the record, oldest first. Throws DbError.
std::vector<LogEntry> RecordHistory(Database& db, const QString& ssn, const QString& code);

// The record's last entry of an action that computed its figures (every
// action but a deletion), if any.
std::optional<LogEntry> LastComputationEntry(Database& db, const QString& ssn, const QString& code);

// The user the program runs as (USER, else LOGNAME, else USERNAME, else the
// account of the process); never empty.
QString OperatingSystemUser();
// The full name of the account the program runs as (from the system's user
// database), else OperatingSystemUser().
QString OperatingSystemUserName();
QString ProgramVersion();

// SHA-256 (hex) of the rate table: each entry's ISO effective date, leap flag
// and annual rate, one line each, in table order. Two computations with the
// same fingerprint used the same rates.
QString RatesFingerprint(const RateTable& rates);

// One line of text per entry, for the command-line companion, the history
// window and the statement:
//   "2026-12-15 06:30 UTC  jdoe  1.0.1  recalculated  Total Owed 1,001.92 ->
//    1,003.07  rates 3f9a0c1b2d4e5f60  [Day Back Pay Stops: 03/31/1999 -> ...]"
QString LogEntryText(const LogEntry& e);

// The record's payment date: the "Payment Date" of its newest "payment date
// set" entry (nothing when none was set, or when it was cleared).
std::optional<QDate> PaymentDateOf(const std::vector<LogEntry>& history);

// The entry's action in words: "Recalculated on 12/15/2026 by jdoe".
QString LastActionText(const LogEntry& e);

// The day of the first change (amounts, stop date or factor stored without
// computing) after the record's last computation, from its history, oldest
// entry first; nothing when its figures follow from its entries.
std::optional<QDate> NotRecalculatedSince(const std::vector<LogEntry>& history);

// What the reports print of such a record, and the statement's refusal.
QString NotRecalculatedWarning(const QDate& since);
QString NotRecalculatedRefusal(const QDate& since);
// What the search lists show beside such a record: "(not recalculated since
// 12/15/2026)"; and the question asked when it is opened for editing.
QString NotRecalculatedMark(const QDate& since);
QString NotRecalculatedQuestion(const QDate& since);

// Every record that NotRecalculatedSince finds changed after its last
// computation, read in one statement (SSN and code order), with the name of
// its first pay period: for lists of many records, which cannot read each
// record's history. Only the entries after each record's last computation
// (an entry that names its rates, or a deletion) are read, and of those only
// the changes. Throws DbError.
struct NotRecalculatedRecord {
    QString name, ssn, code;
    QDate since;
};
std::vector<NotRecalculatedRecord> RecordsNotRecalculated(Database& db);

// The history as a table of texts for the history window: captions and one
// row per entry (when, user, version, action, Total Owed before and after,
// rates fingerprint shortened, the changes), oldest first.
struct HistoryTable {
    QString title; // "History of 123-45-6789 A"
    QStringList captions;
    std::vector<QStringList> rows;
    QString emptyText;
};
HistoryTable HistoryTableText(const QString& ssn, const QString& code, const std::vector<LogEntry>& entries);
