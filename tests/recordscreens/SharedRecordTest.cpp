// A record on the shared database is edited on one workstation at a time:
// the pay period screen holds the record's edit lock while it edits, and a
// record whose lock another session holds opens for viewing only.

#include "RecordScreensFixture.h"
#include "app/DatabaseChoice.h"
#include "app/DatabaseFile.h"
#include "ui/MainMenuScreen.h"
#include "cli/CliSupport.h"
#include "ui/PayPeriodScreen.h"
#include "store/RecordLock.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");

bool editedElsewhere(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^This record is being edited on another workstation \\(.+ since \\d\\d:\\d\\d\\)\\. It opens for viewing "
        "only\\.$"));
    return re.match(text.trimmed()).hasMatch();
}

class SharedRecordScreens : public RecordScreensTest
{
protected:
    SharedRecordScreens()
        : RecordScreensTest(SqlEngine::PostgreSQL)
    {
    }
    void SetUp() override
    {
        if (db.unavailable())
            GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
        RecordScreensTest::SetUp();
    }

    QString storeThreePeriods()
    {
        return storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/15/1998"), QStringLiteral("04/10/1998"),
            { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1600") },
                { QStringLiteral("0"), QStringLiteral("400") } });
    }

    // The search's edit road by clicks and keys: Edit/View, Search by SSN,
    // the SSN typed and taken from the offers, the code chosen, OK.
    PayPeriodScreen* openBySearch(const QString& code)
    {
        activate(screen(ScreenName::MainPage));
        click(screen(ScreenName::MainPage), QStringLiteral("cmdEditView"));
        QWidget* choice = screen(ScreenName::SearchMain);
        activate(choice);
        click(choice, QStringLiteral("cmdSearchbySSN"));
        QWidget* search = screen(ScreenName::SearchBySSN);
        activate(search);
        QLineEdit* ssn = field(search, QStringLiteral("cboSSN"));
        ssn->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(ssn, QStringLiteral("45-67"));
        settle();
        QAbstractItemView* offers = ssn->completer()->popup();
        EXPECT_TRUE(offers->isVisible()) << prompter.texts().join(QLatin1Char('|')).toStdString() << " model rows "
                                         << ssn->completer()->model()->rowCount();
        QTest::keyClick(offers, Qt::Key_Down);
        QTest::keyClick(offers, Qt::Key_Return);
        settle();
        EXPECT_EQ(ssn->text(), kSsn);
        auto* codes = child<QComboBox>(search, QStringLiteral("cboCode"));
        codes->setFocus(Qt::TabFocusReason);
        for (int guard = 0; codes->currentText() != code && guard <= codes->count(); ++guard)
            QTest::keyClick(codes, Qt::Key_Down);
        EXPECT_EQ(codes->currentText(), code);
        click(search, QStringLiteral("cmdSearchbySSN"));
        PayPeriodScreen* pay = payScreen();
        if (pay && pay->isVisible())
            activate(pay);
        return pay;
    }

    CliRun recalc(const QString& code)
    {
        return runCli({ QStringLiteral("--db"), db.path(), QStringLiteral("recalc"), kSsn, code });
    }
};

} // namespace

