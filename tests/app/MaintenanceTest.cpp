// Repair, compaction at exit, and Locate Browser.

#include "AppTestSupport.h"

#include "app/Maintenance.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace
{

// Statements on a connection of the test's own, outside the program's rules.
void rawExec(const QString& path, const QStringList& statements)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString integrity(const QString& path)
{
    Database db(path);
    auto r = db.rows(QStringLiteral("PRAGMA integrity_check"));
    QStringList out;
    for (auto& row : r)
        out << row[0].toString();
    return out.join(QLatin1Char('\n'));
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class CwdGuard
{
public:
    explicit CwdGuard(const QString& dir)
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~CwdGuard() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

// ---- compaction ----------------------------------------------------------------

class CompactionTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        makeDatabase(state.DatabasePath, 400);
        // Free pages for the compaction to drop.
        {
            Database db(state.DatabasePath);
            db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [Pay Period] > 100"));
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work")));
        scratch = file(QStringLiteral("work/Tempdb.mdb"));
    }
    void TearDown() override { Maintenance::compactionHook() = nullptr; }
    QString scratch;
};

TEST_F(CompactionTest, ReplacesTheFileWithItsCompactedCopy)
{
    const qint64 before = QFileInfo(state.DatabasePath).size();
    CwdGuard cwd(file(QStringLiteral("work")));
    EXPECT_TRUE(Maintenance::CompactAtExit(state, prompter));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_LT(QFileInfo(state.DatabasePath).size(), before);
    EXPECT_EQ(backPayRows(state.DatabasePath), 100);
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kest.mdb") });
    EXPECT_EQ(prompter.busyCalls, (std::vector<bool> { true, false }));
}

TEST_F(CompactionTest, AScratchFileAlreadyThereIsRefusedAndNothingChanges)
{
    {
        QFile f(scratch);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left over");
    }
    const QByteArray before = fileBytes(state.DatabasePath);
    CwdGuard cwd(file(QStringLiteral("work")));
    EXPECT_FALSE(Maintenance::CompactAtExit(state, prompter));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Database Error"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("already exists")));
    EXPECT_EQ(fileBytes(state.DatabasePath), before);
    EXPECT_EQ(fileBytes(scratch), QByteArray("left over"));
    // The busy pointer is gone before the box shows.
    EXPECT_EQ(prompter.busyCalls, (std::vector<bool> { true, false }));
}

TEST_F(CompactionTest, EveryFailurePointLeavesACompleteDatabase)
{
    struct Case {
        Maintenance::CompactStep step;
        const char* name;
        bool scratchLeft; // the compacted copy stays as a spare
        bool compacted; // the database file is already the compacted one
    };
    using S = Maintenance::CompactStep;
    const std::vector<Case> cases {
        { S::CheckScratch, "check scratch", false, false },
        { S::VacuumInto, "vacuum into", false, false },
        { S::CopyBeside, "copy beside", true, false },
        { S::Flush, "flush", true, false },
        { S::Replace, "replace", true, false },
        { S::DeleteScratch, "delete scratch", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(scratch);
        const QByteArray before = fileBytes(state.DatabasePath);
        Maintenance::compactionHook() = [&c](S s) {
            if (s == c.step)
                throw DbError(QStringLiteral("injected failure"));
        };
        EXPECT_THROW(Maintenance::CompactDatabaseFile(state.DatabasePath, scratch), DbError);
        Maintenance::compactionHook() = nullptr;

        EXPECT_EQ(backPayRows(state.DatabasePath), 100);
        EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
        if (!c.compacted) {
            EXPECT_EQ(fileBytes(state.DatabasePath), before);
        }
        EXPECT_EQ(QFileInfo::exists(scratch), c.scratchLeft);
        if (c.scratchLeft) {
            EXPECT_EQ(backPayRows(scratch), 100);
        }
        // Nothing half-written is left beside the database.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kest.mdb") });
    }
}

TEST_F(CompactionTest, AMissingDatabaseIsNeverCreated)
{
    QFile::remove(state.DatabasePath);
    EXPECT_THROW(Maintenance::CompactDatabaseFile(state.DatabasePath, scratch), DbError);
    EXPECT_FALSE(QFileInfo::exists(state.DatabasePath));
    EXPECT_FALSE(QFileInfo::exists(scratch));
}

// ---- repair ----------------------------------------------------------------------

TEST_F(ShellTest, RepairOfASoundFileKeepsEveryRow)
{
    makeDatabase(state.DatabasePath, 50);
    Maintenance::RepairDatabase(state, prompter);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(prompter.busyCalls, (std::vector<bool> { true, false }));
    EXPECT_EQ(backPayRows(state.DatabasePath), 50);
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
}

TEST_F(ShellTest, RepairRebuildsADamagedIndex)
{
    makeDatabase(state.DatabasePath, 50);
    // The index's definition no longer matches its entries.
    rawExec(state.DatabasePath,
        { QStringLiteral("PRAGMA writable_schema=ON"),
            QStringLiteral("UPDATE sqlite_master SET sql='CREATE INDEX [Back Pay Name] ON [Back Pay] ([Agency])' "
                           "WHERE name='Back Pay Name'") });
    ASSERT_NE(integrity(state.DatabasePath), QStringLiteral("ok"));

    Maintenance::RepairDatabase(state, prompter);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    EXPECT_EQ(backPayRows(state.DatabasePath), 50);
}

TEST_F(ShellTest, RepairThatCannotMendLeavesTheFileAsItWas)
{
    makeDatabase(state.DatabasePath, 300);
    int root = 0;
    {
        Database db(state.DatabasePath);
        root = db.rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='Back Pay'"))[0][0].toInt();
    }
    ASSERT_GT(root, 1);
    // Wreck the table's root page header (page size 4096).
    overwrite(state.DatabasePath, qint64(root - 1) * 4096, QByteArray(8, '\x7f'));
    const QByteArray damaged = fileBytes(state.DatabasePath);

    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Database Error"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(prompter.messages[0].text.isEmpty());
    EXPECT_EQ(fileBytes(state.DatabasePath), damaged);
    EXPECT_EQ(prompter.busyCalls, (std::vector<bool> { true, false }));
}

TEST_F(ShellTest, RepairReportsTheEnginesTextForAForeignOrMissingFile)
{
    {
        QFile f(state.DatabasePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'z'));
    }
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("not a database")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(fileBytes(state.DatabasePath), QByteArray(8192, 'z'));

    QFile::remove(state.DatabasePath);
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].title, QStringLiteral("Database Error"));
    EXPECT_FALSE(QFileInfo::exists(state.DatabasePath));
}

