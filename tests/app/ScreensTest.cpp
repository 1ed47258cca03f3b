// The screen registry, the end of a piece of work, and the main menu's roads.

#include "AppTestSupport.h"

#include "app/HelpMenu.h"
#include "app/MainMenu.h"
#include "app/OfficeSettings.h"
#include "ui/OptionsDialog.h"
#include "ui/MainMenuScreen.h"
#include "store/Database.h"
#include "support/HangGuard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace
{

// Widgets given to deleteLater() die only when their DeferredDelete event is delivered, and
// processEvents() alone does not deliver those posted outside a running event loop. They are
// therefore sent by type first, with nullptr meaning every receiver; then the remaining events are
// run.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(ShellTest, ResetUnloadsTheLoadedWorkScreensInOrderUnderResetInProgress)
{
    // The fake screens write their names here as they close. Entries made during a reset end in a
    // star; those of a plain close, as in the registry test below, do not. The log thus shows both
    // the order and whether the reset flag was up.
    std::vector<QString> log;
    addFakeScreens(screens, WorkScreenUnloadOrder(), state, log);
    addFakeScreens(screens, { ScreenName::MainPage, ScreenName::InterestRate, ScreenName::About }, state, log);
    // Loaded in another order than the reset's; CalendarDialog never loaded;
    // the identification screen hidden rather than shown.
    for (const QString& n : { ScreenName::OutsideEarnings, ScreenName::Help, ScreenName::SearchMain,
             ScreenName::SearchBySSN, ScreenName::GeneralInputData, ScreenName::SearchByName,
             ScreenName::CalculationBackPay, ScreenName::MainPage, ScreenName::InterestRate, ScreenName::About })
        screens.show(n);
    // load() makes the screen without showing it, so this proves that the reset goes by what is
    // loaded and not by what is visible.
    screens.load(ScreenName::IdInfo);

    state.CurrentSSN = QStringLiteral("123-45-6789");
    state.CurrentSSNId = QStringLiteral("B");
    state.CurrentName = QStringLiteral("Doe, Jane");
    state.CurrentMiddleName = QStringLiteral("Q");
    // Each field gets a value different from its cleared one. Otherwise neither the checks for
    // cleared fields nor those for kept fields would prove anything.
    state.DaysPerPayPeriod = 14;
    state.PayDateLag = 5;
    state.ExpectedPeriodCount = 3;
    state.CurrentPayPeriod = 2;
    state.OutsideEarningsFactor = 0.25;
    state.NewRecordMode = state.RecordUnsaved = state.PayScreenOpened = state.PayScreenInitialised = true;
    state.PrintMode = true;
    state.HelpCaller = 3;
    state.InterestStopDate = QDate(1999, 6, 30);

    ResetAppState(ctx);

    // The order is the reset's own: OutsideEarnings was shown first but goes last, and SearchMain,
    // shown third, goes first. CalendarDialog was never loaded and so leaves no entry.
    const std::vector<QString> expected {
        QStringLiteral("frmSearchMain*"),
        QStringLiteral("frmCalculationBackPay*"),
        QStringLiteral("frmHelp*"),
        QStringLiteral("frmIDINFO*"),
        QStringLiteral("frmGeneralInputData*"),
        QStringLiteral("frmSearchbyName*"),
        QStringLiteral("frmSearchbySSN*"),
        QStringLiteral("frmOutsideEarnings*"),
    };
    EXPECT_EQ(log, expected);
    for (const QString& n : WorkScreenUnloadOrder())
        EXPECT_FALSE(screens.isLoaded(n)) << n.toStdString();
    for (const QString& n : { ScreenName::MainPage, ScreenName::InterestRate, ScreenName::About })
        EXPECT_TRUE(screens.isLoaded(n)) << n.toStdString();
    // The flag has to fall again once the reset is over, or later plain closes would pass for part
    // of it.
    EXPECT_FALSE(state.ResetInProgress);

    // Cleared ...
    EXPECT_TRUE(state.CurrentSSN.isEmpty());
    EXPECT_TRUE(state.CurrentName.isEmpty());
    EXPECT_EQ(state.DaysPerPayPeriod, 0);
    EXPECT_EQ(state.PayDateLag, 0);
    EXPECT_EQ(state.ExpectedPeriodCount, 0);
    EXPECT_EQ(state.CurrentPayPeriod, 0);
    EXPECT_EQ(state.OutsideEarningsFactor, 0.0);
    EXPECT_FALSE(state.NewRecordMode);
    EXPECT_FALSE(state.RecordUnsaved);
    EXPECT_FALSE(state.PayScreenOpened);
    EXPECT_FALSE(state.PayScreenInitialised);
    // ... and kept.
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("B"));
    EXPECT_EQ(state.CurrentMiddleName, QStringLiteral("Q"));
    EXPECT_TRUE(state.PrintMode);
    EXPECT_EQ(state.HelpCaller, 3);
    EXPECT_EQ(state.InterestStopDate, QDate(1999, 6, 30));

    // A second reset with nothing loaded unloads nothing.
    log.clear();
    ResetAppState(ctx);
    EXPECT_TRUE(log.empty());
}

