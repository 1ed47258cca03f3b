#pragma once
// Many rows into a table of the server with COPY ... FROM STDIN, through
// libpq on the connection of Qt's PostgreSQL driver. Qt's driver sends bound
// values inside the text of an EXECUTE statement, which the server must parse
// value by value; a group settlement writes some ten million values, and
// COPY's plain rows cost both sides a fraction of that. The values are sent
// as the texts the server reads back to the same stored values as the driver's
// (numbers to their last bit, NULLs where the driver binds NULL), so what is
// stored does not change.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

enum class PgCopyOutcome {
    NotApplicable, // not a connection of Qt's PostgreSQL driver, or a value of
                   // a kind COPY is not used for: nothing was sent
    Done,
    Failed // the server refused the rows (or the connection failed)
};

// Copies `rows` into `target`, a table name with its column list in the
// server's quoting ("Back Pay" ("SSN","Name",...)); each row has a value for
// each column, in order. On Failed, `error` carries the server's message and
// SQLSTATE code (QSqlError::nativeErrorCode); the transaction is then
// aborted, as after any failed statement. `beforeSend` is called once the
// rows are found fit for COPY, before anything is sent; it may throw.
//
// With `wait` false it returns Done once the rows are sent, while the server
// may still be storing them: PgCopyFinish must then be called before anything
// else is sent on the connection, and tells how it ended.
PgCopyOutcome PgCopyRows(const QSqlDatabase& db, const QString& target, const std::vector<QVariantList>& rows,
    QSqlError* error, const std::function<void()>& beforeSend = {}, bool wait = true);
// Waits for the end of a COPY sent without waiting: Done, or Failed with
// `error` set as above.
PgCopyOutcome PgCopyFinish(const QSqlDatabase& db, QSqlError* error);

// A value in COPY's text form, appended to `out`; false for a value of a kind
// not handled (nothing appended). Exposed for tests.
bool PgCopyAppendValue(QByteArray& out, const QVariant& v);

// Whether the server connection's transaction was aborted by a failed
// statement (false for any other connection).
bool PgTransactionAborted(const QSqlDatabase& db);
