// The identification screen: its checks as the user meets them, the SSN
// field's mask and filter, focus selection, Forward and Back.

#include "RecordScreensFixture.h"

#include "ui/PayPeriodScreen.h"

#include <QPlainTextEdit>

namespace
{

// Drives the identification screen through its widgets while a scripted prompter answers the
// message boxes and records what they said. The tests reach the screen by cmdAddRecord or through
// a fixture helper, press its buttons, and compare the recorded messages, the shared record state
// and which screens are loaded or visible. An answer must be set before the click that raises its
// question, and old messages cleared where the next check compares the whole list. The texts below
// are compared letter for letter.
const QString kSsnMsg = QStringLiteral("You must enter a Social Security Number before proceeding.");
const QString kFirstMsg = QStringLiteral("You must enter a first name before proceeding.");
const QString kLastMsg = QStringLiteral("You must enter a last name before proceeding.");

} // namespace

// The checks run in the order SSN, first name, last name. The answer to one decides whether the
// next is made: OK goes on, Cancel stops, and neither lets the user leave the screen.
TEST_F(RecordScreensTest, IdentificationChecksShowEachFaultUntilCancel)
{
    click(screen(ScreenName::MainPage), QStringLiteral("cmdAddRecord"));
    QWidget* id = screen(ScreenName::IdInfo);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->windowTitle(), QStringLiteral("ID Information"));
    EXPECT_FALSE(visible(ScreenName::MainPage));
    activate(id);
    // Five digits of nine leave the SSN incomplete and both names are still empty, so each of the
    // three checks has a fault to report.
    typeInto(field(id, QStringLiteral("txtSSN")), QStringLiteral("12345"));

    // OK goes on to the next check: all three faults, then the screen stays.
    prompter.answers = { MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok };
    click(id, QStringLiteral("cmdForward1"));
    EXPECT_EQ(prompter.texts(), (QStringList { kSsnMsg, kFirstMsg, kLastMsg }));
    EXPECT_EQ(prompter.titles(), QStringList(3, QStringLiteral("Incomplete Entry")));
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(visible(ScreenName::IdInfo));
    // The next screen must not even be loaded; a hidden copy made too early would pass a check of
    // visibility alone.
    EXPECT_FALSE(screens.isLoaded(ScreenName::GeneralInputData));

    // Cancel ends at once.
    prompter.messages.clear();
    // The same three faults are still on the screen, so a list of one message shows that Cancel
    // skipped both name checks.
    prompter.answers = { MsgAnswer::Cancel };
    click(id, QStringLiteral("cmdForward1"));
    EXPECT_EQ(prompter.texts(), QStringList { kSsnMsg });

    // A first name of blanks fails; the SSN now complete passes.
    typeInto(field(id, QStringLiteral("txtSSN")), QStringLiteral("123456789"));
    EXPECT_EQ(field(id, QStringLiteral("txtSSN"))->displayText(), QStringLiteral("123-45-6789"));
    // Three blanks are text but count as no name. With the SSN complete and a last name given,
    // this is the one fault left.
    typeInto(field(id, QStringLiteral("txtFName")), QStringLiteral("   "));
    typeInto(field(id, QStringLiteral("txtLName")), QStringLiteral("Doe"));
    prompter.messages.clear();
    click(id, QStringLiteral("cmdForward1"));
    EXPECT_EQ(prompter.texts(), QStringList { kFirstMsg });
    EXPECT_TRUE(visible(ScreenName::IdInfo));
}

TEST_F(RecordScreensTest, SsnFieldTakesDigitsOnlyWithABeep)
{
    click(screen(ScreenName::MainPage), QStringLiteral("cmdAddRecord"));
    QWidget* id = screen(ScreenName::IdInfo);
    activate(id);
    QLineEdit* ssn = field(id, QStringLiteral("txtSSN"));
    // displayText() gives the mask with its placeholders; text() would leave out the places not
    // yet filled.
    EXPECT_EQ(ssn->displayText(), QStringLiteral("___-__-____"));
    // Of the eight keys the digits 1, 2, 3 and 4 fill the mask from the left. The typed dash is
    // refused like the letter, because the mask supplies its own.
    typeInto(ssn, QStringLiteral("12a-3 4."));
    EXPECT_EQ(prompter.beeps, 4); // a, -, blank, .
    EXPECT_EQ(ssn->displayText(), QStringLiteral("123-4_-____"));
    // Backspace is an editing key, not a refused character, so the count stays at 4 while the last
    // digit goes.
    QTest::keyClick(ssn, Qt::Key_Backspace);
    EXPECT_EQ(prompter.beeps, 4);
    EXPECT_EQ(ssn->displayText(), QStringLiteral("123-__-____"));
    // No selection on focus for the SSN.
    EXPECT_TRUE(ssn->selectedText().isEmpty());
}

