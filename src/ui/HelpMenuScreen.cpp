/*
 * Shows a window with one button per entry of HelpMenu::Documents, so a document added to that
 * list gets its button without a change here. Each button opens its file through
 * HelpMenu::OpenDocument and leaves the menu up. Both ways out, Close Help and the title bar's
 * close box, lead to HelpMenu::Closed with the shared state and the screen registry.
 */
#include "ui/HelpMenuScreen.h"

#include "app/AppState.h"
#include "app/HelpMenu.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

HelpMenuScreen::HelpMenuScreen(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help Menu"));
    setWindowIcon(UiArt::appIcon());

    // Text on the parchment backdrop (paintEvent) stays dark on any desktop.
    UiArt::parchmentPage(this);
    auto* helpMenuLabel = UiArt::heading(QStringLiteral("Help Menu"), QStringLiteral("lblHelpMenu"), 1.5, this);

    auto* framHelpMenu = new QGroupBox(QStringLiteral("Select One Option"), this);
    framHelpMenu->setObjectName(QStringLiteral("framHelpMenu"));
    auto* buttons = new QVBoxLayout(framHelpMenu);
    buttons->setSpacing(8);
    buttons->setContentsMargins(16, 18, 16, 16);
    for (const HelpMenu::Document& doc : HelpMenu::Documents()) {
        auto* b = new QPushButton(doc.caption, framHelpMenu);
        b->setObjectName(doc.button);
        b->setMinimumHeight(32);
        // The click comes long after the loop has ended, so the lambda holds its own copy of the
        // name instead of a reference to the list entry.
        const QString file = doc.file;
        connect(b, &QPushButton::clicked, this,
            [this, file] { HelpMenu::OpenDocument(m_ctx.state, m_ctx.prompter, file); });
        buttons->addWidget(b);
    }
    auto* closeButton = new QPushButton(QStringLiteral("&Close Help"), framHelpMenu);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setMinimumHeight(32);
    connect(closeButton, &QPushButton::clicked, this, &HelpMenuScreen::closeClicked);
    buttons->addSpacing(6);
    buttons->addWidget(closeButton);
    UiKeys::setEscapeButton(this, closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(helpMenuLabel);
    layout->addWidget(framHelpMenu);
    framHelpMenu->setMinimumWidth(340);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    adjustSize();
    // The window has its final size from adjustSize before its placement is set.
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

void HelpMenuScreen::closeClicked()
{
    close();
    HelpMenu::Closed(m_ctx.state, m_ctx.screens);
}

// The title bar's close box arrives here without passing through closeClicked, which is why Closed
// is called here too. The placement of a minimized window is not saved.
void HelpMenuScreen::closeEvent(QCloseEvent* e)
{
    // Unload.
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    e->accept();
    HelpMenu::Closed(m_ctx.state, m_ctx.screens);
}

void HelpMenuScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    UiArt::paintBackdrop(p, rect(), 0);
}
