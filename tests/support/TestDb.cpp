#include "support/TestDb.h"

#include "support/HangGuard.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

QString testServerUri()
{
    return qEnvironmentVariable("QM_TEST_POSTGRES");
}

QString testServerUri(const QString& dbName)
{
    QUrl url(testServerUri());
    url.setPath(QLatin1Char('/') + dbName);
    return url.toString();
}

void testServerCommand(const QString& sql)
{
    Database admin(testServerUri(), Database::Connection::Own);
    QSqlQuery q(admin.connection());
    if (!q.exec(sql))
        throw DbError(QStringLiteral("test server: ") + sql);
}

bool editLocksGone(const QString& location)
{
    Database probe(location, Database::Connection::Own);
    return waitUntil(
        [&] {
            return probe
                       .rows(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                            "AND database = (SELECT oid FROM pg_database "
                                            "WHERE datname = current_database())"))[0][0]
                       .toInt()
                == 0;
        },
        QStringLiteral("the edit locks of closed sessions going"));
}

TestDb::TestDb(const QString& ratesCsv, SqlEngine engine)
    : m_engine(engine)
{
    if (engine == SqlEngine::PostgreSQL && !testServerUri().isEmpty()) {
        m_serverDb = QStringLiteral("qm_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        testServerCommand(QStringLiteral("CREATE DATABASE ") + m_serverDb);
        m_path = testServerUri(m_serverDb);
        Database::createFile(m_path, Database::shippedSchema(SqlEngine::PostgreSQL), ratesCsv);
    } else {
        m_unavailable = engine == SqlEngine::PostgreSQL;
        m_path = m_dir.filePath(QStringLiteral("kest.mdb"));
        Database::createFile(m_path, Database::shippedSchema(), ratesCsv);
    }
    m_db = std::make_unique<Database>(m_path);
}

TestDb::~TestDb()
{
    m_db.reset();
    if (m_serverDb.isEmpty())
        return;
    try {
        testServerCommand(QStringLiteral("DROP DATABASE IF EXISTS ") + m_serverDb + QStringLiteral(" WITH (FORCE)"));
    } catch (const DbError&) {
        // The cluster goes away at the end of the run anyway.
    }
}

int TestDb::count(const QString& table, const QString& where, const QVariantList& params)
{
    QString sql = QStringLiteral("SELECT count(*) FROM [") + table + QLatin1Char(']');
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    auto r = m_db->rows(sql, params);
    return r.empty() ? -1 : r[0][0].toInt();
}

int TestDb::committedCount(const QString& table)
{
    Database own(m_path, Database::Connection::Own);
    auto r = own.rows(QStringLiteral("SELECT count(*) FROM [") + table + QLatin1Char(']'));
    return r.empty() ? -1 : r[0][0].toInt();
}

QString ratesEightSeven()
{
    return QStringLiteral("01/01/1998,0,8\n04/01/1998,0,7\n");
}

std::string engineName(const ::testing::TestParamInfo<SqlEngine>& info)
{
    return info.param == SqlEngine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

void PrintTo(SqlEngine engine, std::ostream* os)
{
    *os << (engine == SqlEngine::PostgreSQL ? "PostgreSQL" : "SQLite");
}
