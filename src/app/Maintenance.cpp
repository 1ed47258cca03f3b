#include "app/Maintenance.h"

#include "app/AppState.h"
#include "app/Prompter.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Maintenance
{

namespace
{

QString sqlErrorText(const QSqlError& e)
{
    if (!e.databaseText().isEmpty())
        return e.databaseText();
    if (!e.driverText().isEmpty())
        return e.driverText();
    return e.text();
}

// A connection of its own on an existing file, closed and removed when it goes.
class OwnConnection
{
public:
    explicit OwnConnection(const QString& path)
        : m_name(QStringLiteral("qm-maint-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        if (!QFileInfo(path).isFile())
            throw DbError(QStringLiteral("unable to open database file: ") + path);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            QString msg = sqlErrorText(db.lastError());
            close();
            throw DbError(msg.isEmpty() ? QStringLiteral("unable to open database file: ") + path : msg);
        }
    }
    ~OwnConnection() { close(); }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // Runs one statement; returns the first column of every row.
    QStringList exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QStringList out;
        bool ok;
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (int i = 0; ok && i < params.size(); ++i)
                q.bindValue(i, params[i]);
            ok = ok && q.exec();
        }
        if (!ok) {
            QString msg = sqlErrorText(q.lastError());
            q.finish();
            throw DbError(msg);
        }
        while (q.next())
            out << q.value(0).toString();
        q.finish();
        return out;
    }

    void close()
    {
        if (m_name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    QString m_name;
};

bool isOk(const QStringList& check)
{
    return check.size() == 1 && check.front() == QLatin1String("ok");
}

void step(CompactStep s)
{
    if (compactionHook())
        compactionHook()(s);
}

void fsyncPath(const QString& path, bool directory)
{
    int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies `from` to `to` (truncating it) and flushes it to disk.
void copyAndFlush(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(in.errorString() + QStringLiteral(": ") + from);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(out.errorString() + QStringLiteral(": ") + to);
    step(CompactStep::CopyBeside);
    while (!in.atEnd()) {
        QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw DbError(in.errorString() + QStringLiteral(": ") + from);
        if (out.write(chunk) != chunk.size())
            throw DbError(out.errorString() + QStringLiteral(": ") + to);
    }
    step(CompactStep::Flush);
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw DbError(out.errorString() + QStringLiteral(": ") + to);
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw DbError(out.errorString() + QStringLiteral(": ") + to);
}

} // namespace

std::function<void(CompactStep)>& compactionHook()
{
    static std::function<void(CompactStep)> hook;
    return hook;
}

void RepairDatabaseFile(const QString& path)
{
    OwnConnection c(path);
    c.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const QStringList findings = c.exec(QStringLiteral("PRAGMA integrity_check"));
    if (!isOk(findings)) {
        // Damaged indexes are rebuilt from their tables; anything else the
        // rebuild cannot mend, and it is then undone.
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        bool mended = false;
        try {
            c.exec(QStringLiteral("REINDEX"));
            mended = isOk(c.exec(QStringLiteral("PRAGMA integrity_check")));
        } catch (const DbError&) {
            mended = false;
        }
        if (!mended) {
            try {
                c.exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
            }
            throw DbError(findings.join(QLatin1Char('\n')));
        }
        c.exec(QStringLiteral("COMMIT"));
    } else {
        c.exec(QStringLiteral("REINDEX"));
    }
    c.exec(QStringLiteral("VACUUM"));
}

void CompactDatabaseFile(const QString& dbPath, const QString& scratchPath)
{
    const QFileInfo dbInfo(dbPath);
    const QString db = dbInfo.absoluteFilePath();
    const QString scratch = QFileInfo(scratchPath).absoluteFilePath();

    step(CompactStep::CheckScratch);
    if (QFileInfo::exists(scratch))
        throw DbError(QStringLiteral("output file already exists: ") + scratch);

    step(CompactStep::VacuumInto);
    try {
        OwnConnection c(db);
        c.exec(QStringLiteral("VACUUM INTO ?"), QVariantList { scratch });
    } catch (...) {
        QFile::remove(scratch); // made by this run, incomplete
        throw;
    }
    // A journal beside the file would belong to the old file, not to its
    // replacement: leave everything as it is then.
    for (const char* suffix : { "-journal", "-wal" })
        if (QFileInfo::exists(db + QLatin1String(suffix)))
            throw DbError(
                QStringLiteral("the database is in use (") + db + QLatin1String(suffix) + QStringLiteral(" exists)"));

    const QString beside = db + QStringLiteral(".compact");
    try {
        copyAndFlush(scratch, beside);
        QFile::setPermissions(beside, QFile::permissions(db));
        step(CompactStep::Replace);
        if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(db).constData()) != 0)
            throw DbError(QStringLiteral("cannot replace ") + db + QStringLiteral(": ")
                + QString::fromLocal8Bit(std::strerror(errno)));
    } catch (...) {
        QFile::remove(beside);
        throw;
    }
    fsyncPath(dbInfo.absolutePath(), true);

    step(CompactStep::DeleteScratch);
    QFile f(scratch);
    if (!f.remove())
        throw DbError(f.errorString() + QStringLiteral(": ") + scratch);
}

bool SaidServerMaintains(const QString& location, Prompter& prompter)
{
    if (!SqlDialect::forLocation(location).serverMaintained())
        return false;
    prompter.message(ServerMaintainsText.arg(SqlDialect::describe(location)), ServerMaintainsTitle,
        MsgIcon::Information, MsgButtons::Ok);
    return true;
}

void RepairDatabase(const AppState& s, Prompter& prompter)
{
    if (SaidServerMaintains(s.DatabasePath, prompter))
        return;
    prompter.setBusy(true);
    try {
        RepairDatabaseFile(s.DatabasePath);
    } catch (const DbError& e) {
        prompter.setBusy(false);
        prompter.message(e.msg, DatabaseErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    prompter.setBusy(false);
}

bool CompactAtExit(const AppState& s, Prompter& prompter)
{
    if (SaidServerMaintains(s.DatabasePath, prompter))
        return false;
    prompter.setBusy(true);
    try {
        CompactDatabaseFile(s.DatabasePath, QDir::current().absoluteFilePath(ScratchFileName));
    } catch (const DbError& e) {
        prompter.setBusy(false);
        prompter.message(e.msg, DatabaseErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
        return false;
    }
    prompter.setBusy(false);
    return true;
}

bool IsBrowserProgram(const QString& path)
{
    QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

bool LocateBrowser(AppState& s, Prompter& prompter)
{
    const QString chosen = prompter.openFile(BrowserFilter, BrowserDialogTitle);
    if (chosen.isEmpty())
        return false;
    s.BrowserPath = QFileInfo(chosen).absoluteFilePath();
    if (!IsBrowserProgram(s.BrowserPath)) {
        prompter.message(WrongBrowserText, WrongBrowserTitle, MsgIcon::None, MsgButtons::Ok);
        return false;
    }
    QSettings settings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    settings.setValue(QStringLiteral("StartUP/IEPath"), s.BrowserPath);
    settings.sync();
    return true;
}

} // namespace Maintenance
