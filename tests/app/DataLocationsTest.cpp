// Where the database and the application files are found, the checks of a
// database file, and the main menu's Open/New Database.

#include "AppTestSupport.h"

#include "app/DataLocations.h"
#include "app/DatabaseChoice.h"
#include "app/DatabaseFile.h"
#include "ui/MainMenuScreen.h"
#include "store/Database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <unistd.h>

namespace
{

// Each test builds its databases and folders under the fixture's paths, then calls the choosing,
// checking and opening code directly or through the main menu's actions. Steps within a test build
// on one another: the files on disk, the remembered path and the open state carry over, so moving
// a step changes what the later ones prove. The menu tests queue file names in the prompter
// beforehand and afterwards read the dialog titles and messages it recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening for writing does not create missing folders, so the parent is made first; mkpath
    // also succeeds when it is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves this helper only: the test is marked as failed, but its caller goes
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An SQLite file with a table of its own and none of ours.
void makeForeignDatabase(const QString& path)
{
    Database::createFile(path, QStringLiteral("CREATE TABLE notes (id INTEGER);"), QString());
}

class DataLocationsTest : public ShellTest
{
protected:
    // Filled by position: the requested path, the program's folder, the user's folder. Left out,
    // the requested path is a null string and the choice falls through to the other places.
    DataLocations::Request request(const QString& requested = QString())
    {
        return { requested, file(QStringLiteral("bin")), file(QStringLiteral("user")) };
    }
    QString userDb() const { return file(QStringLiteral("user/kest.mdb")); }
    QString besideDb() const { return file(QStringLiteral("bin/kest.mdb")); }
};

} // namespace

TEST_F(DataLocationsTest, TheDatabaseIsChosenInOrder)
{
    // The program's folder is there but holds no kest.mdb yet, so the first choice has to pass it
    // by and end at the user's folder.
    QDir().mkpath(file(QStringLiteral("bin")));
    const QString other = file(QStringLiteral("other.mdb"));
    makeDatabase(other, 0);

    // Nothing anywhere: the user's own database, made from the built-in schema.
    DataLocations::Choice c = DataLocations::ChooseDatabase(request());
    EXPECT_EQ(c.path, userDb());
    EXPECT_EQ(c.notices, QStringList { DataLocations::CreatedNotice(userDb()) });
    EXPECT_EQ(DatabaseFile::Problem(userDb()), QString());
    // Masked and compared with an empty set, both bits must be off: others can neither list nor
    // enter the folder. No other bits are looked at, so mode 0750 would pass as well as 0700.
    EXPECT_EQ(QFileInfo(file(QStringLiteral("user"))).permissions() & (QFile::ReadOther | QFile::ExeOther),
        QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(userDb()).permissions() & QFile::ReadOther, QFileDevice::Permissions());
    // Made once.
    EXPECT_TRUE(DataLocations::ChooseDatabase(request()).notices.isEmpty());

    // A writable kest.mdb beside the program comes before it.
    makeDatabase(besideDb(), 0);
    // The user's own database still exists here, so the answer shows which place wins and not just
    // which file is there.
    EXPECT_EQ(DataLocations::ChooseDatabase(request()).path, besideDb());

    // The one remembered comes before that, and --db before everything.
    DataLocations::Remember(other);
    EXPECT_EQ(DataLocations::ChooseDatabase(request()).path, other);
    // No file is made at this path, and it still comes back unchanged: a requested path is taken
    // as given, without falling back to one that exists.
    EXPECT_EQ(
        DataLocations::ChooseDatabase(request(QStringLiteral("/x/given.mdb"))).path, QStringLiteral("/x/given.mdb"));

    // A remembered file that went away is forgotten, and the user is told.
    QFile::remove(other);
    c = DataLocations::ChooseDatabase(request());
    EXPECT_EQ(c.path, besideDb());
    // ASSERT and not EXPECT, as notices[0] below would be out of range on an empty list.
    ASSERT_EQ(c.notices.size(), 1);
    EXPECT_TRUE(c.notices[0].startsWith(other + QStringLiteral(" does not exist"))) << c.notices[0].toStdString();
    EXPECT_TRUE(DataLocations::Remembered().isEmpty());
}

