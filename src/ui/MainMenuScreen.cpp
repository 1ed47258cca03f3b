/*
 * Builds the main menu window and passes its buttons and menu items on to functions that work on
 * the shared state, screens and prompter in m_ctx. Handlers that would change the database first
 * ask RefuseWhenReadOnly(), and those that may change the rates or the open file then refresh the
 * status line from the state. Leaving takes two passes through closeEvent(): the first refuses the
 * close and queues exitClicked(), which clears up, sets m_exiting and closes again. The second
 * pass saves the window's placement and compacts the database.
 */
#include "ui/MainMenuScreen.h"

#include "app/AppState.h"
#include "app/DatabaseChoice.h"
#include "app/DatabaseFile.h"
#include "app/MainMenu.h"
#include "app/Maintenance.h"
#include "app/OfficeSettings.h"
#include "ui/UiArt.h"
#include "ui/UiScreens.h"
#include "ui/OptionsDialog.h"
#include "ui/GroupSettlementScreen.h"
#include "rates/RateCoverage.h"
#include "ui/RateImportDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{

// Used for both the painted band and the widget that holds the titles, which have to agree or the
// titles slide off the navy.
constexpr int BandHeight = 112;

// The page under the controls: the navy band with the titles, parchment
// below, the seal as a watermark.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;
    // Must follow the height of the title holder; the constructor changes both together on a low
    // display.
    int band = BandHeight;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        UiArt::paintBackdrop(p, rect(), band);
    }
};

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

