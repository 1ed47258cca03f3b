#pragma once
// Running a prepared statement that returns no rows with SQLite's own
// binding. Qt SQL names a placeholder for every value it binds (a string
// made and looked up per value); a group settlement binds some ten million
// values, so the statements that write go straight to SQLite instead. The
// values are bound exactly as the Qt SQLite driver binds them (the same
// types, texts and NULLs), so what is stored does not change.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

// Runs `q` (prepared on a QSQLITE connection) with `params`. Returns the
// number of rows changed; nullopt when the statement is not a SQLite one (the
// caller then runs it through Qt). Throws DbError with SQLite's message.
std::optional<int> RunSqliteWrite(QSqlQuery& q, const QVariantList& params);

// The rowid of the last row inserted through `db`, when it is a QSQLITE
// connection; nullopt otherwise.
std::optional<qint64> SqliteLastInsertRowId(const QSqlDatabase& db);