// ---- Locate Browser ------------------------------------------------------------

class LocateBrowserTest : public ShellTest
{
protected:
    QString makeFile(const QString& name, QFileDevice::Permissions perms)
    {
        const QString path = file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        EXPECT_TRUE(QFile::setPermissions(path, perms));
        return path;
    }
    QString stored() const
    {
        return QSettings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"))
            .value(QStringLiteral("StartUP/IEPath"))
            .toString();
    }
};

TEST_F(LocateBrowserTest, CancelChangesNothing)
{
    state.BrowserPath = QStringLiteral("/usr/bin/xdg-open");
    EXPECT_FALSE(Maintenance::LocateBrowser(state, prompter));
    EXPECT_EQ(state.BrowserPath, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(LocateBrowserTest, AnExecutableFileIsStored)
{
    const QString browser = makeFile(QStringLiteral("firefox"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    prompter.files.push_back(browser);
    EXPECT_TRUE(Maintenance::LocateBrowser(state, prompter));
    EXPECT_EQ(state.BrowserPath, browser);
    EXPECT_EQ(stored(), browser);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(prompter.fileTitles, std::vector<QString> { QStringLiteral("Locate Web Browser Program") });
    // Start-up reads it back.
    AppState next;
    InitStartUpState(next, dir.path());
    EXPECT_EQ(next.BrowserPath, browser);
}

TEST_F(LocateBrowserTest, AFileThatIsNotAProgramIsRefused)
{
    const QString good = makeFile(QStringLiteral("browser"), QFile::ReadOwner | QFile::ExeOwner | QFile::ExeOther);
    prompter.files.push_back(good);
    ASSERT_TRUE(Maintenance::LocateBrowser(state, prompter));

    const QString notes = makeFile(QStringLiteral("iexplore.exe"), QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& chosen : { notes, dir.path() }) {
        SCOPED_TRACE(chosen.toStdString());
        prompter.messages.clear();
        prompter.files.push_back(chosen);
        EXPECT_FALSE(Maintenance::LocateBrowser(state, prompter));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text,
            QStringLiteral("Wrong file selected.  Choose the program file of a web browser: an executable file "
                           "such as /usr/bin/firefox or /usr/bin/xdg-open."));
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Selection"));
        EXPECT_EQ(prompter.messages[0].icon, MsgIcon::None);
        EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(stored(), good);
        // The chosen path is held until the next start or the next good choice.
        EXPECT_EQ(state.BrowserPath, chosen);
    }
}
