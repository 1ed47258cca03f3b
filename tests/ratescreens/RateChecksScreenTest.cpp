// Keeping the rate table current from the desktop: the new quarter, the
// checks on what is typed, the main menu's status line, the general input
// data screen's warning and the import of a rate file, driven as a clerk
// drives them.
#include "RateScreenDriver.h"
#include "app/AppState.h"
#include "app/Prompter.h"
#include "ui/UiScreens.h"
#include "ui/MainMenuScreen.h"
#include "payperiods/RecordRoads.h"
#include "rates/RateImport.h"
#include "ui/InterestRateScreen.h"
#include "ui/RateImportDialog.h"
#include "store/Database.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// gtest builds a new fixture for each test, so the prompter starts with no messages, answers or
// files left over, and a check on the number of messages counts that test alone.
class RateChecksScreen : public RateScreenDriver
{
protected:
    // The path holds for the whole process, so each fixture points it at its own folder, which
    // exists while the test runs. It has to happen before a screen creates its QSettings, because
    // Qt does not apply a new path to existing objects.
    RateChecksScreen() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path()); }

    // Dates are stored as yyyy-mm-dd text, so ordering by that column is also calendar order and
    // the expected strings can list rows from oldest to newest.
    std::string table(TestDb& from) { return tableText(from.db(), "[Effective Date]"); }

    QTemporaryDir settings;
    ScriptedPrompter prompter;
};

// A new record whose periods cross 04/01/1998 and whose interest stops in
// that quarter: it needs the 04/01/1998 rate.
NewRecordCase crossingCase()
{
    // Two 14-day periods: 03/09 to 03/22, then 03/23 to 04/05, so the second one runs over the
    // quarter boundary. The stop date 06/15 lies before 06/30, so one added quarter is enough to
    // cover the whole computation.
    NewRecordCase c;
    c.id = { QStringLiteral("123-45-6789"), QStringLiteral("Ann"), QString(), QStringLiteral("Lee"),
        QStringLiteral("Agency"), QString() };
    c.general.daysInPayPeriod = QStringLiteral("14");
    c.general.daysBetween = QStringLiteral("5");
    c.general.firstPeriodStart = QStringLiteral("03/09/1998");
    c.general.lastPeriodStart = QStringLiteral("03/23/1998");
    c.general.interestStopDate = QStringLiteral("06/15/1998");
    c.periods = { { QStringLiteral("0"), QStringLiteral("1000") }, { QStringLiteral("0"), QStringLiteral("1000") } };
    return c;
}

// Computes the record with the rate table `s` holds in memory.
QJsonArray computeRecord(AppState& s)
{
    ScriptedPrompter p; // no rate screen: a missing rate ends the road
    // The result is not returned but stored in the database at s.DatabasePath, so it is read back
    // from there under the same number as in crossingCase().
    RunNewRecord(s, p, crossingCase());
    return RecordJson(s.DatabasePath, QStringLiteral("123-45-6789"), QStringLiteral("A"), {})[QStringLiteral("backPay")]
        .toArray();
}

} // namespace

