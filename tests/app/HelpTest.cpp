// The help menu: its documents, the browser, and the way back.

#include "AppTestSupport.h"

#include "app/HelpMenu.h"
#include "ui/QtPrompter.h"
#include "ui/HelpMenuScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

namespace
{

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}

} // namespace

TEST_F(ShellTest, OpenDocumentFindsTheFileWhateverItsLetterCase)
{
    touch(file(QStringLiteral("onlinedoc.HTM")));
    touch(file(QStringLiteral("FAQ.htm")));
    state.BrowserPath = QStringLiteral("/usr/bin/some-browser");

    EXPECT_TRUE(HelpMenu::OpenDocument(state, prompter, QStringLiteral("OnLineDoc.htm")));
    EXPECT_TRUE(HelpMenu::OpenDocument(state, prompter, QStringLiteral("FAQ.htm")));
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_EQ(prompter.started.size(), 2u);
    // The browser gets the document's full path as its one argument.
    EXPECT_EQ(prompter.started[0],
        (QStringList { state.BrowserPath, QFileInfo(file(QStringLiteral("onlinedoc.HTM"))).absoluteFilePath() }));
    EXPECT_EQ(prompter.started[1],
        (QStringList { state.BrowserPath, QFileInfo(file(QStringLiteral("FAQ.htm"))).absoluteFilePath() }));
}

TEST_F(ShellTest, OpenDocumentFailures)
{
    touch(file(QStringLiteral("BackPayLaw.htm")));
    state.BrowserPath = QStringLiteral("/usr/bin/some-browser");

    // Missing document: its box, and no browser.
    EXPECT_FALSE(HelpMenu::OpenDocument(state, prompter, QStringLiteral("KestInstr.htm")));
    EXPECT_TRUE(prompter.started.empty());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
        QStringLiteral("On line Documentation file does not exist see your system administrator!"));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid File Location"));
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);

    // No browser can be started (none set, or the one set fails): the
    // program's own viewer shows the document, without a box.
    const QString law = QFileInfo(file(QStringLiteral("BackPayLaw.htm"))).absoluteFilePath();
    prompter.startResult = false;
    EXPECT_TRUE(HelpMenu::OpenDocument(state, prompter, QStringLiteral("BackPayLaw.htm")));
    state.BrowserPath.clear();
    EXPECT_TRUE(HelpMenu::OpenDocument(state, prompter, QStringLiteral("BackPayLaw.htm")));
    EXPECT_EQ(prompter.shownDocuments, (std::vector<QString> { law, law }));
    EXPECT_EQ(prompter.started.size(), 1u);
    EXPECT_EQ(prompter.messages.size(), 1u);

    // Neither a browser nor the viewer: the box.
    prompter.viewerResult = false;
    EXPECT_FALSE(HelpMenu::OpenDocument(state, prompter, QStringLiteral("BackPayLaw.htm")));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text,
        QStringLiteral("The web browser could not be started.  Go to Main Menu and use "
                       "the Tools / Locate Browser menu item to choose the web browser program."));
    EXPECT_EQ(prompter.messages[1].title, QStringLiteral("Invalid Browser Location"));
    EXPECT_EQ(prompter.messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(prompter.messages[1].buttons, MsgButtons::Ok);
}

TEST_F(ShellTest, HelpCallerNamesTheScreenToReturnTo)
{
    const QStringList expected { ScreenName::MainPage, ScreenName::CalculationBackPay, ScreenName::GeneralInputData,
        ScreenName::IdInfo, ScreenName::OutsideEarnings, ScreenName::SearchByName, ScreenName::SearchBySSN,
        ScreenName::SearchMain };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(HelpMenu::ReturnScreen(static_cast<int16_t>(i)), expected[i]) << i;
    EXPECT_TRUE(HelpMenu::ReturnScreen(-1).isEmpty());
    EXPECT_TRUE(HelpMenu::ReturnScreen(8).isEmpty());
}

class HelpScreenTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        addShellScreens(ctx);
        addFakeScreens(screens, { ScreenName::IdInfo, ScreenName::CalculationBackPay }, state, log);
    }
    QWidget* openHelpFrom(int16_t caller, const QString& screen)
    {
        screens.show(screen);
        state.HelpCaller = caller;
        screens.show(ScreenName::Help);
        return screens.widget(ScreenName::Help);
    }
    std::vector<QString> log;
};

TEST_F(HelpScreenTest, ButtonsAndCaptions)
{
    QWidget* help = openHelpFrom(0, ScreenName::MainPage);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Help Menu"));
    EXPECT_EQ(help->findChild<QLabel*>(QStringLiteral("lblHelpMenu"))->text(), QStringLiteral("Help Menu"));
    auto* fram = help->findChild<QGroupBox*>(QStringLiteral("framHelpMenu"));
    ASSERT_NE(fram, nullptr);
    EXPECT_EQ(fram->title(), QStringLiteral("Select One Option"));
    const std::vector<std::pair<const char*, QString>> expected {
        { "cmdOnlineUserHelp", QStringLiteral("&On-Line User Documentation") },
        { "cmdIRSInterestRates", QStringLiteral("How to Get Latest &IRS Interest Rates") },
        { "cmdSec5596", QStringLiteral("Back Pay &Law") },
        { "cmdFedRegs", QStringLiteral("Back Pay &Regulations") },
        { "cmdFMPLetter", QStringLiteral("&Kest Instructions") },
        { "cmdFAQ", QStringLiteral("&Frequently Asked Questions") },
        { "cmdClose", QStringLiteral("&Close Help") },
    };
    int lastY = -1;
    for (const auto& [name, caption] : expected) {
        auto* b = fram->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), caption) << name;
        EXPECT_GT(b->y(), lastY) << name;
        lastY = b->y();
    }
    EXPECT_FALSE(help->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(help->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(HelpScreenTest, DocumentButtonStartsTheBrowserAndTheMenuStaysOpen)
{
    touch(file(QStringLiteral("intratehow.htm")));
    state.BrowserPath = QStringLiteral("/opt/browser");
    QWidget* help = openHelpFrom(0, ScreenName::MainPage);
    QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("cmdIRSInterestRates")), Qt::LeftButton);
    QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("cmdFAQ")), Qt::LeftButton);
    ASSERT_EQ(prompter.started.size(), 1u);
    EXPECT_EQ(prompter.started[0].value(1), QFileInfo(file(QStringLiteral("intratehow.htm"))).absoluteFilePath());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid File Location"));
    EXPECT_TRUE(screens.isLoaded(ScreenName::Help));
}

