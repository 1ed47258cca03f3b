// The screens by keyboard: which keys count as a change of the amounts, keys
// with Alt, Ctrl or Meta never type, Enter presses the focused button and a
// screen's default button.

#include "RecordScreensFixture.h"

#include "payperiods/BackPayCalc.h"
#include "payperiods/RecordRoads.h"
#include "ui/PayPeriodScreen.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QCompleter>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>

namespace
{

// Sends key presses to the screens and checks what they did to the focus, the texts of the boxes,
// the questions recorded by the prompter, the screens shown and the rows in the database. Tests on
// a stored record write three periods first and open them by way of the search; the others fill in
// a new record screen by screen. On the pay period screen box(0) is the period number and box(4)
// to box(7) are A, B, C and D. A prompter answer must be ready before the key or click that raises
// its question.
const QString kRecalcQuestion
    = QStringLiteral("You have made a change but have not recalculated.  Do you want to recalculate?");

// One key press. The modifiers default to none, so a table row can give the key alone, as in {
// Qt::Key_Tab }.
struct Key {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

} // namespace

// storeRecord() and openFound() hide the base class functions of the same names, which take
// arguments, and fix the data that the expectations below rely on. Inside them the base versions
// must be called by their qualified names, since an unqualified call would find the hiding
// function.
class KeyboardTest : public RecordScreensTest
{
protected:
    // A record of three periods, opened by the search's edit road with the
    // focus in A.
    void storeRecord()
    {
        // With periods of 14 days, first and last starts of 02/15 and 03/15 give three periods,
        // the middle one starting on 03/01, so three pairs of amounts are needed. B less A is 500,
        // 600 and 400, figures that the factor test works with.
        RecordScreensTest::storeRecord(QStringLiteral("02/15/1998"), QStringLiteral("03/15/1998"),
            QStringLiteral("04/10/1998"),
            { { QStringLiteral("1000"), QStringLiteral("1500") }, { QStringLiteral("1000"), QStringLiteral("1600") },
                { QStringLiteral("0"), QStringLiteral("400") } });
    }
    PayPeriodScreen* openFound()
    {
        // A null result is passed on with the focus step skipped, so callers check the pointer
        // before they use it.
        PayPeriodScreen* pay = RecordScreensTest::openFound(QStringLiteral("A"));
        if (pay) {
            // Tests type into box(4) or send keys to the focus widget without setting the focus
            // first, so they count on starting here.
            box(4)->setFocus(Qt::OtherFocusReason);
            settle();
        }
        return pay;
    }

