// Daily backups beside the database, their check, pruning and restoring, and
// the command line's backup and restore.

#include "AppTestSupport.h"

#include "app/Backups.h"
#include "store/Database.h"
#include "store/SqliteFile.h"
#include "support/HangGuard.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace
{

QStringList backupNames(const QString& dbPath)
{
    QStringList out;
    for (const Backups::Backup& b : Backups::List(dbPath))
        out << QFileInfo(b.path).fileName();
    return out;
}

} // namespace

TEST_F(ShellTest, DailyBackupsAreMadeOnceADayCheckedAndTheLastSevenKept)
{
    makeDatabase(state.DatabasePath, 20);
    const QDate first(2026, 1, 27);
    for (int d = 0; d < 9; ++d) {
        Database db(state.DatabasePath);
        db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [Pay Period] = ?"), { 20 - d });
        EXPECT_TRUE(Backups::MakeDailyIfDue(state.DatabasePath, first.addDays(d)));
        EXPECT_FALSE(Backups::MakeDailyIfDue(state.DatabasePath, first.addDays(d))) << "once a day";
    }
    EXPECT_EQ(backupNames(state.DatabasePath),
        QStringList({ "kest-2026-02-04.mdb", "kest-2026-02-03.mdb", "kest-2026-02-02.mdb", "kest-2026-02-01.mdb",
            "kest-2026-01-31.mdb", "kest-2026-01-30.mdb", "kest-2026-01-29.mdb" }));
    // Each holds the state of its day, passes the check and stands alone.
    const auto all = Backups::List(state.DatabasePath);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].path.toStdString());
        EXPECT_EQ(SqliteFile::integrityCheck(all[i].path), QStringList { QStringLiteral("ok") });
        EXPECT_EQ(backPayRows(all[i].path), 11 + int(i));
    }
    EXPECT_EQ(QDir(Backups::folderFor(state.DatabasePath)).entryList(QDir::Files).size(), 7);
}

TEST_F(ShellTest, ABackupHoldsOnlyWhatWasCommittedWhileAnotherWriterIsBusy)
{
    makeDatabase(state.DatabasePath, 20);
    Database db(state.DatabasePath);
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM [Back Pay]"));
    const QString path = Backups::Make(state.DatabasePath, QDate(2026, 5, 1));
    t.commit();
    EXPECT_EQ(backPayRows(path), 20);
    EXPECT_EQ(backPayRows(state.DatabasePath), 0);
}

TEST_F(ShellTest, RestoreBringsTheBackupBackAndRefusesADamagedOne)
{
    makeDatabase(state.DatabasePath, 20);
    const QString good = Backups::Make(state.DatabasePath, QDate(2026, 5, 1));
    Database open(state.DatabasePath); // a reader of this program stays open throughout
    open.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [Pay Period] > 5"));
    ASSERT_EQ(open.rows(QStringLiteral("SELECT count(*) FROM [Back Pay]"))[0][0].toInt(), 5);

    Backups::Restore(good, state.DatabasePath);
    EXPECT_EQ(open.rows(QStringLiteral("SELECT count(*) FROM [Back Pay]"))[0][0].toInt(), 20);

    // A damaged backup is refused before anything is written.
    const QString bad = file(QStringLiteral("bad.mdb"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'z'));
    }
    EXPECT_THROW(Backups::Restore(bad, state.DatabasePath), DbError);
    EXPECT_EQ(open.rows(QStringLiteral("SELECT count(*) FROM [Back Pay]"))[0][0].toInt(), 20);
}

TEST_F(ShellTest, ABackupThatCannotBeWrittenIsAWarningAndLeavesNoPart)
{
    makeDatabase(state.DatabasePath, 5);
    // A file where the folder should be.
    {
        QFile f(file(QStringLiteral("backups")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Backups::DailyAtStartUp(state.DatabasePath, QDate(2026, 5, 1), prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("cannot create the folder")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.progressLabels, std::vector<QString> { Backups::ProgressText });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({ "backups", "kest.mdb" }));
}

TEST_F(ShellTest, TheCommandLineBacksUpAndRestoresTheNewestSoundBackup)
{
    makeDatabase(state.DatabasePath, 20);
    auto cli = [&](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(QM_CLI_PATH), QStringList { QStringLiteral("--db"), state.DatabasePath } + args);
        EXPECT_TRUE(finished(p));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    ASSERT_EQ(cli({ QStringLiteral("backup") }, &out), 0) << out.toStdString();
    const auto made = Backups::List(state.DatabasePath);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(out.trimmed(), made[0].path);

    {
        Database db(state.DatabasePath);
        db.exec(QStringLiteral("DELETE FROM [Back Pay]"));
    }
    ASSERT_EQ(cli({ QStringLiteral("restore") }, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("restored ") + made[0].path);
    EXPECT_EQ(backPayRows(state.DatabasePath), 20);

    EXPECT_EQ(cli({ QStringLiteral("restore"), file(QStringLiteral("none.mdb")) }, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("no such backup"))) << out.toStdString();
    QFile::remove(made[0].path);
    EXPECT_EQ(cli({ QStringLiteral("restore") }, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("no backup that passes its check"))) << out.toStdString();
}

TEST_F(ShellTest, RestoreReplacesAFileThatIsNoDatabaseAtAll)
{
    makeDatabase(state.DatabasePath, 20);
    const QString good = Backups::Make(state.DatabasePath, QDate(2026, 5, 1));
    {
        QFile f(state.DatabasePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'z'));
    }
    Backups::Restore(good, state.DatabasePath);
    EXPECT_EQ(backPayRows(state.DatabasePath), 20);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kest.mdb") });
}
