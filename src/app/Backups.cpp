#include "app/Backups.h"

#include "app/Prompter.h"
#include "store/Database.h"
#include "store/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace Backups
{

namespace
{

QString baseName(const QString& dbPath)
{
    return QFileInfo(dbPath).completeBaseName();
}

bool isOk(const QStringList& check)
{
    return check.size() == 1 && check.front() == QLatin1String("ok");
}

void checkBackup(const QString& path)
{
    const QStringList findings = SqliteFile::integrityCheck(path);
    if (!isOk(findings))
        throw DbError(QStringLiteral("the backup %1 fails its integrity check: %2")
                          .arg(path, findings.mid(0, 5).join(QStringLiteral("; "))));
}

// Copies the database `from` into `part`, lets `ready` check it, and renames
// it to `target`; on any failure nothing stays under `part`.
void copyAndRename(const QString& from, const QString& part, const QString& target, const std::function<void()>& ready)
{
    QFile::remove(part);
    try {
        SqliteFile::copyDatabase(from, part, true);
        ready();
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
            throw DbError(
                QStringLiteral("cannot write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

} // namespace

QString failedText(const QString& reason)
{
    return QStringLiteral("Today's backup of the database could not be made:\n%1\n\n"
                          "Your records are unchanged. Make sure the folder beside the database has room "
                          "and can be written to.")
        .arg(reason);
}

bool AppliesTo(const QString& dbPath)
{
    return !dbPath.contains(QLatin1String("://"));
}

QString folderFor(const QString& dbPath)
{
    return QFileInfo(dbPath).absoluteDir().filePath(QStringLiteral("backups"));
}

QString fileFor(const QString& dbPath, const QDate& day)
{
    return QDir(folderFor(dbPath))
        .filePath(
            baseName(dbPath) + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mdb"));
}

std::vector<Backup> List(const QString& dbPath)
{
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(baseName(dbPath))
        + QStringLiteral("-(\\d{4}-\\d{2}-\\d{2})\\.mdb$"));
    std::vector<Backup> out;
    const QDir dir(folderFor(dbPath));
    for (const QString& f : dir.entryList(QDir::Files)) {
        const auto m = name.match(f);
        if (!m.hasMatch())
            continue;
        const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            out.push_back({ dir.filePath(f), day });
    }
    std::sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) { return a.day > b.day; });
    return out;
}

std::optional<Backup> NewestGood(const QString& dbPath)
{
    for (const Backup& b : List(dbPath)) {
        try {
            if (isOk(SqliteFile::integrityCheck(b.path)))
                return b;
        } catch (const DbError&) {
        }
    }
    return std::nullopt;
}

QString Make(const QString& dbPath, const QDate& day)
{
    if (!QFileInfo(dbPath).isFile())
        throw DbError(QStringLiteral("unable to open database file: ") + dbPath);
    const QString folder = folderFor(dbPath);
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("cannot create the folder ") + folder);
    const QString target = fileFor(dbPath, day);
    const QString part = target + QStringLiteral(".part");
    copyAndRename(dbPath, part, target, [&] { checkBackup(part); });
    const std::vector<Backup> all = List(dbPath);
    for (size_t i = Kept; i < all.size(); ++i)
        QFile::remove(all[i].path);
    return target;
}

bool MakeDailyIfDue(const QString& dbPath, const QDate& today)
{
    if (!AppliesTo(dbPath) || QFileInfo::exists(fileFor(dbPath, today)))
        return false;
    Make(dbPath, today);
    return true;
}

void Restore(const QString& backupPath, const QString& dbPath)
{
    if (!QFileInfo(backupPath).isFile())
        throw DbError(QStringLiteral("no such backup: ") + backupPath);
    if (!QFileInfo(dbPath).isFile())
        throw DbError(QStringLiteral("unable to open database file: ") + dbPath);
    checkBackup(backupPath);
    try {
        SqliteFile::copyDatabase(backupPath, dbPath, false);
        return;
    } catch (const DbError&) {
        bool readable = true;
        try {
            SqliteFile::integrityCheck(dbPath);
        } catch (const DbError&) {
            readable = false;
        }
        if (readable)
            throw;
    }
    // A file that SQLite cannot read as a database at all has no reader to
    // protect: the backup takes its place whole, without the journal files
    // of the old content (they would be replayed onto the new one).
    copyAndRename(backupPath, dbPath + QStringLiteral(".restore"), dbPath, [&] {
        for (const char* suffix : { "-wal", "-shm", "-journal" })
            QFile::remove(dbPath + QLatin1String(suffix));
    });
}

void DailyAtStartUp(const QString& dbPath, const QDate& today, Prompter& prompter)
{
    if (!AppliesTo(dbPath) || QFileInfo::exists(fileFor(dbPath, today)))
        return;
    try {
        prompter.runWithProgress(ProgressText, [&] { MakeDailyIfDue(dbPath, today); });
    } catch (const DbError& e) {
        prompter.message(failedText(e.msg), BackupTitle, MsgIcon::Warning, MsgButtons::Ok);
    }
}

} // namespace Backups
