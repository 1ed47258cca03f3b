// The calendar picker, the About box, and the Qt prompter's boxes.

#include "AppTestSupport.h"

#include "ui/QtPrompter.h"
#include "ui/AboutBox.h"
#include "ui/CalendarDialog.h"
#include "store/Database.h"
#include "support/HangGuard.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>

namespace
{

// Drives modal dialogs from inside their own event loops: a zero-delay timer is set before the
// blocking call, fires once the loop turns, and presses keys or buttons, while captured locals
// carry what it saw to the checks after the call. The calendar tests hand a date variable to the
// picker and read the pick from that same variable. Boxes that QtPrompter makes itself are found
// as the active modal widget. The order is fixed: a timer set after the blocking call would come
// too late to close the dialog.
QAbstractItemView* dayGrid(CalendarDialog& picker)
{
    return picker.calendar()->findChild<QAbstractItemView*>();
}

// Runs `act` on the picker once it is shown modal, then lets it close.
void whileOpen(CalendarDialog& picker, const std::function<void()>& act)
{
    // The picker is also the timer's context object, so the call is dropped if the picker is
    // destroyed first. `act` is copied into the timer's function and does not depend on the
    // caller's argument.
    QTimer::singleShot(0, &picker, [&picker, act] {
        act();
        // An ASSERT that fails inside `act` returns from `act` only, so this still closes the
        // picker and exec() can end.
        if (picker.isVisible())
            picker.reject(); // the action did not close it
    });
    picker.exec();
}

} // namespace

TEST_F(ShellTest, CalendarOpensOnTheDateEnterTakesTheHighlightedDayEscapeLeaves)
{
    // Opens on 07/16/2001; one step right highlights the 17th.
    struct Case {
        int key;
        QDate after;
    };
    const Case cases[] = {
        { Qt::Key_Escape, QDate(2001, 7, 16) },
        { Qt::Key_Return, QDate(2001, 7, 17) },
        { Qt::Key_Enter, QDate(2001, 7, 17) },
        { Qt::Key_Space, QDate(2001, 7, 17) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Set again for each key, because the case before may have left the 17th here.
        state.CalendarDate = QDate(2001, 7, 16);
        // The picker works on the variable itself: a pick is written back to state.CalendarDate,
        // where the last check of the loop reads it.
        CalendarDialog picker(state.CalendarDate);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Calendar"));
        EXPECT_EQ(picker.calendar()->selectedDate(), QDate(2001, 7, 16));
        EXPECT_EQ(picker.calendar()->monthShown(), 7);
        EXPECT_EQ(picker.calendar()->yearShown(), 2001);
        bool movedOnly = false, closedByKey = false;
        whileOpen(picker, [&] {
            QTest::keyClick(dayGrid(picker), Qt::Key_Right);
            // The arrow key may only move the highlight. Were the picker closed by it, the key
            // under test would prove nothing.
            movedOnly = picker.isVisible();
            QTest::keyClick(dayGrid(picker), static_cast<Qt::Key>(c.key));
            closedByKey = !picker.isVisible();
        });
        EXPECT_TRUE(movedOnly);
        EXPECT_TRUE(closedByKey);
        EXPECT_EQ(state.CalendarDate, c.after);
    }
}

TEST_F(ShellTest, CalendarEscapeFromTheMonthControlsLeavesWithoutADate)
{
    state.CalendarDate = QDate(2001, 7, 16);
    CalendarDialog picker(state.CalendarDate);
    bool closed = false;
    whileOpen(picker, [&] {
        // Shows August, so that a date wrongly taken on the way out would differ from the July 16
        // expected below.
        QTest::keyClick(dayGrid(picker), Qt::Key_PageDown); // the next month
        // Qt's own object name for the month button inside QCalendarWidget. Escape is sent here
        // because a key handled for the day grid alone would not be seen from this button.
        auto* month = picker.calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        QTest::keyClick(month, Qt::Key_Escape);
        closed = !picker.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(state.CalendarDate, QDate(2001, 7, 16));
}

TEST_F(ShellTest, CalendarClickOnADayPicksIt)
{
    // Opens on Feb 1 of a leap year; four weeks down is Feb 29.
    state.CalendarDate = QDate(2024, 2, 1);
    CalendarDialog picker(state.CalendarDate);
    bool stayedOpen = false;
    whileOpen(picker, [&] {
        // Each press goes one week down: 8, 15, 22, 29. The picker must stay open through all
        // four.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(dayGrid(picker), Qt::Key_Down);
        stayedOpen = picker.isVisible();
        QAbstractItemView* grid = dayGrid(picker);
        // visualRect gives viewport coordinates, and item views take their mouse events on the
        // viewport, so the click is sent there. It lands on the day already highlighted, so the
        // click itself must make the pick.
        const QRect cell = grid->visualRect(grid->currentIndex());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(state.CalendarDate, QDate(2024, 2, 29));
}

TEST_F(ShellTest, CalendarKeepsItsPlacementAndPickDateReturnsThePick)
{
    QtPrompter qt;
    // pickDate makes its own dialog and blocks, so the picker can only be reached from a timer set
    // beforehand.
    QTimer::singleShot(0, [] {
        auto* picker = qobject_cast<CalendarDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        // Moved before the pick, so that closing the dialog has a new position to store.
        picker->move(40, 30);
        QTest::keyClick(picker->calendar()->findChild<QAbstractItemView*>(), Qt::Key_Left);
        QTest::keyClick(picker->calendar()->findChild<QAbstractItemView*>(), Qt::Key_Space);
    });
    // One day left of March 1 is February 28, as 1998 is no leap year; this crosses into the month
    // before.
    EXPECT_EQ(qt.pickDate(QDate(1998, 3, 1)), QDate(1998, 2, 28));
    QSettings s(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    // Compared as text, so it does not matter whether the settings store gives back a number or a
    // string.
    EXPECT_EQ(s.value(QStringLiteral("frmCalendar/left")).toString(), QStringLiteral("40"));
    EXPECT_EQ(s.value(QStringLiteral("frmCalendar/top")).toString(), QStringLiteral("30"));

    QDate d(2010, 10, 10);
    CalendarDialog again(d);
    // Checked without showing the dialog: the stored position is applied as early as the
    // constructor.
    EXPECT_EQ(again.pos(), QPoint(40, 30));
}

TEST(AboutBox, ShowsTitleVersionAndDefaultOk)
{
    AboutBox about;
    // The trailing space is part of the expected title.
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Corvane "));
    // The brackets are part of the object name; findChild looks for the whole string.
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblTitle(0)"))->text(), QStringLiteral("Quillmark"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblTitle(1)"))->text(), QStringLiteral("Version 1.0.1"));
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("lblWarning"))->text().isEmpty());
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);

    about.show();
    // Sent to the dialog and not to the button: QDialog passes Return to its default button, so
    // this also tests that OK is wired to close.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
}

