// The general input data and outside earnings screens: their checks as the
// user meets them, the digit filter, the date pickers, the question's two
// roads, the factor, and Back and Forward between the screens.

#include "RecordScreensFixture.h"

#include "ui/PayPeriodScreen.h"
#include "store/Database.h"

namespace
{

const QString kLagMsg = QStringLiteral(
    "You must enter the number of days between end of pay period and date paychecks are normally issued before "
    "proceeding.");
const QString kFirstMsg = QStringLiteral("You must enter the first day of the first pay period before proceeding.");
const QString kLastMsg = QStringLiteral("You must enter the first day of the last pay period before proceeding.");
const QString kStopMsg
    = QStringLiteral("You must enter the selected date on which back pay interest stops accruing before proceeding.");

} // namespace

class GeneralInputTest : public RecordScreensTest
{
protected:
    QWidget* open()
    {
        fillIdentification(NewRecordEntries());
        click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
        QWidget* g = screen(ScreenName::GeneralInputData);
        activate(g);
        prompter.messages.clear();
        return g;
    }
    // The stop date typed and left with Tab.
    void typeStop(QWidget* g, const QString& date)
    {
        QLineEdit* stop = field(g, QStringLiteral("txtCalendar3"));
        typeInto(stop, date);
        QTest::keyClick(stop, Qt::Key_Tab);
        settle();
    }
};

