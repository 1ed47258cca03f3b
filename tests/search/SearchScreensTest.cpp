// The three search screens driven by clicks and keys through the program's
// own screen registry, from the main menu to the pay period screen or to the
// report runs.
#include "SearchFixture.h"

#include "app/AppState.h"
#include "app/Prompter.h"
#include "ui/UiScreens.h"
#include "ui/PayPeriodScreen.h"
#include "reports/ReportEngine.h"
#include "ui/SearchScreen.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace searchfixture;

// GoogleTest finds this overload by argument-dependent lookup, so it must stand in the global
// namespace beside QString and not in the unnamed namespace below. Without it a failed comparison
// would not print the string as readable quoted text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// The separator carries the closing and the opening quote, so the entries A and B print as ["A",
// "B"]. An empty list prints as [""], the same as a list holding one empty string.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "[\"" << l.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}

namespace
{

// Values copied out of a ReportEngine while the destination callback runs, so the assertions can
// follow after the click without keeping a reference to the engine.
struct RunSeen {
    QString templateName;
    QString formula;
    int rows;
    // First cell of the rows in document order; for Kest.rpt the print test expects the pay period
    // numbers here.
    QStringList firstColumn;
    // Taken at the moment of the run, so it tells what the user sees behind the report, not what
    // is left when the click has returned.
    bool mainMenuVisible;
};

// GoogleTest builds a new object for each test, so database, settings, state and screens start
// afresh. The tests press the widgets found by object name and then read the outcome from state,
// from the prompter's messages and from which screens are loaded or visible.
class SearchScreens : public ::testing::Test
{
protected:
    SearchScreens()
        : db(ratesEightSeven())
    {
    }

    // The order counts: the records and the fields of state come before LoadRateTableInto, which
    // is handed nothing but state, and the screens are registered before the first one is shown. A
    // fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        // Sends the user's native settings to the temporary directory. QSettings objects that
        // exist already are not affected by setPath, so this comes before the screens are made.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        // Adds no computation log entries, so the lists show their entries without a mark. The
        // test about marks calls addHistories itself.
        addRecords(db.db());
        state.FirstEffectiveDate = QDate(1987, 12, 22);
        // QM_SOURCE_DIR has to be a string literal, because it is joined to the rest at compile
        // time. The path ends in a slash, as does the one set by the report error test.
        state.AppDirectory = QStringLiteral(QM_SOURCE_DIR "/data/reports/");
        state.DatabasePath = db.path();
        LoadRateTableInto(state);
        RegisterScreens(ctx);
        screens.show(ScreenName::MainPage);
        activate(screen(ScreenName::MainPage));
    }
    // Runs before the members are destroyed, so widgets waiting for deletion go while the state,
    // the screens and the database still exist.
    void TearDown() override { settle(); }

    // Brings the program to rest after an action. The first pass handles what the action posted,
    // the middle call carries out pending deleteLater requests, which processEvents leaves queued,
    // and the last pass handles what those deletions posted.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Activation drives behaviour of the screens: the main menu unloads the choice screen on it,
    // and a search screen puts the focus into its first box. An ASSERT in a helper ends the helper
    // alone, so the calling test goes on after a failure here.
    static void activate(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        ASSERT_TRUE(becameActive(w)) << w->objectName().toStdString();
        settle();
    }