TEST(QtPrompterTest, MessageBoxShowsTheTextTitleIconAndButtonsAndReturnsTheAnswer)
{
    // `m` goes in and `press` is the button clicked; the other fields are what must be seen on the
    // box or come back as the answer.
    struct Case {
        Message m;
        QString expectTitle;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        MsgAnswer answer;
    };
    // The second case gives no title and expects the program's name in its place.
    const std::vector<Case> cases {
        { { QStringLiteral("Delete?"), QStringLiteral("Warning"), MsgIcon::Warning, MsgButtons::YesNo },
            QStringLiteral("Warning"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
            MsgAnswer::No },
        { { QStringLiteral("Save first?"), QString(), MsgIcon::None, MsgButtons::YesNoCancel },
            QStringLiteral("Quillmark"), QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Cancel, MsgAnswer::Cancel },
        { { QStringLiteral("Missing SSN"), QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel },
            QStringLiteral("Incomplete Entry"), QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Ok, MsgAnswer::Ok },
        { { QStringLiteral("disk I/O error"), QStringLiteral("Database Error"), MsgIcon::Critical, MsgButtons::Ok },
            QStringLiteral("Database Error"), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, MsgAnswer::Ok },
        { { QStringLiteral("Reminder"), QStringLiteral("Important Reminder"), MsgIcon::Information, MsgButtons::Ok },
            QStringLiteral("Important Reminder"), QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
            MsgAnswer::Ok },
    };
    QtPrompter qt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m.text.toStdString());
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QAccessible::Role role = QAccessible::NoRole;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // A screen reader meets it as an alert.
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box))
                role = a->role();
            // Everything is copied out before the click, since the box belongs to message() and
            // may be gone once that returns.
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(c.press)->click();
        });
        EXPECT_EQ(qt.message(c.m), c.answer);
        EXPECT_EQ(title, c.expectTitle);
        EXPECT_EQ(text, c.m.text);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(role, QAccessible::AlertMessage);
    }
}