TEST_F(HelpScreenTest, ClosingReturnsToTheScreenThatAsked)
{
    struct Case {
        int16_t caller;
        QString screen;
        bool byCloseBox;
    };
    for (const Case& c : { Case { 3, ScreenName::IdInfo, false }, Case { 1, ScreenName::CalculationBackPay, true } }) {
        SCOPED_TRACE(c.screen.toStdString());
        QWidget* help = openHelpFrom(c.caller, c.screen);
        screens.hide(c.screen); // as if covered; closing must show it again
        if (c.byCloseBox)
            help->close();
        else
            QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        EXPECT_FALSE(screens.isLoaded(ScreenName::Help));
        EXPECT_TRUE(screens.widget(c.screen)->isVisible());
        EXPECT_FALSE(screens.isLoaded(ScreenName::MainPage));
        EXPECT_EQ(state.HelpCaller, c.caller);
    }
}

TEST_F(HelpScreenTest, OutOfRangeCallerOrAResetShowsNothing)
{
    openHelpFrom(9, ScreenName::IdInfo);
    screens.hide(ScreenName::IdInfo);
    screens.unload(ScreenName::Help);
    EXPECT_FALSE(screens.widget(ScreenName::IdInfo)->isVisible());

    // Help left open over the pay period screen, which then ends the work.
    openHelpFrom(1, ScreenName::CalculationBackPay);
    ResetAppState(ctx);
    EXPECT_FALSE(screens.isLoaded(ScreenName::Help));
    EXPECT_FALSE(screens.isLoaded(ScreenName::CalculationBackPay));
    EXPECT_FALSE(screens.isLoaded(ScreenName::MainPage));
}

TEST(HelpDocuments, ShipWithTheProgramAndLinkOnlyToEachOther)
{
    // The build copies data/help/*.htm next to the program.
    QDir appDir(QStringLiteral(QM_APP_DIR));
    QStringList shipped;
    for (const HelpMenu::Document& d : HelpMenu::Documents())
        shipped << d.file;
    shipped << HelpMenu::GroupSettlementDocument;
    for (const QString& name : shipped) {
        SCOPED_TRACE(name.toStdString());
        QFile f(appDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("</html>")));
        // Every local link points at one of the shipped documents.
        static const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)(#[^\"]*)?\""));
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.isEmpty() || target.startsWith(QLatin1String("http")))
                continue;
            EXPECT_TRUE(shipped.contains(target)) << target.toStdString();
        }
        // Anchors linked from this document exist in their target.
        static const QRegularExpression anchor(QStringLiteral("href=\"([^\"#]*)#([^\"]+)\""));
        for (auto it = anchor.globalMatch(html); it.hasNext();) {
            auto m = it.next();
            QString target = m.captured(1).isEmpty() ? name : m.captured(1);
            QFile t(appDir.filePath(target));
            ASSERT_TRUE(t.open(QIODevice::ReadOnly)) << target.toStdString();
            EXPECT_TRUE(QString::fromUtf8(t.readAll()).contains(QStringLiteral("id=\"%1\"").arg(m.captured(2))))
                << target.toStdString() << "#" << m.captured(2).toStdString();
        }
    }
    // The instructions and the user documentation lead to the settlement file's document.
    for (const char* name : { "KestInstr.htm", "OnLineDoc.htm" }) {
        QFile f(appDir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("href=\"GroupSettlement.htm\"")) << name;
    }
}

// The program's own viewer: the document as text a reader and the keyboard
// reach, titled by the document, closed by Escape.
TEST_F(ShellTest, TheOwnViewerShowsADocumentAndEscapeClosesIt)
{
    const QString path = file(QStringLiteral("BackPayLaw.htm"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Back Pay Law</title></head><body><h1>Section 5596</h1>"
                "<p>Interest is paid on back pay.</p></body></html>");
    }
    QtPrompter viewer;
    EXPECT_FALSE(viewer.showDocument(file(QStringLiteral("missing.htm"))));
    ASSERT_TRUE(viewer.showDocument(path));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmHelpDocument") && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Back Pay Law"));
    auto* text = window->findChild<QTextBrowser*>(QStringLiteral("txtDocument"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Interest is paid on back pay."))) << text->toPlainText().toStdString();
    EXPECT_FALSE(text->accessibleName().isEmpty());
    QPointer<QWidget> guard(window);
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_TRUE(!guard || !guard->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}