    QWidget* screen(const QString& name) const { return screens.widget(name); }
    // A name without a widget counts as not visible, so this cannot tell a hidden screen from an
    // unloaded one; the tests ask isLoaded for that.
    bool visible(const QString& name) const
    {
        QWidget* w = screens.widget(name);
        return w && w->isVisible();
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. A null parent and a
    // missing or differently typed control both record a failure and give null, so a caller that
    // goes on to use the pointer has to check it.
    template <class T> T* child(QWidget* w, const QString& name)
    {
        T* c = w ? w->findChild<T*>(name) : nullptr;
        EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
        return c;
    }
    // Finds the later lists, which are real drop-downs. The first control also has a name starting
    // with cbo but is a QLineEdit, so it has to be fetched with box.
    QComboBox* list(const QString& screenName, const QString& name)
    {
        return child<QComboBox>(screen(screenName), name);
    }
    // A null list gives no entries, which would equal an expected empty list; the failure was then
    // already recorded by child.
    static QStringList entries(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; c && i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // Visibility and enabled state are asserted first, because QTest sends the event straight to
    // the widget and a click that a user could not make must fail. The click may unload the window
    // it belongs to, so neither w nor the button is touched after settle.
    void click(QWidget* w, const QString& buttonName)
    {
        auto* b = child<QPushButton>(w, buttonName);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << buttonName.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    // An entry chosen with the keyboard, as a user steps through the list.
    void choose(QComboBox* c, const QString& entry)
    {
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(entries(c).contains(entry)) << entry.toStdString();
        c->setFocus(Qt::TabFocusReason);
        // Stepping goes downwards, so Home is needed when the wanted entry lies above the current
        // one: from B (index 1) to A (index 0). With nothing chosen the index is -1 and Down
        // reaches entry 0 by itself.
        if (c->currentIndex() > c->findText(entry))
            QTest::keyClick(c, Qt::Key_Home);
        // From index -1 the last of n entries takes n presses, which is the limit set by the
        // guard. On the way to B the list really passes through A, so the screen also sees that
        // choice.
        for (int guard = 0; c->currentText() != entry && guard < c->count(); ++guard)
            QTest::keyClick(c, Qt::Key_Down);
        // The comparison is with the text as shown, so a marked entry must be passed with its
        // mark.
        ASSERT_EQ(c->currentText(), entry);
        settle();
    }

    // Counterpart of list for the first control of a search screen, the one that is typed into.
    QLineEdit* box(const QString& screenName, const QString& name)
    {
        return child<QLineEdit>(screen(screenName), name);
    }
    // Every entry the first box can offer.
    static QStringList offerable(QLineEdit* b)
    {
        QStringList out;
        // model() is the completer's whole list, whatever has been typed; offered reads
        // completionModel(), which holds the matches for the current text.
        QAbstractItemModel* m = b ? b->completer()->model() : nullptr;
        for (int i = 0; m && i < m->rowCount(); ++i)
            out << m->index(i, 0).data().toString();
        return out;
    }
    // The entries offered for the text typed so far: as shown (with a mark
    // where there is one), or as taken (EditRole).
    static QStringList offered(QLineEdit* b, int role = Qt::DisplayRole)
    {
        QStringList out;
        // With the default role the texts carry their marks; with Qt::EditRole the same rows give
        // the plain entry that ends up in the box.
        QAbstractItemModel* m = b->completer()->completionModel();
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->index(i, 0).data(role).toString();
        return out;
    }

    // An entry of the first box picked as a clerk does: part of it typed
    // (by default a few characters from its middle, in lower case), then the
    // entry stepped to among the offers and taken with Enter.
    void pick(const QString& screenName, const QString& name, const QString& entry, QString typed = QString())
    {
        QLineEdit* b = box(screenName, name);
        ASSERT_NE(b, nullptr);
        // Four characters starting a third of the way in: "O'Brien, John" has 13 characters, so it
        // types "ien," from index 4, and "111-11-1111" gives "-11-". A match at the start of the
        // entry would not do for these.
        if (typed.isEmpty())
            typed = entry.mid(entry.size() / 3, 4).toLower();
        b->setFocus(Qt::TabFocusReason);
        // Selecting the old text makes the typing replace it; otherwise the new characters would
        // be added to an earlier choice.
        b->selectAll();
        QTest::keyClicks(b, typed);
        settle();
        QAbstractItemView* popup = b->completer()->popup();
        ASSERT_TRUE(popup->isVisible()) << typed.toStdString();
        // Asks for the plain entry, so a record marked as not recalculated can still be picked by
        // its name or SSN alone.
        ASSERT_TRUE(offered(b, Qt::EditRole).contains(entry)) << typed.toStdString();
        // A popup without a current row yields an empty text, so at least one Down is sent. The
        // guard ends the loop if the entry is never reached, and the check of the box text below
        // then fails.
        for (int guard = 0; popup->currentIndex().data(Qt::EditRole).toString() != entry && guard < 50; ++guard)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        settle();
        // The box must hold the entry alone, without a mark.
        ASSERT_EQ(b->text(), entry);
    }

    // Main menu -> search choice -> search screen.
    QWidget* openSearch(const QString& mainButton, const QString& searchName)
    {
        // The main menu has to be visible here, so a test that opens a second search must first
        // come back to it. The button decides the road: cmdEditView leads to the pay period
        // screen, cmdPreviewPrint to the reports.
        click(screen(ScreenName::MainPage), mainButton);
        QWidget* choice = screen(ScreenName::SearchMain);
        EXPECT_TRUE(choice && choice->isVisible());
        if (!choice)
            return nullptr;
        // The choice screen is brought to the front before its button is pressed, as it would be
        // for a user.
        activate(choice);
        click(choice,
            searchName == ScreenName::SearchByName ? QStringLiteral("cmdSearchbyName")
                                                   : QStringLiteral("cmdSearchbySSN"));
        // The click has replaced the choice screen, so choice must not be used any more; the
        // search screen is looked up by its name.
        QWidget* w = screen(searchName);
        EXPECT_TRUE(w && w->isVisible());
        if (w)
            activate(w);
        return w;
    }

    // Picks name, SSN and code in this order, because each choice fills the list after it. The
    // name and SSN are fixed, so code can be "A" or "B". After addHistories it no longer fits,
    // since the SSN entry then carries a mark that choose would have to be given.
    QWidget* openByName(QString code, bool print = false)
    {
        QWidget* w = openSearch(
            print ? QStringLiteral("cmdPreviewPrint") : QStringLiteral("cmdEditView"), ScreenName::SearchByName);
        pick(ScreenName::SearchByName, QStringLiteral("cboName"), kObrien);
        choose(list(ScreenName::SearchByName, QStringLiteral("cboSSN")), kSsn);
        choose(list(ScreenName::SearchByName, QStringLiteral("cboCode")), code);
        return w;
    }

    // Null when the screen has no widget or when the widget is of another type, so the tests
    // assert it before use.
    PayPeriodScreen* payScreen() const
    {
        return qobject_cast<PayPeriodScreen*>(screens.widget(ScreenName::CalculationBackPay));
    }

    // The end of the work, as the pay period screen's return does it.
    void endWork()
    {
        // Needed between the cases of a loop: the next openSearch presses a button of the main
        // menu, and the state of the record just handled must not reach the next case.
        ResetAppState(ctx);
        screens.show(ScreenName::MainPage);
        activate(screen(ScreenName::MainPage));
    }

    // Texts of the messages in the order they were raised. They pile up over a test, so comparing
    // the whole list also proves that nothing else was said.
    QStringList texts() const
    {
        QStringList out;
        for (const Message& m : prompter.messages)
            out << m.text;
        return out;
    }

    // The order of these members is also their lifetime. ctx is built from state, prompter and
    // screens and therefore comes last; destruction runs the other way, so the screens go before
    // the prompter, the state and the database.
    TestDb db;
    QTemporaryDir settingsDir;
    AppState state;
    // Stands in for message boxes: it keeps what was asked in messages, and a test puts the reply
    // into answers beforehand.
    ScriptedPrompter prompter;
    Screens screens;
    UiContext ctx { state, prompter, screens };
};

// What one search screen is expected to show and say; a single test body runs over both screens
// with it.
struct ScreenCase {
    QString name;
    QString caption;
    QString firstList;
    // Compared as a whole list, so the order counts as well as the entries.
    QStringList firstEntries;
    // Texts of the labels that have a buddy control, in child order.
    QStringList labels;
    QString okButton;
    QString backButton, backCaption;
    int16_t helpCaller;
    // The message for OK pressed while nothing is chosen.
    QString firstMessage;
};

// The six stored records give three names, because O'Brien occurs three times and the record
// without a name is not offered. They give four SSNs, because 111-11-1111 occurs three times, and
// there the nameless 333-33-3333 can be found.
std::vector<ScreenCase> screenCases()
{
    return {
        { ScreenName::SearchByName, QStringLiteral("Search By Name"), QStringLiteral("cboName"),
            { QStringLiteral("Adams, Zed"), kObrien, QStringLiteral("Smith, Jane") },
            { QStringLiteral("Enter Name (Last Name, First Name):"),
                QStringLiteral("Social Security Number Identification Code:"), QStringLiteral("Additional Code:") },
            QStringLiteral("cmdSearchbyName"), QStringLiteral("cmdSBYBack"), QStringLiteral("&Back to Main Menu"), 5,
            QStringLiteral("Enter Name prior to performing search!") },
        { ScreenName::SearchBySSN, QStringLiteral("Search by Social Security Number"), QStringLiteral("cboSSN"),
            { kSsn, QStringLiteral("222-22-2222"), QStringLiteral("333-33-3333"), QStringLiteral("999-99-9999") },
            { QStringLiteral("Social Security Number Identification Code:"), QStringLiteral("Additional Code:") },
            QStringLiteral("cmdSearchbySSN"), QStringLiteral("cmdBacktoMain"), QStringLiteral("&Back to Main Page"), 6,
            QStringLiteral("Enter SSN prior to performing search!") },
    };
}

// Old values are put into the state before each search, because the later checks for empty fields
// would otherwise pass even if nothing had been cleared. Each case ends at the main menu, where
// the next one starts.
TEST_F(SearchScreens, TheChoiceScreenLeadsToEitherSearchWhichStartsWithNothingChosen)
{
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name.toStdString());
        // A record handled before.
        state.CurrentName = kObrien;
        state.CurrentSSN = kSsn;
        state.CurrentSSNId = QStringLiteral("A");
        // The second case would otherwise still hold the message of the first, and the comparison
        // with a single text would fail.
        prompter.messages.clear();

        click(screen(ScreenName::MainPage), QStringLiteral("cmdEditView"));
        QWidget* choice = screen(ScreenName::SearchMain);
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(choice->isVisible());
        EXPECT_FALSE(visible(ScreenName::MainPage));
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("Search Database"));
        // The two search buttons are looked up inside this frame, so the test also fixes that they
        // belong to it; Back and Help are looked up from the whole screen.
        auto* frame = choice->findChild<QGroupBox*>();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->title(), QStringLiteral("Select One"));
        EXPECT_EQ(
            child<QPushButton>(frame, QStringLiteral("cmdSearchbyName"))->text(), QStringLiteral("Search by &Name"));
        EXPECT_EQ(child<QPushButton>(frame, QStringLiteral("cmdSearchbySSN"))->text(),
            QStringLiteral("Search by &Social Security Number"));
        EXPECT_EQ(
            child<QPushButton>(choice, QStringLiteral("BacktoMain"))->text(), QStringLiteral("&Back to Main Menu"));
        EXPECT_EQ(child<QPushButton>(choice, QStringLiteral("cmdHelp"))->text(), QStringLiteral("&Help"));
        activate(choice);
        click(choice,
            c.name == ScreenName::SearchByName ? QStringLiteral("cmdSearchbyName") : QStringLiteral("cmdSearchbySSN"));

