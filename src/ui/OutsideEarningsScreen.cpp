/*
 * Collects two totals and shows the factor worked out from them, refreshed at each change of
 * either text. Leaving a box may rewrite its amount in money form, but only where the factor stays
 * the same. Forward checks the totals, puts them into the shared state, shows the pay period
 * screen and tells it to apply the factor. Back and the close box hide this window instead of
 * unloading it, so the entries survive. Whether the Back button is enabled records which screen
 * the user came from, and closeEvent relies on that.
 */
#include "ui/OutsideEarningsScreen.h"

#include "core/engine/RecordEngine.h"

#include "app/AppState.h"
#include "ui/UiAccess.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"
#include "ui/PayPeriodScreen.h"
#include "core/text/Numbers.h"
#include "setup/RecordSetup.h"
#include "ui/UiEntryRules.h"
#include "ui/GeneralInputScreen.h"
#include "store/Database.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The window is a plain QWidget with dialog flags, not a QDialog, so it has no handling of Enter
// and Escape of its own; the UiKeys calls below supply both. No total is filled in here, so the
// factor box stays empty until the first change of a text.
OutsideEarningsScreen::OutsideEarningsScreen(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    const QString title = QStringLiteral("Outside Earnings During an Erroneous Separation");
    setObjectName(QStringLiteral("frmOutsideEarnings"));
    setWindowTitle(title);
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(title, QStringLiteral("lblHeading"), 1.4, this);

    auto* informationLabel = new QLabel(
        QStringLiteral("Provide the requested information below in the case of an employee who was determined to have "
                       "been erroneously separated and who had earnings from other employment undertaken to replace "
                       "the employment from which the employee was erroneously separated."),
        this);
    informationLabel->setObjectName(QStringLiteral("lblInformation"));
    informationLabel->setWordWrap(true);

    totalGrossBackPayOwedBox = new QLineEdit(this);
    totalGrossBackPayOwedBox->setObjectName(QStringLiteral("txtTotalGrossBackPayOwed"));
    totalOutsideEarningsBox = new QLineEdit(this);
    totalOutsideEarningsBox->setObjectName(QStringLiteral("txtTotalOutsideEarnings"));
    outsideEarningsFactorBox = new QLineEdit(this);
    outsideEarningsFactorBox->setObjectName(QStringLiteral("txtOutsideEarningsFactor"));
    outsideEarningsFactorBox->setReadOnly(true);
    // Shown, not typed: Tab passes it by, a click goes on to the first entry.
    outsideEarningsFactorBox->setFocusPolicy(Qt::ClickFocus);
    // The width comes from a sample number in the box's own font plus 16 pixels for frame and
    // margins, so it follows the font in use. The three boxes share it and line up in both grids.
    const int boxWidth
        = outsideEarningsFactorBox->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000.000000")) + 16;
    for (QLineEdit* e : { totalGrossBackPayOwedBox, totalOutsideEarningsBox, outsideEarningsFactorBox }) {
        e->setFixedWidth(boxWidth);
        e->setAlignment(Qt::AlignRight);
    }
    UiEntry::selectAllOnFocus(totalGrossBackPayOwedBox);
    UiEntry::selectAllOnFocus(totalOutsideEarningsBox);
    UiEntry::redirectFocus(outsideEarningsFactorBox, totalGrossBackPayOwedBox);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        // The buddy ties the caption to its box, which gives assistive tools a name for the box.
        l->setBuddy(buddy);
        return l;
    };
    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(14);
    totals->addWidget(label(QStringLiteral("Total gross back pay owed during the period of erroneous separation"),
                          totalGrossBackPayOwedBox),
        0, 0);
    totals->addWidget(totalGrossBackPayOwedBox, 0, 1);
    totals->addWidget(label(QStringLiteral("Total outside earnings during the period of erroneous separation"),
                          totalOutsideEarningsBox),
        1, 0);
    totals->addWidget(totalOutsideEarningsBox, 1, 1);
    totals->setColumnStretch(0, 1);

    auto* info2Label = new QLabel(
        QStringLiteral("This information is used to compute the outside earnings factor, which is multiplied by the "
                       "gross back pay in each pay period during the erroneous separation to determine the adjusted "
                       "gross back pay that will be used in computing interest payments."),
        this);
    info2Label->setObjectName(QStringLiteral("lblInfo2"));
    info2Label->setWordWrap(true);

    auto* factorRow = new QGridLayout;
    factorRow->setHorizontalSpacing(14);
    auto* factorLabel = label(
        QStringLiteral("Based on the data you provided, the outside earnings factor is:"), outsideEarningsFactorBox);
    QFont bf = factorLabel->font();
    bf.setBold(true);
    factorLabel->setFont(bf);
    factorRow->addWidget(factorLabel, 0, 0);
    factorRow->addWidget(outsideEarningsFactorBox, 0, 1);
    factorRow->setColumnStretch(0, 1);

    backButton = new QPushButton(QStringLiteral("<< &Back"), this);
    backButton->setObjectName(QStringLiteral("cmdBack"));
    auto* forwardButton = new QPushButton(QStringLiteral("&Forward >>"), this);
    forwardButton->setObjectName(QStringLiteral("cmdForward"));
    auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backButton);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(forwardButton);
    for (QPushButton* b : { backButton, forwardButton, helpButton }) {
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 14, 22, 16);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(informationLabel);
    layout->addLayout(totals);
    layout->addWidget(info2Label);
    layout->addLayout(factorRow);
    layout->addLayout(buttons);
    setMinimumWidth(620);
    // The window is held at the layout's size hint and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UiKeys::setTabOrder({ totalGrossBackPayOwedBox, totalOutsideEarningsBox, backButton, helpButton, forwardButton });
    // Enter in a box goes Forward. Escape leaves as the close box does: Back,
    // or, come from the pay period screen, back to it without the factor.
    UiKeys::setDefaultButton(this, forwardButton);
    UiKeys::setEscapeAction(this, [this] { close(); });

    // textChanged, unlike textEdited, is also emitted when code sets the text. The factor
    // therefore follows every unblocked change, and showAsMoney has to block the signal for its
    // own rewrite.
    connect(totalGrossBackPayOwedBox, &QLineEdit::textChanged, this, &OutsideEarningsScreen::entryChanged);
    connect(totalOutsideEarningsBox, &QLineEdit::textChanged, this, &OutsideEarningsScreen::entryChanged);
    // editingFinished comes on Enter or when the box loses the focus, so an amount is not
    // reformatted while it is being typed. Each connection captures its own box.
    for (QLineEdit* total : { totalGrossBackPayOwedBox, totalOutsideEarningsBox })
        connect(total, &QLineEdit::editingFinished, this, [this, total] { showAsMoney(total); });
    connect(forwardButton, &QPushButton::clicked, this, &OutsideEarningsScreen::forwardClicked);
    connect(backButton, &QPushButton::clicked, this, &OutsideEarningsScreen::backClicked);
    connect(helpButton, &QPushButton::clicked, this, &OutsideEarningsScreen::helpClicked);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

