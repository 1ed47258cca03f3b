#include "store/Database.h"

#include "common/DateText.h"
#include "common/Numbers.h"
#include "store/SqliteFile.h"
#include "store/SqliteWrite.h"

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
    int depth = 0;
    bool failed = false;
    struct Mark {
        int depth;
        bool failed;
    };
    std::vector<Mark> savepoints;  // open savepoints, innermost last
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
    ~Shared()
    {
        statements.clear();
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

// A file made by an earlier version lacks the tables added since: each table
// of the shipped schema that the file does not have is created, with its
// indexes, so that opening an older file brings it up to date and keeps its
// rows. Only a file of this program (one with [Back Pay]) is touched. A file
// that cannot take them (read-only) is left as it is; it can still be read,
// and an action that needs a missing table reports the error.
void addMissingTables(QSqlDatabase& db)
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
    for (const QString& stmt : schemaStatements(Database::shippedSchema())) {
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
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    for (const QString& stmt : todo) {
        if (!q.exec(stmt)) {
            q.exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        q.exec(QStringLiteral("ROLLBACK"));
}

std::shared_ptr<Database::Shared> openShared(const QString& path, bool create)
{
    QString key = QFileInfo(path).absoluteFilePath();
    auto& reg = registry();
    auto it = reg.find(key);
    if (it != reg.end()) {
        if (auto sp = it->second.lock())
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
        QString msg = errorText(q.lastError());
        q.finish();
        db.close();
        throw DbError(msg + QStringLiteral(": ") + path);
    }
    q.finish();
    if (!create) {
        SqliteFile::configure(db, key);
        addMissingTables(db);
    }
    reg[key] = sp;
    return sp;
}

}  // namespace

std::function<void(const QString&)>& Database::writeHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

Database::Database(const QString& path) : m_path(path)
{
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("unable to open database file: ") + path);
    m_shared = openShared(path, false);
}

Database::~Database() = default;

QSqlQuery& Database::prepared(const QString& sql)
{
    auto it = m_shared->statements.find(sql);
    if (it != m_shared->statements.end())
        return *it->second;
    auto q = std::make_unique<QSqlQuery>(m_shared->db());
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DbError(errorText(q->lastError()));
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
        q.bindValue(i, params[i]);
    if (!q.exec()) {
        QString msg = errorText(q.lastError());
        q.finish();
        throw DbError(msg);
    }
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = prepared(sql);
    if (writeHook() && isWrite(sql))
        writeHook()(sql);
    if (const std::optional<int> changed = RunSqliteWrite(q, params))
        return *changed;
    runBound(q, params);
    int n = q.numRowsAffected();
    q.finish();
    return n;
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
    QSqlQuery& q = prepared(sql);
    run(q, params);
    try {
        while (q.next())
            f(q);
    } catch (...) {
        // A statement left running would hold its read lock and stop VACUUM,
        // COMMIT of other connections and the compaction.
        q.finish();
        throw;
    }
    q.finish();
}

qint64 Database::lastInsertRowId()
{
    QSqlQuery& q = prepared(QStringLiteral("SELECT last_insert_rowid()"));
    run(q, {});
    qint64 id = q.next() ? q.value(0).toLongLong() : -1;
    q.finish();
    return id;
}

void Database::begin()
{
    if (m_shared->depth++ == 0) {
        m_shared->failed = false;
        QSqlQuery q(m_shared->db());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            --m_shared->depth;
            throw DbError(errorText(q.lastError()));
        }
    }
}

void Database::commit()
{
    if (m_shared->depth <= 0)
        return;
    if (--m_shared->depth > 0)
        return;
    m_shared->savepoints.clear();
    QSqlQuery q(m_shared->db());
    if (m_shared->failed) {
        q.exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("the action was rolled back"));
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        QString msg = errorText(q.lastError());
        QSqlQuery r(m_shared->db());
        r.exec(QStringLiteral("ROLLBACK"));
        throw DbError(msg);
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
    for (auto& s : m_shared->statements)
        s.second->finish();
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
    QSqlQuery q(sh.db());
    if (!q.exec(QStringLiteral("SAVEPOINT ") + savepointName(sh.savepoints.size() + 1)))
        throw DbError(errorText(q.lastError()));
    sh.savepoints.push_back({sh.depth, sh.failed});
    ++sh.depth;
    sh.failed = false;
}

void Database::releaseSavepoint()
{
    Shared& sh = *m_shared;
    if (sh.savepoints.empty())
        return;
    if (sh.failed) {
        rollbackToSavepoint();
        throw DbError(QStringLiteral("the action was rolled back"));
    }
    const Shared::Mark mark = sh.savepoints.back();
    QSqlQuery q(sh.db());
    if (!q.exec(QStringLiteral("RELEASE ") + savepointName(sh.savepoints.size()))) {
        const QString msg = errorText(q.lastError());
        rollbackToSavepoint();
        throw DbError(msg);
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
    for (auto& st : sh.statements)
        st.second->finish();
    QSqlQuery q(sh.db());
    if (!q.exec(QStringLiteral("ROLLBACK TO ") + name) || !q.exec(QStringLiteral("RELEASE ") + name)) {
        // The part cannot be undone alone: the whole transaction is condemned.
        sh.failed = true;
        throw DbError(errorText(q.lastError()));
    }
}

QString Database::shippedSchema()
{
    QFile f(QStringLiteral(":/data/schema.sql"));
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

void Database::createFile(const QString& path, const QString& schemaSql, const QString& ratesCsv)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("file already exists: ") + path);
    // Parse the rates first so that bad input leaves no file behind.
    struct Row {
        QDate d;
        int leap;
        double rate;
    };
    std::vector<Row> rates;
    const QStringList lines = ratesCsv.split(QLatin1Char('\n'));
    int lineNo = 0;
    for (QString line : lines) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (lineNo == 1 && line.startsWith(QLatin1String("Effective Date")))
            continue;
        QStringList f = line.split(QLatin1Char(','));
        auto d = f.size() == 3 ? readDate(f[0]) : std::nullopt;
        auto r = f.size() == 3 ? readLocaleNumber(f[2]) : std::nullopt;
        QString leap = f.size() == 3 ? f[1].trimmed() : QString();
        if (!d || !r || (leap != QLatin1String("0") && leap != QLatin1String("1")))
            throw DbError(QStringLiteral("rate file line %1 is not \"MM/DD/YYYY,0|1,RATE\": %2").arg(lineNo).arg(line));
        rates.push_back({*d, leap.toInt(), *r});
    }
    QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    try {
        {
            auto shared = openShared(tmp, true);
            QSqlDatabase db = shared->db();
            QSqlQuery q(db);
            for (const QString& s : schemaStatements(schemaSql)) {
                if (!q.exec(s))
                    throw DbError(errorText(q.lastError()));
            }
            if (!q.exec(QStringLiteral("BEGIN")))
                throw DbError(errorText(q.lastError()));
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral(
                "INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)"));
            for (const Row& r : rates) {
                ins.bindValue(0, dateIso(r.d));
                ins.bindValue(1, r.leap);
                ins.bindValue(2, r.rate);
                if (!ins.exec())
                    throw DbError(errorText(ins.lastError()));
            }
            if (!q.exec(QStringLiteral("COMMIT")))
                throw DbError(errorText(q.lastError()));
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