        // The search screen replaces the choice screen.
        QWidget* w = screen(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The choice screen must be unloaded, not merely hidden.
        EXPECT_FALSE(screens.isLoaded(ScreenName::SearchMain));
        EXPECT_EQ(w->windowTitle(), c.caption);
        QStringList labels;
        // A label with a buddy names the control it leads to; other labels are passed over.
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy())
                labels << l->text();
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(child<QPushButton>(w, c.okButton)->text(), QStringLiteral("&OK"));
        EXPECT_EQ(child<QPushButton>(w, c.backButton)->text(), c.backCaption);

        // An empty box to type in that offers every entry, drop-down lists
        // after it with nothing chosen; the box has the focus.
        activate(w);
        QLineEdit* first = box(c.name, c.firstList);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(), QString());
        EXPECT_EQ(offerable(first), c.firstEntries);
        // Taken by type and not by name, so a further drop-down on the screen would be held to the
        // same rule. Index -1 means that nothing is chosen.
        for (QComboBox* l : w->findChildren<QComboBox*>()) {
            EXPECT_FALSE(l->isEditable()) << l->objectName().toStdString();
            EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
        }
        EXPECT_TRUE(first->hasFocus());

        // The record handled before is forgotten: OK at once opens nothing.
        EXPECT_EQ(state.CurrentName, QString());
        EXPECT_EQ(state.CurrentSSN, QString());
        EXPECT_EQ(state.CurrentSSNId, QString());
        click(w, c.okButton);
        EXPECT_EQ(texts(), QStringList({ c.firstMessage }));
        EXPECT_TRUE(visible(c.name));
        EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));

        click(w, c.backButton);
        EXPECT_TRUE(visible(ScreenName::MainPage));
        EXPECT_FALSE(screens.isLoaded(c.name));
        activate(screen(ScreenName::MainPage));
    }
}

