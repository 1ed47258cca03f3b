#include "app/frmHelp.h"

#include "app/AppState.h"
#include "app/HelpMenu.h"
#include "app/UiArt.h"
#include "app/UiKeyboard.h"
#include "app/UiScreens.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

frmHelp::frmHelp(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help Menu"));
    setWindowIcon(UiArt::appIcon());

    // Text on the parchment backdrop (paintEvent) stays dark on any desktop.
    UiArt::parchmentPage(this);
    auto* lblHelpMenu = UiArt::heading(QStringLiteral("Help Menu"), QStringLiteral("lblHelpMenu"), 1.5, this);

    auto* framHelpMenu = new QGroupBox(QStringLiteral("Select One Option"), this);
    framHelpMenu->setObjectName(QStringLiteral("framHelpMenu"));
    auto* buttons = new QVBoxLayout(framHelpMenu);
    buttons->setSpacing(8);
    buttons->setContentsMargins(16, 18, 16, 16);
    for (const HelpMenu::Document& doc : HelpMenu::Documents()) {
        auto* b = new QPushButton(doc.caption, framHelpMenu);
        b->setObjectName(doc.button);
        b->setMinimumHeight(32);
        const QString file = doc.file;
        connect(b, &QPushButton::clicked, this,
            [this, file] { HelpMenu::OpenDocument(m_ctx.state, m_ctx.prompter, file); });
        buttons->addWidget(b);
    }
    auto* cmdClose = new QPushButton(QStringLiteral("&Close Help"), framHelpMenu);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setMinimumHeight(32);
    connect(cmdClose, &QPushButton::clicked, this, &frmHelp::cmdClose_Click);
    buttons->addSpacing(6);
    buttons->addWidget(cmdClose);
    UiKeys::setEscapeButton(this, cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(lblHelpMenu);
    layout->addWidget(framHelpMenu);
    framHelpMenu->setMinimumWidth(340);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

void frmHelp::cmdClose_Click()
{
    close();
    HelpMenu::Closed(m_ctx.state, m_ctx.screens);
}

void frmHelp::closeEvent(QCloseEvent* e)
{
    // Unload.
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    e->accept();
    HelpMenu::Closed(m_ctx.state, m_ctx.screens);
}

void frmHelp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    UiArt::paintBackdrop(p, rect(), 0);
}
