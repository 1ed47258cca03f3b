#include "store/Database.h"
#include "store/DbDamaged.h"

#include "common/PrivateFiles.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "store/PgCopy.h"
#include "store/SqliteFile.h"
#include "store/SqliteWrite.h"
#include "store/SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QTextStream>
#include <QUrl>
#include <QUuid>
#include <map>
#include <unordered_map>

struct Database::Shared {
    QString connectionName;
    QString key;        // of the registry; empty when not shared
    bool lost = false;  // the server's connection is gone
    bool writable = true; // the role may change the records (learned on connect)
    const SqlDialect* dialect = &SqlDialect::of(SqlEngine::SQLite);
    int depth = 0;
    bool failed = false;
    bool reading = false;  // the outermost transaction is a read (beginRead)
    bool rowsBehind = false;  // a COPY sent without waiting for its end
    struct Mark {
        int depth;
        bool failed;
    };
    std::vector<Mark> savepoints;  // open savepoints, innermost last
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
    ~Shared()
    {
        if (rowsBehind) {
            rowsBehind = false;
            PgCopyFinish(db(), nullptr);
        }
        {
            // The driver frees each prepared statement on the server and says
            // on the terminal when it could not: the connection is closing
            // anyway, and a lost one has been told already.
            const QtMessageHandler told
                = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
            statements.clear();
            qInstallMessageHandler(told);
        }
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }
};

namespace {

std::map<QString, std::weak_ptr<Database::Shared>>& registry()
{
    static std::map<QString, std::weak_ptr<Database::Shared>> r;
    return r;
}

QString errorText(const QSqlError& e)
{
    QString t = e.driverText();
    QString d = e.databaseText();
    if (!d.isEmpty())
        return d;
    return t.isEmpty() ? e.text() : t;
}

// SQLite's codes of a damaged file: SQLITE_CORRUPT and SQLITE_NOTADB, with
// their extended forms.
bool isDamageCode(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xff) == 11 || (code & 0xff) == 26);
}

bool isWrite(const QString& sql)
{
    QString s = sql.trimmed().left(8).toUpper();
    return s.startsWith(QLatin1String("INSERT")) || s.startsWith(QLatin1String("UPDATE"))
        || s.startsWith(QLatin1String("DELETE"));
}

