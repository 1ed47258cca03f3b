#include "search/frmSearchMain.h"

#include "app/AppState.h"
#include "app/UiArt.h"
#include "app/UiKeyboard.h"
#include "app/UiScreens.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmSearchMain::frmSearchMain(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSearchMain"));
    setWindowTitle(QStringLiteral("Search Database"));
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(QStringLiteral("Search Database"), QStringLiteral("lblHeading"), 1.4, this);

    auto* framSelect = new QGroupBox(QStringLiteral("Select One"), this);
    framSelect->setObjectName(QStringLiteral("framSelect"));
    auto* cmdSearchbyName = new QPushButton(QStringLiteral("Search by &Name"), framSelect);
    cmdSearchbyName->setObjectName(QStringLiteral("cmdSearchbyName"));
    auto* cmdSearchbySSN = new QPushButton(QStringLiteral("Search by &Social Security Number"), framSelect);
    cmdSearchbySSN->setObjectName(QStringLiteral("cmdSearchbySSN"));
    auto* choices = new QVBoxLayout(framSelect);
    choices->setContentsMargins(18, 18, 18, 18);
    choices->setSpacing(10);
    for (QPushButton* b : { cmdSearchbyName, cmdSearchbySSN }) {
        b->setMinimumHeight(34);
        b->setAutoDefault(false);
        choices->addWidget(b);
    }

    auto* BacktoMain = new QPushButton(QStringLiteral("&Back to Main Menu"), this);
    BacktoMain->setObjectName(QStringLiteral("BacktoMain"));
    auto* cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BacktoMain);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    for (QPushButton* b : { BacktoMain, cmdHelp }) {
        b->setMinimumWidth(130);
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 14, 22, 16);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(framSelect);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cmdSearchbyName, cmdSearchbySSN);
    setTabOrder(cmdSearchbySSN, BacktoMain);
    setTabOrder(BacktoMain, cmdHelp);

    UiKeys::setEscapeButton(this, BacktoMain);

    connect(cmdSearchbyName, &QPushButton::clicked, this, &frmSearchMain::cmdSearchbyName_Click);
    connect(cmdSearchbySSN, &QPushButton::clicked, this, &frmSearchMain::cmdSearchbySSN_Click);
    connect(BacktoMain, &QPushButton::clicked, this, &frmSearchMain::BacktoMain_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSearchMain::cmdHelp_Click);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

// The search screen's load unloads this screen.
void frmSearchMain::cmdSearchbyName_Click()
{
    m_ctx.screens.show(ScreenName::SearchByName);
}

void frmSearchMain::cmdSearchbySSN_Click()
{
    m_ctx.screens.show(ScreenName::SearchBySSN);
}

// The main menu's activation unloads this screen.
void frmSearchMain::BacktoMain_Click()
{
    m_ctx.screens.show(ScreenName::MainPage);
}

void frmSearchMain::cmdHelp_Click()
{
    m_ctx.state.HelpCaller = 7;
    m_ctx.screens.show(ScreenName::Help);
}

void frmSearchMain::closeEvent(QCloseEvent* e)
{
    // The window has no close box; a close asked for by the window system
    // still leaves a way on: the main menu.
    if (e->spontaneous() && !m_ctx.state.ResetInProgress)
        m_ctx.screens.show(ScreenName::MainPage);
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    e->accept();
}