TEST_F(GeneralInputTest, ChecksRunInOrderAndCancelStops)
{
    QWidget* g = open();
    EXPECT_EQ(g->windowTitle(), QStringLiteral("General Input Data"));
    EXPECT_EQ(field(g, QStringLiteral("txtDaysInPayPeriod"))->text(), QStringLiteral("14"));

    // Every box empty but the period length: OK through all checks, then
    // the stop date's message ends the routine whatever is answered.
    prompter.answers = { MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Cancel };
    click(g, QStringLiteral("cmdNo"));
    EXPECT_EQ(prompter.texts(), (QStringList { kLagMsg, kFirstMsg, kLastMsg, kStopMsg }));
    EXPECT_EQ(prompter.titles(), QStringList(4, QStringLiteral("Incomplete Entry")));
    EXPECT_TRUE(visible(ScreenName::GeneralInputData));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));

    // Cancel on the first fault: nothing more.
    prompter.messages.clear();
    prompter.answers = { MsgAnswer::Cancel };
    click(g, QStringLiteral("cmdYes"));
    EXPECT_EQ(prompter.texts(), QStringList { kLagMsg });
    EXPECT_FALSE(screens.isLoaded(ScreenName::OutsideEarnings));

    // Starts 15 days apart: the even-multiple message, and no road on.
    typeInto(field(g, QStringLiteral("txtDaysBetween")), QStringLiteral("5"));
    typeInto(field(g, QStringLiteral("txtCalendar1")), QStringLiteral("01/04/1998"));
    typeInto(field(g, QStringLiteral("txtCalendar2")), QStringLiteral("01/19/1998"));
    typeInto(field(g, QStringLiteral("txtCalendar3")), QStringLiteral("03/01/1998"));
    prompter.messages.clear();
    click(g, QStringLiteral("cmdYes"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("The date you entered is not an even multiple of 14 days after the first effective date."));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Entry"));
    EXPECT_FALSE(screens.isLoaded(ScreenName::OutsideEarnings));

    // A stop date that no rate covers.
    typeInto(field(g, QStringLiteral("txtCalendar2")), QStringLiteral("01/18/1998"));
    typeInto(field(g, QStringLiteral("txtCalendar3")), QStringLiteral("01/01/2001"));
    prompter.messages.clear();
    prompter.answers = { MsgAnswer::No };
    click(g, QStringLiteral("cmdYes"));
    // Leaving the stop date box warned of the table's reach first (No: go on).
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith(QStringLiteral("The interest rate table only covers")));
    EXPECT_EQ(prompter.messages[1].title, QStringLiteral("Incomplete Interest Rate Table"));
    EXPECT_EQ(prompter.messages[1].text,
        QStringLiteral("There is no Interest rate in the table covering dates specified!  "
                       "Update Interest Rates before continuing."));

    // All good: Yes leads to the outside earnings screen; Back is disabled
    // when the general input data screen comes back.
    typeInto(field(g, QStringLiteral("txtCalendar3")), QStringLiteral("03/01/1998"));
    prompter.messages.clear();
    click(g, QStringLiteral("cmdYes"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(state.ExpectedPeriodCount, 2);
    EXPECT_EQ(state.PayDateLag, 5);
    EXPECT_EQ(state.InterestStopDate, QDate(1998, 3, 1));
    EXPECT_FALSE(visible(ScreenName::GeneralInputData));
    ASSERT_TRUE(visible(ScreenName::OutsideEarnings));
    click(screen(ScreenName::OutsideEarnings), QStringLiteral("cmdBack"));
    EXPECT_FALSE(visible(ScreenName::OutsideEarnings));
    ASSERT_TRUE(visible(ScreenName::GeneralInputData));
    EXPECT_FALSE(button(g, QStringLiteral("cmdBack2"))->isEnabled());
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar1"))->text(), QStringLiteral("01/04/1998"));
}

TEST_F(GeneralInputTest, PayPeriodLengthTakesDigitsOnlyAndTheLagDoesNot)
{
    QWidget* g = open();
    QLineEdit* days = field(g, QStringLiteral("txtDaysInPayPeriod"));
    typeInto(days, QStringLiteral("1x4 "));
    EXPECT_EQ(days->text(), QStringLiteral("14"));
    EXPECT_EQ(prompter.beeps, 2);
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    QLineEdit* lag = field(g, QStringLiteral("txtDaysBetween"));
    typeInto(lag, QStringLiteral("5 days"));
    EXPECT_EQ(lag->text(), QStringLiteral("5 days"));
    EXPECT_EQ(prompter.beeps, 2);
    // Every entry box selects its text on focus.
    for (const char* name : { "txtDaysInPayPeriod", "txtDaysBetween", "txtCalendar1" }) {
        QLineEdit* e = field(g, QLatin1String(name));
        e->setText(QStringLiteral("12"));
        typeInto(e, QString());
        EXPECT_EQ(e->selectedText(), QStringLiteral("12")) << name;
    }
}

TEST_F(GeneralInputTest, TypedDatesAreShownAsEveryDateIsAndTakenAsTyped)
{
    // Each date box shows a date it reads MM/DD/YYYY once left; a text that
    // is no date stays for the checks to refuse.
    QWidget* g = open();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = { { "2/15/98", "02/15/1998" }, { "3/1/1998", "03/01/1998" }, { " 4/10/98 ", "04/10/1998" },
        { "02/15/1998", "02/15/1998" }, { "2/30/1998", "2/30/1998" }, { "tomorrow", "tomorrow" } };
    for (const char* name : { "txtCalendar1", "txtCalendar2", "txtCalendar3", "txtPaymentDate" }) {
        QLineEdit* e = field(g, QLatin1String(name));
        for (const auto& c : cases) {
            typeInto(e, QLatin1String(c.typed));
            QTest::keyClick(e, Qt::Key_Tab);
            settle();
            EXPECT_EQ(e->text(), QLatin1String(c.shown)) << name << " " << c.typed;
        }
        e->clear();
    }
    prompter.messages.clear();

    // Short forms go on as the dates they are.
    NewRecordEntries r;
    r.firstStart = QStringLiteral("2/15/98");
    r.lastStart = QStringLiteral("3/1/98");
    r.stop = QStringLiteral("4/10/98");
    fillGeneralInput(r);
    QTest::keyClick(field(g, QStringLiteral("txtCalendar3")), Qt::Key_Tab);
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar1"))->text(), QStringLiteral("02/15/1998"));
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar2"))->text(), QStringLiteral("03/01/1998"));
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar3"))->text(), QStringLiteral("04/10/1998"));
    click(g, QStringLiteral("cmdNo"));
    EXPECT_TRUE(prompter.messages.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(state.FirstPeriodStart, QDate(1998, 2, 15));
    EXPECT_EQ(state.LastPeriodStart, QDate(1998, 3, 1));
    EXPECT_EQ(state.InterestStopDate, QDate(1998, 4, 10));
}

TEST_F(GeneralInputTest, DatePickersRefuseEarlyDatesAndRemindOfTheThirtyDays)
{
    QWidget* g = open();
    prompter.dates = { QDate(1987, 12, 21), QDate(1987, 12, 22) };
    click(g, QStringLiteral("cmdCalendar"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("The Begin Date must be later than 12/22/1987!"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Selection"));
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar1"))->text(), QStringLiteral("12/22/1987"));

    prompter.messages.clear();
    prompter.dates = { QDate(1998, 3, 2) };
    click(g, QStringLiteral("cmdCalendar2"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar2"))->text(), QStringLiteral("03/02/1998"));

    prompter.dates = { QDate(1998, 6, 30) };
    click(g, QStringLiteral("cmdCalendar3"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("The interest accrual ending date may not be more than 30 days "
                       "before the date of the back pay interest payment."));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Important Reminder"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar3"))->text(), QStringLiteral("06/30/1998"));
}

const QString kCoverageWarning
    = QStringLiteral("The interest rate table only covers dates through 06/30/1998. Enter the rates for the later "
                     "quarters before computing.\n\nOpen the interest rate screen now?");

TEST_F(GeneralInputTest, AStopDateBeyondTheRateTableIsWarnedAboutOnceWithTheRateScreenAYesAway)
{
    QWidget* g = open();
    typeInto(field(g, QStringLiteral("txtDaysBetween")), QStringLiteral("5"));
    typeInto(field(g, QStringLiteral("txtCalendar1")), QStringLiteral("02/15/1998"));
    typeInto(field(g, QStringLiteral("txtCalendar2")), QStringLiteral("03/01/1998"));

    // Within the table: no word.
    typeStop(g, QStringLiteral("06/30/1998"));
    EXPECT_TRUE(prompter.messages.empty());

    // Beyond it: the warning; No goes on.
    prompter.answers = { MsgAnswer::No };
    typeStop(g, QStringLiteral("07/15/1998"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, kCoverageWarning);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Incomplete Interest Rate Table"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompter.rateScreens, 0);
    // The same date left again: once is enough.
    typeStop(g, QStringLiteral("07/15/1998"));
    EXPECT_EQ(prompter.messages.size(), 1u);

    // A later date warns again; Yes opens the rate screen, where the clerk
    // enters the quarter, and the table in memory follows at once.
    prompter.onRateScreen = [this] {
        db.db().exec(QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) "
                                    "VALUES (?,?,?)"),
            { QStringLiteral("1998-07-01"), 0, 6 });
    };
    typeStop(g, QStringLiteral("08/01/1998"));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text, kCoverageWarning);
    EXPECT_EQ(prompter.rateScreens, 1);
    bool leap = false;
    EXPECT_EQ(LookUpDailyRate(state.RateTable, QDate(1998, 8, 1), leap), 0.000164384);

    // The check of the entries finds the rate: no message, on to the pay
    // period screen.
    prompter.messages.clear();
    click(g, QStringLiteral("cmdNo"));
    EXPECT_TRUE(prompter.messages.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(visible(ScreenName::CalculationBackPay));
}

TEST_F(GeneralInputTest, APickedStopDateIsWarnedAboutAfterTheReminder)
{
    QWidget* g = open();
    prompter.dates = { QDate(1998, 10, 15) };
    prompter.answers = { MsgAnswer::Ok, MsgAnswer::No };
    click(g, QStringLiteral("cmdCalendar3"));
    EXPECT_EQ(prompter.titles(),
        (QStringList { QStringLiteral("Important Reminder"), QStringLiteral("Incomplete Interest Rate Table") }));
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar3"))->text(), QStringLiteral("10/15/1998"));
}

TEST_F(RecordScreensTest, OutsideEarningsFactorFollowsTheEntriesAndReachesThePayPeriodScreen)
{
    NewRecordEntries r;
    QWidget* oe = openOutsideEarnings(r);
    ASSERT_TRUE(visible(ScreenName::OutsideEarnings));
    EXPECT_EQ(oe->windowTitle(), QStringLiteral("Outside Earnings During an Erroneous Separation"));
    activate(oe);

    QLineEdit* gross = field(oe, QStringLiteral("txtTotalGrossBackPayOwed"));
    QLineEdit* outside = field(oe, QStringLiteral("txtTotalOutsideEarnings"));
    QLineEdit* factor = field(oe, QStringLiteral("txtOutsideEarningsFactor"));
    typeInto(gross, QStringLiteral("3"));
    EXPECT_EQ(factor->text(), QStringLiteral("0.000000000")); // one entry only
    typeInto(outside, QStringLiteral("1"));
    EXPECT_EQ(factor->text(), QStringLiteral("0.333333333"));
    typeInto(gross, QStringLiteral("10000"));
    typeInto(outside, QStringLiteral("2500"));
    EXPECT_EQ(factor->text(), QStringLiteral("0.250000000"));
    // A total left is shown as amounts are, unless that would read as
    // another factor: "0,500" counts as no outside earnings.
    EXPECT_EQ(gross->text(), QStringLiteral("10,000.00"));
    typeInto(outside, QStringLiteral("0,500"));
    QTest::keyClick(outside, Qt::Key_Tab);
    EXPECT_EQ(outside->text(), QStringLiteral("0,500"));
    EXPECT_EQ(factor->text(), QStringLiteral("0.000000000"));
    typeInto(outside, QStringLiteral("2500"));
    QTest::keyClick(outside, Qt::Key_Tab);
    EXPECT_EQ(outside->text(), QStringLiteral("2,500.00"));
    EXPECT_EQ(factor->text(), QStringLiteral("0.250000000"));
    // The factor cannot be typed: the focus goes on to the first entry.
    QTest::mouseClick(factor, Qt::LeftButton);
    EXPECT_TRUE(gross->hasFocus());

    // Back and Yes again: the entries are still there.
    click(oe, QStringLiteral("cmdBack"));
    ASSERT_TRUE(visible(ScreenName::GeneralInputData));
    click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdYes"));
    ASSERT_TRUE(visible(ScreenName::OutsideEarnings));
    EXPECT_EQ(gross->text(), QStringLiteral("10,000.00"));
    EXPECT_EQ(factor->text(), QStringLiteral("0.250000000"));
    activate(oe);

    click(oe, QStringLiteral("cmdForward"));
    EXPECT_FALSE(visible(ScreenName::OutsideEarnings));
    ASSERT_TRUE(visible(ScreenName::CalculationBackPay));
    EXPECT_DOUBLE_EQ(state.OutsideEarningsFactor, 0.25);
    activate(payScreen());
    EXPECT_EQ(field(payScreen(), QStringLiteral("txtOutsideEarningsFactor"))->text(), QStringLiteral("0.250000000"));
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    EXPECT_EQ(box(6)->text(), QStringLiteral("500.00"));
    EXPECT_EQ(box(7)->text(), QStringLiteral("375.00"));
}