TEST_F(RecordScreensTest, NameFieldsSelectTheirTextOnFocusAndKeepTheirLimits)
{
    click(screen(ScreenName::MainPage), QStringLiteral("cmdAddRecord"));
    QWidget* id = screen(ScreenName::IdInfo);
    activate(id);
    const struct {
        const char* name;
        int limit;
    } fields[] = { { "txtFName", 20 }, { "txtMName", 15 }, { "txtLName", 50 }, { "txtAgency", 45 } };
    for (const auto& f : fields) {
        QLineEdit* e = field(id, QLatin1String(f.name));
        EXPECT_EQ(e->maxLength(), f.limit) << f.name;
        typeInto(e, QStringLiteral("Smith"));
        // Tab takes the focus away so that the return is a new focus event; without it the
        // selection on focus would not be tested.
        QTest::keyClick(e, Qt::Key_Tab);
        typeInto(e, QString()); // a click back into the field
        EXPECT_EQ(e->selectedText(), QStringLiteral("Smith")) << f.name;
    }
    auto* notes = child<QPlainTextEdit>(id, QStringLiteral("txtSpecialNotes"));
    // QPlainTextEdit has no maximum length property, so the limit is kept by the program's own
    // code. It must hold for text set in one go: 300 characters in, 250 left.
    notes->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(notes->toPlainText().size(), 250);
}

TEST_F(RecordScreensTest, ForwardCopiesTheEntriesAndBackFindsThemAgain)
{
    // Two records of this SSN exist already: codes A and B.
    db.db().exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period]) VALUES "
                                "('123-45-6789','A',1),('123-45-6789','A',2),('123-45-6789','B',1)"));
    NewRecordEntries r;
    // The blanks must come through untrimmed. They explain the two blanks in "O'Neil,  Ada ": one
    // follows the comma, the other belongs to the name.
    r.first = QStringLiteral(" Ada ");
    fillIdentification(r);
    QWidget* id = screen(ScreenName::IdInfo);
    // A is shown although A and B are both taken: the free code is looked up on Forward, not while
    // typing.
    EXPECT_EQ(field(id, QStringLiteral("lblIdentification"))->text(), QStringLiteral("A"));
    click(id, QStringLiteral("cmdForward1"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(state.CurrentSSN, QStringLiteral("123-45-6789"));
    // The three rows hold only two codes, A and B, so the next is C; counting rows instead of
    // codes would give D.
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("C"));
    EXPECT_EQ(state.CurrentName, QStringLiteral("O'Neil,  Ada "));
    EXPECT_EQ(state.CurrentMiddleName, QStringLiteral("B"));
    EXPECT_EQ(state.CurrentAgency, QStringLiteral("Treasury"));
    // The state holds the note with its apostrophe doubled, as an SQL text literal needs it. The
    // box keeps the single one, which is checked after Back.
    EXPECT_EQ(state.CurrentNotes, QStringLiteral("It''s noted"));
    EXPECT_EQ(field(id, QStringLiteral("lblIdentification"))->text(), QStringLiteral("C"));
    EXPECT_FALSE(id->isVisible());

    QWidget* g = screen(ScreenName::GeneralInputData);
    ASSERT_TRUE(visible(ScreenName::GeneralInputData));
    EXPECT_EQ(field(g, QStringLiteral("lblSSN"))->text(), QStringLiteral("123-45-6789"));
    EXPECT_EQ(field(g, QStringLiteral("lblSSNID"))->text(), QStringLiteral("C"));
    EXPECT_EQ(field(g, QStringLiteral("lblIdentifyName"))->text(), QStringLiteral("O'Neil,  Ada "));
    EXPECT_EQ(field(g, QStringLiteral("lblMidName"))->text(), QStringLiteral("B"));

    // Back keeps every entry; a changed SSN gives a new code and new boxes.
    click(g, QStringLiteral("cmdBack2"));
    ASSERT_TRUE(visible(ScreenName::IdInfo));
    EXPECT_FALSE(visible(ScreenName::GeneralInputData));
    activate(id);
    EXPECT_EQ(field(id, QStringLiteral("txtFName"))->text(), QStringLiteral(" Ada "));
    EXPECT_EQ(
        child<QPlainTextEdit>(id, QStringLiteral("txtSpecialNotes"))->toPlainText(), QStringLiteral("It's noted"));
    // No row exists for 987-65-4321, so the codes start again at A. The labels are read through
    // the old pointer g, which holds only if Back hid that screen and did not destroy it.
    typeInto(field(id, QStringLiteral("txtSSN")), QStringLiteral("987654321"));
    click(id, QStringLiteral("cmdForward1"));
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("A"));
    EXPECT_EQ(field(g, QStringLiteral("lblSSN"))->text(), QStringLiteral("987-65-4321"));
    EXPECT_EQ(field(g, QStringLiteral("lblSSNID"))->text(), QStringLiteral("A"));
    EXPECT_TRUE(button(g, QStringLiteral("cmdBack2"))->isEnabled());
}