// Works from the raw texts of both boxes, so it also runs on half-typed amounts; the range check
// waits until Forward.
void OutsideEarningsScreen::entryChanged()
{
    outsideEarningsFactorBox->setText(
        OutsideEarningsFactorText(totalGrossBackPayOwedBox->text(), totalOutsideEarningsBox->text()));
    // The factor box takes no focus: the box being typed in tells it.
    const QString told = QStringLiteral("Outside earnings factor ") + outsideEarningsFactorBox->text();
    UiAccess::announce(totalGrossBackPayOwedBox, told);
    UiAccess::announce(totalOutsideEarningsBox, told);
}

// Tries the money form of one total and keeps it only if the factor text comes out the same. For
// example, 1234.5 becomes 1,234.50 when both give the factor now shown; otherwise the box keeps
// what was typed.
void OutsideEarningsScreen::showAsMoney(QLineEdit* total)
{
    const QString shown = moneyBoxText(total->text());
    if (shown == total->text())
        return;
    // The digits stay, so the totals read the same; the factor's own reading
    // is asked too, so that no way of writing a number gives another factor.
    const bool gross = total == totalGrossBackPayOwedBox;
    // The new form stands in for this box's text only; the other total is read as it is. Comparing
    // the result with the factor box works because entryChanged has kept that box up to date.
    const QString factorShown = gross ? OutsideEarningsFactorText(shown, totalOutsideEarningsBox->text())
                                      : OutsideEarningsFactorText(totalGrossBackPayOwedBox->text(), shown);
    if (factorShown != outsideEarningsFactorBox->text())
        return;
    // The factor box already shows this factor: nothing to work out or tell.
    const QSignalBlocker quiet(total);
    total->setText(shown);
}