// The statements of a schema script, comment lines dropped.
QStringList schemaStatements(const QString& schemaSql)
{
    QStringList out;
    for (const QString& stmt : schemaSql.split(QLatin1Char(';'))) {
        QString s;
        for (const QString& l : stmt.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--")))
                s += l + QLatin1Char('\n');
        if (!s.trimmed().isEmpty())
            out << s;
    }
    return out;
}

// A database made by an earlier version lacks the tables added since: each
// table of the engine's shipped schema that the database does not have is
// created, with its indexes, in one transaction, so that opening an older
// file or server database brings it up to date and keeps its rows. Only a
// database of this program (one with [Back Pay]) is touched. One that cannot
// take them (a read-only file, a server user without the right to create
// tables) is left as it is; it can still be read, and an action that needs a
// missing table reports the error.
void addMissingTables(QSqlDatabase& db, const SqlDialect& dialect)
{
    static const QRegularExpression table(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\\[([^\\]]+)\\]"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("^\\s*CREATE\\s+INDEX\\s.*\\sON\\s+\\[([^\\]]+)\\]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList have;
    for (const QString& t : db.tables())
        have << t.toLower();
    if (!have.contains(QStringLiteral("back pay")))
        return; // not a file of this program: left alone
    QStringList todo;
    QStringList created;
    for (const QString& stmt : schemaStatements(Database::shippedSchema(dialect.engine()))) {
        const auto t = table.match(stmt);
        const auto i = index.match(stmt);
        if (t.hasMatch() && !have.contains(t.captured(1).toLower())) {
            todo << stmt;
            created << t.captured(1).toLower();
        } else if (i.hasMatch() && created.contains(i.captured(1).toLower())) {
            todo << stmt;
        }
    }
    if (todo.isEmpty())
        return;
    QSqlQuery q(db);
    if (!q.exec(dialect.beginSql()))
        return;
    for (const QString& stmt : todo) {
        if (!q.exec(dialect.translate(stmt))) {
            q.exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        q.exec(QStringLiteral("ROLLBACK"));
}

// A database made before the rate table refused a second row for one
// effective date gets the index that refuses it, unless it holds such rows
// already (RateRows.h finds them, and the commands say where); a database
// that cannot take it (read-only) is left as it is.
void addRateDateIndex(QSqlDatabase& db, const SqlDialect& dialect)
{
    bool ours = false;
    for (const QString& t : db.tables())
        ours = ours || t.compare(QStringLiteral("Interest Rate"), Qt::CaseInsensitive) == 0;
    if (!ours)
        return;
    const QString name = QStringLiteral("Interest Rate Effective Date");
    QSqlQuery q(db);
    q.prepare(dialect.isServer() ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = ?")
                                 : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(name);
    if (!q.exec() || q.next())
        return;
    q.finish();
    if (!q.exec(dialect.translate(QStringLiteral("SELECT 1 FROM [Interest Rate] GROUP BY [Effective Date] "
                                                 "HAVING count(*) > 1 LIMIT 1")))
        || q.next())
        return;
    q.finish();
    q.exec(dialect.translate(QStringLiteral("CREATE UNIQUE INDEX [Interest Rate Effective Date] ON [Interest Rate] "
                                            "([Effective Date])")));
}

// Whether the role may change records: insert, change and delete rows of
// [Back Pay] and [Report], and add to the history. A table the database does
// not have yet asks nothing.
bool roleCanWrite(QSqlDatabase& db)
{
    QSqlQuery q(db);
    const bool asked = q.exec(QStringLiteral(
        "SELECT coalesce(bool_and(has_table_privilege(t.oid, p.priv)), true) "
        "FROM (VALUES ('\"Back Pay\"', 'INSERT'), ('\"Back Pay\"', 'UPDATE'), ('\"Back Pay\"', 'DELETE'), "
        "('\"Report\"', 'INSERT'), ('\"Report\"', 'DELETE'), ('\"Computation Log\"', 'INSERT')) AS p(tab, priv) "
        "JOIN LATERAL (SELECT to_regclass(p.tab) AS oid) t ON t.oid IS NOT NULL"));
    const bool can = !asked || !q.next() || q.value(0).toBool();
    q.finish();
    return can;
}

QString registryKey(const QString& location)
{
    return SqlDialect::isServerUri(location) ? location.trimmed() : QFileInfo(location).absoluteFilePath();
}

std::shared_ptr<Database::Shared> openServer(const QString& uri)
{
    const QString problem = SqlDialect::uriProblem(uri);
    if (!problem.isEmpty())
        throw DbError(problem);
    const SqlDialect& dialect = SqlDialect::of(SqlEngine::PostgreSQL);
    if (!QSqlDatabase::isDriverAvailable(dialect.driver()))
        throw DbError(QStringLiteral("this program cannot reach a PostgreSQL server: the PostgreSQL driver of Qt SQL "
                                     "is not installed (Debian package libqt6sql6-psql)"));
    auto sp = std::make_shared<Database::Shared>();
    sp->dialect = &dialect;
    sp->connectionName = QStringLiteral("qm-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driver(), sp->connectionName);
    // The URI's parts as libpq's keywords; the password, if any is needed,
    // comes from libpq's password file, service file or environment.
    const QUrl url(uri.trimmed());
    db.setDatabaseName(url.path().mid(1));
    db.setHostName(url.host());
    db.setUserName(url.userName());
    db.setPort(url.port());
    db.setConnectOptions(SqlDialect::connectOptions(uri));
    if (!db.open())
        throw DbError(Database::connectFailureText(errorText(db.lastError()), uri));
    return sp;
}

std::shared_ptr<Database::Shared> openShared(const QString& path, bool create, bool shared = true)
{
    QString key = registryKey(path);
    auto& reg = registry();
    auto it = reg.find(key);
    if (shared && it != reg.end()) {
        if (auto sp = it->second.lock())
            return sp;
    }
    if (SqlDialect::isServerUri(path)) {
        auto sp = openServer(path);
        QSqlDatabase db = sp->db();
        addMissingTables(db, *sp->dialect);
        addRateDateIndex(db, *sp->dialect);
        sp->writable = roleCanWrite(db);
        if (shared) {
            sp->key = key;
            reg[key] = sp;
        }
        return sp;
    }
    auto sp = std::make_shared<Database::Shared>();
    sp->connectionName = QStringLiteral("qm-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sp->connectionName);
    // The URI form with mode=rw makes SQLite refuse a missing file instead of
    // creating an empty one.
    QUrl url = QUrl::fromLocalFile(key);
    url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        QString msg = errorText(db.lastError());
        if (msg.isEmpty())
            msg = QStringLiteral("unable to open database file");
        throw DbError(msg + QStringLiteral(": ") + path);
    }
    // Reading the catalogue tells a damaged or foreign file at once.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError e = q.lastError();
        q.finish();
        db.close();
        // A file that is no database at all is told as such, not as damaged.
        if (isDamageCode(e) && (e.nativeErrorCode().toInt() & 0xff) != 26)
            throw DbDamaged(path);
        throw DbError(errorText(e) + QStringLiteral(": ") + path);
    }
    q.finish();
    if (!create) {
        SqliteFile::configure(db, key);
        addMissingTables(db, *sp->dialect);
        addRateDateIndex(db, *sp->dialect);
    }
    if (shared)
        reg[key] = sp;
    return sp;
}

}  // namespace

std::function<void(const QString&)>& Database::writeHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(const QString&)>& Database::readHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

Database::Database(const QString& path, Connection connection) : m_path(path)
{
    if (!SqlDialect::isServerUri(path) && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("unable to open database file: ") + path);
    m_own = connection == Connection::Own;
    m_shared = openShared(path, false, !m_own);
}

QSqlDatabase Database::connection() const
{
    // What is done through it must not find rows still going in.
    const_cast<Database*>(this)->settle();
    return m_shared->db();
}

Database::~Database() = default;

bool Database::canWrite() const
{
    return m_shared->writable;
}

QString Database::busyText()
{
    return QStringLiteral("Another workstation was changing the same records at the same moment, and the database "
                          "server stopped this action to let the other one finish.  Nothing was stored; run it again.");
}

template <class F> auto Database::again(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const ConnectionLost&) {
        if (!m_shared->lost || m_shared->depth > 0)
            throw;
        reconnectIfLost();
        return f();
    }
}

QString Database::connectFailureText(const QString& driverText, const QString& location)
{
    QString msg = driverText.trimmed();
    if (msg.startsWith(QLatin1String("fe_sendauth: ")))
        msg = msg.mid(13);
    if (msg.isEmpty())
        msg = QStringLiteral("could not connect to the server");
    msg += QStringLiteral(" (") + SqlDialect::describe(location) + QLatin1Char(')');
    // The program never asks for a password: libpq reads it from the files.
    if (msg.contains(QLatin1String("no password supplied")))
        msg += QStringLiteral(".  The server asks for a password: put it in ~/.pgpass (one line "
                              "HOST:PORT:DATABASE:USER:PASSWORD, readable by you alone: chmod 600 ~/.pgpass), or "
                              "in the service file ~/.pg_service.conf.");
    return msg;
}

QString Database::connectionLostText(const QString& location)
{
    return QStringLiteral("The connection to the database server was lost (%1).  Nothing of the action in progress "
                          "was stored; the next action connects again.")
        .arg(SqlDialect::describe(location));
}

void Database::settle(bool report)
{
    Shared& sh = *m_shared;
    if (!sh.rowsBehind)
        return;
    sh.rowsBehind = false;
    QSqlError e;
    if (PgCopyFinish(sh.db(), &e) == PgCopyOutcome::Failed && report)
        fail(e);
}

void Database::reconnectIfLost()
{
    settle();
    if (!m_shared->lost)
        return;
    if (m_shared->depth > 0)
        throw ConnectionLost(connectionLostText(m_path));
    m_shared = openShared(m_path, false, !m_own);
}

void Database::fail(const QSqlError& e)
{
    Shared& sh = *m_shared;
    if (sh.dialect->isServer() && !sh.lost) {
        // A statement the server refused leaves the connection answering (at
        // worst that the transaction is aborted); a lost one answers nothing.
        // One the driver knows to be closed is not asked (it would say so on
        // the terminal).
        QSqlDatabase conn = sh.db();
        bool gone = !conn.isOpen();
        if (!gone) {
            QSqlQuery probe(conn);
            gone = !probe.exec(QStringLiteral("SELECT 1"))
                && probe.lastError().nativeErrorCode() != QLatin1String("25P02");
        }
        if (gone) {
            sh.lost = true;
            auto& reg = registry();
            auto it = reg.find(sh.key);
            if (!sh.key.isEmpty() && it != reg.end() && it->second.lock().get() == &sh)
                reg.erase(it);
        }
    }
    if (sh.lost)
        throw ConnectionLost(connectionLostText(m_path));
    if (sh.dialect->isBusy(e.nativeErrorCode()))
        throw DbBusy(errorText(e));
    if (!sh.dialect->isServer() && isDamageCode(e))
        throw DbDamaged(m_path);
    throw DbError(errorText(e));
}

QSqlQuery& Database::prepared(const QString& sql)
{
    reconnectIfLost();
    auto it = m_shared->statements.find(sql);
    if (it != m_shared->statements.end())
        return *it->second;
    auto q = std::make_unique<QSqlQuery>(m_shared->db());
    q->setForwardOnly(true);
    if (!q->prepare(m_shared->dialect->translate(sql)))
        fail(q->lastError());
    QSqlQuery& ref = *q;
    m_shared->statements.emplace(sql, std::move(q));
    return ref;
}

void Database::run(QSqlQuery& q, const QVariantList& params)
{
    if (writeHook() && isWrite(q.lastQuery()))
        writeHook()(q.lastQuery());
    runBound(q, params);
}

void Database::runBound(QSqlQuery& q, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, m_shared->dialect->bindable(params[i]));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        fail(e);
    }
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    return execPrepared(prepared(sql), sql, params);
}

