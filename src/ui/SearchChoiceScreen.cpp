/*
 * Lets the user choose a search by name or by number, go back to the main menu or open help. Each
 * button asks the screen registry in the shared context to show another screen, and this one does
 * not unload itself. The constructor restores the window's placement through m_form, and
 * closeEvent saves it through the same object.
 */
#include "ui/SearchChoiceScreen.h"

#include "app/AppState.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default title bar controls, leaving the caption without a close
// box; Escape and the Back button are the ways out for the user.
SearchChoiceScreen::SearchChoiceScreen(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSearchMain"));
    setWindowTitle(QStringLiteral("Search Database"));
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(QStringLiteral("Search Database"), QStringLiteral("lblHeading"), 1.4, this);

    auto* framSelect = new QGroupBox(QStringLiteral("Select One"), this);
    framSelect->setObjectName(QStringLiteral("framSelect"));
    auto* searchByNameButton = new QPushButton(QStringLiteral("Search by &Name"), framSelect);
    searchByNameButton->setObjectName(QStringLiteral("cmdSearchbyName"));
    auto* searchBySsnButton = new QPushButton(QStringLiteral("Search by &Social Security Number"), framSelect);
    searchBySsnButton->setObjectName(QStringLiteral("cmdSearchbySSN"));
    auto* choices = new QVBoxLayout(framSelect);
    choices->setContentsMargins(18, 18, 18, 18);
    choices->setSpacing(10);
    for (QPushButton* b : { searchByNameButton, searchBySsnButton }) {
        b->setMinimumHeight(34);
        b->setAutoDefault(false);
        choices->addWidget(b);
    }

    auto* BacktoMain = new QPushButton(QStringLiteral("&Back to Main Menu"), this);
    BacktoMain->setObjectName(QStringLiteral("BacktoMain"));
    auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BacktoMain);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    for (QPushButton* b : { BacktoMain, helpButton }) {
        b->setMinimumWidth(130);
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 14, 22, 16);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(framSelect);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(searchByNameButton, searchBySsnButton);
    setTabOrder(searchBySsnButton, BacktoMain);
    setTabOrder(BacktoMain, helpButton);

    // Escape presses the Back button and so takes the same path as a click.
    UiKeys::setEscapeButton(this, BacktoMain);

    connect(searchByNameButton, &QPushButton::clicked, this, &SearchChoiceScreen::searchByNameClicked);
    connect(searchBySsnButton, &QPushButton::clicked, this, &SearchChoiceScreen::searchBySsnClicked);
    connect(BacktoMain, &QPushButton::clicked, this, &SearchChoiceScreen::BacktoMain_Click);
    connect(helpButton, &QPushButton::clicked, this, &SearchChoiceScreen::helpClicked);

    // Load.
    adjustSize();
    // The size is settled first, then the form is tied to this window, and only then is the
    // placement applied.
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

// The search screen's load unloads this screen.
void SearchChoiceScreen::searchByNameClicked()
{
    m_ctx.screens.show(ScreenName::SearchByName);
}

void SearchChoiceScreen::searchBySsnClicked()
{
    m_ctx.screens.show(ScreenName::SearchBySSN);
}

// The main menu's activation unloads this screen.
void SearchChoiceScreen::BacktoMain_Click()
{
    m_ctx.screens.show(ScreenName::MainPage);
}

void SearchChoiceScreen::helpClicked()
{
    // Set before the help screen is shown, so the value is in place when that screen comes up.
    m_ctx.state.HelpCaller = 7;
    m_ctx.screens.show(ScreenName::Help);
}

// A close is spontaneous only when the window system asks for it. One made by the program, such as
// an unload, does not bring up the main menu, nor does any close during a reset.
void SearchChoiceScreen::closeEvent(QCloseEvent* e)
{
    // The window has no close box; a close asked for by the window system
    // still leaves a way on: the main menu.
    if (e->spontaneous() && !m_ctx.state.ResetInProgress)
        m_ctx.screens.show(ScreenName::MainPage);
    // A minimized window has no useful placement to save, so the one stored earlier is kept.
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    e->accept();
}