TEST_F(ShellTest, RegistryTracksScreensClosedAnyWay)
{
    std::vector<QString> log;
    addFakeScreens(screens, { ScreenName::IdInfo, ScreenName::SearchMain }, state, log);
    // A real QDialog rather than a fake, since the accept() path tested further down exists only
    // on dialogs.
    screens.add(ScreenName::InterestRate, [] { return new QDialog; });

    EXPECT_FALSE(screens.has(ScreenName::OutsideEarnings));
    screens.show(ScreenName::OutsideEarnings); // no such screen: nothing happens
    EXPECT_FALSE(screens.isLoaded(ScreenName::OutsideEarnings));
    screens.unload(ScreenName::OutsideEarnings);

    // Shown, hidden (still loaded, same widget), shown again.
    screens.show(ScreenName::IdInfo);
    // QPointer turns null when the widget is destroyed. That lets the test tell a screen that is
    // merely unloaded from one that is gone.
    QPointer<QWidget> first = screens.widget(ScreenName::IdInfo);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    screens.hide(ScreenName::IdInfo);
    EXPECT_TRUE(screens.isLoaded(ScreenName::IdInfo));
    EXPECT_FALSE(first->isVisible());
    screens.show(ScreenName::IdInfo);
    EXPECT_EQ(screens.widget(ScreenName::IdInfo), first.data());

    // Closed by the user: unloaded at once, destroyed when the loop runs, and
    // a later show makes a fresh screen.
    first->close();
    // Closing has two stages: the registry forgets the screen at once, while the object lives on
    // until its deferred delete. Code still running inside the screen therefore keeps a valid
    // object.
    EXPECT_FALSE(screens.isLoaded(ScreenName::IdInfo));
    EXPECT_EQ(log, std::vector<QString> { QStringLiteral("frmIDINFO") });
    processDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    screens.show(ScreenName::IdInfo);
    EXPECT_TRUE(screens.isLoaded(ScreenName::IdInfo));
    // Only non-null is checked, not a changed address, because the allocator may place the new
    // screen where the old one was.
    EXPECT_NE(screens.widget(ScreenName::IdInfo), nullptr);

    // A screen that refuses to close stays loaded.
    screens.show(ScreenName::SearchMain);
    // The cast holds because addFakeScreens registered this name above. The refusal also shows
    // that unload() asks the widget to close and accepts its answer instead of dropping it by
    // force.
    static_cast<FakeScreen*>(screens.widget(ScreenName::SearchMain))->refuseClose = true;
    screens.unload(ScreenName::SearchMain);
    EXPECT_TRUE(screens.isLoaded(ScreenName::SearchMain));
    EXPECT_TRUE(screens.widget(ScreenName::SearchMain)->isVisible());

    // A dialog screen closed by accept() is unloaded too.
    auto* dlg = qobject_cast<QDialog*>(screens.load(ScreenName::InterestRate));
    ASSERT_NE(dlg, nullptr);
    dlg->show();
    dlg->accept();
    EXPECT_FALSE(screens.isLoaded(ScreenName::InterestRate));

    // releaseUnloaded destroys the unloaded ones now, and no other.
    QPointer<QWidget> second = screens.widget(ScreenName::IdInfo);
    screens.unload(ScreenName::IdInfo);
    // Still alive here because no event loop has run since the unload. releaseUnloaded() then
    // destroys it without waiting for one, while SearchMain, which refused to close, must survive.
    EXPECT_FALSE(second.isNull());
    screens.releaseUnloaded();
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(screens.isLoaded(ScreenName::SearchMain));
}

