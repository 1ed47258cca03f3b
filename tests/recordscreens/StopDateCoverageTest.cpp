// The general input data screen's warning when the interest stop date lies
// beyond the dates the rate table covers: once per date, with the rate screen
// a Yes away.

#include "RecordScreensFixture.h"

#include "store/Database.h"

namespace
{

const QString kWarning = QStringLiteral("The interest rate table only covers dates through 06/30/1998. Enter the "
                                        "rates for the later quarters before computing.\n\n"
                                        "Open the interest rate screen now?");

class StopDateCoverageTest : public RecordScreensTest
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

} // namespace

TEST_F(StopDateCoverageTest, WarnsOnceAndOpensTheRateScreenOnYes)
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
    EXPECT_EQ(prompter.messages[0].text, kWarning);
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
    EXPECT_EQ(prompter.messages[1].text, kWarning);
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

TEST_F(StopDateCoverageTest, APickedStopDateIsWarnedAboutAfterTheReminder)
{
    QWidget* g = open();
    prompter.dates = { QDate(1998, 10, 15) };
    prompter.answers = { MsgAnswer::Ok, MsgAnswer::No };
    click(g, QStringLiteral("cmdCalendar3"));
    EXPECT_EQ(prompter.titles(),
        (QStringList { QStringLiteral("Important Reminder"), QStringLiteral("Incomplete Interest Rate Table") }));
    EXPECT_EQ(field(g, QStringLiteral("txtCalendar3"))->text(), QStringLiteral("10/15/1998"));
}
