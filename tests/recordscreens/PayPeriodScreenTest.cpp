// The pay period screen: its controls and their states in the three columns
// (new record, edit after the search, edit after a completed new record),
// the focus rules, the entry messages, the busy screen, the ways out and a
// database failure.

#include "RecordScreensFixture.h"

#include "payperiods/PayPeriodModel.h"
#include "payperiods/RecordRoads.h"
#include "ui/PayPeriodScreen.h"
#include "store/Database.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace
{

// What the screen shows of its control-state table.
struct States {
    // The expectations below fill this struct by position, as in { true, false, false, true,
    // false, ... }. Swapping two of the flags here would still compile and change what those lists
    // mean, so keep the order, or change the lists with it.
    bool next, back, accrual, dateButtons, navigator;
    QString finalCaption, returnCaption;
    // The two dates of the E row. Both are empty strings while the row is blank, which the tests
    // expect as QString().
    QString beginDate, endDate;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as States. Without it a failed comparison would print raw bytes. The captions are
// quoted so that a trailing space shows.
void PrintTo(const States& s, std::ostream* os)
{
    *os << "{next " << s.next << ", back " << s.back << ", accrual " << s.accrual << ", dateButtons " << s.dateButtons
        << ", navigator " << s.navigator << ", \"" << s.finalCaption.toStdString() << "\", \""
        << s.returnCaption.toStdString() << "\", E " << s.beginDate.toStdString() << " to " << s.endDate.toStdString()
        << "}";
}

// EXPECT_EQ on two States needs this. A field added to the struct must be added here too, or a
// difference in it would pass unnoticed.
bool operator==(const States& a, const States& b)
{
    return a.next == b.next && a.back == b.back && a.accrual == b.accrual && a.dateButtons == b.dateButtons
        && a.navigator == b.navigator && a.finalCaption == b.finalCaption && a.returnCaption == b.returnCaption
        && a.beginDate == b.beginDate && a.endDate == b.endDate;
}

// Captions are compared with the raw text() of the button. The "&" that marks the shortcut key,
// the "&&" that Qt draws as one ampersand, and the trailing space here all count.
const QString kFinal = QStringLiteral("This is &Final Pay Period ");
const QString kRecalc = QStringLiteral("Recalculate &Interest");
const QString kCancelReturn = QStringLiteral("Cancel && &Return to Main Menu");
const QString kSaveReturn = QStringLiteral("Save && &Return to Main Menu");
// Same text as kSaveReturn, under its own name for the column reached after a completed new
// record. A change to the caption of one column then touches only the expectations of that column.
const QString kSaveReturnAfterNew = QStringLiteral("Save && &Return to Main Menu");

// Restores the database's write hook when a test ends.
struct WriteHookGuard {
    // The hook is reached through a static function and outlives the test object. Clearing it in a
    // destructor also covers the early return of a failed ASSERT, after which a hook still set
    // would make writes of later tests throw.
    ~WriteHookGuard() { Database::writeHook() = nullptr; }
};

} // namespace

class PayPeriodScreenTest : public RecordScreensTest
{
protected:
    // Reads the live controls at the moment of the call, so call it again after each step that may
    // change them. It also makes checks of its own: a failure reported from here may concern a
    // control that is not part of the returned struct.
    States states()
    {
        PayPeriodScreen* p = payScreen();
        States s;
        s.next = button(p, QStringLiteral("cmdNextPayPeriod"))->isEnabled();
        s.back = button(p, QStringLiteral("cmdBack"))->isEnabled();
        s.accrual = button(p, QStringLiteral("cmdAccrual"))->isEnabled();
        // The begin, end and pay date buttons are expected to go on and off together. One of them
        // supplies the value and the other two are checked against it, so a single flag can stand
        // for all three.
        const bool b = button(p, QStringLiteral("cmdBeginDate"))->isEnabled();
        EXPECT_EQ(button(p, QStringLiteral("cmdEndDate"))->isEnabled(), b);
        EXPECT_EQ(button(p, QStringLiteral("cmdPayDate"))->isEnabled(), b);
        s.dateButtons = b;
        // isVisible() is true only if the parents are shown as well, so the pay period screen
        // itself must be on display for this flag to mean anything.
        s.navigator = child<QFrame>(p, QStringLiteral("Data1"))->isVisible();
        s.finalCaption = button(p, QStringLiteral("cmdFinalPayPeriod"))->text();
        s.returnCaption = button(p, QStringLiteral("cmdRtnMainMenu"))->text();
        s.beginDate = child<QLabel>(p, QStringLiteral("lblBeginDate"))->text();
        s.endDate = child<QLabel>(p, QStringLiteral("lblEndDate"))->text();
        // Delete and Help are enabled in every column.
        EXPECT_TRUE(button(p, QStringLiteral("cmdDelete"))->isEnabled());
        EXPECT_TRUE(button(p, QStringLiteral("cmdHelp"))->isEnabled());
        return s;
    }
    // Clicks one of the record navigator's buttons by object name and lets the events run out, so
    // that the new row is on the screen when the caller looks.
    void navigate(const char* name)
    {
        auto* b = child<QToolButton>(payScreen(), QLatin1String(name));
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on
        // with the row unchanged, so read this failure first when several are reported.
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    QTableView* grid() { return child<QTableView>(payScreen(), QStringLiteral("DBGrid1")); }
};

TEST_F(PayPeriodScreenTest, NewRecordModeShowsTheFirstPeriodAndItsStates)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    // ASSERT rather than EXPECT, here and in the other tests, because the following lines use the
    // pointer and would crash on null.
    ASSERT_NE(pay, nullptr);
    snapshot(pay, QStringLiteral("frmCalculationBackPay-new"));
    EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Period Data"));
    EXPECT_FALSE(visible(ScreenName::GeneralInputData));
    EXPECT_EQ(backPayRows(), 1); // period 1 stored at once

    // Boxes 0 to 7 are the ones the clerk sees. The later ones are hidden but still carry values,
    // and boxes 11, 12 and 15 are read below through their text.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(box(i)->isVisible(), i < 8) << i;
    // Period 1 was stored and read again: the boxes show the stored values.
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
    // Shown MM/DD/YYYY, as every date box.
    EXPECT_EQ(box(1)->text(), QStringLiteral("02/15/1998"));
    EXPECT_EQ(box(2)->text(), QStringLiteral("02/28/1998"));
    EXPECT_EQ(box(3)->text(), QStringLiteral("03/05/1998"));
    // A hidden box: the date stands in it without the leading zero that the visible date boxes
    // show.
    EXPECT_EQ(box(11)->text(), QStringLiteral("4/10/1998"));
    // Agrees with the length of period 1, counted with both ends: 02/15 through 02/28 is 14 days.
    EXPECT_EQ(box(12)->text(), QStringLiteral("14"));
    EXPECT_EQ(box(15)->text(), QStringLiteral("It''s noted"));
    EXPECT_EQ(field(pay, QStringLiteral("lblSSN"))->text(), QStringLiteral("123-45-6789"));
    EXPECT_EQ(field(pay, QStringLiteral("lblSSNID"))->text(), QStringLiteral("A"));
    EXPECT_EQ(field(pay, QStringLiteral("lblIdentifyName"))->text(), QStringLiteral("O'Neil, Ada"));
    EXPECT_EQ(field(pay, QStringLiteral("lblMidName"))->text(), QStringLiteral("B"));
    // The factor as the outside earnings screen shows it.
    EXPECT_EQ(field(pay, QStringLiteral("txtOutsideEarningsFactor"))->text(), QStringLiteral("0.000000000"));

    // First column: only the next button and the date buttons are on, the navigator is hidden, and
    // the E row is blank because no final period has been reached.
    EXPECT_EQ(states(), (States { true, false, false, true, false, kFinal, kCancelReturn, QString(), QString() }));

    // The grid: the stored period under the captions, without "Int Rate",
    // also for a screen reader (which reads the model's columns).
    QTableView* g = grid();
    ASSERT_EQ(g->model()->rowCount(), 1);
    QStringList shown = PayPeriodCaptions();
    // The caption at index 8 is "Int Rate". Taking it out moves the later captions one place to
    // the left, so the caption at index 9 belongs to model column 8, while columns 0 to 7 keep
    // their numbers.
    shown.removeAt(8);
    ASSERT_EQ(g->model()->columnCount(), 11);
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(g->model()->headerData(c, Qt::Horizontal).toString(), shown[c]);
    // The accessible table is asked for its own column count and descriptions. Hiding the column
    // in the view alone would not be enough, since Qt's accessible table takes its columns from
    // the model.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(g);
    ASSERT_TRUE(a && a->tableInterface());
    EXPECT_EQ(a->tableInterface()->columnCount(), 11);
    QStringList read;
    for (int c = 0; c < a->tableInterface()->columnCount(); ++c)
        read << a->tableInterface()->columnDescription(c);
    EXPECT_EQ(read, shown);
    // The model gives the display form of the date. In the tables it is kept as year-month-day,
    // which is how the queries in the later tests spell their dates.
    EXPECT_EQ(g->model()->index(0, 1).data().toString(), QStringLiteral("02/15/1998"));
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(PayPeriodScreenTest, FocusIntoThePeriodDatesOrTheFactorGoesToA)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    for (int i : { 0, 1, 2, 3 }) {
        // Focus is moved away before each click. Otherwise box 4 would still hold it from the pass
        // before, and the check would succeed even if the click did nothing.
        button(pay, QStringLiteral("cmdHelp"))->setFocus();
        QTest::mouseClick(box(i), Qt::LeftButton);
        settle();
        EXPECT_TRUE(box(4)->hasFocus()) << i;
    }
    button(pay, QStringLiteral("cmdHelp"))->setFocus();
    QTest::mouseClick(field(pay, QStringLiteral("txtOutsideEarningsFactor")), Qt::LeftButton);
    EXPECT_TRUE(box(4)->hasFocus());

    // Leaving an empty A or B puts "0.00" in it; C and D follow A and B.
    QTest::keyClick(box(4), Qt::Key_Tab);
    // Box 4 is A and box 5 is B; boxes 6 and 7 are C and D. C is B minus A, and D is C reduced by
    // the outside earnings factor.
    EXPECT_EQ(box(4)->text(), QStringLiteral("0.00"));
    QTest::keyClick(box(5), Qt::Key_Tab);
    EXPECT_EQ(box(5)->text(), QStringLiteral("0.00"));
    typeInto(box(5), QStringLiteral("1500.5"));
    QTest::keyClick(box(5), Qt::Key_Tab);
    // Amounts are shown thousands separated once left; the bound text that
    // the figures are read from stays plain.
    EXPECT_EQ(box(5)->text(), QStringLiteral("1,500.50"));
    // The figures are worked out from this text, so the separator must not get into it: a number
    // read from "1,500.50" would stop at the comma and give 1.
    EXPECT_EQ(pay->logic().boxText[Box::B], QStringLiteral("1500.50"));
    typeInto(box(4), QStringLiteral("1,250.00"));
    EXPECT_EQ(box(6)->text(), QStringLiteral("1,499.50")); // C reads A's leading number, 1
    QTest::keyClick(box(4), Qt::Key_Tab);
    EXPECT_EQ(box(4)->text(), QStringLiteral("1,250.00"));
    // While A was being typed its text was read up to the comma, giving 1500.50 - 1 = 1499.50.
    // Once A is left it counts as 1250.00, and C becomes 1500.50 - 1250.00 = 250.50.
    EXPECT_EQ(box(6)->text(), QStringLiteral("250.50"));
    // Back in a box the amount is plain again, selected to be typed over;
    // passing through it changes nothing.
    QTest::keyClick(box(5), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(box(4)->hasFocus());
    EXPECT_EQ(box(4)->text(), QStringLiteral("1250.00"));
    EXPECT_EQ(box(4)->selectedText(), QStringLiteral("1250.00"));
    QTest::keyClick(box(4), Qt::Key_Tab);
    EXPECT_EQ(box(4)->text(), QStringLiteral("1,250.00"));
    EXPECT_EQ(pay->logic().boxText[Box::A], QStringLiteral("1250.00"));
    // Typing into the plain text: the digit goes where the clerk put it.
    typeInto(box(5), QStringLiteral("1234567.891"));
    QTest::keyClick(box(5), Qt::Key_Tab);
    // The third decimal is rounded away when the box is left: 1234567.891 becomes 1234567.89, and
    // C follows with 1234567.89 - 1250.00 = 1233317.89.
    EXPECT_EQ(box(5)->text(), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(box(6)->text(), QStringLiteral("1,233,317.89"));
    QTest::keyClick(box(4), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(box(5)->hasFocus());
    // Home drops the selection made on entering the box and puts the cursor before the first
    // digit. The 2 is therefore inserted and not typed over the amount: 1234567.89 becomes
    // 21234567.89.
    QTest::keyClick(box(5), Qt::Key_Home);
    QTest::keyClick(box(5), Qt::Key_2);
    QTest::keyClick(box(5), Qt::Key_Tab);
    EXPECT_EQ(box(5)->text(), QStringLiteral("21,234,567.89"));
    EXPECT_EQ(box(6)->text(), QStringLiteral("21,233,317.89"));
    // Text typed into C is replaced at once.
    typeInto(box(6), QStringLiteral("7"));
    // C is still B minus A, 21234567.89 - 1250.00; the 7 left no trace.
    EXPECT_EQ(box(6)->text(), QStringLiteral("21,233,317.89"));
}

TEST_F(PayPeriodScreenTest, AddNewPayPeriodRefusesWithItsMessagesOnABusyScreen)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    std::vector<bool> enabledDuringMessages;
    // Runs while a message is up, the only moment at which the test can see whether the screen is
    // disabled behind it. After the click it is enabled again.
    prompter.onMessage = [&](const Message&) { enabledDuringMessages.push_back(pay->isEnabled()); };

    // B below A: D is negative.
    enterAmounts(QStringLiteral("1500"), QStringLiteral("1000"));
    // 1000 - 1500 = -500, and with a factor of 0 D equals C.
    EXPECT_EQ(box(7)->text(), QStringLiteral("-500.00"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("Adjusted Gross Pay can not be less than 0.  Please check your entries!"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Entry"));
    // Comparing with a list of one entry checks two things: exactly one message came up, and the
    // screen was disabled at that time.
    EXPECT_EQ(enabledDuringMessages, std::vector<bool> { false });
    EXPECT_TRUE(pay->isEnabled());
    EXPECT_FALSE(prompter.busyCalls.empty());
    // As many calls that switch the busy state on as calls that switch it off, so a refused click
    // does not leave it switched on.
    EXPECT_EQ(std::count(prompter.busyCalls.begin(), prompter.busyCalls.end(), true),
        std::count(prompter.busyCalls.begin(), prompter.busyCalls.end(), false));
    // A refusal leaves the period and the typed amounts in place, so the clerk can correct them
    // without starting over.
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("1500.00"));

    // The final button before the last expected period.
    prompter.messages.clear();
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("Based upon the entries in the General Input Data Screen there are 2 pay periods.  You "
                       "have only entered 1 pay period!  Please enter all pay periods before selecting the Final "
                       "Pay Period button."));

    // Period 2 of 2 begins with the amounts of period 1; one more is refused.
    prompter.messages.clear();
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(backPayRows(), 1); // the begun period is stored by the next button
    EXPECT_EQ(reportRows(), 1);
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(box(0)->text(), QStringLiteral("2"));
    // Period 2 starts the day after 02/28, and its pay date is 14 days after that of period 1:
    // 03/05 becomes 03/19.
    EXPECT_EQ(box(1)->text(), QStringLiteral("03/01/1998"));
    EXPECT_EQ(box(3)->text(), QStringLiteral("03/19/1998"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(box(7)->text(), QStringLiteral("500.00"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("Based upon the entries in the General Input Data Screen there are only 2 pay periods!  "
                       "You are attempting to exceed this amount.  Please check your entries to ensure "
                       "accuracy.  If entries are correct you should select the \"This is Final Pay Period\" "
                       "button! "));
    // Still only period 1. The refused click did not store the begun period 2 either.
    EXPECT_EQ(backPayRows(), 1);
}

TEST_F(PayPeriodScreenTest, FinalPayPeriodTurnsTheScreenIntoTheEditScreen)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    // Period 2 was only begun on the screen, with the amounts of period 1. The final button stores
    // it, which brings the rows from 1 to 2, and then ends the new record mode.
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Reminder"));
    EXPECT_TRUE(prompter.messages[0].text.startsWith(
        QStringLiteral("You have completed data entry for this back pay interest computation record.")));
    EXPECT_EQ(backPayRows(), 2);
    EXPECT_FALSE(state.NewRecordMode);
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    snapshot(pay, QStringLiteral("frmCalculationBackPay-edit"));

    // Third column: the first row shown.
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
    // Back belongs to the first period and the accrual button to the last, so with two periods no
    // row has both. The date buttons stay off in this column, unlike after the search.
    EXPECT_EQ(
        states(), (States { false, true, false, false, true, kRecalc, kSaveReturnAfterNew, QString(), QString() }));
    navigate("cmdLastRecord");
    EXPECT_EQ(box(0)->text(), QStringLiteral("2"));
    // The E row runs from the pay date of the last period, 03/19, to the day the back pay stops,
    // 04/10.
    EXPECT_EQ(states(),
        (States { false, false, true, false, true, kRecalc, kSaveReturnAfterNew, QStringLiteral("03/19/1998"),
            QStringLiteral("04/10/1998") }));
    // Going back must blank the E row again; dates left over from the last period would show up in
    // this comparison.
    navigate("cmdPreviousRecord");
    EXPECT_EQ(
        states(), (States { false, true, false, false, true, kRecalc, kSaveReturnAfterNew, QString(), QString() }));

    // Nothing typed since: the return asks nothing.
    prompter.messages.clear();
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_TRUE(prompter.messages.empty());
    // Checks that the screen is unloaded, not merely hidden.
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    EXPECT_FALSE(state.ResetInProgress);
    EXPECT_EQ(backPayRows(), 2);
}

TEST_F(PayPeriodScreenTest, OnePeriodRecordShowsTheFinalAccrualAtOnce)
{
    NewRecordEntries r;
    // Equal first and last start dates make a record of one period.
    r.lastStart = r.firstStart;
    PayPeriodScreen* pay = openNewRecord(r);
    ASSERT_NE(pay, nullptr);
    enterAmounts(QStringLiteral("0"), QStringLiteral("800"));
    click(pay, QStringLiteral("cmdNextPayPeriod")); // refused: one period only
    EXPECT_EQ(prompter.messages.size(), 1u);
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    // The only period is first and last at once, so Back and the accrual button are both on. The E
    // row starts at the pay date of this period, 03/05.
    EXPECT_EQ(states(),
        (States { false, true, true, false, true, kRecalc, kSaveReturnAfterNew, QStringLiteral("03/05/1998"),
            QStringLiteral("04/10/1998") }));
}

TEST_F(PayPeriodScreenTest, EditModeFromTheSearch)
{
    // Arguments: start of the first period, start of the last, the day the back pay stops, then A
    // and B for each period. From 02/15 to 03/15 in steps of 14 days there are three starts, hence
    // three pairs.
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/15/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1600") },
            { QStringLiteral("0"), QStringLiteral("400") } });
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(grid()->model()->rowCount(), 3);
    EXPECT_EQ(field(pay, QStringLiteral("lblIdentifyName"))->text(), QStringLiteral("O'Neil, Ada"));

    // Second column: Back is there on period 1; the E row waits for the
    // last period.
    EXPECT_EQ(states(), (States { false, true, false, true, true, kRecalc, kSaveReturn, QString(), QString() }));
    navigate("cmdNextRecord");
    EXPECT_EQ(states(), (States { false, false, false, true, true, kRecalc, kSaveReturn, QString(), QString() }));
    navigate("cmdFirstRecord");
    EXPECT_TRUE(states().back);
    navigate("cmdLastRecord");
    // The third pay date is 03/05 plus twice 14 days, which is 04/02.
    EXPECT_EQ(states(),
        (States { false, false, true, true, true, kRecalc, kSaveReturn, QStringLiteral("04/02/1998"),
            QStringLiteral("04/10/1998") }));

    // A new accrual date goes into every row before any recalculation.
    prompter.dates = { QDate(1998, 5, 20) };
    click(pay, QStringLiteral("cmdAccrual"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(db.count(QStringLiteral("Back Pay"), QStringLiteral("[Day Back Pay Stops]='1998-05-20'")), 3);
    EXPECT_EQ(child<QLabel>(pay, QStringLiteral("lblEndDate"))->text(), QStringLiteral("05/20/1998"));

    // Recalculate Interest rewrites the report rows for the new stop date.
    const auto stopOfLastReport = [this] {
        // The highest rowid is the row inserted last. The query runs anew at each call, so the
        // same lambda serves before and after the recalculation; with no report rows it gives an
        // empty string.
        auto r = db.db().rows(QStringLiteral("SELECT [Day Back Pay Stops] FROM [Report] ORDER BY rowid DESC LIMIT 1"));
        return r.empty() ? QString() : r[0][0].toString();
    };
    // The accrual button has changed the back pay rows only; the report keeps the old stop date
    // until the recalculation.
    EXPECT_EQ(stopOfLastReport(), QStringLiteral("1998-04-10"));
    // The same button that ends a new record. In the edit columns it carries the Recalculate
    // caption and does that work.
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Reminder"));
    EXPECT_EQ(stopOfLastReport(), QStringLiteral("1998-05-20"));

    // A changed amount, then Save & Return: the question; Cancel stays, No
    // leaves with the amount stored and the interest as it was.
    navigate("cmdFirstRecord");
    // Read after the recalculation above and before the amount is changed, so it is the value that
    // leaving without a recalculation has to preserve.
    const double totalBefore
        = db.db().rows(QStringLiteral("SELECT [Total Owed] FROM [Back Pay] WHERE [Pay Period]=1"))[0][0].toDouble();
    typeInto(box(5), QStringLiteral("1700"));
    // The Tab takes the focus out of B, which completes the entry before the return button is
    // pressed.
    QTest::keyClick(box(5), Qt::Key_Tab);
    prompter.messages.clear();
    prompter.answers = { MsgAnswer::Cancel };
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("You have made a change but have not recalculated.  Do you want to recalculate?"));
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(visible(ScreenName::CalculationBackPay));
    EXPECT_EQ(box(5)->text(), QStringLiteral("1,700.00"));

    prompter.answers = { MsgAnswer::No };
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    auto row1 = db.db().rows(QStringLiteral(
        "SELECT [Corrected Tot Gross],[Gross Back Pay Owed],[Total Owed] FROM [Back Pay] WHERE [Pay Period]=1"));
    // The new B and the C that follows from it, 1700 - 1000 = 700, are stored, while the total
    // with interest keeps its earlier value because the answer was No.
    EXPECT_DOUBLE_EQ(row1[0][0].toDouble(), 1700);
    EXPECT_DOUBLE_EQ(row1[0][1].toDouble(), 700);
    EXPECT_DOUBLE_EQ(row1[0][2].toDouble(), totalBefore);
}

TEST_F(PayPeriodScreenTest, BackToOutsideEarningsWritesTheFactorIntoEveryRow)
{
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/01/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1800") } });
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    navigate("cmdNextRecord");
    // Back is on only at the first period, so the test has to navigate there again before it can
    // click it.
    EXPECT_FALSE(button(pay, QStringLiteral("cmdBack"))->isEnabled());
    navigate("cmdFirstRecord");
    click(pay, QStringLiteral("cmdBack"));
    QWidget* oe = screen(ScreenName::OutsideEarnings);
    ASSERT_TRUE(visible(ScreenName::OutsideEarnings));
    EXPECT_TRUE(pay->isVisible());
    EXPECT_FALSE(button(oe, QStringLiteral("cmdBack"))->isEnabled());
    activate(oe);
    typeInto(field(oe, QStringLiteral("txtTotalGrossBackPayOwed")), QStringLiteral("10000"));
    typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), QStringLiteral("2500"));
    click(oe, QStringLiteral("cmdForward"));
    EXPECT_FALSE(visible(ScreenName::OutsideEarnings));
    // Every row rewritten, the first one shown again as stored.
    EXPECT_EQ(field(pay, QStringLiteral("txtOutsideEarningsFactor"))->text(), QStringLiteral("0.250000000"));
    // D of period 1 is (1500 - 1000) * (1 - 0.25) = 375. Compared as a number because the text
    // depends on whether the activation has already formatted it.
    EXPECT_DOUBLE_EQ(box(7)->text().toDouble(), 375); // "375.00" once the activation has formatted A and B
    auto rows = db.db().rows(
        QStringLiteral("SELECT [Pay Factor],[Adj Gross Back Pay] FROM [Back Pay] ORDER BY [Pay Period]"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 375);
    EXPECT_DOUBLE_EQ(rows[1][0].toDouble(), 0.25);
    // Period 2 was not on the screen, yet it is rewritten too: (1800 - 1000) * (1 - 0.25) = 600.
    EXPECT_DOUBLE_EQ(rows[1][1].toDouble(), 600);
    // Row 1 is period 2. Column 7 lies before the removed "Int Rate", so its number is the same as
    // in the full caption list.
    EXPECT_EQ(grid()->model()->index(1, 7).data().toString(), QStringLiteral("600.00"));
}

TEST_F(PayPeriodScreenTest, CancelByTheCloseBoxDeletesTheNewRecordOnlyOnYes)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    ASSERT_EQ(backPayRows(), 1);
    ASSERT_EQ(reportRows(), 1);

    prompter.answers = { MsgAnswer::No };
    // Closes the window as its close box would. On No the close is refused, so the pointer stays
    // valid for the checks that follow.
    pay->close();
    settle();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(
        prompter.messages[0].text, QStringLiteral("You are about to delete this record.  Do you want to continue?. "));
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    ASSERT_TRUE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(pay->isVisible());
    // Period 2, begun but not stored, is still on the screen after the No.
    EXPECT_EQ(box(0)->text(), QStringLiteral("2"));

    prompter.answers = { MsgAnswer::Yes };
    pay->close();
    settle();
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    // The entry screens of the cancelled record go too, so a later new record does not meet the
    // old identification.
    EXPECT_FALSE(screens.isLoaded(ScreenName::IdInfo));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    // Period 1 and its report row were already in the database, so cancelling has to delete them
    // and not just drop what is on the screen.
    EXPECT_EQ(backPayRows(), 0);
    EXPECT_EQ(reportRows(), 0);
    EXPECT_FALSE(state.ResetInProgress);
    EXPECT_FALSE(state.NewRecordMode);
}

TEST_F(PayPeriodScreenTest, DeleteRecordAsksAndRemovesTheWholeRecord)
{
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/01/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1800") } });
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("02/15/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("0"), QStringLiteral("100") } });
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    prompter.answers = { MsgAnswer::No };
    click(pay, QStringLiteral("cmdDelete"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("This record will be permanently deleted.  Are you sure you want to continue?"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Delete Record"));
    EXPECT_TRUE(visible(ScreenName::CalculationBackPay));
    // Without an argument the count covers record A only: the row of record B is in the same table
    // and is not included in the 2.
    EXPECT_EQ(backPayRows(), 2);

    prompter.answers = { MsgAnswer::Yes };
    click(pay, QStringLiteral("cmdDelete"));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    EXPECT_EQ(backPayRows(), 0);
    EXPECT_EQ(reportRows(), 0);
    EXPECT_EQ(backPayRows(QStringLiteral("B")), 1); // the other record stays
}

TEST_F(PayPeriodScreenTest, HistoryShowsTheEntriesOfTheRecordOnTheScreen)
{
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/01/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1800") } });
    storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("02/15/1998"), QStringLiteral("04/10/1998"),
        { { QStringLiteral("0"), QStringLiteral("100") } });
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    QStringList actions;
    QString title;
    QTimer closer;
    // The history dialog is modal and runs its own event loop, so the click below does not return
    // until the dialog is closed. The timer fires inside that loop, reads the dialog and closes
    // it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up, or while something else is active. It then
        // does nothing and tries again at the next tick.
        if (!dlg || dlg->objectName() != QLatin1String("recordHistory"))
            return;
        title = dlg->windowTitle();
        if (auto* table = dlg->findChild<QTableWidget*>(QStringLiteral("historyTable")))
            for (int r = 0; r < table->rowCount(); ++r)
                actions << table->item(r, 3)->text();
        // Ends the dialog's loop and lets the click return. The title and the table are read
        // before this, while the dialog is still open.
        dlg->reject();
    });
    closer.start(10);
    click(pay, QStringLiteral("cmdHistory"));
    closer.stop();
    EXPECT_EQ(title.toStdString(), "History of 123-45-6789 A");
    // Record A has two periods and gives these three entries in this order. Entries of record B,
    // stored as well, would make the list longer.
    EXPECT_EQ(actions, QStringList({ "created", "period added", "final period" }));
    EXPECT_TRUE(visible(ScreenName::CalculationBackPay));
}

TEST_F(PayPeriodScreenTest, DatabaseFailureIsReportedAndTheScreenStays)
{
    // Declared before anything else in the test, so the hook is cleared however the test ends.
    WriteHookGuard guard;
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    // Only the insert into the report table fails; other statements pass. The failure therefore
    // strikes in the middle of storing the period.
    Database::writeHook() = [](const QString& sql) {
        if (sql.contains(QStringLiteral("INSERT INTO [Report]")))
            throw DbError(QStringLiteral("disk I/O error"));
    };
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("disk I/O error"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Database Error"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(pay->isVisible());
    // The busy state has to end on the failure path too, or the clerk could not try again.
    EXPECT_TRUE(pay->isEnabled());
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
    // The typed amounts survive on the screen, although they did not reach the database.
    EXPECT_EQ(box(5)->text(), QStringLiteral("1,500.00"));
    EXPECT_EQ(reportRows(), 0);
    auto stored = db.db().rows(QStringLiteral("SELECT [Tot Gross Paid] FROM [Back Pay]"));
    ASSERT_EQ(stored.size(), 1u);
    // The amounts of period 1 must not stay behind without their report row: both are stored, or
    // neither. The row itself dates from the opening of the screen, when no amounts had been
    // entered.
    EXPECT_TRUE(stored[0][0].isNull()); // period 1 as stored when the screen opened

    // The same click goes through once the database works again.
    Database::writeHook() = nullptr;
    prompter.messages.clear();
    // Nothing is typed again: the amounts kept on the screen are enough for the second try.
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(reportRows(), 1);
    EXPECT_EQ(box(0)->text(), QStringLiteral("2"));
}

TEST_F(PayPeriodScreenTest, HelpAndBackDoNotBeginAnotherFirstPeriod)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    // Typed without leaving the box, so A is changed but not yet formatted when the help screen is
    // called.
    typeInto(box(4), QStringLiteral("1000"));
    EXPECT_TRUE(pay->logic().AmountsChanged);

    click(pay, QStringLiteral("cmdHelp"));
    EXPECT_EQ(state.HelpCaller, 1);
    QWidget* help = screen(ScreenName::Help);
    ASSERT_TRUE(help && help->isVisible());
    EXPECT_TRUE(pay->isVisible()); // stays under the help menu
    activate(help);
    click(help, QStringLiteral("cmdClose"));
    // Activates the screen again as a window system would on the return from the help. This
    // handling must not store period 1 a second time, which the row count below checks.
    activate(pay);

    // The flag was set by the typing above and is cleared by the time the screen is active again.
    EXPECT_FALSE(pay->logic().AmountsChanged);
    EXPECT_EQ(backPayRows(), 1);
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("1,000.00")); // the activation formats A and B
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(RecordScreensTest, EachSetupScreenNamesItselfToTheHelpMenu)
{
    NewRecordEntries r;
    fillIdentification(r);
    // The order matters: each screen is reached from the one before it, so the cases follow the
    // road of a new record. The number is what the screen leaves in HelpCaller; the pay period
    // screen uses 1.
    const struct {
        QString screen;
        int caller;
    } cases[] = { { ScreenName::IdInfo, 3 }, { ScreenName::GeneralInputData, 2 }, { ScreenName::OutsideEarnings, 4 } };
    for (const auto& c : cases) {
        if (c.screen == ScreenName::GeneralInputData)
            click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
        if (c.screen == ScreenName::OutsideEarnings) {
            // The general input has to be filled in before cmdYes, which leads on to the outside
            // earnings screen.
            fillGeneralInput(r);
            click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdYes"));
        }
        QWidget* w = screen(c.screen);
        ASSERT_TRUE(w && w->isVisible()) << c.screen.toStdString();
        click(w, QStringLiteral("cmdHelp"));
        EXPECT_EQ(state.HelpCaller, c.caller);
        ASSERT_TRUE(visible(ScreenName::Help));
        click(screen(ScreenName::Help), QStringLiteral("cmdClose"));
        // The help screen must be gone before the next pass, otherwise its visibility there would
        // prove nothing.
        EXPECT_FALSE(screens.isLoaded(ScreenName::Help));
        EXPECT_TRUE(w->isVisible()) << c.screen.toStdString();
    }
}

// No rate at the pay date of a new period: the message and the rate screen,
// again until the rate is there; the period is computed with it.
TEST_F(PayPeriodScreenTest, MissingRateAtAPayDateBringsUpTheRateScreenUntilEntered)
{
    // A rate of 0 counts as missing, so the row can stay in the table and later be given its value
    // by the same kind of update.
    db.db().exec(QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate]=0 WHERE [Effective Date]='1998-01-01'"));
    // Loads the changed table into the state. It has to come after the update and before the
    // screen is opened, so that the test starts from the missing rate.
    LoadRateTableInto(state);
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    prompter.onRateScreen = [&] {
        // The first showing leaves the rate missing and only the second enters it. This proves
        // that the question is repeated, and also that the new rate is picked up without
        // restarting the click.
        if (prompter.rateScreens == 2)
            db.db().exec(
                QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate]=8 WHERE [Effective Date]='1998-01-01'"));
    };
    // The stop date warning of the general input screen may have shown the
    // rate screen already; only what the period's computation brings counts.
    prompter.messages.clear();
    // The handler above compares this counter with 2, so it has to start from 0 here for the rate
    // to arrive on the second showing of this click.
    prompter.rateScreens = 0;
    enterAmounts(QStringLiteral("0"), QStringLiteral("1000"));
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    EXPECT_EQ(prompter.rateScreens, 2);
    EXPECT_EQ(prompter.texts(), QStringList({ Msg::NoRateUpdateBeforeContinuing, Msg::NoRateUpdateBeforeContinuing }));
    EXPECT_EQ(prompter.titles(), QStringList({ Msg::IncompleteRateTitle, Msg::IncompleteRateTitle }));
    // Period 1 was stored when the screen opened. The repeated rate screens led to neither a
    // second row nor a second report.
    EXPECT_EQ(backPayRows(), 1);
    EXPECT_EQ(reportRows(), 1);
    // Paid 03/05/1998, 14 days at 8 per cent.
    EXPECT_DOUBLE_EQ(
        db.db().rows(QStringLiteral("SELECT [Total Owed] FROM [Back Pay] WHERE [Pay Period]=1"))[0][0].toDouble(),
        1003.072867);
    EXPECT_EQ(box(0)->text(), QStringLiteral("2"));
}