// Goes from a complete choice back to an incomplete one, and presses OK at each stage to see which
// missing entry is asked for.
TEST_F(SearchScreens, ChoosingAnotherNameEmptiesTheLaterListsUntilChosenAgain)
{
    QWidget* w = openByName(QStringLiteral("A"));
    QComboBox* ssnCombo = list(ScreenName::SearchByName, QStringLiteral("cboSSN"));
    QComboBox* codeCombo = list(ScreenName::SearchByName, QStringLiteral("cboCode"));
    EXPECT_EQ(entries(ssnCombo), QStringList({ kSsn, QStringLiteral("999-99-9999") }));
    // Only the codes of both the SSN and the name (not Smith's C).
    EXPECT_EQ(entries(codeCombo), QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("A"));

    pick(ScreenName::SearchByName, QStringLiteral("cboName"), QStringLiteral("Smith, Jane"));
    EXPECT_EQ(state.CurrentName, QStringLiteral("Smith, Jane"));
    EXPECT_EQ(entries(ssnCombo), QStringList({ kSsn }));
    // 111-11-1111 belongs to O'Brien and to Smith alike, yet the earlier choice of it is not
    // carried over to the new name.
    EXPECT_EQ(ssnCombo->currentIndex(), -1);
    EXPECT_EQ(entries(codeCombo), QStringList());
    // A name without an SSN: the first of the two messages compared below.
    click(w, QStringLiteral("cmdSearchbyName"));

    choose(ssnCombo, kSsn);
    EXPECT_EQ(entries(codeCombo), QStringList({ QStringLiteral("C") }));
    // Even a single possible code is not chosen for the user, so the next OK asks for it.
    EXPECT_EQ(codeCombo->currentIndex(), -1);
    click(w, QStringLiteral("cmdSearchbyName"));

    // Both messages are checked together, so their order shows that the SSN is asked for before
    // the code.
    EXPECT_EQ(texts(),
        QStringList({ QStringLiteral("Enter SSN prior to performing search!"),
            QStringLiteral("Enter Identification Code prior to performing search!") }));
    EXPECT_TRUE(visible(ScreenName::SearchByName));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
}

TEST_F(SearchScreens, TheFirstBoxOffersWhatContainsTheTypedTextAndChoosesOnlyAnEntry)
{
    QWidget* w = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchByName);
    QLineEdit* nameCombo = box(ScreenName::SearchByName, QStringLiteral("cboName"));
    QComboBox* ssnCombo = list(ScreenName::SearchByName, QStringLiteral("cboSSN"));
    QComboBox* codeCombo = list(ScreenName::SearchByName, QStringLiteral("cboCode"));
    ASSERT_TRUE(nameCombo && ssnCombo && codeCombo);
    // Replaces the whole text by key presses, without taking an offer, so what follows shows the
    // effect of typing alone.
    auto retype = [&](const QString& text) {
        nameCombo->setFocus(Qt::TabFocusReason);
        nameCombo->selectAll();
        QTest::keyClicks(nameCombo, text);
        settle();
    };
    // Anywhere in the name, whatever the case.
    const struct {
        const char* typed;
        QStringList offers;
    } cases[] = {
        { "BRIEN", { kObrien } },
        { "a", { QStringLiteral("Adams, Zed"), QStringLiteral("Smith, Jane") } },
        { "jane", { QStringLiteral("Smith, Jane") } },
    };
    // The letter "a" occurs in "Adams, Zed" and in "Jane" but nowhere in "O'Brien, John", so two
    // of the three names are offered. CurrentName stays empty throughout, because a part of a name
    // is not yet a choice.
    for (const auto& c : cases) {
        retype(QString::fromUtf8(c.typed));
        EXPECT_EQ(offered(nameCombo), c.offers) << c.typed;
        EXPECT_EQ(state.CurrentName, QString()) << c.typed;
    }

    // The whole name typed in another case, then Enter: the entry as stored.
    retype(QStringLiteral("o'brien, JOHN"));
    // Enter goes to the popup if it is open and to the box if not, as the keyboard would. The
    // casts give both branches of the conditional the same pointer type.
    QTest::keyClick(nameCombo->completer()->popup()->isVisible() ? static_cast<QWidget*>(nameCombo->completer()->popup())
                                                               : static_cast<QWidget*>(nameCombo),
        Qt::Key_Return);
    settle();
    EXPECT_EQ(nameCombo->text(), kObrien);
    EXPECT_EQ(state.CurrentName, kObrien);
    // Taking the entry in this way fills the SSN list just as picking it from the offers does.
    EXPECT_EQ(entries(ssnCombo), QStringList({ kSsn, QStringLiteral("999-99-9999") }));
    choose(ssnCombo, kSsn);
    EXPECT_EQ(entries(codeCombo), QStringList({ QStringLiteral("A"), QStringLiteral("B") }));

    // Editing the chosen name drops the choice and the lists after it; a text
    // that is no entry chooses nothing, and OK says so.
    nameCombo->setFocus(Qt::TabFocusReason);
    // Focus gained by Tab selects the whole text. Moving the cursor to the end without a selection
    // makes Backspace remove just the last letter, which leaves "O'Brien, Joh".
    nameCombo->end(false);
    QTest::keyClick(nameCombo, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(state.CurrentName, QString());
    EXPECT_EQ(entries(ssnCombo), QStringList());
    EXPECT_EQ(entries(codeCombo), QStringList());
    click(w, QStringLiteral("cmdSearchbyName"));
    EXPECT_EQ(texts(), QStringList({ QStringLiteral("Enter Name prior to performing search!") }));
    EXPECT_EQ(state.CurrentName, QString());

    // The SSN screen: nine digits without hyphens stand for the SSN.
    click(w, QStringLiteral("cmdSBYBack"));
    activate(screen(ScreenName::MainPage));
    w = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchBySSN);
    QLineEdit* ssnBox = box(ScreenName::SearchBySSN, QStringLiteral("cboSSN"));
    ASSERT_NE(ssnBox, nullptr);
    // The box already has the focus, since openSearch activates the screen.
    QTest::keyClicks(ssnBox, QStringLiteral("111111111"));
    // Leaving the box with Tab is enough to make the choice; no Enter and no offer are needed.
    // 111111111 becomes the stored entry 111-11-1111.
    QTest::keyClick(ssnBox, Qt::Key_Tab);
    settle();
    EXPECT_EQ(ssnBox->text(), kSsn);
    EXPECT_EQ(state.CurrentSSN, kSsn);
    // Without a name to narrow them, the codes of the SSN include Smith's C, which the name screen
    // left out for O'Brien.
    EXPECT_EQ(entries(list(ScreenName::SearchBySSN, QStringLiteral("cboCode"))),
        QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
}

