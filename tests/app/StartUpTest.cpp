// Start-up and Exit of the desktop program.

#include "AppTestSupport.h"

#include "app/Backups.h"
#include "app/Clock.h"
#include "app/Maintenance.h"
#include "ui/UiStartUp.h"
#include "ui/MainMenuScreen.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace
{
// Start-up from the folder `programDir` with the user's data in `userDir`.
DataLocations::Request from(const QString& programDir, const QString& userDir, const QString& db = QString())
{
    // The order of the fields differs from that of the parameters: the database comes first. With
    // db left out, StartUp chooses the file itself, either a kest.mdb in the program folder or one
    // in the user's folder, made if need be.
    return DataLocations::Request { db, programDir, userDir };
}
} // namespace

TEST_F(ShellTest, StartUpShowsTheMenuAndLoadsTheRates)
{
    addShellScreens(ctx);
    makeDatabase(file(QStringLiteral("kest.mdb")), 3);
    ASSERT_TRUE(StartUp(ctx, from(dir.path(), file(QStringLiteral("user")))));
    EXPECT_EQ(state.AppDirectory, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(state.DatabasePath, dir.path() + QStringLiteral("/kest.mdb"));
    EXPECT_EQ(state.FirstEffectiveDate, QDate(1987, 12, 22));
    ASSERT_TRUE(screens.isLoaded(ScreenName::MainPage));
    EXPECT_TRUE(screens.widget(ScreenName::MainPage)->isVisible());
    EXPECT_EQ(state.RateTable.size(), 2u);
    EXPECT_TRUE(prompter.messages.empty());
    // A database found in the program folder must keep StartUp from creating the user's folder.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("user"))));
    auto* status = screens.widget(ScreenName::MainPage)->findChild<QLabel*>(QStringLiteral("lblDatabaseStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Database: ") + state.DatabasePath);
    // The day's backup, made on the first start of the day only.
    EXPECT_EQ(backPayRows(Backups::fileFor(state.DatabasePath, Clock::today())), 3);
    EXPECT_EQ(prompter.progressLabels, std::vector<QString> { Backups::ProgressText });
    // Clears away the loaded menu so that the second StartUp begins as a fresh start would, with
    // only the files on disk carried over.
    screens.destroyAll();
    ASSERT_TRUE(StartUp(ctx, from(dir.path(), file(QStringLiteral("user")))));
    // Still the one label from the first start: today's backup already exists, so no second one is
    // made.
    EXPECT_EQ(prompter.progressLabels.size(), 1u);
}

TEST_F(ShellTest, FirstStartMakesTheUsersDatabaseAndSaysWhere)
{
    addShellScreens(ctx);
    const QString user = file(QStringLiteral("data/Quillmark"));
    // The bin folder does not exist and so offers no database, which sends StartUp to the user's
    // folder. Neither that folder nor its parent exists yet; both have to be created.
    ASSERT_TRUE(StartUp(ctx, from(file(QStringLiteral("bin")), user)));
    const QString made = user + QStringLiteral("/kest.mdb");
    EXPECT_EQ(state.DatabasePath, made);
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_FALSE(state.RateTable.empty());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, DataLocations::CreatedNotice(made));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Information);
    // The next start finds it and says nothing.
    prompter.messages.clear();
    // A fresh state, so the path can only come from StartUp finding the file again and not from
    // the first run.
    AppState next;
    UiContext again { next, prompter, screens };
    ASSERT_TRUE(StartUp(again, from(file(QStringLiteral("bin")), user)));
    EXPECT_EQ(next.DatabasePath, made);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ShellTest, StartUpWithAnUnusableDatabaseNamesItAndCreatesNothing)
{
    addShellScreens(ctx);
    QFile empty(file(QStringLiteral("empty.mdb")));
    // Opening for writing and closing leaves a file of zero bytes: present, but without any
    // tables.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString missing = file(QStringLiteral("missing.mdb"));
    const std::vector<std::pair<QString, QString>> cases {
        { missing, missing + QStringLiteral(" does not exist") },
        { empty.fileName(), empty.fileName() + QStringLiteral(" is not a Quillmark database") },
    };
    for (const auto& [db, text] : cases) {
        SCOPED_TRACE(db.toStdString());
        prompter.messages.clear();
        // A database named outright gets no fallback: when it is unusable, StartUp fails and does
        // not turn to the user's folder, as the checks after the loop confirm.
        EXPECT_FALSE(StartUp(ctx, from(dir.path(), file(QStringLiteral("user")), db)));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Database Error"));
        EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(prompter.messages[0].text, text);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("user"))));
    // SQLite takes an empty file for a new database and would fill it on the first write, so a
    // size of 0 shows that nothing was written.
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
}

TEST_F(ShellTest, ExitEndsTheWorkSavesThePlacementAndCompacts)
{
    std::vector<QString> log;
    int ended = 0;
    // The order is checked at the moment of the call, since afterwards nothing would tell whether
    // compaction came before or after the end. The list is not empty by then: the backup at
    // start-up has already added a label.
    ctx.endProgram = [&ended, this] {
        // The compaction is over by the time the program ends.
        EXPECT_EQ(prompter.progressLabels.back(), Maintenance::CompactProgressText);
        ++ended;
    };
    addShellScreens(ctx);
    addFakeScreens(screens, { ScreenName::IdInfo, ScreenName::SearchByName }, state, log);
    makeDatabase(file(QStringLiteral("kest.mdb")), 200);
    ASSERT_TRUE(StartUp(ctx, from(dir.path(), file(QStringLiteral("user")))));
    {
        Database db(state.DatabasePath);
        // Deleting rows frees pages inside the file but does not shrink it. Of 200 rows 20 remain,
        // which leaves the compaction plenty to give back.
        db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [Pay Period] > 20"));
    }
    // Measured after the delete and with its connection closed, so that a smaller size later is
    // the work of the compaction alone.
    const qint64 before = QFileInfo(state.DatabasePath).size();
    screens.show(ScreenName::IdInfo);
    screens.show(ScreenName::SearchByName);
    state.CurrentSSN = QStringLiteral("123-45-6789");
    auto* menu = qobject_cast<MainMenuScreen*>(screens.widget(ScreenName::MainPage));
    ASSERT_NE(menu, nullptr);
    menu->move(21, 34);

    // Makes the test folder the working folder during Exit, so one listing covers stray files in
    // both places. It takes in only files directly in the folder, not those in subfolders.
    QDir::setCurrent(dir.path());
    menu->exitClicked();
    QDir::setCurrent(QStringLiteral("/"));

    EXPECT_EQ(ended, 1);
    // The stars show that Exit unloads the work screens through a reset, not by closing them one
    // by one.
    EXPECT_EQ(log, (std::vector<QString> { QStringLiteral("frmIDINFO*"), QStringLiteral("frmSearchbyName*") }));
    EXPECT_TRUE(state.CurrentSSN.isEmpty());
    EXPECT_FALSE(screens.isLoaded(ScreenName::MainPage));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_LT(QFileInfo(state.DatabasePath).size(), before);
    EXPECT_EQ(backPayRows(state.DatabasePath), 20);
    // Compacted in place: nothing beside the database, nothing in the
    // working folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kest.mdb") });
    QSettings s(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    EXPECT_EQ(s.value(QStringLiteral("frmMainPage/left")).toString(), QStringLiteral("21"));
    EXPECT_EQ(s.value(QStringLiteral("frmMainPage/top")).toString(), QStringLiteral("34"));
}