TEST_F(ShellTest, ShowModalReturnsWhenTheScreenCloses)
{
    bool sawModal = false;
    screens.add(ScreenName::InterestRate, [&sawModal] {
        auto* w = new QDialog;
        // showModal() does not return until the screen closes, so the close must be queued
        // beforehand. The zero timer fires once the modal loop runs. Passing w as context drops
        // the timer should the dialog die first.
        QTimer::singleShot(0, w, [w, &sawModal] {
            sawModal = QApplication::activeModalWidget() == w || w->isModal();
            w->reject();
        });
        return w;
    });
    screens.showModal(ScreenName::InterestRate);
    // Would stay false if showModal() returned without running the loop in which the timer fires.
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(screens.isLoaded(ScreenName::InterestRate));
}

TEST_F(ShellTest, AScreenMayEndTheWorkFromItsOwnButton)
{
    // As the pay period screen's return button does: ResetAppState unloads the
    // very screen whose handler runs.
    QPointer<QPushButton> button;
    screens.add(ScreenName::CalculationBackPay, [this, &button] {
        auto* w = new QWidget;
        button = new QPushButton(QStringLiteral("Save && &Return to Main Menu"), w);
        QObject::connect(button, &QPushButton::clicked, w, [this] {
            // This runs inside the button's own clicked signal. The reset may unload the screen
            // but must not delete it yet: destroying the sender in the middle of its signal would
            // leave the rest of this handler, and Qt's own click code, working on freed memory.
            ResetAppState(ctx);
            screens.show(ScreenName::MainPage);
        });
        return w;
    });
    std::vector<QString> log;
    addFakeScreens(screens, { ScreenName::MainPage }, state, log);
    screens.show(ScreenName::CalculationBackPay);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(screens.widget(ScreenName::MainPage)->isVisible());
    // Only now is the screen destroyed, and the button with it as its child.
    processDeferredDeletes();
    EXPECT_TRUE(button.isNull());
}

// ---- main menu ----------------------------------------------------------------

class MainMenuTest : public ShellTest
{
protected:
    // The screens have to be registered before MainPage can be shown, and showing it is what
    // creates the menu. A failed ASSERT here makes GoogleTest skip the test body, so the tests can
    // use menu without checking it.
    void SetUp() override
    {
        ShellTest::SetUp();
        addShellScreens(ctx);
        screens.show(ScreenName::MainPage);
        menu = qobject_cast<MainMenuScreen*>(screens.widget(ScreenName::MainPage));
        ASSERT_NE(menu, nullptr);
    }
    // Searches all descendants, so buttons inside the frame are found too. Gives nullptr when no
    // button has that name.
    QPushButton* button(const char* name) { return menu->findChild<QPushButton*>(QLatin1String(name)); }
    // A missing label yields a text of its own, since an empty one would let the check for a blank
    // office name pass with no label there at all.
    QString label(const char* name)
    {
        auto* l = menu->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<missing>");
    }
    std::vector<QString> log;
    // Not owned here. It dangles once the registry destroys the main page, so a test that lets the
    // page go must hold a QPointer instead.
    MainMenuScreen* menu = nullptr;
};

