#include "app/frmMainPage.h"

#include "app/AppState.h"
#include "app/DatabaseChoice.h"
#include "app/DatabaseFile.h"
#include "app/MainMenu.h"
#include "app/Maintenance.h"
#include "app/OfficeSettings.h"
#include "app/UiArt.h"
#include "app/UiScreens.h"
#include "app/frmOptions.h"
#include "payperiods/frmGroupSettlement.h"
#include "rates/RateCoverage.h"
#include "rates/frmRateImport.h"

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

constexpr int BandHeight = 112;

// The page under the controls: the navy band with the titles, parchment
// below, the seal as a watermark.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;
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

frmMainPage::frmMainPage(UiContext& ctx)
    : QMainWindow(nullptr,
          Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
              | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMainPage"));
    setWindowTitle(QStringLiteral("Main Menu"));
    setWindowIcon(UiArt::appIcon());

    // Menu bar.
    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* mnuHelpHelp = mnuHelp->addAction(QStringLiteral("&Help"));
    mnuHelpHelp->setObjectName(QStringLiteral("mnuHelpHelp"));
    QAction* mnuHelpAbout = mnuHelp->addAction(QStringLiteral("&About"));
    mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
    QMenu* mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    QAction* mnuToolsRepairMDB = mnuTools->addAction(QStringLiteral("&Repair Database"));
    mnuToolsRepairMDB->setObjectName(QStringLiteral("mnuToolsRepairMDB"));
    QAction* mnuToolsLocateBrowser = mnuTools->addAction(QStringLiteral("&Locate Browser"));
    mnuToolsLocateBrowser->setObjectName(QStringLiteral("mnuToolsLocateBrowser"));
    QAction* mnuToolsGroupSettlement = mnuTools->addAction(QStringLiteral("Import &Group Settlement..."));
    mnuToolsGroupSettlement->setObjectName(QStringLiteral("mnuToolsGroupSettlement"));
    QAction* mnuToolsImportRates = mnuTools->addAction(QStringLiteral("Import &Interest Rates..."));
    mnuToolsImportRates->setObjectName(QStringLiteral("mnuToolsImportRates"));
    mnuTools->addSeparator();
    QAction* mnuToolsOpenDatabase = mnuTools->addAction(QStringLiteral("&Open Database..."));
    mnuToolsOpenDatabase->setObjectName(QStringLiteral("mnuToolsOpenDatabase"));
    QAction* mnuToolsNewDatabase = mnuTools->addAction(QStringLiteral("&New Database..."));
    mnuToolsNewDatabase->setObjectName(QStringLiteral("mnuToolsNewDatabase"));
    mnuTools->addSeparator();
    QAction* mnuToolsOptions = mnuTools->addAction(QStringLiteral("O&ptions..."));
    mnuToolsOptions->setObjectName(QStringLiteral("mnuToolsOptions"));

    // Status line: which database is open.
    m_databaseStatus = new QLabel(this);
    m_databaseStatus->setObjectName(QStringLiteral("lblDatabaseStatus"));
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
    seal->setFixedSize(84, 84);
    seal->setAccessibleName(QStringLiteral("Quillmark seal"));

    // The office's name (Tools > Options...); without one the heading is the
    // program's name alone.
    QLabel* lblProjectTitle1 = makeLabel(QStringLiteral("lblProjectTitle1"), QString(), page);
    m_officeName = lblProjectTitle1;
    QFont agency(QStringLiteral("Serif"));
    agency.setPointSize(11);
    agency.setCapitalization(QFont::AllUppercase);
    agency.setLetterSpacing(QFont::PercentageSpacing, 118);
    lblProjectTitle1->setFont(agency);
    lblProjectTitle1->setStyleSheet(QStringLiteral("color: #d9b860;"));

    QLabel* lblProjectTitle3 = makeLabel(QStringLiteral("lblProjectTitle3"), QStringLiteral("Quillmark"), page);
    QFont title(QStringLiteral("Serif"));
    title.setPointSize(26);
    title.setBold(true);
    lblProjectTitle3->setFont(title);
    lblProjectTitle3->setStyleSheet(QStringLiteral("color: #ffffff;"));

    auto* subtitle = new QLabel(QStringLiteral("Interest on back pay"), page);
    subtitle->setObjectName(QStringLiteral("lblProjectTitle2"));
    subtitle->setStyleSheet(QStringLiteral("color: #c8d3e3;"));

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch();
    titles->addWidget(lblProjectTitle1);
    titles->addWidget(lblProjectTitle3);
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

    QLabel* lblMainMenu = makeLabel(QStringLiteral("lblMainMenu"), QStringLiteral("Main Menu"), page);
    QFont heading(QStringLiteral("Serif"));
    heading.setPointSize(17);
    heading.setBold(true);
    lblMainMenu->setFont(heading);
    lblMainMenu->setStyleSheet(QStringLiteral("color: #1f3a5f;"));
    lblMainMenu->setAlignment(Qt::AlignCenter);

    auto* framMenu = new QGroupBox(QStringLiteral("Select One Option"), page);
    framMenu->setObjectName(QStringLiteral("framMenu"));
    auto* buttons = new QVBoxLayout(framMenu);
    buttons->setContentsMargins(18, 20, 18, 18);
    buttons->setSpacing(9);
    auto addButton = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, framMenu);
        b->setObjectName(name);
        b->setMinimumHeight(34);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* cmdAddRecord = addButton(QStringLiteral("cmdAddRecord"),
        QStringLiteral("&Create a New Back Pay Interest Computation Record for an Employee"));
    QPushButton* cmdEditView
        = addButton(QStringLiteral("cmdEditView"), QStringLiteral("&View or Edit an Existing Record"));
    QPushButton* cmdPreviewPrint
        = addButton(QStringLiteral("cmdPreviewPrint"), QStringLiteral("&Preview or Print a Report for a Record"));
    QPushButton* cmdHelp = addButton(QStringLiteral("cmdHelp"), QStringLiteral("H&elp "));
    QPushButton* cmdInterestUpdate
        = addButton(QStringLiteral("cmdInterestUpdate"), QStringLiteral("&Update Interest Rate"));
    QPushButton* cmdExit = addButton(QStringLiteral("cmdExit"), QStringLiteral("E&xit"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(36, 16, 36, 28);
    body->setSpacing(12);
    body->addWidget(lblMainMenu);
    body->addWidget(framMenu);

    auto* layout = new QVBoxLayout(page);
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
    connect(cmdAddRecord, &QPushButton::clicked, this, [&s, &screens, &prompter] {
        if (!DatabaseChoice::RefuseWhenReadOnly(s, prompter))
            MainMenu::AddRecord(s, screens);
    });
    connect(cmdEditView, &QPushButton::clicked, this, [&s, &screens, &prompter] {
        // A server role that may only read views the records (each opens for
        // viewing only); a read-only file is refused.
        const bool readingRole = s.DatabaseReadOnly && DatabaseFile::IsServerUri(s.DatabasePath);
        if (readingRole || !DatabaseChoice::RefuseWhenReadOnly(s, prompter))
            MainMenu::EditView(s, screens);
    });
    connect(cmdPreviewPrint, &QPushButton::clicked, this, [&s, &screens] { MainMenu::PreviewPrint(s, screens); });
    connect(cmdHelp, &QPushButton::clicked, this, [&s, &screens] { MainMenu::Help(s, screens); });
    connect(cmdInterestUpdate, &QPushButton::clicked, this, [this, &s, &screens, &prompter] {
        if (!DatabaseChoice::RefuseWhenReadOnly(s, prompter))
            MainMenu::InterestUpdate(s, screens);
        refreshRateCoverage();
    });
    connect(cmdExit, &QPushButton::clicked, this, &frmMainPage::cmdExit_Click);
    connect(mnuHelpHelp, &QAction::triggered, this, [&s, &screens] { MainMenu::Help(s, screens); });
    connect(mnuHelpAbout, &QAction::triggered, this, [&screens] { MainMenu::About(screens); });
    connect(mnuToolsRepairMDB, &QAction::triggered, this, [this] {
        if (!DatabaseChoice::RefuseWhenReadOnly(m_ctx.state, m_ctx.prompter))
            Maintenance::RepairDatabase(m_ctx.state, m_ctx.prompter);
    });
    connect(mnuToolsLocateBrowser, &QAction::triggered, this,
        [this] { Maintenance::LocateBrowser(m_ctx.state, m_ctx.prompter); });
    connect(mnuToolsGroupSettlement, &QAction::triggered, this, [this] {
        if (!DatabaseChoice::RefuseWhenReadOnly(m_ctx.state, m_ctx.prompter))
            frmGroupSettlement::Import(m_ctx.state, m_ctx.prompter, this);
    });
    connect(mnuToolsImportRates, &QAction::triggered, this, [this] {
        if (!DatabaseChoice::RefuseWhenReadOnly(m_ctx.state, m_ctx.prompter))
            frmRateImport::Import(m_ctx.state, m_ctx.prompter, this);
        refreshRateCoverage();
    });
    connect(mnuToolsOpenDatabase, &QAction::triggered, this, [this] {
        // Screens unloaded earlier close their handles on the old file first.
        m_ctx.screens.releaseUnloaded();
        DatabaseChoice::OpenDatabase(m_ctx.state, m_ctx.prompter);
        showDatabaseStatus();
        refreshRateCoverage();
    });
    connect(mnuToolsOptions, &QAction::triggered, this, [this] {
        frmOptions options(m_ctx.prompter, this);
        if (options.exec() == QDialog::Accepted)
            showOfficeName();
    });
    connect(mnuToolsNewDatabase, &QAction::triggered, this, [this] {
        m_ctx.screens.releaseUnloaded();
        DatabaseChoice::NewDatabase(
            m_ctx.state, m_ctx.prompter, DataLocations::StarterDatabase(m_ctx.state.AppDirectory));
        showDatabaseStatus();
        refreshRateCoverage();
    });

    showOfficeName();

    // The status line: how far the rate table reaches.
    lblRateCoverage = new QLabel(this);
    lblRateCoverage->setObjectName(QStringLiteral("lblRateCoverage"));
    statusBar()->addPermanentWidget(lblRateCoverage);
    statusBar()->setSizeGripEnabled(false);
    refreshRateCoverage();

    // Fixed border: the window keeps the size its contents ask for. On a
    // display too low for it (1024 pixels at twice the size, say) the band,
    // the titles and the gaps shrink so that every button stays in sight.
    adjustSize();
    {
        const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        // Room for the window manager's title bar.
        const int room = display ? display->availableGeometry().height() - 32 : sizeHint().height();
        if (sizeHint().height() > room) {
            const int band = BandHeight * 5 / 8;
            page->band = band;
            bandHolder->setFixedHeight(band);
            seal->setPixmap(UiArt::seal(band - 16));
            seal->setFixedSize(band - 16, band - 16);
            title.setPointSize(18);
            lblProjectTitle3->setFont(title);
            heading.setPointSize(13);
            lblMainMenu->setFont(heading);
            body->setContentsMargins(24, 4, 24, 6);
            body->setSpacing(4);
            layout->setSpacing(0);
            buttons->setContentsMargins(12, 12, 12, 8);
            buttons->setSpacing(3);
            for (QPushButton* b : framMenu->findChildren<QPushButton*>())
                b->setMinimumHeight(0);
            adjustSize();
        }
    }
    setFixedSize(sizeHint());

    // Load.
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
    MainMenu::Loaded(s);
}

void frmMainPage::showOfficeName()
{
    const QString name = OfficeSettings::OfficeName();
    m_officeName->setText(name);
    m_officeName->setVisible(!name.isEmpty());
}

void frmMainPage::showDatabaseStatus()
{
    const QString text = DatabaseFile::StatusText(m_ctx.state.DatabasePath, m_ctx.state.DatabaseReadOnly);
    // A long path is cut at the window's edge; the tip shows it whole.
    m_databaseStatus->setText(text);
    m_databaseStatus->setToolTip(text);
}

void frmMainPage::cmdExit_Click()
{
    ResetAppState(m_ctx);
    // The unloaded screens go now, with any database handle they hold, so
    // that nothing has the file open while it is compacted.
    m_ctx.screens.releaseUnloaded();
    m_exiting = true;
    close();
    if (m_ctx.endProgram)
        m_ctx.endProgram();
}

void frmMainPage::refreshRateCoverage()
{
    lblRateCoverage->setText(RateCoverage::StatusText(m_ctx.state.RateTable));
}

void frmMainPage::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    refreshRateCoverage();
}

void frmMainPage::closeEvent(QCloseEvent* e)
{
    // The close box and Alt+F4 do what Exit does; Exit then closes the
    // window (once the work screens are gone, after this event).
    if (!m_exiting) {
        e->ignore();
        QMetaObject::invokeMethod(this, &frmMainPage::cmdExit_Click, Qt::QueuedConnection);
        return;
    }
    e->accept();
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    // A read-only database is left exactly as it is.
    if (!m_ctx.state.DatabaseReadOnly)
        Maintenance::CompactAtExit(m_ctx.state, m_ctx.prompter);
}

void frmMainPage::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // An activation that reaches the menu after a button hid it (a click on
    // an inactive window without a window manager) is no return to it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        MainMenu::Activated(m_ctx.screens);
        refreshRateCoverage();
    }
}
