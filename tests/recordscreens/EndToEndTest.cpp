// One new record taken through every screen by clicks and key presses, from
// the main menu back to the main menu, against what the command-line
// companion stores for the same case.
//
// The case: 14-day periods paid 5 days after their end, four periods from
// 02/15/1998, outside earnings 2,500 of 10,000 (factor 0.25). Period 2 is
// paid 03/19/1998, so its accrual runs over the rate change of 04/01/1998
// (8 % to 7 %); interest stops 04/10/1998, inside the last period, which
// caps the accrual of period 3 and leaves periods 4 and E without days.

#include "RecordScreensFixture.h"

#include "payperiods/RecordRoads.h"
#include "ui/PayPeriodScreen.h"
#include "statement/FactorTotals.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>

namespace
{

const PeriodEntries kPeriods {
    { QStringLiteral("1000"), QStringLiteral("1500") },
    { QStringLiteral("1000"), QStringLiteral("1600") },
    { QStringLiteral("0"), QStringLiteral("450.50") },
    { QStringLiteral("1200"), QStringLiteral("1300") },
};

} // namespace

TEST_F(RecordScreensTest, NewRecordThroughEveryScreenStoresWhatTheCommandLineStores)
{
    // The command line's run starts from the same database, copied first.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString cliDb = work.filePath(QStringLiteral("cli.mdb"));
    ASSERT_TRUE(QFile::copy(db.path(), cliDb));

    NewRecordEntries r;
    r.lastStart = QStringLiteral("03/29/1998");
    r.outsideEarnings = true;
    r.gross = QStringLiteral("10000");
    r.outside = QStringLiteral("2500");

    // Main menu -> identification.
    snapshot(screen(ScreenName::MainPage), QStringLiteral("frmMainPage"));
    fillIdentification(r);
    snapshot(screen(ScreenName::IdInfo), QStringLiteral("frmIDINFO"));
    click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
    ASSERT_TRUE(visible(ScreenName::GeneralInputData));

    // General input data -> Yes -> outside earnings.
    fillGeneralInput(r);
    snapshot(screen(ScreenName::GeneralInputData), QStringLiteral("frmGeneralInputData"));
    click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdYes"));
    QWidget* oe = screen(ScreenName::OutsideEarnings);
    ASSERT_TRUE(visible(ScreenName::OutsideEarnings));
    activate(oe);
    typeInto(field(oe, QStringLiteral("txtTotalGrossBackPayOwed")), r.gross);
    typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), r.outside);
    snapshot(oe, QStringLiteral("frmOutsideEarnings"));
    click(oe, QStringLiteral("cmdForward"));

    // The pay periods, one after the other.
    PayPeriodScreen* pay = payScreen();
    ASSERT_TRUE(pay && pay->isVisible());
    activate(pay);
    for (size_t i = 0; i < kPeriods.size(); ++i) {
        ASSERT_EQ(box(0)->text(), QString::number(i + 1));
        enterAmounts(kPeriods[i].first, kPeriods[i].second);
        if (i == 1)
            snapshot(pay, QStringLiteral("frmCalculationBackPay-period2"));
        click(pay, i + 1 < kPeriods.size() ? QStringLiteral("cmdNextPayPeriod") : QStringLiteral("cmdFinalPayPeriod"));
    }
    ASSERT_EQ(prompter.messages.size(), 1u) << prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Reminder"));
    EXPECT_EQ(backPayRows(), 4);
    EXPECT_EQ(child<QTableView>(pay, QStringLiteral("DBGrid1"))->model()->rowCount(), 4);
    snapshot(pay, QStringLiteral("frmCalculationBackPay-edit"));

    // The edit screen: Save & Return.
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    for (const QString& n : WorkScreenUnloadOrder())
        EXPECT_FALSE(screens.isLoaded(n)) << n.toStdString();
    EXPECT_TRUE(visible(ScreenName::MainPage));

    // The command line, same case, same starting database.
    const QString casePath = work.filePath(QStringLiteral("case.json"));
    {
        QFile f(casePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NewRecordCaseJson(r, kPeriods));
    }
    QProcess cli;
    cli.start(QStringLiteral(QM_CLI_PATH), { QStringLiteral("--db"), cliDb, QStringLiteral("compute"), casePath });
    ASSERT_TRUE(finished(cli));
    ASSERT_EQ(cli.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    const QJsonObject mine = RecordJson(db.path(), QStringLiteral("123-45-6789"), QStringLiteral("A"), {});
    const QJsonObject theirs = RecordJson(cliDb, QStringLiteral("123-45-6789"), QStringLiteral("A"), {});
    const QJsonArray backPay = mine[QStringLiteral("backPay")].toArray();
    const QJsonArray report = mine[QStringLiteral("report")].toArray();
    ASSERT_EQ(backPay.size(), 4);
    // PeriodEntries 1 and 3 accrue in one step, period 2 in one step per rate; the
    // last period's row is its final accrual.
    EXPECT_EQ(report.size(), 5);
    EXPECT_DOUBLE_EQ(backPay[1].toObject()[QStringLiteral("Adj Gross Back Pay")].toDouble(), 450);
    EXPECT_DOUBLE_EQ(backPay[0].toObject()[QStringLiteral("Pay Factor")].toDouble(), 0.25);
    ExpectSameRows(backPay, theirs[QStringLiteral("backPay")].toArray(), "Back Pay");
    ExpectSameRows(report, theirs[QStringLiteral("report")].toArray(), "Report");

    // Both roads record the factor's two totals with the record's creation.
    for (const QString& path : { db.path(), cliDb }) {
        SCOPED_TRACE(path.toStdString());
        Database d(path);
        const std::vector<LogEntry> h = RecordHistory(d, QStringLiteral("123-45-6789"), QStringLiteral("A"));
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(h.front().action, LogActionText(LogAction::Created));
        EXPECT_EQ(RecordedFactorTotals(h, 0.25), (FactorTotals { 10000, 2500 }));
    }
}