TEST_F(MainMenuTest, CaptionsButtonsMenusAndFrame)
{
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("Main Menu"));
    // No office's name set: the line is left out, the program's name heads.
    EXPECT_EQ(label("lblProjectTitle1"), QString());
    // isVisibleTo() asks whether the label would show if the menu did, so the answer depends on
    // the label's own state and not on the window's.
    EXPECT_FALSE(menu->findChild<QLabel*>(QStringLiteral("lblProjectTitle1"))->isVisibleTo(menu));
    EXPECT_EQ(label("lblProjectTitle3"), QStringLiteral("Quillmark"));
    EXPECT_EQ(label("lblMainMenu"), QStringLiteral("Main Menu"));
    auto* fram = menu->findChild<QGroupBox*>(QStringLiteral("framMenu"));
    ASSERT_NE(fram, nullptr);
    EXPECT_EQ(fram->title(), QStringLiteral("Select One Option"));

    // Six buttons in the frame, top to bottom.
    const std::vector<std::pair<const char*, QString>> expected {
        { "cmdAddRecord", QStringLiteral("&Create a New Back Pay Interest Computation Record for an Employee") },
        { "cmdEditView", QStringLiteral("&View or Edit an Existing Record") },
        { "cmdPreviewPrint", QStringLiteral("&Preview or Print a Report for a Record") },
        { "cmdHelp", QStringLiteral("H&elp ") },
        { "cmdInterestUpdate", QStringLiteral("&Update Interest Rate") },
        { "cmdExit", QStringLiteral("E&xit") },
    };
    // Starting at -1 lets the first button sit at y = 0. The y values can be compared because they
    // are relative to the parent, which the loop checks is the same frame for each button.
    int lastY = -1;
    for (const auto& [name, caption] : expected) {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), caption) << name;
        EXPECT_EQ(b->parentWidget(), fram) << name;
        EXPECT_GT(b->y(), lastY) << name;
        lastY = b->y();
    }
    // Catches a button added to the frame but not listed above, which the loop would miss.
    EXPECT_EQ(fram->findChildren<QPushButton*>().size(), 6);

    // Menus.
    QList<QAction*> top = menu->menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Help"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Tools"));
    QStringList help, tools;
    for (QAction* a : top[0]->menu()->actions())
        help << a->text();
    for (QAction* a : top[1]->menu()->actions())
        tools << a->text();
    EXPECT_EQ(help, (QStringList { QStringLiteral("&Help"), QStringLiteral("&About") }));
    // The empty strings are separators, which are actions without text; moving or dropping one
    // fails the test as a renamed command would.
    EXPECT_EQ(tools,
        (QStringList { QStringLiteral("&Repair Database"), QStringLiteral("&Locate Browser"),
            QStringLiteral("Import &Group Settlement..."),
            QStringLiteral("Import &Interest Rates..."), QString(), QStringLiteral("&Open Database..."),
            QStringLiteral("&New Database..."), QString(), QStringLiteral("O&ptions...") }));

    // Fixed border, no minimise or maximise box; a close box that exits.
    EXPECT_EQ(menu->minimumSize(), menu->maximumSize());
    const Qt::WindowFlags f = menu->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainMenuTest, TheCloseBoxAndAltF4DoWhatExitDoes)
{
    bool ended = false;
    // Replaces the real end of the program, which would take the test process with it, by a flag.
    ctx.endProgram = [&] { ended = true; };
    menu->show();
    // The window manager's close (the close box, Alt+F4): Exit runs once
    // the close request has been answered.
    EXPECT_FALSE(menu->close());
    // Waiting runs the event loop, in which Exit unloads the page and the window may be destroyed.
    // The QPointer makes both outcomes testable: gone, or still there but hidden.
    QPointer<MainMenuScreen> window = menu;
    EXPECT_TRUE(waitUntil([&] { return ended; }, QStringLiteral("the program's end")));
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_FALSE(screens.isLoaded(ScreenName::MainPage));
}

