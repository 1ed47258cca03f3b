#pragma once
// Access to the database: an SQLite file, or a PostgreSQL database named by
// a postgresql:// URI. A Database is a handle on the one connection kept per
// location: handles on the same location share it (so an action that opens
// the database in several places still runs in one transaction), and the
// connection closes when the last handle goes. Every statement binds its
// values as parameters. Statements are written in SQLite's form; the dialect
// of the engine (store/SqlDialect.h) turns them into the server's.

#include "store/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// An error of the database engine, carrying the engine's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), msg(message) {}
    QString msg;
};

// The connection to the database server was lost: whatever the action had
// written is not stored (the server rolls an unfinished transaction back).
// Once the action's transaction has ended, the next statement on any handle
// connects again.
class ConnectionLost : public DbError {
public:
    using DbError::DbError;
};

// Another session held what the statement needed (a busy file, a deadlock, a
// serialisation failure): the action was rolled back, and running it again
// may well succeed.
class DbBusy : public DbError {
public:
    using DbError::DbError;
};

class Database {
public:
    // Shared: the connection of the location kept for the process. Own: a
    // connection of this handle alone (another session, as another
    // workstation would have).
    enum class Connection { Shared, Own };
    // Opens an existing file, or connects to the database a URI names; a
    // missing or unreadable file, or a server that cannot be reached, throws
    // DbError.
    explicit Database(const QString& path, Connection connection = Connection::Shared);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new database file from the schema and fills [Interest Rate]
    // from a rate file (CSV "Effective Date,Leap Year,Interest Rate", dates
    // MM/DD/YYYY). Refuses an existing file. Throws DbError on failure and
    // leaves no file behind. Given a URI, creates the tables in the (existing,
    // empty) server database in one transaction, and refuses a database that
    // already holds them.
    static void createFile(const QString& path, const QString& schemaSql, const QString& ratesCsv);
    // The shipped schema of an engine.
    static QString shippedSchema(SqlEngine engine = SqlEngine::SQLite);
    // Creates the tables and indexes of the shipped schema of this engine, as
    // a new database gets them, inside the transaction that is open (throws
    // DbError outside one). The rate table stays empty.
    void createTables();
    static QString shippedRates();

    const QString& path() const { return m_path; }
    // Whether the database's user may change records: false for a server
    // role without the right to insert, change and delete the rows of the
    // record tables (an auditor's SELECT-only role), learned when it
    // connected. True for a file (whether the file itself can be written is
    // the caller's matter).
    bool canWrite() const;
    // True when the database has a table of that name (without regard to case).
    bool hasTable(const QString& name) const;
    const SqlDialect& dialect() const;
    // The Qt connection, for what the statements above do not cover.
    QSqlDatabase connection() const;

    // The catalogue: the real spelling of a table named in any case (empty
    // when there is none), and its columns in order without the row key.
    QString tableName(const QString& anyCase);
    QStringList columnNames(const QString& table);

    // Statements that return no rows. Returns the number of rows changed.
    // On SQLite they are bound and run by SQLite itself (SqliteWrite.h).
    int exec(const QString& sql, const QVariantList& params = {});
    // Inserts `rows` with `insertSql`, an INSERT of one row with a "?" for
    // each value, in the order given. On the server many rows go in one
    // statement (one round trip instead of one per row); on SQLite each row
    // runs the prepared statement. The values are bound as exec binds them.
    //
    // Behind: on the server, the rows may still be going in when this
    // returns, so that the program can go on with work of its own meanwhile.
    // Whatever is done next on the connection (any statement, a commit, a
    // savepoint's end) first waits for them and throws if they failed.
    enum class Wait { Now, Behind };
    void insertRows(const QString& insertSql, const std::vector<QVariantList>& rows, Wait wait = Wait::Now);
    // A statement without parameters that the server cannot prepare (schema
    // changes, table locks); runs at once, not kept.
    void command(const QString& sql);
    // Statements that return rows: each row's values, in order.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    // Streams rows to `f` without holding them.
    void forEach(const QString& sql, const QVariantList& params,
                 const std::function<void(const QSqlQuery&)>& f);
    // A prepared statement kept for repeated use on this connection.
    QSqlQuery& prepared(const QString& sql);
    void run(QSqlQuery& q, const QVariantList& params);
    qint64 lastInsertRowId();

