/*
 * Lets the user type two totals and shows the factor worked out from them at each change of either
 * text. The boxes themselves hold the entries: only Forward copies their text into the shared
 * state, before it shows the pay period screen and tells it to go on. Back and the close box leave
 * without copying anything. Whether the Back button is enabled also serves as the memory of which
 * screen led here, and the close box reads it to choose where to return.
 */
#include "setup/frmOutsideEarnings.h"

#include "app/AppState.h"
#include "app/UiAccess.h"
#include "app/UiArt.h"
#include "app/UiKeyboard.h"
#include "app/UiScreens.h"
#include "payperiods/frmCalculationBackPay.h"
#include "setup/RecordSetup.h"
#include "setup/UiEntryRules.h"
#include "setup/frmGeneralInputData.h"
#include "store/Database.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default window buttons, so the title bar has just what is listed
// after it: the title and the close box. The widget gets no parent, so no parent widget deletes
// it.
frmOutsideEarnings::frmOutsideEarnings(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    const QString title = QStringLiteral("Outside Earnings During an Erroneous Separation");
    setObjectName(QStringLiteral("frmOutsideEarnings"));
    setWindowTitle(title);
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(title, QStringLiteral("lblHeading"), 1.4, this);

    auto* lblInformation = new QLabel(
        QStringLiteral("Provide the requested information below in the case of an employee who was determined to have "
                       "been erroneously separated and who had earnings from other employment undertaken to replace "
                       "the employment from which the employee was erroneously separated."),
        this);
    lblInformation->setObjectName(QStringLiteral("lblInformation"));
    lblInformation->setWordWrap(true);

    // The two entry boxes and the factor box are members because later methods read or write them;
    // the other widgets, apart from the Back button, are needed only while the window is built.
    txtTotalGrossBackPayOwed = new QLineEdit(this);
    txtTotalGrossBackPayOwed->setObjectName(QStringLiteral("txtTotalGrossBackPayOwed"));
    txtTotalOutsideEarnings = new QLineEdit(this);
    txtTotalOutsideEarnings->setObjectName(QStringLiteral("txtTotalOutsideEarnings"));
    txtOutsideEarningsFactor = new QLineEdit(this);
    txtOutsideEarningsFactor->setObjectName(QStringLiteral("txtOutsideEarningsFactor"));
    txtOutsideEarningsFactor->setReadOnly(true);
    // Shown, not typed: Tab passes it by, a click goes on to the first entry.
    txtOutsideEarningsFactor->setFocusPolicy(Qt::ClickFocus);
    // The width is measured in the box's own font, so a larger font widens the boxes with it; the
    // 16 pixels leave room around the text. One width for all three, with right alignment, keeps
    // the figures in line under each other.
    const int boxWidth
        = txtOutsideEarningsFactor->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000.000000")) + 16;
    for (QLineEdit* e : { txtTotalGrossBackPayOwed, txtTotalOutsideEarnings, txtOutsideEarningsFactor }) {
        e->setFixedWidth(boxWidth);
        e->setAlignment(Qt::AlignRight);
    }
    UiEntry::selectAllOnFocus(txtTotalGrossBackPayOwed);
    UiEntry::selectAllOnFocus(txtTotalOutsideEarnings);
    UiEntry::redirectFocus(txtOutsideEarningsFactor, txtTotalGrossBackPayOwed);

    // The buddy ties each text to its box, which lets assistive technology name the box by it. The
    // texts hold no ampersand, so no shortcut key comes with it.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setBuddy(buddy);
        return l;
    };
    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(14);
    totals->addWidget(label(QStringLiteral("Total gross back pay owed during the period of erroneous separation"),
                          txtTotalGrossBackPayOwed),
        0, 0);
    totals->addWidget(txtTotalGrossBackPayOwed, 0, 1);
    totals->addWidget(label(QStringLiteral("Total outside earnings during the period of erroneous separation"),
                          txtTotalOutsideEarnings),
        1, 0);
    totals->addWidget(txtTotalOutsideEarnings, 1, 1);
    totals->setColumnStretch(0, 1);

    auto* lblInfo2 = new QLabel(
        QStringLiteral("This information is used to compute the outside earnings factor, which is multiplied by the "
                       "gross back pay in each pay period during the erroneous separation to determine the adjusted "
                       "gross back pay that will be used in computing interest payments."),
        this);
    lblInfo2->setObjectName(QStringLiteral("lblInfo2"));
    lblInfo2->setWordWrap(true);

    auto* factorRow = new QGridLayout;
    factorRow->setHorizontalSpacing(14);
    auto* factorLabel = label(
        QStringLiteral("Based on the data you provided, the outside earnings factor is:"), txtOutsideEarningsFactor);
    QFont bf = factorLabel->font();
    bf.setBold(true);
    factorLabel->setFont(bf);
    factorRow->addWidget(factorLabel, 0, 0);
    factorRow->addWidget(txtOutsideEarningsFactor, 0, 1);
    factorRow->setColumnStretch(0, 1);

    // Kept as a member, unlike Forward and Help, because shownByPayPeriodScreen disables it and
    // closeEvent asks for its state.
    cmdBack = new QPushButton(QStringLiteral("<< &Back"), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    auto* cmdForward = new QPushButton(QStringLiteral("&Forward >>"), this);
    cmdForward->setObjectName(QStringLiteral("cmdForward"));
    auto* cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdForward);
    for (QPushButton* b : { cmdBack, cmdForward, cmdHelp }) {
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 14, 22, 16);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(lblInformation);
    layout->addLayout(totals);
    layout->addWidget(lblInfo2);
    layout->addLayout(factorRow);
    layout->addLayout(buttons);
    setMinimumWidth(620);
    // The window takes its size from the layout and cannot be resized by dragging.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UiKeys::setTabOrder({ txtTotalGrossBackPayOwed, txtTotalOutsideEarnings, cmdBack, cmdHelp, cmdForward });
    // Enter in a box goes Forward. Escape leaves as the close box does: Back,
    // or, come from the pay period screen, back to it without the factor.
    UiKeys::setDefaultButton(this, cmdForward);
    UiKeys::setEscapeAction(this, [this] { close(); });

    // Both boxes lead to the same slot, as the factor depends on both. No text is set while the
    // window is built, so the factor box stays empty until the first change. textChanged also
    // fires when code sets the text, not just on typing.
    connect(txtTotalGrossBackPayOwed, &QLineEdit::textChanged, this, &frmOutsideEarnings::entryChanged);
    connect(txtTotalOutsideEarnings, &QLineEdit::textChanged, this, &frmOutsideEarnings::entryChanged);
    connect(cmdForward, &QPushButton::clicked, this, &frmOutsideEarnings::cmdForward_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmOutsideEarnings::cmdBack_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmOutsideEarnings::cmdHelp_Click);

    // Load.
    adjustSize();
    // Comes after adjustSize, so the window already has its size when its placement is set.
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