TEST_F(DataLocationsTest, TheUsersDatabaseIsACopyOfTheStarterAndWritable)
{
    const QString starter = file(QStringLiteral("share/starter.mdb"));
    QDir().mkpath(file(QStringLiteral("share")));
    makeDatabase(starter, 1);
    // QFile::copy carries permissions over, so a plain copy of this 0444 starter would leave the
    // user with a database that cannot be written.
    QFile::setPermissions(starter, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    DataLocations::CreateFromStarter(userDb(), starter);
    EXPECT_EQ(fileBytes(userDb()), fileBytes(starter));
    // Writable by its owner, and by no one else readable.
    EXPECT_EQ(QFileInfo(userDb()).permissions() & (QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
        QFile::WriteOwner);
    EXPECT_FALSE(QFileInfo::exists(userDb() + QStringLiteral(".part")));
    // An existing file is never replaced.
    EXPECT_THROW(DataLocations::CreateFromStarter(userDb(), QString()), DbError);
    // The row that came with the starter is still there, so the refused call did not empty or
    // rebuild the file before it threw.
    EXPECT_EQ(backPayRows(userDb()), 1);
}

TEST_F(DataLocationsTest, ApplicationFilesBesideTheProgramElseInTheShareFolder)
{
    // An installation: <prefix>/bin and <prefix>/share/quillmark.
    writeFile(file(QStringLiteral("usr/share/quillmark/Kest.rpt")), "{}");
    QDir().mkpath(file(QStringLiteral("usr/bin")));
    // usr/bin exists without templates, so the search moves on to the share folder. The expected
    // path ends in a slash, which lets a file name be appended directly.
    EXPECT_EQ(DataLocations::ApplicationFilesFolder(file(QStringLiteral("usr/bin"))),
        file(QStringLiteral("usr/share/quillmark/")));
    // A build tree: the templates beside the program win.
    writeFile(file(QStringLiteral("usr/bin/Kest.rpt")), "{}");
    // Kest.rpt now lies in both folders, so this checks the order of the search.
    EXPECT_EQ(DataLocations::ApplicationFilesFolder(file(QStringLiteral("usr/bin"))), file(QStringLiteral("usr/bin/")));
    EXPECT_EQ(DataLocations::StarterDatabase(file(QStringLiteral("usr/bin"))), QString());
}

TEST_F(DataLocationsTest, AFileThatIsNoQuillmarkDatabaseIsNamedWithItsProblem)
{
    const QString good = file(QStringLiteral("good.mdb"));
    makeDatabase(good, 0);
    const QString empty = file(QStringLiteral("empty.mdb"));
    // SQLite takes a file of no bytes for a valid, empty database, so this one has to be refused
    // for its missing tables.
    writeFile(empty, QByteArray());
    const QString text = file(QStringLiteral("notes.mdb"));
    writeFile(text, "Dear clerk, this is not a database.\n");
    const QString foreign = file(QStringLiteral("foreign.mdb"));
    makeForeignDatabase(foreign);
    const QString missing = file(QStringLiteral("missing.mdb"));

    // The empty and the foreign file open in SQLite but lack the expected tables; the text file
    // has no SQLite header, hence its extra reason in brackets. An empty problem means the file is
    // good.
    const std::vector<std::pair<QString, QString>> cases {
        { good, QString() },
        { empty, empty + QStringLiteral(" is not a Quillmark database") },
        { foreign, foreign + QStringLiteral(" is not a Quillmark database") },
        { text, text + QStringLiteral(" is not a Quillmark database (it is not an SQLite database file)") },
        { missing, missing + QStringLiteral(" does not exist") },
        { dir.path(), dir.path() + QStringLiteral(" cannot be read: it is a folder, not a database file") },
    };
    for (const auto& [path, problem] : cases)
        EXPECT_EQ(DatabaseFile::Problem(path), problem) << path.toStdString();
    // A server database is asked: one that cannot be reached says why, naming it.
    const QString unreachable = DatabaseFile::Problem(QStringLiteral("postgresql://server/quillmark"));
    // Only the end is compared, because the reason before it comes from the failed connection and
    // can differ between machines.
    EXPECT_TRUE(unreachable.endsWith(QStringLiteral("(database quillmark on server)"))) << unreachable.toStdString();
    // The checks leave the files as they were.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // SQLite's default way of opening creates a missing file, so a check that opened the path that
    // way would leave one behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(DatabaseFile::IsReadOnly(good));
}

TEST_F(DataLocationsTest, AReadOnlyDatabaseOpensForViewing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root; the installation test covers this as a user";
    const QString path = file(QStringLiteral("locked/kest.mdb"));
    QDir().mkpath(file(QStringLiteral("locked")));
    makeDatabase(path, 0);
    // Only the file is locked and its folder stays writable, so the read-only state must be found
    // from the file itself.
    QFile::setPermissions(path, QFile::ReadOwner);
    // Being read-only is no problem in this sense: Problem stays empty and IsReadOnly carries the
    // news.
    EXPECT_EQ(DatabaseFile::Problem(path), QString());
    EXPECT_TRUE(DatabaseFile::IsReadOnly(path));
    DatabaseChoice::UseDatabase(state, path);
    EXPECT_TRUE(state.DatabaseReadOnly);
    EXPECT_FALSE(state.RateTable.empty());
}

// ---- the main menu's Tools ------------------------------------------------------

namespace
{

// Puts the real main menu on top of the fixture, with first.mdb already open. A test queues a file
// in the prompter, triggers an action, and looks for the outcome in state, the status label and
// the remembered path.
class DatabaseMenuTest : public DataLocationsTest
{
protected:
    void SetUp() override
    {
        DataLocationsTest::SetUp();
        addShellScreens(ctx);
        first = file(QStringLiteral("first.mdb"));
        makeDatabase(first, 0);
        DatabaseChoice::UseDatabase(state, first);
        screens.show(ScreenName::MainPage);
        menu = qobject_cast<MainMenuScreen*>(screens.widget(ScreenName::MainPage));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use menu
        // without checking it again.
        ASSERT_NE(menu, nullptr);
        menu->showDatabaseStatus();
    }
    void trigger(const char* action)
    {
        auto* a = menu->findChild<QAction*>(QLatin1String(action));
        // With an unknown action name only this helper returns; the calling test goes on with
        // nothing triggered.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    QString status() const { return menu->findChild<QLabel*>(QStringLiteral("lblDatabaseStatus"))->text(); }

    QString first;
    MainMenuScreen* menu = nullptr;
};

} // namespace

TEST_F(DatabaseMenuTest, OpenDatabaseSwitchesRemembersAndShowsTheFile)
{
    EXPECT_EQ(status(), QStringLiteral("Database: ") + first);
    const QString second = file(QStringLiteral("second.mdb"));
    makeDatabase(second, 0);
    // One rate is expected to be left, which marks a RateTable of size 1 as read from second.mdb.
    Database(second).exec(QStringLiteral("DELETE FROM [Interest Rate] WHERE [Effective Date] > '1998-01-01'"));

    // Cancelled: nothing changes.
    trigger("mnuToolsOpenDatabase");
    EXPECT_EQ(state.DatabasePath, first);
    EXPECT_EQ(prompter.fileTitles, std::vector<QString> { QStringLiteral("Open Quillmark Database") });

    prompter.files.push_back(second);
    trigger("mnuToolsOpenDatabase");
    EXPECT_EQ(state.DatabasePath, second);
    EXPECT_EQ(state.RateTable.size(), 1u);
    EXPECT_EQ(status(), QStringLiteral("Database: ") + second);
    EXPECT_EQ(DataLocations::Remembered(), second);
    EXPECT_TRUE(prompter.messages.empty());

    // A foreign file is refused with its name; the open database stays.
    const QString foreign = file(QStringLiteral("foreign.mdb"));
    makeForeignDatabase(foreign);
    prompter.files.push_back(foreign);
    trigger("mnuToolsOpenDatabase");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, foreign + QStringLiteral(" is not a Quillmark database"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    // Path, rates and remembered file must all still be those of second.mdb, so the check has to
    // come before any of them is changed.
    EXPECT_EQ(state.DatabasePath, second);
    EXPECT_EQ(state.RateTable.size(), 1u);
    EXPECT_EQ(DataLocations::Remembered(), second);
}

TEST_F(DatabaseMenuTest, NewDatabaseCopiesTheStarterAndNeverReplacesAFile)
{
    // Given without a suffix; the file expected below is office.mdb, so the ending is added on the
    // way.
    prompter.saveFiles.push_back(file(QStringLiteral("office")));
    trigger("mnuToolsNewDatabase");
    const QString made = file(QStringLiteral("office.mdb"));
    EXPECT_EQ(prompter.fileTitles, std::vector<QString> { QStringLiteral("New Quillmark Database") });
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(state.DatabasePath, made);
    EXPECT_EQ(DatabaseFile::Problem(made), QString());
    EXPECT_EQ(status(), QStringLiteral("Database: ") + made);
    EXPECT_EQ(DataLocations::Remembered(), made);

    // Asked for an existing file: refused, the file untouched.
    const QByteArray before = fileBytes(first);
    prompter.saveFiles.push_back(first);
    trigger("mnuToolsNewDatabase");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, first + QStringLiteral(" already exists"));
    EXPECT_EQ(fileBytes(first), before);
    EXPECT_EQ(state.DatabasePath, made);
}

TEST_F(DatabaseMenuTest, AReadOnlyDatabaseRefusesTheRoadsThatWrite)
{
    std::vector<QString> log;
    addFakeScreens(screens, { ScreenName::IdInfo, ScreenName::SearchMain, ScreenName::InterestRate }, state, log);
    // Set by hand while first.mdb stays writable on disk: the refusals rest on this flag alone,
    // and the test works for root too.
    state.DatabaseReadOnly = true;
    menu->showDatabaseStatus();
    EXPECT_EQ(status(), QStringLiteral("Database: ") + first + QStringLiteral(" (read-only)"));
    for (const char* name : { "cmdAddRecord", "cmdEditView", "cmdInterestUpdate" }) {
        SCOPED_TRACE(name);
        // Cleared for each button, so that the count of one below belongs to this click.
        prompter.messages.clear();
        menu->findChild<QPushButton*>(QLatin1String(name))->click();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, DatabaseFile::ReadOnlyText(first));
        EXPECT_TRUE(menu->isVisible());
    }
    EXPECT_FALSE(screens.isLoaded(ScreenName::IdInfo));
    EXPECT_FALSE(screens.isLoaded(ScreenName::SearchMain));
    EXPECT_FALSE(screens.isLoaded(ScreenName::InterestRate));
    // Reports stay open to it.
    prompter.messages.clear();
    menu->findChild<QPushButton*>(QStringLiteral("cmdPreviewPrint"))->click();
    EXPECT_TRUE(prompter.messages.empty());
    // This is the screen that stayed unloaded above, so the refusal belongs to the button pressed
    // and not to the screen.
    EXPECT_TRUE(screens.isLoaded(ScreenName::SearchMain));
}