    // Transactions nest: only the outermost begins and commits; a rollback at
    // any depth rolls back the whole.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // A read of several statements that must agree with each other: every
    // statement on the connection until endRead() sees the database as it was
    // at the first of them, whatever other sessions commit meanwhile. Inside
    // an open transaction they nest (the outer one decides). Nothing may be
    // written inside a read: begin() there throws DbError. See ReadSnapshot.
    void beginRead();
    void endRead();

    // Savepoints inside an open transaction: a part of it that can be undone
    // on its own. Transactions begun inside a savepoint nest in it, and one of
    // them rolling back condemns only the part: rollbackToSavepoint() undoes
    // the part and the outer transaction goes on. Savepoints nest.
    void savepoint();            // throws DbError outside a transaction
    void releaseSavepoint();     // keeps the part (throws when it was condemned)
    void rollbackToSavepoint();  // undoes the part

    // The message of a failed connection to the server of `location`, from
    // the driver's text.
    static QString connectFailureText(const QString& driverText, const QString& location);
    // The message of a lost connection to the server of `location`.
    static QString connectionLostText(const QString& location);
    // The message of a statement another session held up (a deadlock, a
    // serialisation failure) after the action was rolled back.
    static QString busyText();

    // Hook for tests: called before each write statement runs; may throw.
    static std::function<void(const QString& sql)>& writeHook();
    // Hook for tests: called before each statement that returns rows runs.
    static std::function<void(const QString& sql)>& readHook();

    struct Shared;

private:
    void runBound(QSqlQuery& q, const QVariantList& params);
    // exec() of a statement prepared from `sql`.
    int execPrepared(QSqlQuery& q, const QString& sql, const QVariantList& params);
    // Throws for a failed statement: ConnectionLost when the server's
    // connection is gone (the connection is then dropped, so that the next
    // handle connects again), else DbError with the engine's text.
    [[noreturn]] void fail(const QSqlError& e);
    // A lost connection: throws ConnectionLost inside the action that lost
    // it; outside any action, connects again. First waits for rows still
    // going in (insertRows ... Wait::Behind), and throws if they failed.
    void reconnectIfLost();
    // Waits for rows still going in; a failure is thrown when `report`,
    // otherwise left (the transaction or its part is being undone anyway).
    void settle(bool report = true);
    // A statement that needs no open transaction met a connection the server
    // had closed meanwhile (a restart, an idle timeout): it connects again
    // and runs `f` once more. Inside a transaction the loss is thrown.
    template <class F> auto again(F&& f) -> decltype(f());

    QString m_path;
    bool m_own = false;
    std::shared_ptr<Shared> m_shared;
};

// RAII guard around a part of a transaction: a savepoint in the constructor,
// rolled back to in the destructor unless release() was called.
class Savepoint {
public:
    explicit Savepoint(Database& db) : m_db(db) { m_db.savepoint(); }
    ~Savepoint()
    {
        if (!m_done) {
            try {
                m_db.rollbackToSavepoint();
            } catch (...) {
            }
        }
    }
    void release()
    {
        m_done = true;
        m_db.releaseSavepoint();
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

// RAII guard around what one command or one preview shows of a record (its
// pay periods, its report rows, its history): one read transaction on the
// location's shared connection, so that every Database handle on the same
// location reads the same moment until the guard goes. Holds no lock that
// stops a writer on the server or on an SQLite file in WAL mode; keep it no
// longer than the reading takes (never while a window waits for the user).
class ReadSnapshot {
public:
    explicit ReadSnapshot(const QString& location)
        : m_owned(std::make_unique<Database>(location))
        , m_db(*m_owned)
    {
        m_db.beginRead();
    }
    explicit ReadSnapshot(Database& db)
        : m_db(db)
    {
        m_db.beginRead();
    }
    ~ReadSnapshot()
    {
        try {
            m_db.endRead();
        } catch (...) {
        }
    }
    Database& db() { return m_db; }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    std::unique_ptr<Database> m_owned;
    Database& m_db;
};

// RAII guard around an action that writes: begins in the constructor, rolls
// back in the destructor unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};