int Database::execPrepared(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    if (writeHook() && isWrite(sql))
        writeHook()(sql);
    std::optional<int> changed;
    try {
        changed = RunSqliteWrite(q, params);
    } catch (const DbDamaged&) {
        throw DbDamaged(m_path);
    }
    if (changed)
        return *changed;
    runBound(q, params);
    int n = q.numRowsAffected();
    q.finish();
    return n;
}

void Database::insertRows(const QString& insertSql, const std::vector<QVariantList>& rows, Wait wait)
{
    if (rows.empty())
        return;
    if (!m_shared->dialect->isServer()) {
        // The statement is found once for all the rows.
        QSqlQuery& q = prepared(insertSql);
        for (const QVariantList& r : rows)
            execPrepared(q, insertSql, r);
        return;
    }
    // COPY where it can be used: the rows go as plain text, which the server
    // reads far faster than the values of a statement.
    const QString sql = m_shared->dialect->translate(insertSql);
    const qsizetype into = sql.indexOf(QStringLiteral("INSERT INTO "));
    const qsizetype valuesAt = sql.lastIndexOf(QStringLiteral(" VALUES"));
    if (into == 0 && valuesAt > into) {
        reconnectIfLost();
        QSqlError e;
        const auto hook = [&insertSql] {
            if (writeHook())
                writeHook()(insertSql);
        };
        switch (PgCopyRows(m_shared->db(), sql.mid(12, valuesAt - 12), rows, &e, hook, wait == Wait::Now)) {
        case PgCopyOutcome::Done:
            m_shared->rowsBehind = wait == Wait::Behind;
            return;
        case PgCopyOutcome::Failed:
            fail(e);
        case PgCopyOutcome::NotApplicable:
            break;
        }
    }
    // INSERT ... VALUES (?,...),(?,...): as many rows per statement as stay
    // well under the server's 65535 parameters, in chunks of equal size so
    // that the few statement texts are prepared once.
    const qsizetype values = insertSql.lastIndexOf(QStringLiteral("VALUES"));
    const QString marks = insertSql.mid(values + 6).trimmed();
    const int width = int(rows.front().size());
    const size_t chunk = size_t(qMax(1, qMin(256, 30000 / qMax(1, width))));
    for (size_t at = 0; at < rows.size(); at += chunk) {
        const size_t n = qMin(chunk, rows.size() - at);
        QString sql = insertSql;
        QVariantList params;
        params.reserve(qsizetype(n) * width);
        for (size_t i = 0; i < n; ++i) {
            if (i > 0)
                sql += QLatin1Char(',') + marks;
            params += rows[at + i];
        }
        exec(sql, params);
    }
}