TEST_F(SearchScreens, TheFirstListGetsTheFocusOnActivationButNotBackFromAMessage)
{
    QWidget* w = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchByName);
    QLineEdit* nameCombo = box(ScreenName::SearchByName, QStringLiteral("cboName"));
    QComboBox* ssnCombo = list(ScreenName::SearchByName, QStringLiteral("cboSSN"));
    pick(ScreenName::SearchByName, QStringLiteral("cboName"), kObrien);
    choose(ssnCombo, kSsn);
    // The focus must be away from the first box here, or the check after the message could not
    // tell whether it was kept or moved.
    ASSERT_TRUE(ssnCombo->hasFocus());

    // A message box over the screen, answered: the focus stays on the SSN.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Invalid Entry"), QStringLiteral("text"), QMessageBox::Ok, w);
    // exec blocks until the box is closed, so the answer is queued beforehand and runs inside its
    // event loop. Within this test the name box means the message box and hides the helper, which
    // is why the name box was fetched earlier.
    QTimer::singleShot(0, &box, [&box] {
        EXPECT_TRUE(becameActive(&box));
        box.accept();
    });
    box.exec();
    activate(w);
    // On failure the message names the widget that took the focus instead.
    EXPECT_TRUE(ssnCombo->hasFocus()) << (QApplication::focusWidget()
            ? QApplication::focusWidget()->objectName().toStdString()
            : "none");

    // Back from another screen (the help menu): the first list.
    click(w, QStringLiteral("cmdHelp"));
    QWidget* help = screen(ScreenName::Help);
    ASSERT_NE(help, nullptr);
    activate(help);
    click(help, QStringLiteral("cmdClose"));
    // The help screen leaves the search screen loaded, so w is still valid and is activated again.
    activate(w);
    EXPECT_TRUE(nameCombo->hasFocus());
}

TEST_F(SearchScreens, EditRoadOpensOnlyTheChosenRecordInPayPeriodOrder)
{
    struct Case {
        QString screen, code, name, middle;
        int periods;
    };
    // The four cases share one SSN and differ in code, name or way of searching, so a record
    // opened by SSN alone, or with rows of another code mixed in, would fail.
    const Case cases[] = {
        { ScreenName::SearchByName, QStringLiteral("A"), kObrien, QStringLiteral("Q"), 3 },
        { ScreenName::SearchByName, QStringLiteral("B"), kObrien, QStringLiteral("R"), 2 },
        { ScreenName::SearchBySSN, QStringLiteral("C"), QStringLiteral("Smith, Jane"), QStringLiteral("S"), 1 },
        { ScreenName::SearchBySSN, QStringLiteral("A"), kObrien, QStringLiteral("Q"), 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.screen + QLatin1Char(' ') + c.code).toStdString());
        // A value left from other work; it must give way to the middle name stored with the chosen
        // record.
        state.CurrentMiddleName = QStringLiteral("Earlier");
        QWidget* w = nullptr;
        if (c.screen == ScreenName::SearchByName) {
            w = openByName(c.code);
        } else {
            w = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchBySSN);
            pick(c.screen, QStringLiteral("cboSSN"), kSsn);
            EXPECT_EQ(entries(list(c.screen, QStringLiteral("cboCode"))),
                QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
            choose(list(c.screen, QStringLiteral("cboCode")), c.code);
        }
        // openSearch may have returned null, which the click must not be given.
        ASSERT_NE(w, nullptr);
        click(w,
            c.screen == ScreenName::SearchByName ? QStringLiteral("cmdSearchbyName")
                                                 : QStringLiteral("cmdSearchbySSN"));

        PayPeriodScreen* pay = payScreen();
        ASSERT_NE(pay, nullptr);
        EXPECT_TRUE(pay->isVisible());
        EXPECT_FALSE(screens.isLoaded(c.screen));
        EXPECT_FALSE(visible(ScreenName::MainPage));
        EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(state.CurrentSSN, kSsn);
        EXPECT_EQ(state.CurrentSSNId, c.code);
        EXPECT_EQ(state.CurrentName, c.name);
        EXPECT_EQ(state.CurrentMiddleName, c.middle);
        EXPECT_FALSE(child<QPushButton>(pay, QStringLiteral("cmdAccrual"))->isEnabled());

        // The record's periods, 1..n, each its own Tot Gross Paid.
        ASSERT_EQ(int(state.PayPeriodRows.size()), c.periods);
        // Periods count from 1 and rows from 0. Record A was stored in the order 3, 1, 2, so
        // finding period 1 in row 0 shows that the rows were sorted. The amount names record and
        // period: B in period 2 must read 2002.
        for (int p = 1; p <= c.periods; ++p) {
            EXPECT_EQ(state.PayPeriodRows[p - 1][0], QString::number(p));
            EXPECT_DOUBLE_EQ(ReadAmount(state.PayPeriodRows[p - 1][4]), amountA(c.code, p));
        }
        EXPECT_EQ(pay->logic().rowCount(), c.periods);
        // The screen starts at the first period.
        EXPECT_EQ(pay->logic().position(), 0);

        endWork();
    }
}