// Runs at every keystroke, so half-typed and empty entries reach OutsideEarningsFactorText too.
// Whatever text it returns for them is shown as it is; nothing is checked or stored here.
void frmOutsideEarnings::entryChanged()
{
    txtOutsideEarningsFactor->setText(
        OutsideEarningsFactorText(txtTotalGrossBackPayOwed->text(), txtTotalOutsideEarnings->text()));
    // The factor box takes no focus: the box being typed in tells it.
    const QString told = QStringLiteral("Outside earnings factor ") + txtOutsideEarningsFactor->text();
    // The slot does not know which box sent the change, so both get the text.
    UiAccess::announce(txtTotalGrossBackPayOwed, told);
    UiAccess::announce(txtTotalOutsideEarnings, told);
}

// Disabling Back does two things: it blocks the way to the general input data screen, and it makes
// closeEvent return to the pay period screen. No method of this class enables the button again.
void frmOutsideEarnings::shownByPayPeriodScreen()
{
    cmdBack->setEnabled(false);
}

// The order matters. The totals go into the state before the pay period screen is shown, so they
// are there when it opens, and outsideEarningsForward comes last because it needs the screen to
// exist. If showing it fails, this screen returns with its entries still in the boxes, and
// outsideEarningsForward is not called.
void frmOutsideEarnings::cmdForward_Click()
{
    m_ctx.screens.hide(ScreenName::OutsideEarnings);
    TakeOutsideEarnings(m_ctx.state, txtTotalGrossBackPayOwed->text(), txtTotalOutsideEarnings->text());
    try {
        m_ctx.screens.show(ScreenName::CalculationBackPay);
    } catch (const DbError& e) {
        // The pay period screen could not open the database: back here.
        UiEntry::showDbError(m_ctx.prompter, e);
        m_ctx.screens.show(ScreenName::OutsideEarnings);
        return;
    }
    // The cast gives null when there is no such widget or it is of another class; the call is then
    // left out.
    if (auto* pay = qobject_cast<frmCalculationBackPay*>(m_ctx.screens.widget(ScreenName::CalculationBackPay)))
        pay->outsideEarningsForward();
}

// The typed totals are not taken into the state here; they just stay in the boxes of the hidden
// screen. The general input data screen is shown first and then told who showed it.
void frmOutsideEarnings::cmdBack_Click()
{
    m_ctx.screens.hide(ScreenName::OutsideEarnings);
    m_ctx.screens.show(ScreenName::GeneralInputData);
    if (auto* general = qobject_cast<frmGeneralInputData*>(m_ctx.screens.widget(ScreenName::GeneralInputData)))
        general->shownByOutsideEarnings();
}

void frmOutsideEarnings::cmdHelp_Click()
{
    // Set before Help is shown, so the value is in place when that screen opens. This screen is
    // not hidden meanwhile.
    m_ctx.state.HelpCaller = 4;
    m_ctx.screens.show(ScreenName::Help);
}

// Reached by the close box, by Escape through close(), and when the program unloads its screens.
// Only the last of these, known by ResetInProgress, lets the window really close.
void frmOutsideEarnings::closeEvent(QCloseEvent* e)
{
    if (m_ctx.state.ResetInProgress) {
        // Unload by the end of the work.
        if (!isMinimized())
            m_form.SaveWindowPlacement();
        e->accept();
        return;
    }
    // The close box: the screen goes back where it came from and stays
    // loaded with its entries, so that no road is left without a screen.
    e->ignore();
    // An enabled Back means the user came from the general input data screen, so closing equals
    // Back. Otherwise the pay period screen is shown again without TakeOutsideEarnings or
    // outsideEarningsForward, so nothing typed here is passed on.
    if (cmdBack->isEnabled()) {
        cmdBack_Click();
    } else {
        m_ctx.screens.hide(ScreenName::OutsideEarnings);
        m_ctx.screens.show(ScreenName::CalculationBackPay);
    }
}