void Database::command(const QString& sql)
{
    reconnectIfLost();
    QSqlQuery q(m_shared->db());
    if (!q.exec(m_shared->dialect->translate(sql)))
        fail(q.lastError());
}

std::vector<QVariantList> Database::rows(const QString& sql, const QVariantList& params)
{
    std::vector<QVariantList> out;
    forEach(sql, params, [&](const QSqlQuery& q) {
        QVariantList r;
        int n = q.record().count();
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.push_back(q.value(i));
        out.push_back(std::move(r));
    });
    return out;
}

void Database::forEach(const QString& sql, const QVariantList& params,
                       const std::function<void(const QSqlQuery&)>& f)
{
    if (readHook())
        readHook()(sql);
    QSqlQuery* found = nullptr;
    const auto start = [&] {
        found = &prepared(sql);
        run(*found, params);
    };
    // A read outside a transaction connects again after a pause the server
    // ended; a write might have been done, and is never sent twice.
    if (isWrite(sql))
        start();
    else
        again(start);
    QSqlQuery& q = *found;
    try {
        while (q.next())
            f(q);
    } catch (...) {
        // A statement left running would hold its read lock and stop VACUUM,
        // COMMIT of other connections and the compaction.
        q.finish();
        throw;
    }
    // next() is false at the end and on an error (a damaged page): the
    // error is not taken for the end of the rows.
    const QSqlError e = q.lastError();
    q.finish();
    if (e.isValid())
        fail(e);
}

