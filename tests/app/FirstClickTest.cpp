// The first click on the main menu after start-up, with a real X server and a
// real click: the screen of the button comes up and stays, whether the day's
// backup ran at start (behind its progress window) or not, and whether a
// window manager runs or not. Without a window manager nothing makes a
// window active but the program itself, which is where a progress window
// could leave the menu behind.
//
// These tests need an X server: tests/app/x11-first-click.sh starts Xvfb
// (and, if asked, a window manager) and runs them on the xcb platform. On the
// offscreen platform of the other tests they are skipped.

#include "AppTestSupport.h"

#include "app/Backups.h"
#include "app/Clock.h"
#include "ui/QtPrompter.h"
#include "ui/UiStartUp.h"
#include "support/HangGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace
{

struct FirstClick {
    bool backupDue;
    const char* button;
};

void PrintTo(const FirstClick& c, std::ostream* os)
{
    *os << (c.backupDue ? "backup at start, " : "no backup, ") << c.button;
}

class FirstClickTest : public ShellTest, public ::testing::WithParamInterface<FirstClick>
{
};

} // namespace

TEST_P(FirstClickTest, TheButtonsScreenComesUpAndStays)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariableIsSet("QM_X11_TEST"))
            FAIL() << "run on " << QGuiApplication::platformName().toStdString() << ", not on an X server";
        GTEST_SKIP() << "needs an X server (tests/app/x11-first-click.sh)";
    }
    const FirstClick c = GetParam();
    makeDatabase(state.DatabasePath, 3);
    if (!c.backupDue)
        Backups::Make(state.DatabasePath, Clock::today());

    AppState appState;
    QtPrompter qtPrompter;
    Screens realScreens;
    UiContext real { appState, qtPrompter, realScreens };
    real.endProgram = [] { };
    RegisterScreens(real);
    ASSERT_TRUE(StartUp(real, DataLocations::Request { state.DatabasePath, dir.path(), file(QStringLiteral("user")) }));
    EXPECT_TRUE(QFileInfo::exists(Backups::fileFor(state.DatabasePath, Clock::today())));

    QWidget* menu = realScreens.widget(ScreenName::MainPage);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, HangGuardMs));
    auto* button = menu->findChild<QPushButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    const QPoint at = button->mapTo(menu, button->rect().center());

    // A real click, as the X server delivers a clerk's, on the menu's window.
    QProcess click;
    click.start(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("mousemove"),
            QStringLiteral("--sync"), QStringLiteral("--window"),
            QString::number(menu->winId()), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("1") });
    ASSERT_TRUE(finished(click));
    ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();

    // The search screen comes up and becomes the active window (the menu
    // hidden); it is not taken away again by a late activation of the menu.
    EXPECT_TRUE(waitUntil(
        [&] {
            QWidget* search = realScreens.isLoaded(ScreenName::SearchMain)
                ? realScreens.widget(ScreenName::SearchMain)
                : nullptr;
            return search && search->isVisible() && QApplication::activeWindow() == search;
        },
        QStringLiteral("the search screen as the active window")));
    EXPECT_FALSE(menu->isVisible());
    realScreens.destroyAll();
}

INSTANTIATE_TEST_SUITE_P(AfterStartUp, FirstClickTest,
    ::testing::Values(FirstClick { true, "cmdEditView" }, FirstClick { false, "cmdEditView" },
        FirstClick { true, "cmdPreviewPrint" }, FirstClick { false, "cmdPreviewPrint" }),
    [](const ::testing::TestParamInfo<FirstClick>& i) {
        return std::string(i.param.backupDue ? "BackupAtStart" : "NoBackup") + "_" + (i.param.button + 3);
    });