MainMenuScreen::MainMenuScreen(UiContext& ctx)
    : QMainWindow(nullptr,
          Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
              | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMainPage"));
    setWindowTitle(QStringLiteral("Main Menu"));
    setWindowIcon(UiArt::appIcon());

    // Menu bar.
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    QAction* helpHelpMenu = helpMenu->addAction(QStringLiteral("&Help"));
    helpHelpMenu->setObjectName(QStringLiteral("mnuHelpHelp"));
    QAction* helpAboutMenu = helpMenu->addAction(QStringLiteral("&About"));
    helpAboutMenu->setObjectName(QStringLiteral("mnuHelpAbout"));
    QMenu* toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    toolsMenu->setObjectName(QStringLiteral("mnuTools"));
    QAction* toolsRepairDatabaseMenu = toolsMenu->addAction(QStringLiteral("&Repair Database"));
    toolsRepairDatabaseMenu->setObjectName(QStringLiteral("mnuToolsRepairMDB"));
    QAction* toolsLocateBrowserMenu = toolsMenu->addAction(QStringLiteral("&Locate Browser"));
    toolsLocateBrowserMenu->setObjectName(QStringLiteral("mnuToolsLocateBrowser"));
    QAction* toolsGroupSettlementMenu = toolsMenu->addAction(QStringLiteral("Import &Group Settlement..."));
    toolsGroupSettlementMenu->setObjectName(QStringLiteral("mnuToolsGroupSettlement"));
    QAction* toolsImportRatesMenu = toolsMenu->addAction(QStringLiteral("Import &Interest Rates..."));
    toolsImportRatesMenu->setObjectName(QStringLiteral("mnuToolsImportRates"));
    toolsMenu->addSeparator();
    QAction* toolsOpenDatabaseMenu = toolsMenu->addAction(QStringLiteral("&Open Database..."));
    toolsOpenDatabaseMenu->setObjectName(QStringLiteral("mnuToolsOpenDatabase"));
    QAction* toolsNewDatabaseMenu = toolsMenu->addAction(QStringLiteral("&New Database..."));
    toolsNewDatabaseMenu->setObjectName(QStringLiteral("mnuToolsNewDatabase"));
    toolsMenu->addSeparator();
    QAction* toolsOptionsMenu = toolsMenu->addAction(QStringLiteral("O&ptions..."));
    toolsOptionsMenu->setObjectName(QStringLiteral("mnuToolsOptions"));

    // Status line: which database is open.
    m_databaseStatus = new QLabel(this);
    m_databaseStatus->setObjectName(QStringLiteral("lblDatabaseStatus"));
    // Lets the user select the path with the mouse and copy it.
    m_databaseStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(m_databaseStatus, 1);

    auto* page = new Backdrop(this);
    page->setObjectName(QStringLiteral("picBackground"));
    // Text on the parchment stays dark on any desktop.
    UiArt::parchmentPage(page);
    setCentralWidget(page);

    // Titles on the band.
    auto* seal = new QLabel(page);
    seal->setObjectName(QStringLiteral("picSeal"));
    seal->setPixmap(UiArt::seal(84));
    // In a band of 112 pixels the seal of 84 leaves 14 above and 14 below.
    seal->setFixedSize(84, 84);
    seal->setAccessibleName(QStringLiteral("Quillmark seal"));

    // The office's name (Tools > Options...); without one the heading is the
    // program's name alone.
    QLabel* officeTitleLabel = makeLabel(QStringLiteral("lblProjectTitle1"), QString(), page);
    // Kept as a member because showOfficeName() fills it, now and after the options change; it
    // stays empty until then.
    m_officeName = officeTitleLabel;
    QFont agency(QStringLiteral("Serif"));
    agency.setPointSize(11);
    // Changes only how the name is drawn; text() still returns it as it was entered.
    agency.setCapitalization(QFont::AllUppercase);
    agency.setLetterSpacing(QFont::PercentageSpacing, 118);
    officeTitleLabel->setFont(agency);
    officeTitleLabel->setStyleSheet(QStringLiteral("color: #d9b860;"));

    QLabel* programTitleLabel = makeLabel(QStringLiteral("lblProjectTitle3"), QStringLiteral("Quillmark"), page);
    // This font and `heading` below are used again if the display turns out too low. A widget
    // keeps its own copy, so a changed font has to be set anew.
    QFont title(QStringLiteral("Serif"));
    title.setPointSize(26);
    title.setBold(true);
    programTitleLabel->setFont(title);
    programTitleLabel->setStyleSheet(QStringLiteral("color: #ffffff;"));

    auto* subtitle = new QLabel(QStringLiteral("Interest on back pay"), page);
    subtitle->setObjectName(QStringLiteral("lblProjectTitle2"));
    subtitle->setStyleSheet(QStringLiteral("color: #c8d3e3;"));

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The stretch here and the one after the titles centre them in the band, also when the office
    // name is hidden and only two lines are left.
    titles->addStretch();
    titles->addWidget(officeTitleLabel);
    titles->addWidget(programTitleLabel);
    titles->addWidget(subtitle);
    titles->addStretch();

    auto* band = new QHBoxLayout;
    band->setContentsMargins(22, 0, 22, 0);
    band->setSpacing(18);
    band->addWidget(seal, 0, Qt::AlignVCenter);
    band->addLayout(titles, 1);

    auto* bandHolder = new QWidget(page);
    bandHolder->setFixedHeight(BandHeight);
    bandHolder->setLayout(band);

    QLabel* mainMenuLabel = makeLabel(QStringLiteral("lblMainMenu"), QStringLiteral("Main Menu"), page);
    QFont heading(QStringLiteral("Serif"));
    heading.setPointSize(17);
    heading.setBold(true);
    mainMenuLabel->setFont(heading);
    mainMenuLabel->setStyleSheet(QStringLiteral("color: #1f3a5f;"));
    mainMenuLabel->setAlignment(Qt::AlignCenter);

    auto* framMenu = new QGroupBox(QStringLiteral("Select One Option"), page);
    framMenu->setObjectName(QStringLiteral("framMenu"));
    auto* buttons = new QVBoxLayout(framMenu);
    buttons->setContentsMargins(18, 20, 18, 18);
    buttons->setSpacing(9);
    // Captures locals by reference, so it may be called only inside this constructor. The buttons
    // appear in the order of the calls.
    auto addButton = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, framMenu);
        b->setObjectName(name);
        b->setMinimumHeight(34);
        buttons->addWidget(b);
        return b;
    };
    // The letters marked with & share one window with Alt+H and Alt+T of the menu bar. The buttons
    // take C, V, P, E, U and X, which is why Help is marked at its e. A letter used twice would no
    // longer press its button directly.
    QPushButton* addRecordButton = addButton(QStringLiteral("cmdAddRecord"),
        QStringLiteral("&Create a New Back Pay Interest Computation Record for an Employee"));
    QPushButton* editViewButton
        = addButton(QStringLiteral("cmdEditView"), QStringLiteral("&View or Edit an Existing Record"));
    QPushButton* previewPrintButton
        = addButton(QStringLiteral("cmdPreviewPrint"), QStringLiteral("&Preview or Print a Report for a Record"));
    QPushButton* helpButton = addButton(QStringLiteral("cmdHelp"), QStringLiteral("H&elp "));
    QPushButton* interestUpdateButton
        = addButton(QStringLiteral("cmdInterestUpdate"), QStringLiteral("&Update Interest Rate"));
    QPushButton* exitButton = addButton(QStringLiteral("cmdExit"), QStringLiteral("E&xit"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(36, 16, 36, 28);
    body->setSpacing(12);
    body->addWidget(mainMenuLabel);
    body->addWidget(framMenu);

    auto* layout = new QVBoxLayout(page);
    // Without margins the title holder starts at the page's top edge, level with the painted band.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bandHolder);
    layout->addSpacing(5);
    layout->addLayout(body);
    framMenu->setMinimumWidth(500);

    // Handlers.
    AppState& s = m_ctx.state;
    Screens& screens = m_ctx.screens;
    Prompter& prompter = m_ctx.prompter;
    // RefuseWhenReadOnly() returns true when the action must not go on, hence the negation here
    // and in the handlers below.
    connect(addRecordButton, &QPushButton::clicked, this, [&s, &screens, &prompter] {
        if (!DatabaseChoice::RefuseWhenReadOnly(s, prompter))
            MainMenu::AddRecord(s, screens);
    });
    connect(editViewButton, &QPushButton::clicked, this, [&s, &screens, &prompter] {
        // A server role that may only read views the records (each opens for
        // viewing only); a read-only file is refused.
        const bool readingRole = s.DatabaseReadOnly && DatabaseFile::IsServerUri(s.DatabasePath);
        // For a reading role on a server the first half is true, so the refusal is never asked for
        // and the records open. For a read-only file it is false, and RefuseWhenReadOnly()
        // decides.
        if (readingRole || !DatabaseChoice::RefuseWhenReadOnly(s, prompter))
            MainMenu::EditView(s, screens);
    });
    // Previewing and help are not held back by a read-only database.
    connect(previewPrintButton, &QPushButton::clicked, this, [&s, &screens] { MainMenu::PreviewPrint(s, screens); });
    connect(helpButton, &QPushButton::clicked, this, [&s, &screens] { MainMenu::Help(s, screens); });
    connect(interestUpdateButton, &QPushButton::clicked, this, [this, &s, &screens, &prompter] {
        if (!DatabaseChoice::RefuseWhenReadOnly(s, prompter))
            MainMenu::InterestUpdate(s, screens);
        // Runs after a refusal too; it only writes the label again from the rates in memory.
        refreshRateCoverage();
    });
    connect(exitButton, &QPushButton::clicked, this, &MainMenuScreen::exitClicked);
    connect(helpHelpMenu, &QAction::triggered, this, [&s, &screens] { MainMenu::Help(s, screens); });
    connect(helpAboutMenu, &QAction::triggered, this, [&screens] { MainMenu::About(screens); });
    connect(toolsRepairDatabaseMenu, &QAction::triggered, this, [this] {
        if (!DatabaseChoice::RefuseWhenReadOnly(m_ctx.state, m_ctx.prompter))
            Maintenance::RepairDatabase(m_ctx.state, m_ctx.prompter);
    });
    connect(toolsLocateBrowserMenu, &QAction::triggered, this,
        [this] { Maintenance::LocateBrowser(m_ctx.state, m_ctx.prompter); });
    connect(toolsGroupSettlementMenu, &QAction::triggered, this, [this] {
        if (!DatabaseChoice::RefuseWhenReadOnly(m_ctx.state, m_ctx.prompter))
            GroupSettlementScreen::Import(m_ctx.state, m_ctx.prompter, this);
    });
    connect(toolsImportRatesMenu, &QAction::triggered, this, [this] {
        if (!DatabaseChoice::RefuseWhenReadOnly(m_ctx.state, m_ctx.prompter))
            RateImportDialog::Import(m_ctx.state, m_ctx.prompter, this);
        refreshRateCoverage();
    });
    connect(toolsOpenDatabaseMenu, &QAction::triggered, this, [this] {
        // Screens unloaded earlier close their handles on the old file first.
        m_ctx.screens.releaseUnloaded();
        DatabaseChoice::OpenDatabase(m_ctx.state, m_ctx.prompter);
        // Both labels are read from the state, so a choice that changed nothing just shows the
        // same text again.
        showDatabaseStatus();
        refreshRateCoverage();
    });
    connect(toolsOptionsMenu, &QAction::triggered, this, [this] {
        OptionsDialog options(m_ctx.prompter, this);
        // Only an accepted dialog can have changed the name; it is then read afresh from the
        // settings.
        if (options.exec() == QDialog::Accepted)
            showOfficeName();
    });
    connect(toolsNewDatabaseMenu, &QAction::triggered, this, [this] {
        // Comes before the choice for the same reason as under Open Database: no unloaded screen
        // may keep a handle on the old file.
        m_ctx.screens.releaseUnloaded();
        DatabaseChoice::NewDatabase(
            m_ctx.state, m_ctx.prompter, DataLocations::StarterDatabase(m_ctx.state.AppDirectory));
        showDatabaseStatus();
        refreshRateCoverage();
    });

    // Done before the window is measured, because a long name widens the size hint and the size is
    // fixed afterwards.
    showOfficeName();

    // The status line: how far the rate table reaches.
    rateCoverageLabel = new QLabel(this);
    rateCoverageLabel->setObjectName(QStringLiteral("lblRateCoverage"));
    // A permanent widget stays in view while a temporary status message covers the database label
    // on the left.
    statusBar()->addPermanentWidget(rateCoverageLabel);
    // The window cannot be resized, so a grip would be of no use.
    statusBar()->setSizeGripEnabled(false);
    refreshRateCoverage();

    // Fixed border: the window keeps the size its contents ask for. On a
    // display too low for it (1024 pixels at twice the size, say) the band,
    // the titles and the gaps shrink so that every button stays in sight.
    adjustSize();
    {
        // screen() can be null, and so can the primary screen. With neither, the room below equals
        // the size hint and nothing is shrunk.
        const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        // Room for the window manager's title bar.
        const int room = display ? display->availableGeometry().height() - 32 : sizeHint().height();
        // With 768 pixels available the room is 736, so a hint of 760 takes the tight layout and
        // one of 736 does not.
        if (sizeHint().height() > room) {
            // Whole numbers, worked from left to right: 112 * 5 is 560, and 560 / 8 is 70. Putting
            // 5 / 8 first would give 0. The seal then gets 70 - 16 = 54 pixels, which leaves 8
            // above and 8 below.
            const int band = BandHeight * 5 / 8;
            // The painted band and the title holder shrink by the same amount.
            page->band = band;
            bandHolder->setFixedHeight(band);
            seal->setPixmap(UiArt::seal(band - 16));
            seal->setFixedSize(band - 16, band - 16);
            title.setPointSize(18);
            programTitleLabel->setFont(title);
            heading.setPointSize(13);
            mainMenuLabel->setFont(heading);
            body->setContentsMargins(24, 4, 24, 6);
            body->setSpacing(4);
            layout->setSpacing(0);
            buttons->setContentsMargins(12, 12, 12, 8);
            buttons->setSpacing(3);
            // Lifts the minimum of 34 pixels, so that each button may go down to the height its
            // own text asks for.
            for (QPushButton* b : framMenu->findChildren<QPushButton*>())
                b->setMinimumHeight(0);
            adjustSize();
        }
    }
    // Taken from the size hint and not from the size adjustSize() gave, because Qt limits that one
    // to two thirds of the screen's width and height.
    setFixedSize(sizeHint());

    // Load.
    m_form.Create(this, QStringLiteral("Quillmark"));
    // Comes after the size is fixed; closeEvent() saves the placement through the same m_form.
    m_form.SetWindowPlacement();
    MainMenu::Loaded(s);
}

void MainMenuScreen::showOfficeName()
{
    const QString name = OfficeSettings::OfficeName();
    m_officeName->setText(name);
    // A hidden label takes no room in the layout, so the program's name moves up into the middle
    // of the band.
    m_officeName->setVisible(!name.isEmpty());
}

void MainMenuScreen::showDatabaseStatus()
{
    // Reads only the state, so it must be called after the state has taken on the new database.
    const QString text = DatabaseFile::StatusText(m_ctx.state.DatabasePath, m_ctx.state.DatabaseReadOnly);
    // A long path is cut at the window's edge; the tip shows it whole.
    m_databaseStatus->setText(text);
    m_databaseStatus->setToolTip(text);
}

// Reached from the Exit button and, queued, from the close box.
void MainMenuScreen::exitClicked()
{
    ResetAppState(m_ctx);
    // The unloaded screens go now, with any database handle they hold, so
    // that nothing has the file open while it is compacted.
    m_ctx.screens.releaseUnloaded();
    // Must be set before close(). Otherwise closeEvent() would refuse again and queue another call
    // of this method, round and round.
    m_exiting = true;
    // close() delivers closeEvent() before it returns, so the placement is saved and the
    // compacting is over before the program is ended.
    close();
    // The callback is optional; without one the method ends with the window closed.
    if (m_ctx.endProgram)
        m_ctx.endProgram();
}

void MainMenuScreen::refreshRateCoverage()
{
    // Works from the table in memory, not from the file, so a change shows only once the state's
    // RateTable has been loaded again.
    rateCoverageLabel->setText(RateCoverage::StatusText(m_ctx.state.RateTable));
}

void MainMenuScreen::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The rates may have changed while the menu was hidden behind a work screen.
    refreshRateCoverage();
}

