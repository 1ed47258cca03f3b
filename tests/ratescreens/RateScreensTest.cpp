// The interest rate screen and the rate grid, driven as a user drives them.
#include "RateScreenDriver.h"
#include "app/AppState.h"
#include "app/Prompter.h"
#include "ui/RateGridDialog.h"
#include "ui/InterestRateScreen.h"
#include "store/Database.h"
#include "store/RowSet.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace
{

// 01/01/2024 8%, 04/01/2024 and 07/01/2024 not published yet (rate 0).
const QString kRates = QStringLiteral("01/01/2024,1,8\n04/01/2024,1,0\n07/01/2024,1,0\n10/01/2024,1,0\n");

// Each test gets a new fixture object, so it starts from an untouched copy of the four rows in
// kRates and an empty message list. Screens are locals of the test bodies and are therefore
// destroyed before the database and the prompter they were given.
class RateScreenTest : public RateScreenDriver
{
protected:
    // The whole table as text, in the order stored.
    std::string table() { return tableText(db.db(), "rowid"); }

    TestDb db { kRates };
    ScriptedPrompter prompter;
};

// Of the four rows only the first has a rate, so the screen has to open on row 2, the earliest one
// still at 0.
TEST_F(RateScreenTest, OpensOnTheFirstRowWithoutARate)
{
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    EXPECT_EQ(screen.windowTitle().toStdString(), "Interest Rate");
    EXPECT_EQ(caption(screen).toStdString(), "Record: 2");
    EXPECT_EQ(dateText(screen).toStdString(), "04/01/2024");
    EXPECT_EQ(rateText(screen).toStdString(), "0");
    EXPECT_TRUE(child<QCheckBox>(screen, "chkFields")->isChecked());
    EXPECT_EQ(child<QLabel>(screen, "lblLabels0")->text().toStdString(), "Effective Date:");
    EXPECT_EQ(child<QLabel>(screen, "lblLabels2")->text().toStdString(), "Leap Year:");
    EXPECT_EQ(child<QLabel>(screen, "lblLabels3")->text().toStdString(), "Interest Rate:");
    EXPECT_EQ(child<QPushButton>(screen, "cmdGrid")->text().toStdString(), "&Grid");
    EXPECT_FALSE(screen.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(screen.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes are how Qt pins a window to one size, so this stands in for
    // checking the border itself.
    EXPECT_EQ(screen.minimumSize(), screen.maximumSize()) << "fixed border";
    screen.close();
    EXPECT_TRUE(prompter.messages.empty());
}

// The two cases with no zero rate to stop at: with rows present the screen falls back to record 1,
// with none it shows record 0 and disables the rate box.
TEST_F(RateScreenTest, OpensWithoutErrorWhenEveryRateIsKnownOrTheTableIsEmpty)
{
    TestDb known(QStringLiteral("01/01/2024,1,8\n04/01/2024,1,7\n"));
    InterestRateScreen a(known.path(), &prompter);
    a.show();
    EXPECT_EQ(caption(a).toStdString(), "Record: 1");
    EXPECT_EQ(rateText(a).toStdString(), "8");
    a.close();

    TestDb empty;
    InterestRateScreen b(empty.path(), &prompter);
    b.show();
    EXPECT_EQ(caption(b).toStdString(), "Record: 0");
    EXPECT_FALSE(child<QLineEdit>(b, "txtFields1")->isEnabled());
    // Moving on an empty table must do nothing; a message raised by it would show up in the final
    // check on the prompter.
    click(b, "cmdNext");
    b.close();
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(RateScreenTest, NavigatorMovesAndSavesTheChangedRow)
{
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    // Nothing is stored while typing. The 7.5 belongs to row 2 and is written by the move to the
    // next row, which the table text at the end confirms.
    type(screen, "txtFields1", QStringLiteral("7.5"));
    click(screen, "cmdNext");
    EXPECT_EQ(caption(screen).toStdString(), "Record: 3");
    click(screen, "cmdFirst");
    EXPECT_EQ(caption(screen).toStdString(), "Record: 1");
    // Already on the first row, so Previous must stay there rather than wrap round to record 4.
    click(screen, "cmdPrevious");
    EXPECT_EQ(caption(screen).toStdString(), "Record: 1");
    click(screen, "cmdLast");
    EXPECT_EQ(caption(screen).toStdString(), "Record: 4");
    // From record 4 this steps back to record 3, so the flag cleared next is the one of
    // 07/01/2024.
    click(screen, "cmdPrevious");
    // Leap year cleared and closed: written on unload, once the clerk has
    // confirmed a flag that does not match 2024's 366 days.
    toggle(screen, "chkFields");
    screen.close();
    // Each row reads date|leap year flag|rate. Row 2 carries the 7.5 saved by the move, row 3 the
    // flag 0 saved by closing, and the other two rows are unchanged.
    EXPECT_EQ(table(), "2024-01-01|1|8 2024-04-01|1|7.5 2024-07-01|0|0 2024-10-01|1|0");
    // An ASSERT, because the next line indexes the first message and must not run on an empty
    // list.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("2024 has 366 days")));
}

TEST_F(RateScreenTest, AValueThatCannotBeStoredGetsTheBoxAndLosesNothingElse)
{
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    ASSERT_EQ(table(), "2024-01-01|1|8 2024-04-01|1|0 2024-07-01|1|0 2024-10-01|1|0");

    // Row 2: a text in the rate and a changed flag.
    type(screen, "txtFields1", QStringLiteral("seven"));
    // Both fields of the row are now changed, one storable and one not, which shows whether a
    // refused value holds back its neighbour.
    toggle(screen, "chkFields");
    click(screen, "cmdNext");
    // The flag no longer matches 2024's 366 days: confirmed (Yes) first.
    ASSERT_EQ(prompter.messages.size(), 2u);
    // The order matters: the question about the flag comes first, the conversion error for the
    // rate second.
    EXPECT_EQ(prompter.messages[0].title.toStdString(), "Invalid Entry");
    const Message& m = prompter.messages[1];
    EXPECT_EQ(m.text.toStdString(),
        "Data error event hit err:Data type conversion error: \"seven\" is not a number and cannot be stored "
        "in [Interest Rate]");
    EXPECT_EQ(m.title.toStdString(), "Quillmark");
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    // The screen stays on the row with the text as typed; the flag is stored.
    EXPECT_EQ(caption(screen).toStdString(), "Record: 2");
    EXPECT_EQ(rateText(screen).toStdString(), "seven");
    EXPECT_EQ(table(), "2024-01-01|1|8 2024-04-01|0|0 2024-07-01|1|0 2024-10-01|1|0");

    // Put right, the move goes on.
    type(screen, "txtFields1", QStringLiteral("6.5"));
    // The flag is already stored as 0, so this save asks nothing about it again: the count of
    // three further down leaves room only for the date error.
    click(screen, "cmdNext");
    EXPECT_EQ(caption(screen).toStdString(), "Record: 3");
    const std::string fixed = "2024-01-01|1|8 2024-04-01|0|6.5 2024-07-01|1|0 2024-10-01|1|0";
    EXPECT_EQ(table(), fixed);

    // Row 3: an impossible date, then the screen is closed.
    type(screen, "txtFields0", QStringLiteral("02/30/2024"));
    // Unlike a move, closing is not held up by a value that cannot be stored. The error is
    // reported once, the window goes away, and the row keeps its old date.
    screen.close();
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[2].text.toStdString(),
        "Data error event hit err:Data type conversion error: \"02/30/2024\" is not a date (MM/DD/YYYY) and "
        "cannot be stored in [Effective Date]");
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(table(), fixed);
}

TEST_F(RateScreenTest, ATypedEffectiveDateIsShownMMDDYYYYAndStoredAsTyped)
{
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    // Tab only shifts the focus properly within an active window, and the date is rewritten when
    // its box loses the focus.
    QApplication::setActiveWindow(&screen);
    click(screen, "cmdLast");
    // Row 4's own date in its short form: shown in full, stored as it was.
    type(screen, "txtFields0", QStringLiteral("10/1/24"));
    QTest::keyClick(child<QLineEdit>(screen, "txtFields0"), Qt::Key_Tab);
    EXPECT_EQ(child<QLineEdit>(screen, "txtFields0")->text().toStdString(), "10/01/2024");
    // Leaving the row triggers the save. The table must come out identical, since 10/1/24 and the
    // stored 2024-10-01 are the same day.
    click(screen, "cmdFirst");
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(table(), "2024-01-01|1|8 2024-04-01|1|0 2024-07-01|1|0 2024-10-01|1|0");
}

TEST_F(RateScreenTest, WithoutAPrompterTheScreenShowsItsOwnBox)
{
    InterestRateScreen screen(db.path());
    screen.show();
    type(screen, "txtFields1", QStringLiteral("x"));
    QString title, text;
    // Queued before the click because the click does not return while the message box is open. The
    // timer fires inside the box's own event loop, reads it and accepts it, which lets the click
    // finish.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    click(screen, "cmdLast");
    EXPECT_EQ(title.toStdString(), "Quillmark");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Data error event hit err:Data type conversion error: \"x\"")))
        << text.toStdString();
    EXPECT_EQ(caption(screen).toStdString(), "Record: 2");
    // Puts a number back before closing. With "x" still in the box, closing would raise another
    // modal box and no timer is left to dismiss it.
    type(screen, "txtFields1", QStringLiteral("0"));
    screen.close();
}