// A record changed after its last computation is marked in each list that
// leads to it, as a screen reader reads the entries; choosing it still
// chooses the record, and opening it asks whether to recalculate (No: it
// opens as stored).
TEST_F(SearchScreens, ARecordNotRecalculatedIsMarkedAndOpeningItOffersTheRecalculation)
{
    // Has to come before the search screen is opened, because the marks are expected in its lists
    // from the start.
    addHistories(db.db());
    // Record A was changed on 12/03 and again on 12/05; the mark gives the first change after the
    // last computation.
    const QString since3 = QStringLiteral(" (not recalculated since 12/03/2026)");
    QWidget* w = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchByName);
    ASSERT_NE(w, nullptr);
    QLineEdit* name = box(ScreenName::SearchByName, QStringLiteral("cboName"));
    ASSERT_NE(name, nullptr);
    // O'Brien has two marked records, since 12/03 and since 12/07, and the name shows the earlier
    // date. Smith is unmarked, because setting a payment date after the final period does not call
    // for a recalculation.
    EXPECT_EQ(offerable(name),
        QStringList({ QStringLiteral("Adams, Zed (not recalculated since 12/08/2026)"), kObrien + since3,
            QStringLiteral("Smith, Jane") }));
    // The marked offer, picked, puts the name alone into the box.
    name->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(name, QStringLiteral("brien"));
    settle();
    QAbstractItemView* popup = name->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(offered(name), QStringList({ kObrien + since3 }));
    // One Down is enough, as there is a single offer.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    settle();
    EXPECT_EQ(name->text(), kObrien);

    QComboBox* ssns = list(ScreenName::SearchByName, QStringLiteral("cboSSN"));
    // The mark of 111-11-1111 comes from its record A. For 999-99-9999 the change of 12/02 no
    // longer counts, since the record was deleted and created again; the factor change of 12/07
    // does.
    EXPECT_EQ(entries(ssns),
        QStringList({ kSsn + since3, QStringLiteral("999-99-9999 (not recalculated since 12/07/2026)") }));
    choose(ssns, kSsn + since3);
    QComboBox* codes = list(ScreenName::SearchByName, QStringLiteral("cboCode"));
    // B was changed on 12/02 but recalculated on 12/04, so it has no mark.
    EXPECT_EQ(entries(codes), QStringList({ QStringLiteral("A") + since3, QStringLiteral("B") }));
    // The list is wide enough to show the chosen entry whole.
    EXPECT_GE(codes->minimumContentsLength(), int((QStringLiteral("A") + since3).size()));
    choose(codes, QStringLiteral("A") + since3);
    // The state takes the plain SSN and code; the mark belongs to the display.
    EXPECT_EQ(state.CurrentSSN, kSsn);
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("A"));

    // Set before the click, since the question is raised while the click is being handled.
    prompter.answers = { MsgAnswer::No };
    // Counted before opening, so that a log entry written in spite of the answer No would show up.
    const int entriesBefore = db.count(QStringLiteral("Computation Log"));
    click(w, QStringLiteral("cmdSearchbyName"));
    PayPeriodScreen* pay = payScreen();
    ASSERT_NE(pay, nullptr);
    EXPECT_TRUE(pay->isVisible());
    EXPECT_EQ(state.CurrentSSNId, QStringLiteral("A"));
    // An ASSERT, because the first message is indexed right after it.
    ASSERT_EQ(prompter.messages.size(), 1u) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Not Recalculated"));
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("This record was changed on 12/03/2026 and its interest has not been recalculated since, so "
                       "its totals may not follow from its amounts.  Recalculate it now?  (No opens it as stored.)"));
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    // No: opened as stored, nothing written.
    EXPECT_EQ(db.count(QStringLiteral("Computation Log")), entriesBefore);
    EXPECT_EQ(pay->logic().rowCount(), 3);
    endWork();

    // A record whose figures follow from its entries opens without a question.
    prompter.messages.clear();
    QWidget* again = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchByName);
    pick(ScreenName::SearchByName, QStringLiteral("cboName"), kObrien);
    // The SSN entry is still marked because of record A; what decides about the question is the
    // chosen record, B.
    choose(list(ScreenName::SearchByName, QStringLiteral("cboSSN")), kSsn + since3);
    choose(list(ScreenName::SearchByName, QStringLiteral("cboCode")), QStringLiteral("B"));
    click(again, QStringLiteral("cmdSearchbyName"));
    ASSERT_NE(payScreen(), nullptr);
    EXPECT_TRUE(payScreen()->isVisible());
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    endWork();
}