// Tools > Options...: the office's name is stored and heads the main menu; a
// name that is not one plain line is refused and nothing is stored; an empty
// one removes it.
TEST_F(MainMenuTest, TheOfficeNameComesFromTheOptions)
{
    auto* office = menu->findChild<QLabel*>(QStringLiteral("lblProjectTitle1"));
    ASSERT_NE(office, nullptr);
    {
        OptionsDialog options(prompter, menu);
        // The tab is what makes this more than one plain line.
        options.officeNameBox->setText(QStringLiteral("Payroll\tOffice"));
        options.okClicked();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Entry"));
        // A new QDialog's result is already Rejected, so this shows only that the refused entry
        // did not accept the dialog. The dialog stays usable, and the second try below goes
        // through the same one.
        EXPECT_EQ(options.result(), QDialog::Rejected);
        EXPECT_EQ(OfficeSettings::OfficeName(), QString());

        // The outer spaces are trimmed before storing: two in front and one behind go, the inner
        // ones stay.
        options.officeNameBox->setText(QStringLiteral("  Office of Payroll Operations "));
        options.okClicked();
        EXPECT_EQ(options.result(), QDialog::Accepted);
    }
    EXPECT_EQ(OfficeSettings::OfficeName(), QStringLiteral("Office of Payroll Operations"));
    // The dialog is driven directly here and not through the menu's command, so the label is told
    // to read the setting again.
    menu->showOfficeName();
    EXPECT_EQ(office->text(), QStringLiteral("Office of Payroll Operations"));
    EXPECT_TRUE(office->isVisibleTo(menu));

    // A second dialog starts from the stored name, which shows that the value outlived the first
    // one.
    OptionsDialog again(prompter, menu);
    EXPECT_EQ(again.officeNameBox->text(), QStringLiteral("Office of Payroll Operations"));
    again.officeNameBox->clear();
    again.okClicked();
    menu->showOfficeName();
    EXPECT_EQ(OfficeSettings::OfficeName(), QString());
    EXPECT_FALSE(office->isVisibleTo(menu));
}

TEST_F(MainMenuTest, LoadClearsTheFlagsOfTheLastRun)
{
    state.PrintMode = state.PayScreenOpened = true;
    state.CurrentPayPeriod = 9;
    // Constructing the menu is what clears the flags. The fixture's menu was built before they
    // were set, so a second one is needed to see the effect.
    MainMenuScreen another(ctx);
    EXPECT_FALSE(state.PrintMode);
    EXPECT_FALSE(state.PayScreenOpened);
    EXPECT_EQ(state.CurrentPayPeriod, 0);
}