TEST_F(RateScreenTest, GridListsTheSavedRowsReadOnlyAndTheScreenReturnsToTheFirstZeroRate)
{
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    type(screen, "txtFields1", QStringLiteral("6"));
    // The move stores the 6, so the grid, which lists saved rows, can show it.
    click(screen, "cmdNext");

    QString title;
    QStringList row2;
    // The starting values are ones the checks below reject, so the test fails if the timer finds
    // no grid and returns early.
    bool editable = true;
    int gridHeightGap = -1, gridHeightGapAfterResize = -1;
    QTimer::singleShot(0, [&] {
        auto* grid = qobject_cast<RateGridDialog*>(QApplication::activeModalWidget());
        if (!grid)
            return;
        title = grid->windowTitle();
        QAbstractItemModel* m = grid->grid()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            row2 << m->index(1, c).data().toString();
        // Editing counts as possible if either the view accepts an edit trigger or the model marks
        // the rate cell editable; both have to be ruled out.
        editable = grid->grid()->editTriggers() != QAbstractItemView::NoEditTriggers
            || (m->flags(m->index(1, 2)) & Qt::ItemIsEditable);
        auto* strip = grid->findChild<QFrame*>(QStringLiteral("picButtons"));
        // The height left over once the button strip and the table are taken away. If it is the
        // same after the window grows by 150, the table took up all 150.
        gridHeightGap = grid->height() - strip->height() - grid->grid()->height();
        grid->resize(grid->width(), grid->height() + 150);
        gridHeightGapAfterResize = grid->height() - strip->height() - grid->grid()->height();
        // The grid is modal, so it has to be closed here for the click on cmdGrid to return.
        QTest::mouseClick(grid->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    click(screen, "cmdGrid");
    EXPECT_EQ(title.toStdString(), "Interest Rate Grid");
    EXPECT_EQ(row2, QStringList({ "04/01/2024", "Yes", "6" }));
    EXPECT_FALSE(editable);
    EXPECT_GE(gridHeightGap, 0);
    EXPECT_EQ(gridHeightGapAfterResize, gridHeightGap) << "the grid follows the window's height";
    // Back from the grid: the first row that still has rate 0.
    EXPECT_EQ(caption(screen).toStdString(), "Record: 3");
    EXPECT_EQ(dateText(screen).toStdString(), "07/01/2024");
    screen.close();
}

TEST_F(RateScreenTest, ShownModallyTheRateTableIsLoadedAgainAfterwards)
{
    AppState s;
    s.DatabasePath = db.path();
    LoadRateTableInto(s);
    bool leap = false;
    // 05/15/2024 falls in the quarter that starts 04/01/2024, whose rate is still 0, so the daily
    // rate is 0 before the edit.
    ASSERT_EQ(LookUpDailyRate(s.RateTable, QDate(2024, 5, 15), leap), 0.0);

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* screen = qobject_cast<InterestRateScreen*>(QApplication::activeModalWidget());
        if (!screen)
            return;
        seen = true;
        auto* box = screen->findChild<QLineEdit*>(QStringLiteral("txtFields1"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("7.32"));
        screen->close();
    });
    // Blocks until the timer's code has typed the rate and closed the screen. The test does not
    // reload the table itself, so the new rate found below can only come from this call.
    ShowRateScreenModal(s, nullptr, &prompter);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(prompter.messages.empty());
    // 7.32 per cent over 366 days.
    EXPECT_EQ(LookUpDailyRate(s.RateTable, QDate(2024, 5, 15), leap), 0.0002);
}

TEST_F(RateScreenTest, EscapeDropsWhatWasTypedWhileCloseAndTheCloseBoxStoreIt)
{
    const std::string stored = "2024-01-01|1|8 2024-04-01|1|7.5 2024-07-01|1|0 2024-10-01|1|0";
    const std::string untouched = "2024-01-01|1|8 2024-04-01|1|0 2024-07-01|1|0 2024-10-01|1|0";
    // One way of leaving the screen: a label for the failure trace, the action that closes it, and
    // the table text expected afterwards.
    struct Case {
        const char* what;
        std::function<void(InterestRateScreen&)> close;
        std::string table;
    };
    const Case cases[] = {
        { "Escape in the rate box",
            [](InterestRateScreen& w) { QTest::keyClick(w.findChild<QLineEdit*>("txtFields1"), Qt::Key_Escape); },
            untouched },
        { "Escape on a button",
            [](InterestRateScreen& w) {
                // The focus is moved off the rate box first, so Escape has to work from a button
                // as well as from a text field.
                auto* b = w.findChild<QPushButton*>("cmdGrid");
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Escape);
            },
            untouched },
        { "Close by its access key",
            [](InterestRateScreen& w) {
                // An access key clicks its button a moment later, as a mouse would.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
                // Without the wait the visibility check would run before the delayed click has
                // closed the window.
                waitUntil([&] { return !w.isVisible(); }, QStringLiteral("Close"));
            },
            stored },
        { "the close box", [](InterestRateScreen& w) { w.close(); }, stored },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database for each case, since the cases that store 7.5 would otherwise change the
        // starting rows of the next one.
        TestDb fresh { kRates };
        InterestRateScreen screen(fresh.path(), &prompter);
        screen.show();
        QApplication::setActiveWindow(&screen);
        // The access key case sends its key to the application's focus widget, which exists only
        // once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        type(screen, "txtFields1", QStringLiteral("7.5"));
        c.close(screen);
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(tableText(fresh.db(), "rowid"), c.table);
    }
    // The prompter is shared by all the cases, so this covers the lot: neither dropping nor
    // storing the typed rate asks anything.
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(RateScreenTest, TabGoesThroughTheControlsInScreenOrder)
{
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    EXPECT_EQ(child<QPushButton>(screen, "cmdClose")->text().toStdString(), "&Close");
    QWidget* now = child<QWidget>(screen, "txtFields0");
    now->setFocus();
    QStringList walked { now->objectName() };
    // There are ten stops, so ten presses after the starting name give eleven entries, and the
    // last must be txtFields0 again for the cycle to be closed.
    for (int i = 0; i < 10; ++i) {
        // The key goes to whatever holds the focus at that moment, so the walk follows the real
        // tab chain, not a list fixed beforehand.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(walked.join(' ').toStdString(),
        "txtFields0 chkFields txtFields1 cmdGrid cmdFirst cmdPrevious cmdNext cmdLast cmdNewQuarter cmdClose txtFields0");
    screen.close();
}

} // namespace