TEST_F(SearchScreens, ARecordGoneSinceTheListsWereFilledKeepsTheSearchOpen)
{
    QWidget* w = openByName(QStringLiteral("B"));
    // Removes the rows behind the screen's back. The lists are already filled and still offer B,
    // so it is the opening that has to notice.
    db.db().exec(
        QStringLiteral("DELETE FROM [Back Pay] WHERE [SSN] = ? AND [SSNId] = ?"), { kSsn, QStringLiteral("B") });
    click(w, QStringLiteral("cmdSearchbyName"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("No Records for this combination of SSN and Code!"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("No Record"));
    EXPECT_TRUE(visible(ScreenName::SearchByName));
    EXPECT_FALSE(visible(ScreenName::MainPage));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_FALSE(state.ResetInProgress);

    // Another choice on the same screen opens.
    choose(list(ScreenName::SearchByName, QStringLiteral("cboCode")), QStringLiteral("A"));
    // The same screen is used on, without a new search, so the failed attempt must have left its
    // lists and choices working.
    click(w, QStringLiteral("cmdSearchbyName"));
    ASSERT_NE(payScreen(), nullptr);
    EXPECT_TRUE(payScreen()->isVisible());
    EXPECT_EQ(state.PayPeriodRows.size(), 3u);
}

// Follows the print road for one record by each way of searching, and collects what the reports
// were given instead of showing them.
TEST_F(SearchScreens, PrintRoadRunsTheThreeReportsOfTheChosenRecordOnly)
{
    struct Case {
        QString screen, code;
        int periods;
    };
    const Case cases[] = {
        { ScreenName::SearchByName, QStringLiteral("A"), 3 },
        { ScreenName::SearchBySSN, QStringLiteral("B"), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.screen + QLatin1Char(' ') + c.code).toStdString());
        QWidget* w = nullptr;
        if (c.screen == ScreenName::SearchByName) {
            w = openByName(c.code, true);
        } else {
            w = openSearch(QStringLiteral("cmdPreviewPrint"), ScreenName::SearchBySSN);
            pick(c.screen, QStringLiteral("cboSSN"), kSsn);
            choose(list(c.screen, QStringLiteral("cboCode")), c.code);
        }
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(state.PrintMode);
        std::vector<RunSeen> runs;
        // The destination is set on the screen just opened, so it has to be set again in each case
        // and before OK. The callback looks at the main menu during the run, and runs outlives the
        // click that fills it.
        qobject_cast<SearchScreen*>(w)->setReportDestination([this, &runs](ReportEngine& e) {
            QStringList first;
            // value(0) gives an empty string for a row without cells, where indexing would be out
            // of range.
            for (const QStringList& r : e.document().rows)
                first << r.value(0);
            runs.push_back({ QFileInfo(e.templateFile()).fileName(), e.selectionFormula(),
                int(e.document().rows.size()), first, visible(ScreenName::MainPage) });
        });
        click(w,
            c.screen == ScreenName::SearchByName ? QStringLiteral("cmdSearchbyName")
                                                 : QStringLiteral("cmdSearchbySSN"));

        // The formulas are compared as exact text, including the two blanks after "and".
        const QString bp = QStringLiteral("{Back Pay.SSN} = '111-11-1111' and  {Back Pay.SSNId} = '%1'").arg(c.code);
        const QString rp = QStringLiteral("{Report.SSN} = '111-11-1111' and  {Report.SSNId} = '%1'").arg(c.code);
        QStringList periods;
        for (int p = 1; p <= c.periods; ++p)
            periods << QString::number(p);
        // Four runs in a fixed order: Kest and Statement select from Back Pay, Detailed and
        // Summary from Report. The size is asserted because the entries are indexed below.
        ASSERT_EQ(runs.size(), 4u);
        EXPECT_EQ(runs[0].templateName, QStringLiteral("Kest.rpt"));
        EXPECT_EQ(runs[1].templateName, QStringLiteral("Detailed.rpt"));
        EXPECT_EQ(runs[2].templateName, QStringLiteral("Summary.rpt"));
        EXPECT_EQ(runs[3].templateName, QStringLiteral("Statement.rpt"));
        EXPECT_EQ(runs[0].formula, bp);
        EXPECT_EQ(runs[1].formula, rp);
        EXPECT_EQ(runs[2].formula, rp);
        EXPECT_EQ(runs[3].formula, bp);
        // Only this record's rows: its own periods, not those of the other
        // code of the same person.
        EXPECT_EQ(runs[0].firstColumn, periods);
        // [Report] has one row per period for A and for B, so a count of 3 or 2 shows that the
        // rows of the other code were kept out.
        EXPECT_EQ(runs[1].rows, c.periods);
        for (const RunSeen& r : runs)
            EXPECT_TRUE(r.mainMenuVisible) << r.templateName.toStdString();

        EXPECT_FALSE(screens.isLoaded(c.screen));
        EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
        EXPECT_TRUE(visible(ScreenName::MainPage));
        // Unlike the pay period road, which ends with a reset, this one leaves the print mode set
        // when the main menu is back.
        EXPECT_TRUE(state.PrintMode);
        EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
        activate(screen(ScreenName::MainPage));
    }
}

TEST_F(SearchScreens, AReportErrorIsReportedAndTheRoadEnds)
{
    QTemporaryDir empty;
    // An existing but empty directory, so the first template, Kest.rpt, cannot be found. It is set
    // before OK is pressed.
    state.AppDirectory = empty.path() + QLatin1Char('/');
    QWidget* w = openByName(QStringLiteral("A"), true);
    int runs = 0;
    // Counts the reports that get as far as being delivered.
    qobject_cast<SearchScreen*>(w)->setReportDestination([&runs](ReportEngine&) { ++runs; });
    click(w, QStringLiteral("cmdSearchbyName"));
    EXPECT_EQ(runs, 0);
    // One message and not one for each report: the first failure ends the road, and the remaining
    // reports are not tried.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Report Error"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("Kest.rpt")))
        << prompter.messages[0].text.toStdString();
    EXPECT_FALSE(screens.isLoaded(ScreenName::SearchByName));
    EXPECT_TRUE(visible(ScreenName::MainPage));
}

TEST_F(SearchScreens, BackKeepsTheStateAndTheMainMenuUnloadsTheChoiceScreen)
{
    // The choice screen's Back: the main menu's activation unloads it.
    click(screen(ScreenName::MainPage), QStringLiteral("cmdPreviewPrint"));
    QWidget* choice = screen(ScreenName::SearchMain);
    ASSERT_NE(choice, nullptr);
    activate(choice);
    click(choice, QStringLiteral("BacktoMain"));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    // Being visible is not enough: the choice screen is unloaded when the main menu becomes
    // active.
    activate(screen(ScreenName::MainPage));
    EXPECT_FALSE(screens.isLoaded(ScreenName::SearchMain));

    // A search screen's Back: AppState is not reset.
    QWidget* w = openSearch(QStringLiteral("cmdPreviewPrint"), ScreenName::SearchBySSN);
    pick(ScreenName::SearchBySSN, QStringLiteral("cboSSN"), QStringLiteral("222-22-2222"));
    click(w, QStringLiteral("cmdBacktoMain"));
    EXPECT_TRUE(visible(ScreenName::MainPage));
    EXPECT_FALSE(screens.isLoaded(ScreenName::SearchBySSN));
    // The SSN picked before going back is still there. It is cleared when a search screen is
    // opened again, as the first test shows.
    EXPECT_EQ(state.CurrentSSN, QStringLiteral("222-22-2222"));
    EXPECT_TRUE(state.PrintMode);
}

TEST_F(SearchScreens, HelpComesBackToTheScreenThatAskedForIt)
{
    struct Case {
        QString screen;
        int16_t helpCaller;
    };
    click(screen(ScreenName::MainPage), QStringLiteral("cmdEditView"));
    // The order of the two cases matters. The choice screen is already open for the first, and the
    // end of that pass opens the name search needed by the second.
    for (const Case& c : { Case { ScreenName::SearchMain, 7 }, Case { ScreenName::SearchByName, 5 } }) {
        SCOPED_TRACE(c.screen.toStdString());
        QWidget* w = screen(c.screen);
        ASSERT_NE(w, nullptr);
        activate(w);
        click(w, QStringLiteral("cmdHelp"));
        EXPECT_EQ(state.HelpCaller, c.helpCaller);
        ASSERT_TRUE(visible(ScreenName::Help));
        // Help opens beside the screen that asked for it and does not hide it, so w stays valid
        // after help is closed.
        EXPECT_TRUE(w->isVisible());
        click(screen(ScreenName::Help), QStringLiteral("cmdClose"));
        EXPECT_FALSE(screens.isLoaded(ScreenName::Help));
        EXPECT_TRUE(visible(c.screen));
        // Pressed after help has closed, and in the first pass only, to move on to the name
        // search.
        if (c.screen == ScreenName::SearchMain)
            click(w, QStringLiteral("cmdSearchbyName"));
    }
    // The SSN screen's number.
    click(screen(ScreenName::SearchByName), QStringLiteral("cmdSBYBack"));
    QWidget* w = openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchBySSN);
    click(w, QStringLiteral("cmdHelp"));
    EXPECT_EQ(state.HelpCaller, 6);
}