TEST_F(RateChecksScreen, KeysOnlyFromTheMainMenuANewQuarterIsAddedFilledAndUsedAtOnce)
{
    // The table ends with the first quarter of 1998.
    TestDb db(QStringLiteral("01/01/1998,0,8\n"));
    // The path must be set before LoadRateTableInto, which fills the in-memory table from that
    // database. The menu and the computation below both work from this state.
    AppState state;
    state.FirstEffectiveDate = QDate(1987, 12, 22);
    state.DatabasePath = db.path();
    LoadRateTableInto(state);
    Screens screens;
    UiContext ctx { state, prompter, screens };
    // The factory runs when the screen is opened, not here. It keeps a reference to ctx, so ctx
    // must stay alive as long as the menu can open screens.
    screens.add(
        ScreenName::InterestRate, [&ctx] { return new InterestRateScreen(ctx.state.DatabasePath, &ctx.prompter); });
    MainMenuScreen menu(ctx);
    menu.show();
    auto* status = child<QLabel>(menu, "lblRateCoverage");
    // A row covers its whole quarter: the last one begins 01/01/1998, so the coverage ends on
    // 03/31/1998.
    EXPECT_EQ(status->text().toStdString(), "Interest rates entered through 03/31/1998");

    QString rowShown, focusName;
    // The key press further down opens a modal screen and does not return until that screen
    // closes. This callback has to be queued first, so that it runs inside the screen's own event
    // loop. If no screen is found, the captured strings stay empty and the checks after it fail.
    QTimer::singleShot(0, [&] {
        auto* screen = qobject_cast<InterestRateScreen*>(QApplication::activeModalWidget());
        if (!screen)
            return;
        screen->activateWindow();
        if (!becameActive(screen))
            ADD_FAILURE() << "the rate screen did not become active";
        // Tab to New Quarter and press it: keys go where the cursor is.
        for (int i = 0;
             i < 20 && screen->focusWidget() && screen->focusWidget()->objectName() != QLatin1String("cmdNewQuarter");
             ++i)
            QTest::keyClick(screen->focusWidget(), Qt::Key_Tab);
        // Each early way out closes the screen first. Returning with it still open would leave the
        // modal loop running and the test waiting.
        if (!screen->focusWidget()) {
            ADD_FAILURE() << "nothing has the cursor";
            screen->close();
            return;
        }
        QTest::keyClick(screen->focusWidget(), Qt::Key_Space);
        // Read before anything is typed, so it shows what the new row was filled with: its number,
        // the proposed date and the leap year flag.
        rowShown = caption(*screen) + QLatin1Char(' ') + child<QLineEdit>(*screen, "txtFields0")->text()
            + QLatin1Char(' ') + (child<QCheckBox>(*screen, "chkFields")->isChecked() ? "leap" : "no-leap");
        // The focus is asked for again because pressing New Quarter moves the cursor from the
        // button into a field.
        QWidget* focus = screen->focusWidget();
        if (!focus) {
            ADD_FAILURE() << "no field has the cursor";
            screen->close();
            return;
        }
        focusName = focus->objectName();
        QTest::keyClicks(focus, QStringLiteral("7"));
        QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier); // Close: the row is written
    });
    auto* update = child<QPushButton>(menu, "cmdInterestUpdate");
    update->setFocus();
    // By the time this returns the screen has been driven and closed, so the captured strings can
    // be checked straight away.
    QTest::keyClick(update, Qt::Key_Space);

    EXPECT_EQ(rowShown.toStdString(), "Record: 2 04/01/1998 no-leap");
    EXPECT_EQ(focusName.toStdString(), "txtFields1") << "the cursor waits in the rate";
    // front() is evaluated only when the check fails, that is, when there is at least one message
    // to show.
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text.toStdString();
    EXPECT_EQ(table(db), "1998-01-01|0|8 1998-04-01|0|7");
    // The same label object as before: the menu refreshes it after the rate screen closes, without
    // being opened again.
    EXPECT_EQ(status->text().toStdString(), "Interest rates entered through 06/30/1998");
    bool leap = true;
    // 7 per cent over a 365-day year is 0.07 / 365 = 0.00019178082..., which is held rounded to
    // nine decimals as 0.000191781. The exact comparison depends on that rounding.
    EXPECT_EQ(LookUpDailyRate(state.RateTable, QDate(1998, 5, 1), leap), 0.000191781);

    // A computation right away uses the new rate: the same figures as with the
    // rate in the table from the start.
    const QJsonArray added = computeRecord(state);
    // The reference run has its own database and state, so nothing from the first computation can
    // leak into the expected figures.
    TestDb known(ratesEightSeven());
    AppState fresh;
    fresh.FirstEffectiveDate = state.FirstEffectiveDate;
    fresh.DatabasePath = known.path();
    LoadRateTableInto(fresh);
    const QJsonArray expected = computeRecord(fresh);
    // Both sizes are asserted before indexing, since a computation that stopped for a missing rate
    // would not give the two periods.
    ASSERT_EQ(added.size(), 2);
    ASSERT_EQ(expected.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(added[i].toObject()[QStringLiteral("Total Owed")].toDouble(),
            expected[i].toObject()[QStringLiteral("Total Owed")].toDouble());
    // Two results without interest would also be equal. More than the 1000 entered for the period
    // shows that interest was really added.
    EXPECT_GT(added[1].toObject()[QStringLiteral("Total Owed")].toDouble(), 1000.0);
}

