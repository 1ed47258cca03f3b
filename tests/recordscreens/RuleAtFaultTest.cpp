// The edit screen holds the whole record to the rules: a B below A in any
// period, however it was stored, is refused by Recalculate Interest, which
// then shows that period with the focus on its B; a B typed below A on the
// period shown is refused by the period moves and by Save & Return before it
// is written. Nothing of a refused action is stored.

#include "RecordScreensFixture.h"
#include "cli/CliSupport.h"
#include "payperiods/BackPayCalc.h"
#include "statement/ComputationLog.h"
#include "store/RecordRepository.h"
#include "ui/PayPeriodScreen.h"

#include <QApplication>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");
const QString kNegative = QStringLiteral("Adjusted Gross Pay can not be less than 0.  Please check your entries!");

class RuleAtFaultTest : public RecordScreensTest
{
protected:
    // Three periods from 02/15/1998, stop date 04/30/1998.
    void storeThreePeriods()
    {
        storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/15/1998"), QStringLiteral("04/30/1998"),
            { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1600") },
                { QStringLiteral("1000"), QStringLiteral("1700") } });
    }
    // The three periods with B below A planted in `period` (as an older
    // version or a hand edit of the row left it), opened for editing.
    PayPeriodScreen* openWithBBelowAIn(int period)
    {
        storeThreePeriods();
        RecordRepository(db.db()).setAmounts(kSsn, QStringLiteral("A"), period, 1000, 487.5, -512.5, -512.5);
        return openFound(QStringLiteral("A"));
    }
    QStringList actions()
    {
        QStringList out;
        for (const LogEntry& e : RecordHistory(db.db(), kSsn, QStringLiteral("A")))
            out << e.action;
        return out;
    }
};

} // namespace

TEST_F(RuleAtFaultTest, RecalculateRefusesABBelowAStoredInAnotherPeriodAndShowsIt)
{
    for (const int period : { 1, 2, 3 }) {
        SCOPED_TRACE(testing::Message() << "B below A in pay period " << period);
        db.db().exec(QStringLiteral("DELETE FROM [Back Pay]"));
        db.db().exec(QStringLiteral("DELETE FROM [Report]"));
        db.db().exec(QStringLiteral("DELETE FROM [Computation Log]"));
        PayPeriodScreen* pay = openWithBBelowAIn(period);
        ASSERT_NE(pay, nullptr);
        // The record opens on its first period.
        const QStringList stored = dumpTables(db.path());
        const QStringList logged = actions();
        prompter.messages.clear();
        click(pay, QStringLiteral("cmdFinalPayPeriod"));
        EXPECT_EQ(prompter.texts(), QStringList { kNegative });
        EXPECT_EQ(box(Box::PayPeriod)->text(), QString::number(period));
        EXPECT_EQ(pay->focusWidget(), box(Box::B));
        EXPECT_EQ(dumpTables(db.path()), stored);
        EXPECT_EQ(actions(), logged);
        // The record cannot be left as it is; put right, it can.
        prompter.messages.clear();
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        EXPECT_EQ(prompter.texts(), QStringList { kNegative });
        ASSERT_TRUE(screens.isLoaded(ScreenName::CalculationBackPay));
        EXPECT_TRUE(pay->isVisible());
        typeInto(box(Box::B), QStringLiteral("1200"));
        QTest::keyClick(box(Box::B), Qt::Key_Tab);
        prompter.messages.clear();
        prompter.answers = { MsgAnswer::No };
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        prompter.answers.clear();
        // The screen is gone (unloaded) once the record is left.
        ASSERT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay))
            << prompter.texts().join(QLatin1Char('|')).toStdString();
        activate(screen(ScreenName::MainPage));
    }
}

TEST_F(RuleAtFaultTest, ABTypedBelowAIsRefusedByTheMovesAndBySaveBeforeItIsWritten)
{
    storeThreePeriods();
    PayPeriodScreen* pay = openFound(QStringLiteral("A"));
    ASSERT_NE(pay, nullptr);
    const QStringList stored = dumpTables(db.path());
    const QStringList logged = actions();
    typeInto(box(Box::B), QStringLiteral("500"));
    QTest::keyClick(box(Box::B), Qt::Key_Tab);
    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const std::vector<Way> ways {
        { "next period (PgDn)", [&] { QTest::keyClick(box(Box::A), Qt::Key_PageDown); } },
        { "Save & Return", [&] { click(pay, QStringLiteral("cmdRtnMainMenu")); } },
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        prompter.messages.clear();
        w.go();
        settle();
        EXPECT_EQ(prompter.texts(), QStringList { kNegative });
        ASSERT_TRUE(screens.isLoaded(ScreenName::CalculationBackPay));
        EXPECT_TRUE(pay->isVisible());
        EXPECT_EQ(box(Box::PayPeriod)->text(), QStringLiteral("1"));
        EXPECT_EQ(pay->focusWidget(), box(Box::B));
        EXPECT_EQ(dumpTables(db.path()), stored);
        EXPECT_EQ(actions(), logged);
    }
    // Put right, the move goes on and the edit is stored.
    typeInto(box(Box::B), QStringLiteral("1200"));
    QTest::keyClick(box(Box::B), Qt::Key_Tab);
    prompter.messages.clear();
    QTest::keyClick(box(Box::A), Qt::Key_PageDown);
    settle();
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(box(Box::PayPeriod)->text(), QStringLiteral("2"));
    EXPECT_EQ(actions(), logged + QStringList { QStringLiteral("amounts changed") });
}

