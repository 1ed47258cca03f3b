#include "store/RecordLock.h"

#include "store/Database.h"

#include <QDateTime>
#include <QRegularExpression>

namespace
{

const QString kTag = QStringLiteral("quillmark: ");

// The login name of the clerk: the workstation's user, else the server role.
QString clerkName(Database& db)
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = db.rows(QStringLiteral("SELECT current_user"))[0][0].toString();
    return user.left(32);
}

LockHolder holderOf(Database& db, const QString& ssn, const QString& code)
{
    const auto rows = db.rows(
        QStringLiteral("WITH k AS (SELECT hashtextextended(?::text || '/' || ?::text, 0) AS key) "
                       "SELECT a.application_name, a.usename, to_char(a.backend_start, 'HH24:MI') "
                       "FROM k, pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                       "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
                       "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                       "AND l.classid = ((k.key >> 32) & 4294967295)::oid AND l.objid = (k.key & 4294967295)::oid"),
        { ssn, code });
    LockHolder h { QStringLiteral("another clerk"), QStringLiteral("--:--") };
    if (rows.empty())
        return h;
    static const QRegularExpression tagged(QStringLiteral("^quillmark: (.+) since (\\d\\d:\\d\\d)$"));
    const auto m = tagged.match(rows[0][0].toString());
    if (m.hasMatch())
        return { m.captured(1), m.captured(2) };
    if (!rows[0][1].toString().isEmpty())
        h.user = rows[0][1].toString();
    if (!rows[0][2].toString().isEmpty())
        h.since = rows[0][2].toString();
    return h;
}

} // namespace

QString RecordLock::editedElsewhereText(const LockHolder& holder)
{
    return QStringLiteral("This record is being edited on another workstation (%1 since %2). "
                          "It opens for viewing only.")
        .arg(holder.user, holder.since);
}

std::unique_ptr<RecordLock> RecordLock::take(
    const QString& location, const QString& ssn, const QString& code, LockHolder* holder)
{
    std::unique_ptr<RecordLock> lock(new RecordLock);
    const SqlDialect& dialect = SqlDialect::forLocation(location);
    if (dialect.tryLockSql().isEmpty())
        return lock;
    auto db = std::make_unique<Database>(location, Database::Connection::Own);
    const QString since = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    // The application name is what the other sessions can read about this one.
    db->rows(QStringLiteral("SELECT set_config('application_name', ?, false)"),
        { kTag + clerkName(*db) + QStringLiteral(" since ") + since });
    if (!db->rows(dialect.tryLockSql(), { ssn, code })[0][0].toBool()) {
        if (holder)
            *holder = holderOf(*db, ssn, code);
        return nullptr;
    }
    lock->m_db = std::move(db);
    lock->m_ssn = ssn;
    lock->m_code = code;
    return lock;
}

RecordLock::~RecordLock()
{
    if (!m_db)
        return;
    // Released at once, so that the next command finds the record free: the
    // server would free it on its own only a moment after the session closed.
    // A session already gone has released it anyway.
    try {
        m_db->rows(m_db->dialect().unlockSql(), { m_ssn, m_code });
    } catch (...) {
    }
}