TEST_F(SharedRecordScreens, ARecordEditedElsewhereOpensForViewingOnlyAndStoresNothing)
{
    const QString code = storeThreePeriods();
    const QStringList stored = dumpTables(db.path());
    auto other = RecordLock::take(db.path(), kSsn, code);
    ASSERT_TRUE(other);

    PayPeriodScreen* pay = openBySearch(code);
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(pay->isVisible());
    ASSERT_EQ(prompter.messages.size(), 1u) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(editedElsewhere(prompter.messages[0].text)) << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(prompter.messages[0].title, QString()); // the application title

    // The screen says so, and offers nothing that writes.
    EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Period Data (view only)"));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(box(i)->isReadOnly()) << i;
    for (const char* name : { "cmdFinalPayPeriod", "cmdDelete", "cmdAccrual", "cmdBack", "cmdNextPayPeriod" })
        EXPECT_FALSE(button(pay, QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : { "cmdHistory", "cmdRtnMainMenu", "cmdHelp" })
        EXPECT_TRUE(button(pay, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(button(pay, QStringLiteral("cmdFinalPayPeriod"))->text(), QStringLiteral("Recalculate &Interest"));

    // Every period can be looked at; typing changes nothing.
    QTest::mouseClick(child<QToolButton>(pay, QStringLiteral("cmdLastRecord")), Qt::LeftButton);
    settle();
    EXPECT_EQ(box(0)->text(), QStringLiteral("3"));
    const QString shownB = box(5)->text();
    typeInto(box(5), QStringLiteral("9999"));
    settle();
    EXPECT_EQ(box(5)->text(), shownB);

    // Whatever reaches the logic anyway is refused, each with the same message.
    prompter.messages.clear();
    BackPayCalc& calc = pay->logic();
    state.OutsideEarningsFactor = 0.25;
    const QString factorShown = calc.outsideEarningsFactorBox;
    const std::pair<const char*, std::function<bool()>> actions[] = {
        { "recalculate", [&] { return calc.finalPayPeriod(); } },
        { "add a period", [&] { return calc.addNewPayPeriod(); } },
        { "stop date", [&] { return calc.accrualDate(); } },
        { "delete", [&] { return calc.deleteRecord() == BackPayCalc::Exit::Left; } },
        { "factor",
            [&] {
                pay->outsideEarningsForward();
                return calc.outsideEarningsFactorBox != factorShown || calc.FactorChanged;
            } },
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        const size_t before = prompter.messages.size();
        EXPECT_FALSE(action());
        ASSERT_EQ(prompter.messages.size(), before + 1);
        EXPECT_EQ(prompter.messages.back().text, Msg::ViewOnly);
    }

    // The way out asks nothing; nothing was stored.
    prompter.messages.clear();
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_TRUE(prompter.messages.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    EXPECT_EQ(dumpTables(db.path()), stored);

    // The other workstation is done: the record opens for editing.
    other.reset();
    ASSERT_TRUE(editLocksGone(db.path()));
    pay = openBySearch(code);
    ASSERT_NE(pay, nullptr);
    EXPECT_TRUE(prompter.messages.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Period Data"));
    EXPECT_FALSE(box(5)->isReadOnly());
    EXPECT_TRUE(button(pay, QStringLiteral("cmdFinalPayPeriod"))->isEnabled());
    EXPECT_TRUE(pay->logic().holdsEditLock());
}

TEST_F(SharedRecordScreens, TheLockIsHeldWhileTheScreenEditsAndGoesWithIt)
{
    const QString code = storeThreePeriods();
    PayPeriodScreen* pay = openBySearch(code);
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(prompter.messages.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();

    const CliRun refused = recalc(code);
    EXPECT_EQ(refused.exitCode, 4) << refused.err.toStdString();
    EXPECT_TRUE(editedElsewhere(refused.err)) << refused.err.toStdString();

    // The close box ends the edit.
    pay->close();
    settle();
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    ASSERT_TRUE(editLocksGone(db.path()));
    const CliRun after = recalc(code);
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

TEST_F(SharedRecordScreens, ANewRecordIsLockedFromItsFirstStoredPeriod)
{
    PayPeriodScreen* pay = openNewRecord(NewRecordEntries());
    ASSERT_NE(pay, nullptr);
    ASSERT_EQ(backPayRows(state.CurrentSSNId), 1);
    EXPECT_TRUE(pay->logic().holdsEditLock());
    EXPECT_FALSE(RecordLock::take(db.path(), kSsn, state.CurrentSSNId));
}

namespace
{

// Ends server sessions of the test database as the server would (a restart,
// an idle timeout, an administrator) and waits until they are gone.
void endSessions(const QString& location, const QString& which)
{
    Database admin(location, Database::Connection::Own);
    const QString mine = QStringLiteral("datname = current_database() AND pid <> pg_backend_pid() AND ") + which;
    ASSERT_GT(
        admin.rows(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE ") + mine)[0][0]
            .toInt(),
        0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return admin.rows(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE ") + mine)[0][0].toInt() == 0;
        },
        QStringLiteral("the ended sessions gone")));
    ASSERT_TRUE(editLocksGone(location));
}

const QString kLockSession = QStringLiteral("application_name LIKE 'quillmark: %'");
const QString kEverySession = QStringLiteral("true");

} // namespace

// The lock's server session ends while the record is open; the clerk has typed
// a new B. The next action takes the lock again when nobody changed the record
// meanwhile, and stores what was typed; when another workstation changed it,
// the clerk is told and sees the record as stored, for viewing only.
TEST_F(SharedRecordScreens, ALostEditLockIsTakenAgainOnlyForAnUnchangedRecord)
{
    struct Case {
        const char* what;
        QString sessions; // which sessions end
        bool changedElsewhere; // another workstation changes the factor meanwhile
    };
    const Case cases[] = {
        { "the lock's session ended and another workstation changed the factor", kLockSession, true },
        { "the lock's session ended", kLockSession, false },
        { "every session ended (an idle timeout): no error box", kEverySession, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = storeThreePeriods();
        PayPeriodScreen* pay = openFound(code);
        ASSERT_NE(pay, nullptr);
        ASSERT_TRUE(pay->logic().holdsEditLock());
        typeInto(box(5), QStringLiteral("1900"));
        QTest::keyClick(box(5), Qt::Key_Tab);
        settle();

        endSessions(db.path(), c.sessions);
        QStringList stored;
        if (c.changedElsewhere) {
            const CliRun factor = runCli({ QStringLiteral("--db"), db.path(), QStringLiteral("factor"), kSsn, code,
                QStringLiteral("10000"), QStringLiteral("2000") });
            ASSERT_EQ(factor.exitCode, 0) << factor.err.toStdString();
            stored = dumpTables(db.path());
        }

        prompter.messages.clear();
        click(pay, QStringLiteral("cmdFinalPayPeriod"));
        settle();
        if (c.changedElsewhere) {
            EXPECT_EQ(prompter.texts(), QStringList { RecordLock::changedElsewhereText() });
            EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Period Data (view only)"));
            EXPECT_FALSE(pay->logic().holdsEditLock());
            EXPECT_EQ(dumpTables(db.path()), stored);
            // The screen shows the record as stored: the factor of the other
            // workstation, and B as it was.
            EXPECT_EQ(box(5)->text(), QStringLiteral("1,500.00"));
            EXPECT_DOUBLE_EQ(pay->logic().outsideEarningsFactorBox.toDouble(), 0.2)
                << pay->logic().outsideEarningsFactorBox.toStdString();
        } else {
            EXPECT_EQ(prompter.titles(), QStringList { QStringLiteral("Reminder") })
                << prompter.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Period Data"));
            Database check(db.path(), Database::Connection::Own);
            EXPECT_EQ(check
                          .rows(QStringLiteral("SELECT [Corrected Tot Gross] FROM [Back Pay] WHERE [SSN]=? AND "
                                               "[SSNId]=? AND [Pay Period]=1"),
                              { kSsn, code })[0][0]
                          .toDouble(),
                1900.0);
            // The lock is this workstation's again.
            const CliRun refused = recalc(code);
            EXPECT_EQ(refused.exitCode, 4) << refused.err.toStdString();
        }
        ExpectWholeRecord(db.path(), code);
        pay->close();
        settle();
        ASSERT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
        ASSERT_TRUE(editLocksGone(db.path()));
    }
}

// While the box that ends an action is up, no transaction of the screen is
// open: another connection locks the record's rows at once.
TEST_F(SharedRecordScreens, NoTransactionIsOpenWhileTheActionsMessageIsShown)
{
    const QString code = storeThreePeriods();
    PayPeriodScreen* pay = openFound(code);
    ASSERT_NE(pay, nullptr);
    typeInto(box(5), QStringLiteral("1700"));
    QTest::keyClick(box(5), Qt::Key_Tab);
    settle();

    Database other(db.path(), Database::Connection::Own);
    int looks = 0;
    prompter.onMessage = [&](const Message& m) {
        if (m.title != QStringLiteral("Reminder"))
            return;
        ++looks;
        EXPECT_EQ(other
                      .rows(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                           "current_database() AND state LIKE 'idle in transaction%'"))[0][0]
                      .toInt(),
            0);
        // NOWAIT: a row another transaction holds is an error at once.
        Transaction t(other);
        EXPECT_NO_THROW(other.rows(
            QStringLiteral("SELECT [Pay Period] FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? FOR UPDATE NOWAIT"),
            { kSsn, code }));
        EXPECT_NO_THROW(other.exec(
            QStringLiteral("UPDATE [Back Pay] SET [Note]=[Note] WHERE [SSN]=? AND [SSNId]=?"), { kSsn, code }));
        t.commit();
        // What the box follows is stored already.
        EXPECT_EQ(other
                      .rows(QStringLiteral("SELECT [Corrected Tot Gross] FROM [Back Pay] WHERE [SSN]=? AND "
                                           "[SSNId]=? AND [Pay Period]=1"),
                          { kSsn, code })[0][0]
                      .toDouble(),
            1700.0);
    };
    click(pay, QStringLiteral("cmdFinalPayPeriod"));
    settle();
    prompter.onMessage = nullptr;
    EXPECT_EQ(looks, 1) << prompter.texts().join(QLatin1Char('|')).toStdString();
    ExpectWholeRecord(db.path(), code);
}

// An auditor's role may only read: the program learns it on connecting, opens
// every record for viewing only without taking its lock, says so on the main
// menu, and the command line's writing commands refuse in words.
TEST_F(SharedRecordScreens, ASelectOnlyRoleViewsRecordsAndChangesNothing)
{
    const QString code = storeThreePeriods();
    const QString dbName = QUrl(db.path()).path().mid(1);
    const QString role = QStringLiteral("auditor_") + dbName;
    {
        Database owner(db.path(), Database::Connection::Own);
        owner.command(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN"));
        owner.command(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + role);
    }
    QString auditor = db.path();
    auditor.replace(
        QStringLiteral("postgresql://quillmark@"), QStringLiteral("postgresql://") + role + QLatin1Char('@'));
    ASSERT_NE(auditor, db.path());
    const QStringList stored = dumpTables(db.path());

    // The main menu's status line.
    DatabaseChoice::UseDatabase(state, auditor);
    EXPECT_TRUE(state.DatabaseReadOnly);
    auto* menu = qobject_cast<MainMenuScreen*>(screen(ScreenName::MainPage));
    ASSERT_NE(menu, nullptr);
    menu->showDatabaseStatus();
    const QString status = child<QLabel>(menu, QStringLiteral("lblDatabaseStatus"))->text();
    EXPECT_TRUE(status.endsWith(QStringLiteral("(read-only access)"))) << status.toStdString();

    // The pay period screen, by the search: view only, no lock, nothing asked.
    PayPeriodScreen* pay = openBySearch(code);
    ASSERT_NE(pay, nullptr);
    EXPECT_TRUE(prompter.messages.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pay->windowTitle(), QStringLiteral("Pay Period Data (view only)"));
    EXPECT_FALSE(pay->logic().holdsEditLock());
    EXPECT_TRUE(RecordLock::take(db.path(), kSsn, code));
    EXPECT_FALSE(pay->logic().finalPayPeriod());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith(QStringLiteral("You have read-only access to this database")))
        << prompter.messages[0].text.toStdString();
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));

    // The command line.
    const QStringList writing[] = {
        { QStringLiteral("recalc"), kSsn, code },
        { QStringLiteral("factor"), kSsn, code, QStringLiteral("10000"), QStringLiteral("2000") },
        { QStringLiteral("delete"), kSsn, code },
        { QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("07/01/1998"), QStringLiteral("6") },
    };
    for (const QStringList& args : writing) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCli(QStringList { QStringLiteral("--db"), auditor } + args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("You have read-only access to this database")))
            << run.err.toStdString();
    }
    const CliRun show = runCli({ QStringLiteral("--db"), auditor, QStringLiteral("show"), kSsn, code });
    EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_EQ(dumpTables(db.path()), stored);
}