// The outside earnings totals are amounts: Forward refuses one that is no
// number or is below 0, naming it, and the screen stays with the focus on
// it; an empty box is no factor, as before.
TEST_F(RuleAtFaultTest, OutsideEarningsForwardRefusesATotalThatIsNoAmount)
{
    QWidget* oe = openOutsideEarnings(NewRecordEntries());
    activate(oe);
    QLineEdit* gross = field(oe, QStringLiteral("txtTotalGrossBackPayOwed"));
    QLineEdit* outside = field(oe, QStringLiteral("txtTotalOutsideEarnings"));
    struct Case {
        const char *gross, *outside;
        QLineEdit* atFault;
        const char* named;
    };
    for (const Case& c : { Case { "abc", "10", gross, "total gross back pay owed" },
             Case { "10000", "2500x", outside, "total outside earnings" },
             Case { "-5", "1", gross, "total gross back pay owed" } }) {
        SCOPED_TRACE(testing::Message() << c.gross << " " << c.outside);
        typeInto(gross, QString::fromLatin1(c.gross));
        typeInto(outside, QString::fromLatin1(c.outside));
        prompter.messages.clear();
        click(oe, QStringLiteral("cmdForward"));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Entry"));
        EXPECT_TRUE(prompter.messages[0].text.contains(QString::fromLatin1(c.named))) << prompter.messages[0].text.toStdString();
        EXPECT_TRUE(oe->isVisible());
        EXPECT_FALSE(visible(ScreenName::CalculationBackPay));
        EXPECT_EQ(oe->focusWidget(), c.atFault);
    }
    typeInto(gross, QStringLiteral("10000"));
    typeInto(outside, QStringLiteral("2500"));
    prompter.messages.clear();
    click(oe, QStringLiteral("cmdForward"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(visible(ScreenName::CalculationBackPay));
    EXPECT_EQ(state.OutsideEarningsFactor, 0.25);
}

// The record's other writes hold the whole record to the rules too: a stop
// date moved (here through the payment date's offer, from a period that is
// right) and a new factor (through << Back) are refused while a stored period
// has B below A, naming that period; nothing of them is stored.
TEST_F(RuleAtFaultTest, AStopDateMovedForARecordThatBreaksTheRulesIsRefused)
{
    PayPeriodScreen* pay = openWithBBelowAIn(2);
    ASSERT_NE(pay, nullptr);
    const QStringList stored = dumpTables(db.path());
    const QStringList logged = actions();

    // Paid 06/30/1998: the stop date 04/30/1998 is too early, and the offer
    // to move it to 05/31/1998 is taken.
    QLineEdit* payment = field(pay, QStringLiteral("txtPaymentDate"));
    ASSERT_NE(payment, nullptr);
    prompter.messages.clear();
    prompter.answers = { MsgAnswer::Yes };
    typeInto(payment, QStringLiteral("06/30/1998"));
    QTest::keyClick(payment, Qt::Key_Return);
    settle();
    prompter.answers.clear();
    EXPECT_TRUE(prompter.texts().contains(kNegative)) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(box(Box::PayPeriod)->text(), QStringLiteral("2"));
    EXPECT_EQ(pay->focusWidget(), box(Box::B));
    const auto stops = db.db().rows(QStringLiteral("SELECT DISTINCT [Day Back Pay Stops] FROM [Back Pay]"));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0][0].toString(), QStringLiteral("1998-04-30"));

    // The payment date itself is stored: it is no figure of the record.
    EXPECT_EQ(actions(), logged + QStringList { QStringLiteral("payment date set") });
    EXPECT_EQ(dumpTables(db.path()), stored);
}

TEST_F(RuleAtFaultTest, ANewFactorForARecordThatBreaksTheRulesIsRefused)
{
    PayPeriodScreen* pay = openWithBBelowAIn(2);
    ASSERT_NE(pay, nullptr);
    const QStringList stored = dumpTables(db.path());
    const QStringList logged = actions();
    click(pay, QStringLiteral("cmdBack"));
    QWidget* oe = screen(ScreenName::OutsideEarnings);
    activate(oe);
    typeInto(field(oe, QStringLiteral("txtTotalGrossBackPayOwed")), QStringLiteral("4000"));
    typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), QStringLiteral("1000"));
    prompter.messages.clear();
    click(oe, QStringLiteral("cmdForward"));
    EXPECT_EQ(prompter.texts(), QStringList { kNegative });
    EXPECT_TRUE(pay->isVisible());
    EXPECT_EQ(box(Box::PayPeriod)->text(), QStringLiteral("2"));
    EXPECT_EQ(pay->focusWidget(), box(Box::B));
    EXPECT_EQ(dumpTables(db.path()), stored);
    EXPECT_EQ(actions(), logged);
}