TEST_F(RateChecksScreen, MovingPastTheLastRowOffersTheNextQuarter)
{
    // Neither rate is zero, so there is no unfilled row for the screen to open on and the test
    // moves to the last row itself.
    TestDb db(QStringLiteral("07/01/2027,0,7\n10/01/2027,0,6\n"));
    InterestRateScreen screen(db.path(), &prompter);
    screen.show();
    click(screen, "cmdLast");
    // This single answer is used up by the next click, which leaves the list empty for the second
    // attempt.
    prompter.answers = { MsgAnswer::No };
    click(screen, "cmdNext");
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The proposed date is the last row's date plus three months: 10/01/2027 gives 01/01/2028,
    // across the year end.
    EXPECT_EQ(prompter.messages[0].text.toStdString(),
        "This is the last row. Add a row for the next quarter, beginning 01/01/2028?");
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    // After No the screen stays on row 2 and no row has been added, so the offer can be declined
    // without a trace.
    EXPECT_EQ(caption(screen).toStdString(), "Record: 2");
    EXPECT_EQ(db.count(QStringLiteral("Interest Rate")), 2);

    click(screen, "cmdNext"); // no answer left: Yes
    EXPECT_EQ(caption(screen).toStdString(), "Record: 3");
    EXPECT_EQ(child<QLineEdit>(screen, "txtFields0")->text().toStdString(), "01/01/2028");
    EXPECT_TRUE(child<QCheckBox>(screen, "chkFields")->isChecked()) << "2028 has 366 days";
    type(screen, "txtFields1", QStringLiteral("5.5"));
    // Closing writes the row being edited; the typed 5.5 has not been saved by any move before
    // this.
    screen.close();
    EXPECT_EQ(table(db), "2027-07-01|0|7 2027-10-01|0|6 2028-01-01|1|5.5");
}