// The disabled button is also the mark that closeEvent reads to return to the pay period screen.
// Nothing in this class enables it again, so the mark lasts as long as this window object does.
void OutsideEarningsScreen::shownByPayPeriodScreen()
{
    backButton->setEnabled(false);
}

// Checks the gross total first and stops at the first refusal, so the user gets one message at a
// time even when both totals are wrong.
bool OutsideEarningsScreen::totalsAccepted()
{
    // The totals are amounts like A and B: a text that is no number, or one
    // below 0 or beyond the largest amount, would give a factor that means
    // nothing (or raise the back pay); an empty box is 0, no factor.
    for (const auto& [box, name] : { std::pair { totalGrossBackPayOwedBox, QStringLiteral("total gross back pay owed") },
             std::pair { totalOutsideEarningsBox, QStringLiteral("total outside earnings") } }) {
        // A result that tests false means the rule has no objection to the amount.
        if (!AmountRule(ReadAmountEntry(box->text())))
            continue;
        m_ctx.prompter.message(QStringLiteral("The %1 must be an amount from 0 to 999,999,999.99, such as 12,345.67.")
                                   .arg(name),
            QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        box->setFocus(Qt::OtherFocusReason);
        // Selected explicitly, since a box that already has the focus gets no new focus event; the
        // next key then replaces the refused text.
        box->selectAll();
        return false;
    }
    return true;
}

// The order matters: check, hide, store the totals, show, apply. A refused total returns before
// anything has been hidden or stored.
void OutsideEarningsScreen::forwardClicked()
{
    if (!totalsAccepted())
        return;
    m_ctx.screens.hide(ScreenName::OutsideEarnings);
    // The totals must be in the shared state before the next screen is shown, because showing it
    // may create it, and its constructor loads from that state.
    TakeOutsideEarnings(m_ctx.state, totalGrossBackPayOwedBox->text(), totalOutsideEarningsBox->text());
    try {
        m_ctx.screens.show(ScreenName::CalculationBackPay);
    } catch (const DbError& e) {
        // The pay period screen could not open the database: back here.
        UiEntry::showDbError(m_ctx.prompter, e);
        m_ctx.screens.show(ScreenName::OutsideEarnings);
        return;
    }
    // The cast gives null when no such screen is loaded, and the step is then skipped. The call
    // comes after the show so that the pay period screen has finished loading before it applies
    // the factor.
    if (auto* pay = qobject_cast<PayPeriodScreen*>(m_ctx.screens.widget(ScreenName::CalculationBackPay)))
        pay->outsideEarningsForward();
}

// Neither checks the totals nor passes them to the shared state; they simply stay in the boxes of
// the hidden window. The general input screen is told where the user came from once it is shown.
void OutsideEarningsScreen::backClicked()
{
    m_ctx.screens.hide(ScreenName::OutsideEarnings);
    m_ctx.screens.show(ScreenName::GeneralInputData);
    if (auto* general = qobject_cast<GeneralInputScreen*>(m_ctx.screens.widget(ScreenName::GeneralInputData)))
        general->shownByOutsideEarnings();
}

void OutsideEarningsScreen::helpClicked()
{
    // Set before the help screen is shown, so the value is already there when it appears. The pay
    // period screen stores 1 in the same field.
    m_ctx.state.HelpCaller = 4;
    m_ctx.screens.show(ScreenName::Help);
}

void OutsideEarningsScreen::closeEvent(QCloseEvent* e)
{
    // This test has to come first. During a reset the close must be accepted; otherwise the window
    // would refuse to unload and would bring up another screen in the middle of the reset.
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
    // An enabled Back button means the user came from the general input screen, so closing does
    // the same as Back. A disabled one means the pay period screen, which is shown again without
    // taking the totals or applying a factor.
    if (backButton->isEnabled()) {
        backClicked();
    } else {
        m_ctx.screens.hide(ScreenName::OutsideEarnings);
        m_ctx.screens.show(ScreenName::CalculationBackPay);
    }
}
