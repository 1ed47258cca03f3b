// The whole job by keyboard alone, through the real screens: a new record of
// five periods with outside earnings and a rate change, found again through
// the search, one period changed, recalculated and saved, its reports
// previewed, and deleted. Only key presses reach the screens (Tab, Shift+Tab,
// Enter, Escape, arrows and typed text); no mouse event is sent. What the
// screens store equals what the command-line companion stores for the same
// case.
//
// The case: 14-day periods paid 5 days after their end, five periods from
// 02/15/1998 to 04/25/1998, outside earnings 2,500 of 10,000 (factor 0.25),
// interest stopping 05/15/1998. The rate falls from 8 % to 7 % on
// 04/01/1998, inside the accrual of every period but the last.

#include "RecordScreensFixture.h"

#include "payperiods/RecordRoads.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTimer>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

const PeriodEntries kPeriods {
    { QStringLiteral("1000"), QStringLiteral("1500") },
    { QStringLiteral("1000"), QStringLiteral("1600") },
    { QStringLiteral("0"), QStringLiteral("450.50") },
    { QStringLiteral("1200"), QStringLiteral("1300") },
    { QStringLiteral("900"), QStringLiteral("1250") },
};

// Period 3's B changed on the edit screen.
const int kChangedPeriod = 3;
const QString kChangedB = QStringLiteral("975.25");

} // namespace

class KeyboardJobTest : public RecordScreensTest
{
protected:
    static QWidget* focus() { return QApplication::focusWidget(); }

    // Tab until the focus is on the control `name` of the active window.
    void tabTo(const QString& name)
    {
        for (int i = 0; i < 60; ++i) {
            QWidget* f = focus();
            ASSERT_NE(f, nullptr) << "no focus on the way to " << name.toStdString();
            if (f->objectName() == name)
                return;
            QTest::keyClick(f, Qt::Key_Tab);
            settle();
        }
        FAIL() << "Tab never reaches " << name.toStdString();
    }
    // Tab to a button, then Enter.
    void press(const QString& name)
    {
        tabTo(name);
        QTest::keyClick(focus(), Qt::Key_Return);
        settle();
    }
    // Tab to a box, then type (Tab selects the whole text first).
    void typeAt(const QString& name, const QString& text)
    {
        tabTo(name);
        QTest::keyClicks(focus(), text);
    }
    // The window system hands the shown screen the keyboard.
    void onScreen(const QString& screenName)
    {
        ASSERT_TRUE(visible(screenName)) << screenName.toStdString();
        activate(screen(screenName));
    }

    // Main menu -> search by SSN -> the record's SSN typed and taken from the
    // completer, its code chosen by arrows -> Enter (OK).
    void findRecord(const QString& mainMenuButton)
    {
        onScreen(ScreenName::MainPage);
        press(mainMenuButton);
        onScreen(ScreenName::SearchMain);
        press(QStringLiteral("cmdSearchbySSN"));
        onScreen(ScreenName::SearchBySSN);
        tabTo(QStringLiteral("cboSSN"));
        QTest::keyClicks(focus(), kSsn);
        settle();
        // The completer's list offers the match: Down picks it, Enter takes it.
        auto* edit = qobject_cast<QLineEdit*>(focus());
        ASSERT_TRUE(edit && edit->completer() && edit->completer()->popup()->isVisible());
        QWidget* offers = edit->completer()->popup();
        QTest::keyClick(offers, Qt::Key_Down);
        QTest::keyClick(offers, Qt::Key_Return);
        settle();
        tabTo(QStringLiteral("cboCode"));
        QTest::keyClick(focus(), Qt::Key_Down);
        QTest::keyClick(focus(), Qt::Key_Return);
        settle();
    }

    // The command-line companion's compute (and recalc, when asked) of
    // `periods` on a copy of the starting database; the record as JSON.
    QJsonObject cliRecord(const QString& startDb, const NewRecordEntries& r, const PeriodEntries& periods, bool recalc)
    {
        QTemporaryDir work;
        EXPECT_TRUE(work.isValid());
        const QString dbPath = work.filePath(QStringLiteral("cli.mdb"));
        const QString casePath = work.filePath(QStringLiteral("case.json"));
        EXPECT_TRUE(QFile::copy(startDb, dbPath));
        QFile f(casePath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NewRecordCaseJson(r, periods));
        f.close();
        auto run = [&](const QStringList& args) {
            QProcess cli;
            cli.start(QStringLiteral(QM_CLI_PATH), QStringList { QStringLiteral("--db"), dbPath } + args);
            EXPECT_TRUE(finished(cli));
            EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        };
        run({ QStringLiteral("compute"), casePath });
        if (recalc)
            run({ QStringLiteral("recalc"), kSsn, QStringLiteral("A") });
        return RecordJson(dbPath, kSsn, QStringLiteral("A"), {});
    }
};