TEST_F(RateChecksScreen, EachRefusalAndConfirmationBeforeTheRowIsWritten)
{
    // The table of each case as tableText prints it, used wherever nothing may have been written.
    const std::string stored = "2027-01-01|0|7 2027-04-01|0|0";
    const struct {
        const char* why;
        const char* field; // the box typed into, or "chkFields" to toggle the flag
        const char* text;
        MsgAnswer answer;
        // A refusal has only an OK button and can't be overridden; the other cases ask Yes or No,
        // and Yes stores the value.
        bool refusal;
        const char* says;
        const char* after; // the table afterwards; empty: unchanged
    } cases[] = {
        { "a comma", "txtFields1", "7,25", MsgAnswer::Ok, true, "contains a comma", "" },
        { "above 30", "txtFields1", "31", MsgAnswer::Ok, true, "from 0 to 30 per cent", "" },
        { "1e308", "txtFields1", "1e308", MsgAnswer::Ok, true, "from 0 to 30 per cent", "" },
        { "a date another row has", "txtFields0", "01/01/2027", MsgAnswer::Ok, true, "already has the effective", "" },
        { "above 15, not confirmed", "txtFields1", "16", MsgAnswer::No, false, "unusually high", "" },
        { "above 15, confirmed", "txtFields1", "16", MsgAnswer::Yes, false, "unusually high",
            "2027-01-01|0|7 2027-04-01|0|16" },
        { "mid-quarter date, not confirmed", "txtFields0", "02/15/2027", MsgAnswer::No, false,
            "not the first day of January, April, July or October", "" },
        { "mid-quarter date, confirmed", "txtFields0", "05/15/2027", MsgAnswer::Yes, false, "not the first day",
            "2027-01-01|0|7 2027-05-15|0|0" },
        { "flag against the year, not confirmed", "chkFields", "", MsgAnswer::No, false, "2027 has 365 days", "" },
        { "flag against the year, confirmed", "chkFields", "", MsgAnswer::Yes, false, "2027 has 365 days",
            "2027-01-01|0|7 2027-04-01|1|0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own database and prompter, because the confirmed cases change the
        // table and the message count must start at zero.
        TestDb db(QStringLiteral("01/01/2027,0,7\n04/01/2027,0,0\n"));
        ScriptedPrompter p;
        p.answers = { c.answer };
        InterestRateScreen screen(db.path(), &p);
        screen.show();
        // The screen opens on the first row with a zero rate, here 04/01/2027, so the edits below
        // go to row 2 without any navigation.
        ASSERT_EQ(caption(screen).toStdString(), "Record: 2");
        // This local name hides the inherited toggle(), which is why the call below is qualified
        // with the class name.
        const bool toggle = std::string(c.field) == "chkFields";
        if (toggle)
            RateScreenDriver::toggle(screen, "chkFields");
        else
            type(screen, c.field, QString::fromLatin1(c.text));
        // Leaving the row is what triggers the check. If the row is written the move goes ahead to
        // record 1; otherwise the screen stays on record 2.
        click(screen, "cmdFirst");
        ASSERT_EQ(p.messages.size(), 1u);
        const Message& m = p.messages[0];
        EXPECT_EQ(m.title.toStdString(), "Invalid Entry");
        EXPECT_EQ(m.icon, MsgIcon::Warning);
        EXPECT_EQ(m.buttons, c.refusal ? MsgButtons::Ok : MsgButtons::YesNo);
        EXPECT_TRUE(m.text.contains(QString::fromLatin1(c.says))) << m.text.toStdString();
        const bool written = *c.after != '\0';
        EXPECT_EQ(table(db), written ? std::string(c.after) : stored);
        // Refused or not confirmed: the row stays with the text as typed and
        // the cursor in the field in question.
        EXPECT_EQ(caption(screen).toStdString(), written ? "Record: 1" : "Record: 2");
        if (!written && !toggle) {
            EXPECT_EQ(child<QLineEdit>(screen, c.field)->text().toStdString(), c.text);
            EXPECT_EQ(screen.focusWidget(), child<QLineEdit>(screen, c.field));
        }
        if (!written) {
            // Closing does not lose the typed value either: the screen stays.
            p.answers = { MsgAnswer::No };
            // The first answer was used up by the move. Without a new No the prompter would fall
            // back to Yes, which would confirm the doubtful value.
            screen.close();
            EXPECT_TRUE(screen.isVisible());
            EXPECT_EQ(table(db), stored);
            // Put right, it closes and stores.
            if (toggle)
                QTest::keyClick(child<QCheckBox>(screen, "chkFields"), Qt::Key_Space);
            else
                type(screen, c.field, std::string(c.field) == "txtFields1" ? "6.5" : "04/01/2027");
            // The corrected entries are acceptable: 6.5 is within the limits, 04/01/2027 is the
            // row's own date and starts a quarter, and a second toggle returns the flag to its
            // stored state.
            screen.close();
            EXPECT_FALSE(screen.isVisible());
        }
    }
}

TEST_F(RateChecksScreen, ImportShowsOldAndNewSideBySideAndAppliesOnYes)
{
    TestDb db(QStringLiteral("10/01/2026,0,7\n01/01/2027,0,0\n"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rates.csv"));
    auto write = [&](const char* text) {
        QFile f(file);
        // Truncating matters because the same file is written twice. A failed assertion here
        // leaves only the lambda, not the test. The file is flushed and closed when f goes out of
        // scope, before the import reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    AppState s;
    s.DatabasePath = db.path();
    LoadRateTableInto(s);
    const std::string before = table(db);
    Screens screens;
    UiContext ctx { s, prompter, screens };
    MainMenuScreen menu(ctx);
    auto* status = child<QLabel>(menu, "lblRateCoverage");

    // A refused row: nothing changes and no preview is shown.
    write("Effective Date,Leap Year,Interest Rate\n01/01/2027,0,7\n04/01/2027,0,1e308\n");
    prompter.files = { file };
    bool previewed = false;
    // The callback stands in for the preview: it would note that it was called and agree to apply,
    // so a wrongly accepted file would show up in both checks.
    EXPECT_FALSE(RateImport::ImportFromFile(s, prompter, [&](const RateImport::Plan&) { return previewed = true; }));
    EXPECT_FALSE(previewed);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title.toStdString(), "Invalid Entry");
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("Line 3: The interest rate must be from 0 to 30")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(table(db), before);

    // A good file: the preview lists old and new values; No changes nothing,
    // Yes applies and the rate table is read again.
    write("Effective Date,Leap Year,Interest Rate\n10/01/2026,0,7\n01/01/2027,0,7\n04/01/2027,0,6.5\n");
    // No comes first because it leaves the table as it was, so the Yes round meets the same
    // differences and the same grid is expected in both.
    for (bool yes : { false, true }) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        prompter.files = { file };
        QStringList rows;
        QString summary;
        // Queued before the menu action is triggered, since the action does not return until the
        // modal preview is closed by the click on Yes or No.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<RateImportDialog*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            QTableWidget* grid = preview->grid();
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c)
                    cells << grid->item(r, c)->text();
                rows << cells.join(QLatin1Char('|'));
            }
            summary = child<QLabel>(*preview, "lblSummary")->text();
            auto* buttons = child<QDialogButtonBox>(*preview, "buttons");
            QTest::mouseClick(buttons->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No), Qt::LeftButton);
        });
        // Through the main menu's Tools > Import Interest Rates...
        menu.findChild<QAction*>(QStringLiteral("mnuToolsImportRates"))->trigger();
        // The cells are date, kind of change, old flag and rate, new flag and rate. An added row
        // has blank old values, and the unchanged 10/01/2026 row is counted in the summary but not
        // listed.
        EXPECT_EQ(rows, QStringList({ "01/01/2027|changed|No|0|No|7", "04/01/2027|added|||No|6.5" }));
        EXPECT_EQ(summary.toStdString(), "1 row to add, 1 row to change, 1 row as they are.");
        EXPECT_EQ(table(db), yes ? "2026-10-01|0|7 2027-01-01|0|7 2027-04-01|0|6.5" : before);
        // A zero rate does not count as entered: with 01/01/2027 still at 0 the coverage ends on
        // 12/31/2026, and after the import it reaches the end of the 04/01/2027 quarter.
        EXPECT_EQ(status->text().toStdString(),
            yes ? "Interest rates entered through 06/30/2027" : "Interest rates entered through 12/31/2026");
    }
    bool leap = true;
    // 6.5 per cent over 365 days is 0.065 / 365 = 0.00017808219..., rounded to nine decimals.
    EXPECT_EQ(LookUpDailyRate(s.RateTable, QDate(2027, 5, 1), leap), 0.000178082);
}