// Every control lies inside its window and every label has room for its
// whole text; with QM_SCREENSHOT_DIR set the screens are saved as pictures.
TEST_F(SearchScreens, NothingIsCutOff)
{
    // Takes the window as it stands, so the caller has to open it and fill it first. The ASSERT
    // leaves just this lambda.
    auto check = [](QWidget* w) {
        ASSERT_NE(w, nullptr);
        const QRect inside = w->rect();
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Popups of lists and completers are windows of their own with their own coordinates,
            // and hidden controls take no room on the screen, so both are passed over.
            if (!c->isVisible() || c->isWindow())
                continue;
            // A control's position is relative to its parent; mapping it to the window makes
            // nested controls, such as the buttons in a frame, comparable with the window's
            // rectangle.
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            EXPECT_TRUE(inside.contains(r)) << c->objectName().toStdString();
            if (auto* l = qobject_cast<QLabel*>(c)) {
                EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
            }
            if (auto* b = qobject_cast<QPushButton*>(c)) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
        }
        // Without the variable the test checks the layout and writes no files. The pictures are
        // named after the object name of the window.
        const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(QDir(dir).filePath(w->objectName() + QStringLiteral(".png")));
        }
    };
    click(screen(ScreenName::MainPage), QStringLiteral("cmdEditView"));
    QWidget* choice = screen(ScreenName::SearchMain);
    check(choice);
    activate(choice);
    click(choice, QStringLiteral("cmdSearchbyName"));
    QWidget* w = screen(ScreenName::SearchByName);
    // A name is picked first, so the layout is checked with a filled box and a filled SSN list.
    pick(ScreenName::SearchByName, QStringLiteral("cboName"), kObrien);
    check(w);
    click(w, QStringLiteral("cmdSBYBack"));
    // openSearch gives null if the screen did not open, which check reports as a failure.
    check(openSearch(QStringLiteral("cmdEditView"), ScreenName::SearchBySSN));
}

} // namespace