// Escape on a box is its way back: OK where OK is all, otherwise No or
// Cancel, never the answer that goes on.
TEST(QtPrompterTest, EscapeOnAMessageBoxAnswersTheWayBack)
{
    const struct {
        MsgButtons buttons;
        MsgAnswer answer;
    } cases[] = {
        { MsgButtons::Ok, MsgAnswer::Ok },
        { MsgButtons::OkCancel, MsgAnswer::Cancel },
        { MsgButtons::YesNo, MsgAnswer::No },
        { MsgButtons::YesNoCancel, MsgAnswer::Cancel },
    };
    QtPrompter qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // A real key press goes to the widget with the focus, so the test does the same and
            // falls back to the box when nothing has it.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        });
        EXPECT_EQ(qt.message(Message { QStringLiteral("Go on?"), QStringLiteral("Warning"), MsgIcon::Warning, c.buttons }),
            c.answer);
    }
}

TEST(QtPrompterTest, StartProgramUsesAnArgumentListAndReportsFailure)
{
    QtPrompter qt;
    // A single argument with a space and a semicolon in it. /bin/true ignores its arguments, so
    // the result tells only that the program was started.
    EXPECT_TRUE(qt.startProgram(QStringLiteral("/bin/true"), { QStringLiteral("a b; rm -rf /") }));
    EXPECT_FALSE(qt.startProgram(QStringLiteral("/nonexistent/browser"), { QStringLiteral("/tmp/x.htm") }));
}

TEST(QtPrompterTest, BusyPointerBalances)
{
    QtPrompter qt;
    // Calls nest: after two that turn it on, the pointer may go back to normal only when both have
    // been undone. Qt stacks override cursors, so one left over would keep the wait pointer
    // showing.
    qt.setBusy(true);
    qt.setBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    qt.setBusy(false);
    qt.setBusy(false);
    qt.setBusy(false); // one too many: harmless
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtPrompterTest, RateScreenRunsTheHookWhenThereIsOne)
{
    QtPrompter qt;
    qt.showRateScreen(); // none yet: nothing happens
    // A count and not a flag, so that a hook run twice for one call would fail too.
    int shown = 0;
    qt.rateScreenHook = [&shown] { ++shown; };
    qt.showRateScreen();
    EXPECT_EQ(shown, 1);
}

TEST(QtPrompterTest, LongFindingsStayBehindShowDetailsInABoxThatFitsTheScreen)
{
    // 600 lines are far more than a screen can show, so a box that grew with its details would
    // fail the size check.
    QStringList findings;
    for (int i = 0; i < 600; ++i)
        findings << QStringLiteral("On tree page %1 cell 23: Offset 42405 out of range 159..4092").arg(i);
    const Message m { QStringLiteral("The database file is damaged."), QStringLiteral("Repair Database"),
        MsgIcon::Critical, MsgButtons::Ok, findings.join(QLatin1Char('\n')) };
    QtPrompter qt;
    QString details;
    bool fits = false;
    bool hasDetailsButton = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        details = box->detailedText();
        // Qt adds the details button itself, so it is known here by its label and below by its
        // ActionRole, which the OK button does not have.
        for (QAbstractButton* b : box->buttons())
            hasDetailsButton = hasDetailsButton || b->text().contains(QStringLiteral("Details"));
        // Opened, the details scroll inside the box.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                b->click();
        const QRect screen = box->screen()->availableGeometry();
        // frameGeometry includes the window's title bar and borders, which must fit on the screen
        // as well. It is measured after the details were opened, when the box is at its largest.
        fits = box->frameGeometry().height() <= screen.height() && box->frameGeometry().width() <= screen.width();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(qt.message(m), MsgAnswer::Ok);
    EXPECT_EQ(details, m.details);
    EXPECT_TRUE(hasDetailsButton);
    EXPECT_TRUE(fits);
}

TEST(QtPrompterTest, ProgressWindowRunsTheWorkAndPassesItsFailureOn)
{
    QtPrompter qt;
    bool ran = false;
    // Atomic, so that the work may read it on another thread than the one where the timer sets it.
    std::atomic<bool> windowShown { false };
    // The window is looked for at each turn of the event loop; the work goes
    // on only once it has been seen (or at the hang guard, failing the test).
    QTimer look;
    // An interval of 0 fires whenever the event loop has nothing else to do, so even a briefly
    // shown window is noticed.
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            windowShown = true;
    });
    look.start();
    qt.runWithProgress(QStringLiteral("Working..."), [&] {
        waitUntil([&] { return windowShown.load(); }, QStringLiteral("the progress window showing"));
        ran = true;
    });
    look.stop();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(windowShown);
    // EXPECT_THROW checks the type as well: the failure has to reach the caller as a DbError and
    // not as some general exception.
    EXPECT_THROW(
        qt.runWithProgress(QStringLiteral("Failing..."), [] { throw DbError(QStringLiteral("no")); }), DbError);
}