void MainMenuScreen::closeEvent(QCloseEvent* e)
{
    // The close box and Alt+F4 do what Exit does; Exit then closes the
    // window (once the work screens are gone, after this event).
    if (!m_exiting) {
        e->ignore();
        // Queued, so that it runs once this event has been dealt with. A direct call would start a
        // second close() inside the one still going on.
        QMetaObject::invokeMethod(this, &MainMenuScreen::exitClicked, Qt::QueuedConnection);
        return;
    }
    // Second pass: m_exiting is set, and exitClicked() has already released the unloaded screens
    // with their handles, which the compacting below relies on.
    e->accept();
    // A minimised window has no useful position, so the placement saved before is kept.
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    // A read-only database is left exactly as it is.
    if (!m_ctx.state.DatabaseReadOnly)
        Maintenance::CompactAtExit(m_ctx.state, m_ctx.prompter);
}

void MainMenuScreen::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // An activation that reaches the menu after a button hid it (a click on
    // an inactive window without a window manager) is no return to it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        // ActivationChange comes when the window loses activation as well as when it gains it;
        // isActiveWindow() lets only the gain through. The rates may have changed meanwhile, so
        // their label is refreshed as well.
        MainMenu::Activated(m_ctx.screens);
        refreshRateCoverage();
    }
}