qint64 Database::lastInsertRowId()
{
    if (const std::optional<qint64> id = SqliteLastInsertRowId(m_shared->db()))
        return *id;
    QSqlQuery& q = prepared(m_shared->dialect->lastInsertIdSql());
    run(q, {});
    qint64 id = q.next() ? q.value(0).toLongLong() : -1;
    q.finish();
    return id;
}

void Database::begin()
{
    reconnectIfLost();
    if (m_shared->depth > 0 && m_shared->reading)
        throw DbError(QStringLiteral("nothing can be written inside a read of several statements"));
    if (m_shared->depth > 0) {
        ++m_shared->depth;
        return;
    }
    // Nothing is lost when the connection turns out to be gone here: the
    // action begins on a new one.
    again([this] {
        QSqlQuery q(m_shared->db());
        if (!q.exec(m_shared->dialect->beginSql()))
            fail(q.lastError());
    });
    m_shared->failed = false;
    m_shared->depth = 1;
}

void Database::commit()
{
    if (m_shared->depth <= 0)
        return;
    if (m_shared->depth == 1) {
        // Rows still going in are part of what is committed.
        try {
            settle();
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (--m_shared->depth > 0)
        return;
    m_shared->savepoints.clear();
    m_shared->reading = false;
    QSqlQuery q(m_shared->db());
    // The server answers COMMIT in a transaction a failed statement aborted
    // by rolling it back without an error: such a transaction is never
    // taken for committed.
    if (!m_shared->failed && PgTransactionAborted(m_shared->db()))
        m_shared->failed = true;
    if (m_shared->failed) {
        if (!m_shared->lost)
            q.exec(QStringLiteral("ROLLBACK"));
        if (m_shared->lost)
            throw ConnectionLost(connectionLostText(m_path));
        throw DbError(QStringLiteral("the action was rolled back"));
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError e = q.lastError();
        if (m_shared->db().isOpen()) {
            QSqlQuery r(m_shared->db());
            r.exec(QStringLiteral("ROLLBACK"));
        }
        fail(e);
    }
}

void Database::rollback()
{
    if (m_shared->depth <= 0)
        return;
    if (--m_shared->depth > 0) {
        m_shared->failed = true;
        return;
    }
    m_shared->savepoints.clear();
    m_shared->reading = false;
    settle(false);
    for (auto& s : m_shared->statements)
        s.second->finish();
    // A lost connection's transaction went with it.
    if (m_shared->lost)
        return;
    QSqlQuery q(m_shared->db());
    q.exec(QStringLiteral("ROLLBACK"));
}

void Database::beginRead()
{
    reconnectIfLost();
    if (m_shared->depth++ > 0)
        return;
    m_shared->failed = false;
    m_shared->reading = true;
    QSqlQuery q(m_shared->db());
    if (!q.exec(m_shared->dialect->beginReadSql())) {
        --m_shared->depth;
        m_shared->reading = false;
        fail(q.lastError());
    }
}

void Database::endRead()
{
    if (m_shared->depth <= 0)
        return;
    // Nested in another transaction: that one goes on, whatever this read found.
    if (--m_shared->depth > 0)
        return;
    m_shared->reading = false;
    m_shared->savepoints.clear();
    for (auto& s : m_shared->statements)
        s.second->finish();
    // Nothing was written: ending the read gives up its snapshot and nothing else.
    QSqlQuery q(m_shared->db());
    q.exec(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const
{
    return m_shared->depth > 0;
}

namespace {
QString savepointName(size_t n)
{
    return QStringLiteral("qm_part_") + QString::number(n);
}
}  // namespace

void Database::savepoint()
{
    Shared& sh = *m_shared;
    if (sh.depth <= 0)
        throw DbError(QStringLiteral("a savepoint needs an open transaction"));
    settle();
    QSqlQuery q(sh.db());
    // A lost server connection says so (fail), like any other statement.
    if (!q.exec(QStringLiteral("SAVEPOINT ") + savepointName(sh.savepoints.size() + 1)))
        fail(q.lastError());
    sh.savepoints.push_back({sh.depth, sh.failed});
    ++sh.depth;
    sh.failed = false;
}

void Database::releaseSavepoint()
{
    Shared& sh = *m_shared;
    if (sh.savepoints.empty())
        return;
    try {
        settle();
    } catch (const DbError&) {
        // The part is undone; what failed is told.
        try {
            rollbackToSavepoint();
        } catch (const DbError&) {
        }
        throw;
    }
    if (sh.failed) {
        rollbackToSavepoint();
        if (sh.lost)
            throw ConnectionLost(connectionLostText(m_path));
        throw DbError(QStringLiteral("the action was rolled back"));
    }
    const Shared::Mark mark = sh.savepoints.back();
    QSqlQuery q(sh.db());
    if (!q.exec(QStringLiteral("RELEASE ") + savepointName(sh.savepoints.size()))) {
        const QSqlError e = q.lastError();
        try {
            rollbackToSavepoint();
        } catch (const DbError&) {
            // fail() below says what went wrong first.
        }
        fail(e);
    }
    sh.savepoints.pop_back();
    sh.depth = mark.depth;
    sh.failed = mark.failed;
}

void Database::rollbackToSavepoint()
{
    Shared& sh = *m_shared;
    if (sh.savepoints.empty())
        return;
    const Shared::Mark mark = sh.savepoints.back();
    const QString name = savepointName(sh.savepoints.size());
    sh.savepoints.pop_back();
    sh.depth = mark.depth;
    sh.failed = mark.failed;
    settle(false);
    for (auto& st : sh.statements)
        st.second->finish();
    if (sh.lost) {
        sh.failed = true;
        throw ConnectionLost(connectionLostText(m_path));
    }
    QSqlQuery q(sh.db());
    if (!q.exec(QStringLiteral("ROLLBACK TO ") + name) || !q.exec(QStringLiteral("RELEASE ") + name)) {
        // The part cannot be undone alone: the whole transaction is condemned.
        sh.failed = true;
        fail(q.lastError());
    }
}

const SqlDialect& Database::dialect() const
{
    return *m_shared->dialect;
}

QString Database::tableName(const QString& anyCase)
{
    auto r = rows(dialect().tableNameSql(), {anyCase});
    return r.empty() ? QString() : r[0][0].toString();
}

QStringList Database::columnNames(const QString& table)
{
    QStringList cols;
    for (const QVariantList& r : rows(dialect().columnNamesSql(), {table}))
        cols << r[0].toString();
    return cols;
}

void Database::createTables()
{
    if (m_shared->depth <= 0)
        throw DbError(QStringLiteral("the tables are created inside a transaction"));
    // Comment lines go first: a comment may hold a ";".
    QString text;
    for (const QString& l : shippedSchema(dialect().engine()).split(QLatin1Char('\n')))
        if (!l.trimmed().startsWith(QLatin1String("--")))
            text += l + QLatin1Char('\n');
    for (const QString& stmt : text.split(QLatin1Char(';')))
        if (!stmt.trimmed().isEmpty())
            command(stmt);
}

QString Database::shippedSchema(SqlEngine engine)
{
    QFile f(SqlDialect::of(engine).schemaResource());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString Database::shippedRates()
{
    QFile f(QStringLiteral(":/data/irs-overpayment-rates.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

namespace {

struct RateRow {
    QDate d;
    int leap;
    double rate;
};

std::vector<RateRow> parseRates(const QString& ratesCsv)
{
    std::vector<RateRow> rates;
    const QStringList lines = ratesCsv.split(QLatin1Char('\n'));
    int lineNo = 0;
    for (QString line : lines) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (lineNo == 1 && line.startsWith(QLatin1String("Effective Date")))
            continue;
        // MM/DD/YYYY,LEAP,RATE and, in the shipped table, the rate's source.
        QStringList f = line.split(QLatin1Char(','));
        const bool shape = f.size() == 3 || f.size() == 4;
        auto d = shape ? readDate(f[0]) : std::nullopt;
        auto r = shape ? readLocaleNumber(f[2]) : std::nullopt;
        QString leap = shape ? f[1].trimmed() : QString();
        if (!d || !r || (leap != QLatin1String("0") && leap != QLatin1String("1")))
            throw DbError(QStringLiteral("rate file line %1 is not \"MM/DD/YYYY,0|1,RATE\": %2").arg(lineNo).arg(line));
        rates.push_back({*d, leap.toInt(), *r});
    }
    return rates;
}

// Runs the schema's statements (";"-separated, "--" comment lines) and fills
// the rate table, all in one transaction.
void fillSchemaAndRates(QSqlDatabase db, const SqlDialect& dialect, const QString& schemaSql,
                        const std::vector<RateRow>& rates)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        throw DbError(errorText(q.lastError()));
    try {
        QString text;
        for (const QString& l : schemaSql.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--")))
                text += l + QLatin1Char('\n');
        for (const QString& stmt : text.split(QLatin1Char(';'))) {
            if (stmt.trimmed().isEmpty())
                continue;
            if (!q.exec(dialect.translate(stmt)))
                throw DbError(errorText(q.lastError()));
        }
        QSqlQuery ins(db);
        if (!rates.empty() && !ins.prepare(dialect.translate(QStringLiteral(
                "INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)"))))
            throw DbError(errorText(ins.lastError()));
        for (const RateRow& r : rates) {
            ins.bindValue(0, dateIso(r.d));
            ins.bindValue(1, r.leap);
            ins.bindValue(2, r.rate);
            if (!ins.exec())
                throw DbError(errorText(ins.lastError()));
        }
        ins.finish();
        if (!q.exec(QStringLiteral("COMMIT")))
            throw DbError(errorText(q.lastError()));
    } catch (...) {
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void createOnServer(const QString& uri, const QString& schemaSql, const std::vector<RateRow>& rates)
{
    Database target(uri);
    for (const char* table : {"Back Pay", "Interest Rate", "Report"})
        if (!target.tableName(QString::fromLatin1(table)).isEmpty())
            throw DbError(QStringLiteral("%1 already holds a table \"%2\"; refusing to create the tables again")
                              .arg(SqlDialect::describe(uri), QString::fromLatin1(table)));
    auto shared = openShared(uri, false);
    fillSchemaAndRates(shared->db(), *shared->dialect, schemaSql, rates);
}

}  // namespace

void Database::createFile(const QString& path, const QString& schemaSql, const QString& ratesCsv)
{
    // Parse the rates first so that bad input leaves nothing behind.
    const std::vector<RateRow> rates = parseRates(ratesCsv);
    if (SqlDialect::isServerUri(path)) {
        createOnServer(path, schemaSql, rates);
        return;
    }
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("file already exists: ") + path);
    QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    // The file holds SSNs: owner only from the first byte on (SQLite gives
    // its journal and write-ahead files the mode of the database file).
    QString why;
    if (!PrivateFiles::createEmpty(tmp, &why))
        throw DbError(QStringLiteral("cannot write %1: %2").arg(tmp, why));
    try {
        {
            auto shared = openShared(tmp, true);
            QSqlDatabase db = shared->db();
            fillSchemaAndRates(db, *shared->dialect, schemaSql, rates);
            registry().erase(QFileInfo(tmp).absoluteFilePath());
        }
        if (!QFile::rename(tmp, path))
            throw DbError(QStringLiteral("cannot write ") + path);
    } catch (...) {
        registry().erase(QFileInfo(tmp).absoluteFilePath());
        QFile::remove(tmp);
        throw;
    }
}

bool Database::hasTable(const QString& name) const
{
    for (const QString& t : m_shared->db().tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