TEST_F(MainMenuTest, RoadsSetTheModesAndSwapTheScreens)
{
    addFakeScreens(screens, { ScreenName::IdInfo, ScreenName::SearchMain }, state, log);
    struct Case {
        const char* button;
        QString opens;
        bool newRecordMode;
        int printMode; // -1: left as it was
    };
    const std::vector<Case> cases {
        { "cmdAddRecord", ScreenName::IdInfo, true, -1 },
        { "cmdEditView", ScreenName::SearchMain, false, 0 },
        { "cmdPreviewPrint", ScreenName::SearchMain, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each flag is preset to the opposite of what the road should set, so a leftover value
        // cannot pass for a result.
        state.NewRecordMode = !c.newRecordMode;
        // Gives false for the print road (1) and true for the other two. For cmdEditView (0) the
        // click must turn it to false; for cmdAddRecord (-1) the true must survive, and that is
        // what the check below expects.
        state.PrintMode = c.printMode != 1;
        state.PayScreenInitialised = true;
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        EXPECT_FALSE(menu->isVisible());
        ASSERT_TRUE(screens.isLoaded(c.opens));
        EXPECT_TRUE(screens.widget(c.opens)->isVisible());
        EXPECT_EQ(state.NewRecordMode, c.newRecordMode);
        EXPECT_EQ(state.PrintMode, c.printMode == -1 ? true : c.printMode == 1);
        // Only the road to a new record is held to clearing this flag; for the other two nothing
        // is claimed.
        if (c.newRecordMode) {
            EXPECT_FALSE(state.PayScreenInitialised);
        }
        // Returns to the starting point, since the next case needs a visible menu to click.
        screens.unload(c.opens);
        screens.show(ScreenName::MainPage);
    }
}

TEST_F(MainMenuTest, RoadsToScreensNotYetInTheProgramDoNothing)
{
    ASSERT_TRUE(menu->isVisible());
    // None of the target screens is registered in this test. The road must find that out before it
    // changes anything: cmdEditView would otherwise set PrintMode to false and hide the menu,
    // leaving the user with no window.
    for (const char* b : { "cmdAddRecord", "cmdEditView", "cmdPreviewPrint", "cmdInterestUpdate" }) {
        state.PrintMode = true;
        QTest::mouseClick(button(b), Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << b;
        EXPECT_TRUE(state.PrintMode) << b;
    }
}

TEST_F(MainMenuTest, HelpButtonAndMenuOpenTheHelpMenuThatReturnsHere)
{
    QAction* helpHelp = menu->findChild<QAction*>(QStringLiteral("mnuHelpHelp"));
    ASSERT_NE(helpHelp, nullptr);
    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(road);
        // Any value but 0 will do; the road has to overwrite it, or closing the help menu could
        // lead back to the wrong screen.
        state.HelpCaller = 5; // left over from an earlier piece of work
        if (road == 0)
            QTest::mouseClick(button("cmdHelp"), Qt::LeftButton);
        else
            helpHelp->trigger();
        EXPECT_EQ(state.HelpCaller, 0);
        EXPECT_FALSE(menu->isVisible());
        ASSERT_TRUE(screens.isLoaded(ScreenName::Help));
        QWidget* help = screens.widget(ScreenName::Help);
        EXPECT_TRUE(help->isVisible());
        // Closing has to bring the menu back, and the second pass depends on it as well, because
        // it starts from the menu again.
        QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        EXPECT_FALSE(screens.isLoaded(ScreenName::Help));
        EXPECT_TRUE(menu->isVisible());
    }
}

TEST_F(MainMenuTest, AboutOpensBesideTheMenu)
{
    menu->findChild<QAction*>(QStringLiteral("mnuHelpAbout"))->trigger();
    ASSERT_TRUE(screens.isLoaded(ScreenName::About));
    EXPECT_TRUE(screens.widget(ScreenName::About)->isVisible());
    EXPECT_TRUE(menu->isVisible());
    // Must not be modal, or the menu would be visible beside it but blocked.
    EXPECT_FALSE(screens.widget(ScreenName::About)->isModal());
}

TEST_F(MainMenuTest, ActivationUnloadsTheSearchChoiceScreen)
{
    addFakeScreens(screens, { ScreenName::SearchMain }, state, log);
    screens.show(ScreenName::SearchMain);
    screens.hide(ScreenName::MainPage);
    screens.show(ScreenName::MainPage);
    // Activation is forced rather than left to the window system, and the events are then run so
    // that the menu gets to react to it.
    QApplication::setActiveWindow(menu);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->isActiveWindow());
    EXPECT_FALSE(screens.isLoaded(ScreenName::SearchMain));
    // No star: this unload happens outside a reset.
    EXPECT_EQ(log, std::vector<QString> { QStringLiteral("frmSearchMain") });
}

TEST_F(MainMenuTest, UpdateInterestRateReloadsTheRateTableWhenTheScreenCloses)
{
    // No back pay rows are needed; the two rates checked below come with the database itself.
    makeDatabase(state.DatabasePath, 0);
    LoadRateTableInto(state);
    ASSERT_EQ(state.RateTable.size(), 2u);
    bool wasModal = false;
    screens.add(ScreenName::InterestRate, [this, &wasModal] {
        auto* w = new QDialog;
        // The click further down blocks while the modal screen is open, so the edit and the close
        // have to come from a timer inside its loop.
        QTimer::singleShot(0, w, [this, w, &wasModal] {
            wasModal = w->isModal() && menu->isVisible();
            {
                // The connection is closed by the end of this block, before the screen closes and
                // the rates are read again.
                Database db(state.DatabasePath);
                db.exec(QStringLiteral("INSERT INTO [Interest Rate] VALUES (?,?,?)"),
                    { QStringLiteral("1998-07-01"), 0, 6.0 });
            }
            w->close();
        });
        return w;
    });
    QTest::mouseClick(button("cmdInterestUpdate"), Qt::LeftButton);
    EXPECT_TRUE(wasModal);
    // The click returns only after the screen has closed and the table has been read again, so no
    // waiting is needed. The new rate has the latest date and stands last, at index 2.
    ASSERT_EQ(state.RateTable.size(), 3u);
    EXPECT_EQ(state.RateTable[2].effectiveDate, QDate(1998, 7, 1));
    EXPECT_EQ(state.RateTable[2].annualRate, 6.0);
}