    // The texts of every entry box of `w`.
    static QStringList entryTexts(QWidget* w)
    {
        // Each text is stored with the name of its box, so a failed comparison tells which one
        // changed. Hidden, disabled and read-only boxes are included, so a key that lands in the
        // wrong box shows as well.
        QStringList out;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            out << e->objectName() + QLatin1Char('=') + e->text();
        for (QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
            out << e->objectName() + QLatin1Char('=') + e->toPlainText();
        return out;
    }

    // Alt, Ctrl, Meta and Ctrl+Alt with letters that no control of the
    // program owns, into every enabled entry box of `w`.
    static void pressModifiedLetters(QWidget* w)
    {
        const Qt::KeyboardModifiers mods[] = { Qt::AltModifier, Qt::ControlModifier, Qt::MetaModifier,
            Qt::ControlModifier | Qt::AltModifier, Qt::AltModifier | Qt::ShiftModifier };
        QList<QWidget*> boxes;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            boxes << e;
        for (QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
            boxes << e;
        for (QWidget* b : boxes) {
            // A user cannot type into such a box, so keys sent to it would prove nothing. Its text
            // is still compared through entryTexts().
            if (!b->isVisible() || !b->isEnabled())
                continue;
            for (Qt::KeyboardModifiers m : mods) {
                // Both a letter and a digit are needed: the SSN box refuses letters in any case,
                // so Q alone would show nothing there.
                QTest::keyClick(b, Qt::Key_Q, m);
                QTest::keyClick(b, Qt::Key_7, m);
            }
        }
    }
};

TEST_F(KeyboardTest, OnlyKeysThatChangeTheTextCountAsAChange)
{
    storeRecord();
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool asks;
    };
    // End or Home comes first where a single character is to be added or removed, because it drops
    // the selection made on focus. Cut has no such step: it works only if the amount is selected
    // when the case starts.
    const Case cases[] = {
        { "Tab", { { Qt::Key_Tab } }, false },
        { "Shift+Tab", { { Qt::Key_Tab, Qt::ShiftModifier } }, false },
        { "arrows, Home, End", { { Qt::Key_Left }, { Qt::Key_Right }, { Qt::Key_Home }, { Qt::Key_End } }, false },
        { "Enter", { { Qt::Key_Return } }, false },
        { "copy", { { Qt::Key_C, Qt::ControlModifier } }, false },
        { "Alt with a letter nobody owns", { { Qt::Key_Q, Qt::AltModifier } }, false },
        { "a digit", { { Qt::Key_End }, { Qt::Key_5 } }, true },
        { "Backspace", { { Qt::Key_End }, { Qt::Key_Backspace } }, true },
        { "Delete", { { Qt::Key_Home }, { Qt::Key_Delete } }, true },
        { "cut", { { Qt::Key_X, Qt::ControlModifier } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayPeriodScreen* pay = openFound();
        ASSERT_NE(pay, nullptr);
        // Leaving A shows its amount thousands separated: the separators
        // are no change.
        const auto digits = [this] { return box(4)->text().remove(QLatin1Char(',')); };
        // Taken anew for each case. Leaving with No still stores the typed amount, so the next
        // case may open the record with another A.
        const QString before = digits();
        // The focus widget is looked up for each key, since a key such as Tab moves the focus away
        // from A.
        for (const Key& k : c.keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.key), k.mods);
        settle();
        // Checks the table row itself: the keys must really have changed the amount, or left it
        // alone, before the question is judged.
        EXPECT_EQ(digits() != before, c.asks) << box(4)->text().toStdString();
        prompter.messages.clear();
        // The answer is used only where the question comes. In the other cases the screen must
        // close without asking.
        prompter.answers = { MsgAnswer::No };
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        EXPECT_EQ(prompter.texts(), c.asks ? QStringList { kRecalcQuestion } : QStringList());
        EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    }
}

// Escape, pressed in a box of each screen, takes the screen's way back (Back,
// Close, the return) and stores nothing: each step names the screen shown
// afterwards and the questions asked, and the database is checked where the
// way back could have written.
TEST_F(KeyboardTest, EscapeIsBackOrCloseOnEveryScreenAndStoresNothing)
{
    // The full stop after the question mark and the blank at the end belong to the text compared,
    // so they must not be tidied away.
    const QString deleteQuestion
        = QStringLiteral("You are about to delete this record.  Do you want to continue?. ");
    // One row of the walk: focus() sets the scene and returns the widget that gets Escape.
    // shownAfter and gone are references, so they must name strings that outlive the table, such
    // as the ScreenName constants or the local string none.
    struct Step {
        const char* what;
        std::function<QWidget*()> focus; // where Escape is pressed (after any setting up)
        std::vector<MsgAnswer> answers;
        const QString& shownAfter;
        const QString& gone; // a screen no longer shown (empty: none)
        QStringList questions;
    };
    NewRecordEntries r;
    r.outsideEarnings = true;
    const QString none;
    // Returns a function instead of the widget, so the screen is looked up when the step runs and
    // need not be open while the table is built. The captures are by value because this call has
    // ended by then.
    auto in = [this](const QString& screenName, const char* control) {
        return [this, screenName, control] {
            QWidget* w = screen(screenName);
            activate(w);
            return w->findChild<QWidget*>(QLatin1String(control));
        };
    };
    auto mainMenu = [this](const char* buttonName) {
        click(screen(ScreenName::MainPage), QLatin1String(buttonName));
    };
    // The order of the steps matters, because many go on from the screen that the one before left.
    // For example, Escape on the general input shows the identification screen, and the outside
    // earnings step begins by pressing Forward there.
    const Step steps[] = {
        { "identification: Back to the main menu, nothing asked (nothing stored yet)",
            [&] {
                fillIdentification(r);
                return field(screen(ScreenName::IdInfo), QStringLiteral("txtLName"));
            },
            {}, ScreenName::MainPage, ScreenName::IdInfo, {} },
        { "general input: Back to the identification",
            [&] {
                fillIdentification(r);
                click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
                fillGeneralInput(r);
                return in(ScreenName::GeneralInputData, "txtCalendar2")();
            },
            {}, ScreenName::IdInfo, ScreenName::GeneralInputData, {} },
        { "outside earnings: Back to the general input",
            [&] {
                // Neither screen is filled in again, so the entries of the step before must have
                // survived its Escape.
                click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
                click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdYes"));
                QLineEdit* gross = field(screen(ScreenName::OutsideEarnings), QStringLiteral("txtTotalGrossBackPayOwed"));
                typeInto(gross, QStringLiteral("10000"));
                return gross;
            },
            {}, ScreenName::GeneralInputData, ScreenName::OutsideEarnings, {} },
        { "general input with Back greyed (come back from outside earnings): stays",
            in(ScreenName::GeneralInputData, "txtDaysBetween"), {}, ScreenName::GeneralInputData, none, {} },
        { "new record's pay period screen: the cancel question, No keeps the period",
            [&] {
                click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdYes"));
                QWidget* oe = screen(ScreenName::OutsideEarnings);
                // Only the outside total is typed here; the gross total of 10000 was entered in
                // the outside earnings step, before its Escape.
                typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), QStringLiteral("2500"));
                click(oe, QStringLiteral("cmdForward"));
                activate(payScreen());
                box(4)->setFocus();
                // A typed but unstored amount is at stake when the question comes. No must keep
                // the screen open, because the next step presses Escape on it again and answers
                // Yes.
                QTest::keyClicks(box(4), QStringLiteral("1000"));
                return box(4);
            },
            { MsgAnswer::No }, ScreenName::CalculationBackPay, none, { deleteQuestion } },
        { "new record's pay period screen: Yes deletes the record begun, nothing written",
            [&] { return box(5); }, { MsgAnswer::Yes }, ScreenName::MainPage, ScreenName::CalculationBackPay,
            { deleteQuestion } },
        { "search choice: back to the main menu",
            [&] {
                mainMenu("cmdEditView");
                return in(ScreenName::SearchMain, "cmdSearchbySSN")();
            },
            {}, ScreenName::MainPage, ScreenName::SearchMain, {} },
        { "search by name: back to the main menu",
            [&] {
                mainMenu("cmdEditView");
                click(screen(ScreenName::SearchMain), QStringLiteral("cmdSearchbyName"));
                return in(ScreenName::SearchByName, "cboCode")();
            },
            {}, ScreenName::MainPage, ScreenName::SearchByName, {} },
        { "help: closed, the search choice shown again",
            [&] {
                mainMenu("cmdPreviewPrint");
                click(screen(ScreenName::SearchMain), QStringLiteral("cmdHelp"));
                return in(ScreenName::Help, "cmdClose")();
            },
            {}, ScreenName::SearchMain, ScreenName::Help, {} },
        { "search by SSN: back to the main menu",
            [&] {
                // The help step ended on the search choice, so this step starts from there and not
                // from the main menu.
                click(screen(ScreenName::SearchMain), QStringLiteral("cmdSearchbySSN"));
                return in(ScreenName::SearchBySSN, "cboSSN")();
            },
            {}, ScreenName::MainPage, ScreenName::SearchBySSN, {} },
        { "About box: closed",
            [&] {
                // The action is triggered directly instead of through the menu; what is tested is
                // Escape in the box it opens.
                screen(ScreenName::MainPage)->findChild<QAction*>(QStringLiteral("mnuHelpAbout"))->trigger();
                return in(ScreenName::About, "cmdOK")();
            },
            {}, ScreenName::MainPage, ScreenName::About, {} },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        prompter.messages.clear();
        QWidget* at = s.focus();
        ASSERT_NE(at, nullptr);
        at->setFocus(Qt::OtherFocusReason);
        // Cleared a second time because the scene setting may have raised messages of its own, and
        // only those that follow Escape count.
        prompter.messages.clear();
        prompter.answers.assign(s.answers.begin(), s.answers.end());
        QTest::keyClick(at, Qt::Key_Escape);
        settle();
        // An empty list is a check as well: that way back must ask nothing.
        EXPECT_EQ(prompter.texts(), s.questions);
        EXPECT_TRUE(visible(s.shownAfter));
        if (!s.gone.isEmpty())
            EXPECT_FALSE(visible(s.gone));
    }
    // The record begun was deleted, not kept.
    EXPECT_EQ(backPayRows(), 0);
    // Report rows are counted apart from Back Pay rows, so a remainder in either one is noticed.
    EXPECT_EQ(reportRows(), 0);
}

// On a record opened for editing, Escape leaves when there is nothing to
// store; after a change it keeps the screen (the return button would store
// the change) and stores nothing.
TEST_F(KeyboardTest, EscapeOnAnOpenedRecordLeavesOnlyWhenNothingIsToBeStored)
{
    storeRecord();
    PayPeriodScreen* pay = openFound();
    ASSERT_NE(pay, nullptr);
    // Nothing has been changed since opening, so Escape may leave at once and without a question.
    QTest::keyClick(box(5), Qt::Key_Escape);
    settle();
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_TRUE(visible(ScreenName::MainPage));

    const auto storedA = [this] {
        // Reads A of each period in period order, so that two snapshots can be compared as a
        // whole.
        return db.db().rows(QStringLiteral("SELECT [Tot Gross Paid] FROM [Back Pay] ORDER BY [Pay Period]"));
    };
    const auto before = storedA();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "a digit typed into A", [this] { QTest::keyClicks(box(4), QStringLiteral("5")); } },
        { "A typed and left for B", [this] {
             QTest::keyClicks(box(4), QStringLiteral("7"));
             QTest::keyClick(box(4), Qt::Key_Tab);
         } },
        { "a change on period 2, written by the move, not recalculated", [this] {
             QTest::keyClick(box(4), Qt::Key_PageDown);
             QTest::keyClicks(box(4), QStringLiteral("1200"));
             QTest::keyClick(box(4), Qt::Key_PageUp);
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pay = openFound();
        ASSERT_NE(pay, nullptr);
        c.change();
        settle();
        // Taken after the change, not before it: in the third case the move back from period 2 has
        // already written 1200. The comparison is about what Escape itself would add.
        const auto afterChange = storedA();
        prompter.messages.clear();
        // Depending on the case the focus is in A or in B by now, so the key goes to whichever has
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(prompter.texts(), QStringList());
        EXPECT_TRUE(pay->isVisible());
        EXPECT_EQ(storedA(), afterChange);
        // Left by the return button, No to the recalculation.
        prompter.answers = { MsgAnswer::No };
        click(pay, QStringLiteral("cmdRtnMainMenu"));
        ASSERT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    }
    EXPECT_NE(storedA(), before); // the return button did store
}

// The three Calendar buttons of General Input Data, each by its own access
// key, fill their own box.
TEST_F(KeyboardTest, EachCalendarButtonHasItsAccessKey)
{
    NewRecordEntries r;
    fillIdentification(r);
    click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
    QWidget* g = screen(ScreenName::GeneralInputData);
    activate(g);
    struct Case {
        Qt::Key key;
        const char* box;
        QDate picked;
        const char* text;
    };
    // Each letter must be unique on its screen. When two buttons share an access key, Qt only
    // moves the focus between them and clicks neither, so no date would be picked.
    const Case cases[] = {
        { Qt::Key_C, "txtCalendar1", QDate(1998, 2, 15), "02/15/1998" },
        { Qt::Key_A, "txtCalendar2", QDate(1998, 3, 1), "03/01/1998" },
        { Qt::Key_L, "txtCalendar3", QDate(1998, 4, 10), "04/10/1998" },
    };
    // The keys are pressed in a box that no case fills. It must still be empty at the end, which
    // shows that Alt with a letter typed nothing.
    QLineEdit* days = field(g, QStringLiteral("txtDaysBetween"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // One date is laid ready for each case and must be used up, which shows that the button
        // really asked for a date.
        prompter.dates = { c.picked };
        prompter.messages.clear();
        days->setFocus();
        QTest::keyClick(days, c.key, Qt::AltModifier);
        QLineEdit* box = field(g, QLatin1String(c.box));
        // The click follows the access key a moment later, so the box is waited for and not read
        // at once.
        EXPECT_TRUE(waitUntil([&] { return box->text() == QLatin1String(c.text); }, QLatin1String(c.box)))
            << box->text().toStdString();
        EXPECT_TRUE(prompter.dates.empty());
    }
    EXPECT_EQ(days->text(), QString());
}

TEST_F(KeyboardTest, AltRAfterARecalculationSavesAndReturns)
{
    storeRecord();
    PayPeriodScreen* pay = openFound();
    ASSERT_NE(pay, nullptr);
    // With the interest recalculated there is nothing left to ask about, so the return must close
    // the screen in silence.
    click(pay, QStringLiteral("cmdFinalPayPeriod")); // Recalculate Interest
    // The return button keeps its access key, and Alt+R types nothing.
    EXPECT_EQ(button(pay, QStringLiteral("cmdRtnMainMenu"))->text(), QStringLiteral("Save && &Return to Main Menu"));
    box(4)->setFocus(Qt::OtherFocusReason);
    const QString a = box(4)->text();
    prompter.messages.clear();
    QTest::keyClick(box(4), Qt::Key_R, Qt::AltModifier);
    // Must be read before the wait below, which ends only when the screen is unloaded.
    EXPECT_EQ(box(4)->text(), a);
    // An access key clicks its button as the mouse does, a moment later.
    EXPECT_TRUE(waitUntil([&] { return !screens.isLoaded(ScreenName::CalculationBackPay); }, QStringLiteral("Alt+R")));
    EXPECT_EQ(prompter.texts(), QStringList());
}

TEST_F(KeyboardTest, PageKeysMoveThroughThePeriodsAndTheFocusWaitsInA)
{
    storeRecord();
    PayPeriodScreen* pay = openFound();
    ASSERT_NE(pay, nullptr);
    struct Case {
        const char* what;
        Key key;
        const char* focusFrom;
        QString period; // A's name afterwards
    };
    // A period covers 14 days and is paid 5 days after its end: 02/15 to 02/28, paid on 03/05. The
    // name holds the number and the dates, so one comparison tells which period is shown.
    const QString p1 = QStringLiteral("Pay period 1, 02/15/1998 to 02/28/1998, pay date 03/05/1998");
    const QString p2 = QStringLiteral("Pay period 2, 03/01/1998 to 03/14/1998, pay date 03/19/1998");
    const QString p3 = QStringLiteral("Pay period 3, 03/15/1998 to 03/28/1998, pay date 04/02/1998");
    // The rows form one walk, starting at period 1 and reaching 2, 3, 3, 2, 1, 3 and 1. Each
    // starts where the one before ended, and the repeated 3 shows that PgDn on the last period
    // stays there.
    const Case cases[] = {
        { "PgDn in A", { Qt::Key_PageDown }, "txtBackPayCalc_4", p2 },
        { "Ctrl+PgDn in B", { Qt::Key_PageDown, Qt::ControlModifier }, "txtBackPayCalc_5", p3 },
        { "PgDn on the last period", { Qt::Key_PageDown }, "txtBackPayCalc_5", p3 },
        { "PgUp on a button", { Qt::Key_PageUp }, "cmdHistory", p2 },
        { "Ctrl+PgUp in A", { Qt::Key_PageUp, Qt::ControlModifier }, "txtBackPayCalc_4", p1 },
        { "the navigator's Last by Space", { Qt::Key_Space }, "cmdLastRecord", p3 },
        { "the navigator's First by Enter", { Qt::Key_Return }, "cmdFirstRecord", p1 },
    };
    EXPECT_EQ(box(4)->accessibleName(), p1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* from = pay->findChild<QWidget*>(QLatin1String(c.focusFrom));
        ASSERT_NE(from, nullptr);
        // The case before left the focus in A, so the starting control has to be given it each
        // time.
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(from, Qt::Key(c.key.key), c.key.mods);
        settle();
        EXPECT_EQ(box(4)->accessibleName(), c.period);
        EXPECT_EQ(QApplication::focusWidget(), box(4));
        // The whole amount must be selected, so that typing replaces it and does not add to it.
        EXPECT_EQ(box(4)->selectedText(), box(4)->text());
    }
    // Back leads to the factor from period 1 only.
    EXPECT_TRUE(button(pay, QStringLiteral("cmdBack"))->isEnabled());
    // C and D take no typing and Tab passes them by: B, then the payment
    // date, then the buttons.
    EXPECT_TRUE(box(6)->isReadOnly());
    EXPECT_TRUE(box(7)->isReadOnly());
    // Read-only alone does not keep Tab out of a line edit, so the order is walked from B: the
    // next stop must be the payment date, not C.
    box(5)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box(5), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtPaymentDate"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cmdBack"));
    // Whether a question comes is not checked here; No is ready in case it does.
    prompter.answers = { MsgAnswer::No };
    click(pay, QStringLiteral("cmdRtnMainMenu"));
}

