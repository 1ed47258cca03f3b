#pragma once
// Daily backups of an SQLite database: SQLite's online backup of the file into
// a "backups" folder beside it, one file a day named after the database and
// the day ("kest-2026-12-15.mdb"), each checked with PRAGMA integrity_check
// once written, the last seven kept. A backup is written under a ".part" name
// and takes its own name only after it passed its check, so a backup file
// under its own name is always complete.
//
// Restoring copies a backup back into the database with the same online
// backup, inside one transaction of the database: another program sees the
// old or the restored content, never a mixture.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class Prompter;

namespace Backups
{

constexpr int Kept = 7;

inline const QString BackupTitle = QStringLiteral("Database Backup");
inline const QString ProgressText = QStringLiteral("Making today's backup of the database...");
inline const QString RestoreProgressText = QStringLiteral("Restoring the backup of the database...");
QString failedText(const QString& reason);

// Whether `path` names a database that is backed up (an SQLite file, not a
// server address).
bool AppliesTo(const QString& dbPath);

QString folderFor(const QString& dbPath);
QString fileFor(const QString& dbPath, const QDate& day);

struct Backup {
    QString path;
    QDate day;
};
// The backups of a database, newest first.
std::vector<Backup> List(const QString& dbPath);
// The newest backup that passes PRAGMA integrity_check.
std::optional<Backup> NewestGood(const QString& dbPath);

// Writes the backup of `day` (replacing one of the same day), checks it and
// removes all but the newest seven. Returns its path. Throws DbError.
QString Make(const QString& dbPath, const QDate& day);
// The backup of `today` when there is none yet; returns whether it was made.
bool MakeDailyIfDue(const QString& dbPath, const QDate& today);

// Copies the backup at `backupPath` back into the database after checking
// it. Throws DbError.
void Restore(const QString& backupPath, const QString& dbPath);

// At start-up: today's backup when due, behind a progress window; a failure
// is a warning and the program goes on.
void DailyAtStartUp(const QString& dbPath, const QDate& today, Prompter& prompter);

} // namespace Backups