TEST_F(KeyboardJobTest, TheWholeJobByKeysStoresWhatTheCommandLineStores)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString startDb = work.filePath(QStringLiteral("start.mdb"));
    ASSERT_TRUE(QFile::copy(db.path(), startDb));

    NewRecordEntries r;
    r.lastStart = QStringLiteral("04/12/1998");
    r.stop = QStringLiteral("05/15/1998");
    r.gross = QStringLiteral("10000");
    r.outside = QStringLiteral("2500");

    // Main menu -> identification.
    press(QStringLiteral("cmdAddRecord"));
    onScreen(ScreenName::IdInfo);
    typeAt(QStringLiteral("txtSSN"), r.ssnDigits);
    typeAt(QStringLiteral("txtFName"), r.first);
    typeAt(QStringLiteral("txtMName"), r.middle);
    typeAt(QStringLiteral("txtLName"), r.last);
    typeAt(QStringLiteral("txtAgency"), r.agency);
    typeAt(QStringLiteral("txtSpecialNotes"), r.notes);
    // Back from the notes to the agency, and Enter: the default Forward.
    QTest::keyClick(focus(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focus()->objectName(), QStringLiteral("txtAgency"));
    QTest::keyClick(focus(), Qt::Key_Return);
    settle();

    // General input data -> Yes.
    onScreen(ScreenName::GeneralInputData);
    typeAt(QStringLiteral("txtDaysBetween"), r.daysBetween);
    typeAt(QStringLiteral("txtCalendar1"), r.firstStart);
    typeAt(QStringLiteral("txtCalendar2"), r.lastStart);
    typeAt(QStringLiteral("txtCalendar3"), r.stop);
    press(QStringLiteral("cmdYes"));

    // Outside earnings: the totals, Enter for Forward.
    onScreen(ScreenName::OutsideEarnings);
    typeAt(QStringLiteral("txtTotalGrossBackPayOwed"), r.gross);
    typeAt(QStringLiteral("txtTotalOutsideEarnings"), r.outside);
    QTest::keyClick(focus(), Qt::Key_Return);
    settle();

    // The five periods.
    onScreen(ScreenName::CalculationBackPay);
    for (size_t i = 0; i < kPeriods.size(); ++i) {
        ASSERT_EQ(box(0)->text(), QString::number(i + 1));
        typeAt(QStringLiteral("txtBackPayCalc_4"), kPeriods[i].first);
        typeAt(QStringLiteral("txtBackPayCalc_5"), kPeriods[i].second);
        QTest::keyClick(focus(), Qt::Key_Tab);
        press(i + 1 < kPeriods.size() ? QStringLiteral("cmdNextPayPeriod") : QStringLiteral("cmdFinalPayPeriod"));
    }
    ASSERT_EQ(prompter.titles(), QStringList { QStringLiteral("Reminder") })
        << prompter.texts().join('\n').toStdString();
    press(QStringLiteral("cmdRtnMainMenu"));
    ASSERT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    ASSERT_EQ(backPayRows(), 5);
    {
        const QJsonObject mine = RecordJson(db.path(), kSsn, QStringLiteral("A"), {});
        const QJsonObject theirs = cliRecord(startDb, r, kPeriods, false);
        ExpectSameRows(mine[QStringLiteral("backPay")].toArray(), theirs[QStringLiteral("backPay")].toArray(),
            "Back Pay, new record");
        ExpectSameRows(
            mine[QStringLiteral("report")].toArray(), theirs[QStringLiteral("report")].toArray(), "Report, new record");
    }

    // Found again: period 3's B changed, recalculated, saved.
    prompter.messages.clear();
    findRecord(QStringLiteral("cmdEditView"));
    onScreen(ScreenName::CalculationBackPay);
    ASSERT_EQ(box(0)->text(), QStringLiteral("1"));
    for (int i = 1; i < kChangedPeriod; ++i)
        press(QStringLiteral("cmdNextRecord"));
    ASSERT_EQ(box(0)->text(), QString::number(kChangedPeriod));
    typeAt(QStringLiteral("txtBackPayCalc_5"), kChangedB);
    QTest::keyClick(focus(), Qt::Key_Tab);
    press(QStringLiteral("cmdFinalPayPeriod")); // Recalculate Interest
    press(QStringLiteral("cmdRtnMainMenu"));
    EXPECT_EQ(prompter.titles(), QStringList { QStringLiteral("Reminder") });
    ASSERT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    {
        PeriodEntries changed = kPeriods;
        changed[kChangedPeriod - 1].second = kChangedB;
        const QJsonObject mine = RecordJson(db.path(), kSsn, QStringLiteral("A"), {});
        const QJsonObject theirs = cliRecord(startDb, r, changed, true);
        ExpectSameRows(mine[QStringLiteral("backPay")].toArray(), theirs[QStringLiteral("backPay")].toArray(),
            "Back Pay, after the change");
        ExpectSameRows(mine[QStringLiteral("report")].toArray(), theirs[QStringLiteral("report")].toArray(),
            "Report, after the change");
    }

    // Preview: the three reports (the shipped templates), each left with
    // Escape.
    state.AppDirectory = QStringLiteral(QM_SOURCE_DIR "/data/reports/");
    prompter.messages.clear();
    QStringList previews;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&previews] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        previews << dlg->windowTitle();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    closer.start(10);
    findRecord(QStringLiteral("cmdPreviewPrint"));
    closer.stop();
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_EQ(previews,
        QStringList({ QStringLiteral("Back Pay Interest Computation (1 of 4)"),
            QStringLiteral("Detailed Interest Accrual (2 of 4)"), QStringLiteral("Back Pay Interest Summary (3 of 4)"),
            QStringLiteral("Statement of the Back Pay Interest Computation (4 of 4)") }));

    // Found again and deleted (Yes to the question).
    prompter.messages.clear();
    findRecord(QStringLiteral("cmdEditView"));
    onScreen(ScreenName::CalculationBackPay);
    press(QStringLiteral("cmdDelete"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    EXPECT_EQ(backPayRows(), 0);
    EXPECT_EQ(reportRows(), 0);
}