TEST_F(KeyboardTest, EnterAddsTheNewPeriodAndTheFocusGoesToItsA)
{
    NewRecordEntries r;
    fillIdentification(r);
    click(screen(ScreenName::IdInfo), QStringLiteral("cmdForward1"));
    fillGeneralInput(r);
    // Enter on General Input Data answers No (no outside earnings).
    QWidget* g = screen(ScreenName::GeneralInputData);
    // Enter is pressed in a box and not on a button, so it is the screen's default button that has
    // to answer.
    QLineEdit* days = qobject_cast<QLineEdit*>(field(g, QStringLiteral("txtDaysInPayPeriod")));
    ASSERT_NE(days, nullptr);
    days->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(days, Qt::Key_Return);
    settle();
    PayPeriodScreen* pay = payScreen();
    ASSERT_NE(pay, nullptr);
    ASSERT_TRUE(pay->isVisible());
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    box(5)->setFocus(Qt::OtherFocusReason);
    // Enter in B again falls to the default button, which here stores period 1 and begins period 2
    // with the amounts copied over.
    QTest::keyClick(box(5), Qt::Key_Return);
    settle();
    EXPECT_EQ(box(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), box(4));
    EXPECT_EQ(box(4)->selectedText(), box(4)->text());
    // Only the start of the name is compared, because the dates that follow come from the default
    // entries of NewRecordEntries.
    EXPECT_TRUE(box(4)->accessibleName().startsWith(QStringLiteral("Pay period 2, "))) << box(4)->accessibleName().toStdString();
    // Typing replaces the copied amount.
    QTest::keyClicks(box(4), QStringLiteral("900"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("900"));
}

TEST_F(KeyboardTest, KeysWithAltCtrlOrMetaTypeIntoNoBoxOfAnyScreen)
{
    NewRecordEntries r;
    fillIdentification(r);
    QWidget* id = screen(ScreenName::IdInfo);
    // Taken with the boxes filled, so a key that deletes or replaces text is noticed as well as
    // one that adds some.
    QStringList before = entryTexts(id);
    pressModifiedLetters(id);
    EXPECT_EQ(entryTexts(id), before);

    click(id, QStringLiteral("cmdForward1"));
    fillGeneralInput(r);
    QWidget* g = screen(ScreenName::GeneralInputData);
    before = entryTexts(g);
    pressModifiedLetters(g);
    EXPECT_EQ(entryTexts(g), before);

    click(g, QStringLiteral("cmdNo"));
    PayPeriodScreen* pay = payScreen();
    ASSERT_NE(pay, nullptr);
    activate(pay);
    before = entryTexts(pay);
    pressModifiedLetters(pay);
    EXPECT_EQ(entryTexts(pay), before);
    // Plain keys still type.
    box(4)->setFocus();
    // The counter-check: without it the comparisons above would also pass on a screen that takes
    // no keys at all.
    QTest::keyClicks(box(4), QStringLiteral("12"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("12"));
}

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAndTheScreensDefaultButton)
{
    storeRecord();
    // Main menu: Enter on a focused button.
    QWidget* menu = screen(ScreenName::MainPage);
    auto* edit = button(menu, QStringLiteral("cmdEditView"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    ASSERT_TRUE(visible(ScreenName::SearchMain));
    EXPECT_FALSE(visible(ScreenName::MainPage));

    // Search main: keypad Enter on the second button.
    QWidget* searchMain = screen(ScreenName::SearchMain);
    activate(searchMain);
    auto* bySSN = button(searchMain, QStringLiteral("cmdSearchbySSN"));
    ASSERT_NE(bySSN, nullptr);
    bySSN->setFocus();
    // The keypad's Enter has another key code than Return, so a screen that handles only one of
    // them would fail here.
    QTest::keyClick(bySSN, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    QWidget* search = screen(ScreenName::SearchBySSN);
    ASSERT_NE(search, nullptr);
    activate(search);

    // The search: the SSN typed, the code chosen by arrows, Enter on a
    // closed list is OK.
    auto* ssn = child<QLineEdit>(search, QStringLiteral("cboSSN"));
    // The shared prefix misleads: cboSSN is a line edit with a completer, and only cboCode is a
    // combo box.
    auto* code = child<QComboBox>(search, QStringLiteral("cboCode"));
    ssn->setFocus();
    QTest::keyClicks(ssn, QStringLiteral("123-45-6789"));
    settle();
    // The completer's list offers the match: Down picks it, Enter takes it.
    QWidget* offers = ssn->completer()->popup();
    ASSERT_TRUE(offers->isVisible());
    // While it is open the completer's list is a window of its own that takes the keys, so they
    // are sent to it and not to the line edit.
    QTest::keyClick(offers, Qt::Key_Down);
    QTest::keyClick(offers, Qt::Key_Return);
    settle();
    EXPECT_EQ(ssn->text(), QStringLiteral("123-45-6789"));
    QTest::keyClick(ssn, Qt::Key_Tab);
    EXPECT_TRUE(code->hasFocus());
    // The stored record is the only one of this SSN, so one press of Down ends on its code, A.
    QTest::keyClick(code, Qt::Key_Down);
    EXPECT_EQ(code->currentText(), QStringLiteral("A"));
    QTest::keyClick(code, Qt::Key_Return);
    settle();
    EXPECT_EQ(prompter.texts(), QStringList());
    ASSERT_TRUE(visible(ScreenName::CalculationBackPay));
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
}

TEST_F(KeyboardTest, EnterInABoxOfTheIdentificationScreenGoesForward)
{
    NewRecordEntries r;
    fillIdentification(r);
    QWidget* id = screen(ScreenName::IdInfo);
    QLineEdit* agency = field(id, QStringLiteral("txtAgency"));
    agency->setFocus();
    // The agency box has no use of its own for Enter, so the key passes on to the default Forward
    // button.
    QTest::keyClick(agency, Qt::Key_Return);
    settle();
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_FALSE(visible(ScreenName::IdInfo));
    EXPECT_TRUE(visible(ScreenName::GeneralInputData));

    // A new line in the notes stays a new line.
    click(screen(ScreenName::GeneralInputData), QStringLiteral("cmdBack2"));
    activate(id);
    auto* notes = child<QPlainTextEdit>(id, QStringLiteral("txtSpecialNotes"));
    notes->setFocus();
    // Ctrl+End puts the cursor behind the last character, so the new line is expected exactly at
    // the end of the notes. In this box Enter belongs to the text and must not press Forward.
    QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_TRUE(id->isVisible());
    EXPECT_EQ(notes->toPlainText(), r.notes + QLatin1Char('\n'));
}

TEST_F(KeyboardTest, ANonNumberIsRefusedAtSaveAndReturnAndStaysOnTheScreen)
{
    storeRecord();
    PayPeriodScreen* pay = openFound();
    ASSERT_NE(pay, nullptr);
    // The box accepts the letters while typing; the amount is judged only when the period is to be
    // stored or left.
    QTest::keyClicks(box(4), QStringLiteral("1200.40rr"));
    auto* ret = button(pay, QStringLiteral("cmdRtnMainMenu"));
    // The button belongs to the pay period screen, so this must not be called again after the
    // press that closes the screen.
    auto pressReturn = [&] {
        ret->setFocus();
        QTest::keyClick(ret, Qt::Key_Return);
        settle();
    };
    pressReturn();
    ASSERT_EQ(prompter.texts(), QStringList { Msg::AmountsNotNumbers });
    EXPECT_EQ(prompter.messages[0].title, Msg::InvalidEntryTitle);
    EXPECT_TRUE(pay->isVisible());
    EXPECT_EQ(box(4)->text(), QStringLiteral("1200.40rr"));
    // The close box and the navigator refuse it the same way; nothing stored.
    prompter.messages.clear();
    pay->close();
    settle();
    QTest::mouseClick(pay->findChild<QWidget*>(QStringLiteral("cmdNextRecord")), Qt::LeftButton);
    settle();
    // One message comes from the close and one from the navigator; neither may leave the period or
    // alter the typed text.
    EXPECT_EQ(prompter.texts(), QStringList({ Msg::AmountsNotNumbers, Msg::AmountsNotNumbers }));
    EXPECT_TRUE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_EQ(box(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("1200.40rr"));
    // The amount from storeRecord() is still in the table, so none of the three refused attempts
    // wrote anything.
    EXPECT_EQ(db.db().rows(QStringLiteral("SELECT [Tot Gross Paid] FROM [Back Pay] WHERE [Pay Period]=1"))[0][0],
        QVariant(1000.0));

    // Mended, it is a change like any other.
    box(4)->setFocus();
    // End drops any selection first, so that the two Backspaces take off only the letters rr and
    // leave 1200.40.
    QTest::keyClick(box(4), Qt::Key_End);
    QTest::keyClick(box(4), Qt::Key_Backspace);
    QTest::keyClick(box(4), Qt::Key_Backspace);
    prompter.messages.clear();
    prompter.answers = { MsgAnswer::No };
    // No declines only the recalculation: the screen still closes and the new amount is still
    // stored, as the query below shows.
    pressReturn();
    EXPECT_EQ(prompter.texts(), QStringList { kRecalcQuestion });
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_DOUBLE_EQ(
        db.db().rows(QStringLiteral("SELECT [Tot Gross Paid] FROM [Back Pay] WHERE [Pay Period]=1"))[0][0].toDouble(),
        1200.40);
}

TEST_F(KeyboardTest, AFactorChangedThroughBackIsAChange)
{
    storeRecord();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString cliDb = work.filePath(QStringLiteral("cli.mdb"));
    // The stored record may still sit in the write-ahead log: fold it into
    // the file before the file is copied.
    db.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Copied before the screens touch the record, so the screens and the command line start from
    // the same rows and their results can be compared.
    ASSERT_TRUE(QFile::copy(db.path(), cliDb));

    PayPeriodScreen* pay = openFound();
    ASSERT_NE(pay, nullptr);
    // Back waits for the first move.
    QTest::mouseClick(pay->findChild<QWidget*>(QStringLiteral("cmdNextRecord")), Qt::LeftButton);
    QTest::mouseClick(pay->findChild<QWidget*>(QStringLiteral("cmdFirstRecord")), Qt::LeftButton);
    click(pay, QStringLiteral("cmdBack"));
    QWidget* oe = screen(ScreenName::OutsideEarnings);
    ASSERT_TRUE(oe && oe->isVisible());
    activate(oe);
    // The two totals give the factor, outside earnings over gross: 2500 / 10000 = 0.25.
    typeInto(field(oe, QStringLiteral("txtTotalGrossBackPayOwed")), QStringLiteral("10000"));
    typeInto(field(oe, QStringLiteral("txtTotalOutsideEarnings")), QStringLiteral("2500"));
    QTest::keyClick(field(oe, QStringLiteral("txtTotalOutsideEarnings")), Qt::Key_Return); // Forward
    settle();
    // pay is the pointer from before Back, so the screen must have been kept while the outside
    // earnings were shown.
    ASSERT_TRUE(pay->isVisible());
    activate(pay); // the activation does not forget the change

    prompter.messages.clear();
    // Cancel shows that the new factor counts as a change, and leaves the screen open so that the
    // same click can then be answered with Yes.
    prompter.answers = { MsgAnswer::Cancel };
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_EQ(prompter.texts(), QStringList { kRecalcQuestion });
    EXPECT_TRUE(pay->isVisible());
    prompter.answers = { MsgAnswer::Yes };
    click(pay, QStringLiteral("cmdRtnMainMenu"));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));

    // The command-line companion's factor command takes the same road.
    QProcess cli;
    cli.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("--db"), cliDb, QStringLiteral("factor"), QStringLiteral("123-45-6789"), QStringLiteral("A"),
            QStringLiteral("10000"), QStringLiteral("2500") });
    ASSERT_TRUE(finished(cli));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject mine = RecordJson(db.path(), QStringLiteral("123-45-6789"), QStringLiteral("A"), {});
    const QJsonObject theirs = RecordJson(cliDb, QStringLiteral("123-45-6789"), QStringLiteral("A"), {});
    const QJsonArray rows = mine[QStringLiteral("backPay")].toArray();
    ASSERT_EQ(rows.size(), 3);
    // The rows count from 0, so rows[2] is period 3.
    EXPECT_DOUBLE_EQ(rows[2].toObject()[QStringLiteral("Pay Factor")].toDouble(), 0.25);
    // D = 400 - 0.25 * 400, and the running total of D follows it.
    EXPECT_DOUBLE_EQ(rows[2].toObject()[QStringLiteral("Adj Gross Back Pay")].toDouble(), 300);
    // A quarter comes off each difference of B and A: 500 - 125 = 375, 600 - 150 = 450 and 400 -
    // 100 = 300, which adds up to 1125 at period 3.
    EXPECT_DOUBLE_EQ(rows[2].toObject()[QStringLiteral("Cum Adj Gross")].toDouble(), 375 + 450 + 300);
    // The figures above are worked out by hand for period 3; the two comparisons here set the rows
    // of the whole record against those the command line stored in its copy.
    ExpectSameRows(rows, theirs[QStringLiteral("backPay")].toArray(), "Back Pay");
    ExpectSameRows(mine[QStringLiteral("report")].toArray(), theirs[QStringLiteral("report")].toArray(), "Report");
}