// Another workstation stores a rate while the preview is on screen: applying
// the import checks the table again, writes nothing and says why.
TEST_F(RateChecksScreen, ImportChecksItsPlanAgainWhenItApplies)
{
    TestDb db(QStringLiteral("10/01/2026,0,7\n01/01/2027,0,0\n"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rates.csv"));
    {
        // The inner block closes the file, so its contents are on disk before the import opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Effective Date,Leap Year,Interest Rate\n01/01/2027,0,7\n04/01/2027,0,6.5\n");
    }
    AppState s;
    s.DatabasePath = db.path();
    LoadRateTableInto(s);
    prompter.files = { file };
    // The callback runs after the plan has been worked out and before it is applied, which is
    // exactly the gap this test needs.
    const bool applied = RateImport::ImportFromFile(s, prompter, [&](const RateImport::Plan&) {
        // A connection of its own makes the insert come from outside the one the import uses, as
        // it would from another workstation.
        Database other(db.path(), Database::Connection::Own);
        other.exec(QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) "
                                  "VALUES (?,?,?)"),
            { QStringLiteral("2027-04-01"), 0, 7.0 });
        // Agreeing here means that the import can only stop because of its own second check.
        return true;
    });
    EXPECT_FALSE(applied);
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages.back().text.toStdString(), RateImport::OutdatedText().toStdString());
    EXPECT_EQ(prompter.messages.back().title.toStdString(), "Import Interest Rates");
    // The planned change of 01/01/2027 to 7 is missing too, although that row was not touched by
    // the other connection: the plan is applied whole or not at all.
    EXPECT_EQ(table(db), "2026-10-01|0|7 2027-01-01|0|0 2027-04-01|0|7");
}