TEST_F(RecordScreensTest, IdentificationBackEndsTheWorkWithoutAQuestionWhenNothingIsPending)
{
    fillIdentification(NewRecordEntries());
    // No close box: a close asked for by the window manager is refused.
    screen(ScreenName::IdInfo)->close();
    settle();
    ASSERT_TRUE(visible(ScreenName::IdInfo));
    // With no pay period begun there is nothing to ask about. Back unloads the screen, where
    // Forward only hides it, and that is why the next new record finds it empty.
    click(screen(ScreenName::IdInfo), QStringLiteral("cmdBack1"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_FALSE(screens.isLoaded(ScreenName::IdInfo));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    EXPECT_FALSE(state.NewRecordMode);
    EXPECT_TRUE(state.CurrentSSN.isEmpty());

    // A new record starts from an empty screen.
    click(screen(ScreenName::MainPage), QStringLiteral("cmdAddRecord"));
    EXPECT_EQ(field(screen(ScreenName::IdInfo), QStringLiteral("txtFName"))->text(), QString());
}

TEST_F(RecordScreensTest, IdentificationBackWithABegunPeriodAsksFirst)
{
    NewRecordEntries r;
    PayPeriodScreen* pay = openNewRecord(r);
    ASSERT_NE(pay, nullptr);
    enterAmounts(QStringLiteral("1000"), QStringLiteral("1500"));
    // Moving on stores period 1 and begins period 2 on the screen only, so one row exists while
    // the record counts as unsaved.
    click(pay, QStringLiteral("cmdNextPayPeriod"));
    ASSERT_EQ(backPayRows(), 1);
    ASSERT_TRUE(state.RecordUnsaved);

    // The identification screen, brought back (as the help menu would), is
    // locked: the pay period screen has been opened.
    screens.show(ScreenName::IdInfo);
    QWidget* id = screen(ScreenName::IdInfo);
    activate(id);
    // The notes are a QPlainTextEdit and the others line edits, so the boxes are fetched by their
    // common base class.
    for (const char* name : { "txtSSN", "txtFName", "txtMName", "txtLName", "txtAgency", "txtSpecialNotes" })
        EXPECT_FALSE(child<QWidget>(id, QLatin1String(name))->isEnabled()) << name;
    // cmdSave is not part of the lock but it is hidden, so the two states are checked apart.
    EXPECT_TRUE(button(id, QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_FALSE(button(id, QStringLiteral("cmdSave"))->isVisible());

    const QString question = QStringLiteral(
        "Current record will be lost if returning to Main page without saving. Do you want to save the data before "
        "returning?");
    prompter.messages.clear();
    // Cancel must change nothing: the screen stays and so does the single row.
    prompter.answers = { MsgAnswer::Cancel };
    click(id, QStringLiteral("cmdBack1"));
    ASSERT_EQ(prompter.texts(), QStringList { question });
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(visible(ScreenName::IdInfo));
    EXPECT_EQ(backPayRows(), 1);

    // Yes saves the begun second period, then the work ends.
    prompter.answers = { MsgAnswer::Yes };
    // The count goes from 1 to 2 although nothing was typed for period 2. The three record screens
    // are then unloaded, not just hidden, so a later record cannot find old entries in them.
    click(id, QStringLiteral("cmdBack1"));
    EXPECT_EQ(backPayRows(), 2);
    EXPECT_FALSE(state.RecordUnsaved);
    for (const QString& n : { ScreenName::IdInfo, ScreenName::GeneralInputData, ScreenName::CalculationBackPay })
        EXPECT_FALSE(screens.isLoaded(n)) << n.toStdString();
    EXPECT_TRUE(visible(ScreenName::MainPage));
}
