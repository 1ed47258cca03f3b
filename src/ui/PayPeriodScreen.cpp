#include "ui/PayPeriodScreen.h"

#include "app/AppState.h"
#include "ui/UiAccess.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"
#include "common/QuoteSql.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "payperiods/PayPeriodModel.h"
#include "ui/UiEntryRules.h"
#include "ui/IdentificationScreen.h"
#include "ui/OutsideEarningsScreen.h"
#include "ui/UiRecordHistory.h"
#include "store/Database.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace
{

QLineEdit* makeBox(QWidget* parent, const QString& name, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QLineEdit* makeShowBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    return e;
}

QLabel* wrapLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// The rows' model without the columns the grid does not show.
class ShownColumns : public QSortFilterProxyModel
{
public:
    ShownColumns(QAbstractItemModel* rows, int leftOut, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_leftOut(leftOut)
    {
        setSourceModel(rows);
    }

protected:
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column != m_leftOut; }

private:
    int m_leftOut;
};

void setIfDifferent(QLineEdit* e, const QString& text)
{
    if (e->text() != text)
        e->setText(text);
}

} // namespace

PayPeriodScreen::PayPeriodScreen(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_calc(ctx.state, ctx.prompter)
{
    setObjectName(QStringLiteral("frmCalculationBackPay"));
    setWindowTitle(BackPayText::WindowTitle);
    setWindowIcon(UiArt::appIcon());

    m_model = new PayPeriodModel(m_ctx.state.PayPeriodRows, this);
    buildControls();

    m_calc.editLocking = true;
    m_calc.onChanged = [this] { mirror(); };
    m_calc.onRowsChanged = [this](int first) { m_model->refresh(first); };

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
    m_calc.load();
    m_model->refresh(-1);
    mirror();
}

PayPeriodScreen::~PayPeriodScreen()
{
    // The logic outlives no widget: its callbacks end here.
    m_calc.onChanged = nullptr;
    m_calc.onRowsChanged = nullptr;
}

void PayPeriodScreen::buildControls()
{
    auto* heading = UiArt::heading(QStringLiteral("Pay Period Data"), QStringLiteral("lblHeading"), 1.5, this);

    // The record's identification.
    ssnShownLabel = makeShowBox(this, QStringLiteral("lblSSN"));
    ssnIdLabel = makeShowBox(this, QStringLiteral("lblSSNID"));
    identifyNameLabel = makeShowBox(this, QStringLiteral("lblIdentifyName"));
    middleNameLabel = makeShowBox(this, QStringLiteral("lblMidName"));
    const QFontMetrics fm = fontMetrics();
    ssnShownLabel->setFixedWidth(fm.horizontalAdvance(QStringLiteral("000-00-00000")) + 16);
    ssnIdLabel->setFixedWidth(fm.horizontalAdvance(QStringLiteral("WW")) + 16);
    ssnIdLabel->setAlignment(Qt::AlignCenter);
    auto* ident = new QGridLayout;
    ident->setVerticalSpacing(2);
    const QStringList captions { QStringLiteral("SSN"), QStringLiteral("Code"), QStringLiteral("Name"),
        QStringLiteral("Middle") };
    const QList<QLineEdit*> idBoxes { ssnShownLabel, ssnIdLabel, identifyNameLabel, middleNameLabel };
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(captions[i], this);
        caption->setBuddy(idBoxes[i]);
        ident->addWidget(caption, 0, i);
        ident->addWidget(idBoxes[i], 1, i);
    }
    ident->setColumnStretch(2, 3);
    ident->setColumnStretch(3, 1);
    // The record's special notes as they were typed.
    notesBox = makeShowBox(this, QStringLiteral("txtNotes"));
    auto* notesRow = new QHBoxLayout;
    {
        auto* caption = new QLabel(QStringLiteral("Special Notes:"), this);
        caption->setBuddy(notesBox);
        notesRow->addWidget(caption);
        notesRow->addWidget(notesBox, 1);
    }

    // The bound boxes: 0..7 shown, 8..17 hidden.
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    const int amountWidth = fm.horizontalAdvance(QStringLiteral("0,000,000.000000")) + 16;
    for (int i = 0; i < 18; ++i) {
        periodBoxes[size_t(i)] = makeBox(this, QStringLiteral("txtBackPayCalc_%1").arg(i), 0);
        if (i >= 8)
            periodBoxes[size_t(i)]->setVisible(false);
    }
    QLineEdit** t = periodBoxes.data();
    t[Box::PayPeriod]->setFixedWidth(fm.horizontalAdvance(QStringLiteral("00000")) + 16);
    for (int i = 1; i <= 3; ++i)
        t[i]->setFixedWidth(dateWidth);
    for (int i = 4; i <= 7; ++i) {
        t[i]->setFixedWidth(amountWidth);
        t[i]->setAlignment(Qt::AlignRight);
    }
    outsideEarningsFactorBox = makeBox(this, QStringLiteral("txtOutsideEarningsFactor"), amountWidth);
    outsideEarningsFactorBox->setReadOnly(true);
    outsideEarningsFactorBox->setAlignment(Qt::AlignRight);

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    beginDateButton = makeButton(QStringLiteral("cmdBeginDate"), QStringLiteral("Begin Date"));
    endDateButton = makeButton(QStringLiteral("cmdEndDate"), QStringLiteral("End Date"));
    payDateButton = makeButton(QStringLiteral("cmdPayDate"), QStringLiteral("Pay Date"));

    auto* fields = new QGridLayout;
    m_fields = fields;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    int row = 0;
    {
        auto* periodRow = new QHBoxLayout;
        auto* caption = new QLabel(QStringLiteral("Pay Period #:"), this);
        caption->setBuddy(t[Box::PayPeriod]);
        periodRow->addWidget(caption);
        periodRow->addWidget(t[Box::PayPeriod]);
        periodRow->addSpacing(18);
        periodRow->addWidget(beginDateButton);
        periodRow->addWidget(t[Box::Starts]);
        periodRow->addSpacing(10);
        periodRow->addWidget(endDateButton);
        periodRow->addWidget(t[Box::Ends]);
        periodRow->addSpacing(10);
        periodRow->addWidget(payDateButton);
        periodRow->addWidget(t[Box::PayDate]);
        periodRow->addStretch();
        fields->addLayout(periodRow, row++, 0, 1, 2);
    }
    auto addAmount = [&](const QString& caption, QLineEdit* box) {
        auto* l = wrapLabel(this, caption);
        l->setBuddy(box);
        fields->addWidget(l, row, 0);
        fields->addWidget(box, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    addAmount(QStringLiteral("A - Total Gross Pay actually paid to employee for the pay period:"), t[Box::A]);
    addAmount(QStringLiteral("B - Corrected Total Gross Pay for the pay period:"), t[Box::B]);
    addAmount(QStringLiteral("C - Total Gross Back Pay for the pay period (B minus A):"), t[Box::C]);
    {
        auto* note = wrapLabel(this,
            QStringLiteral("If you have already calculated the difference between the actual "
                           "pay and corrected pay, you may leave A at zero and put the "
                           "correction amount in B."));
        note->setObjectName(QStringLiteral("lblNoteC"));
        QFont nf = note->font();
        nf.setItalic(true);
        note->setFont(nf);
        fields->addWidget(note, row++, 0, 1, 2);
    }
    addAmount(QStringLiteral("D - Adjusted Gross Back Pay : "), t[Box::D]);
    {
        auto* factorRow = new QHBoxLayout;
        auto* caption = new QLabel(
            QStringLiteral("(Total Gross Back Pay after reduction by the outside earnings factor of"), this);
        caption->setBuddy(outsideEarningsFactorBox);
        factorRow->addWidget(caption);
        factorRow->addWidget(outsideEarningsFactorBox);
        factorRow->addWidget(new QLabel(QStringLiteral("if applicable. )"), this));
        factorRow->addStretch();
        fields->addLayout(factorRow, row++, 0, 1, 2);
    }
    {
        beginDateLabel = new QLabel(this);
        beginDateLabel->setObjectName(QStringLiteral("lblBeginDate"));
        endDateLabel = new QLabel(this);
        endDateLabel->setObjectName(QStringLiteral("lblEndDate"));
        for (QLabel* l : { beginDateLabel, endDateLabel }) {
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setFixedWidth(dateWidth);
            l->setAlignment(Qt::AlignCenter);
            l->setMinimumHeight(t[Box::Starts]->sizeHint().height());
        }
        accrualButton = makeButton(QStringLiteral("cmdAccrual"), QStringLiteral("&Accrual Date"));
        auto* eRow = new QHBoxLayout;
        auto* caption
            = new QLabel(QStringLiteral("E - Final period of interest accrual following the last pay date:"), this);
        caption->setObjectName(QStringLiteral("lblFinalAccrual"));
        eRow->addWidget(caption);
        eRow->addWidget(beginDateLabel);
        eRow->addWidget(new QLabel(QStringLiteral("to"), this));
        eRow->addWidget(endDateLabel);
        eRow->addWidget(accrualButton);
        eRow->addStretch();
        fields->addLayout(eRow, row++, 0, 1, 2);
    }
    {
        // The payment date, when known, with the stop date checked against it.
        paymentDateBox = makeBox(this, QStringLiteral("txtPaymentDate"), dateWidth);
        paymentDateBox->installEventFilter(this);
        UiEntry::selectAllOnFocus(paymentDateBox);
        auto* caption = new QLabel(QStringLiteral("Pa&yment date of the interest, if known (MM/DD/YYYY):"), this);
        caption->setObjectName(QStringLiteral("lblPaymentDate"));
        caption->setBuddy(paymentDateBox);
        paymentDateCheckLabel = wrapLabel(this, QString());
        paymentDateCheckLabel->setObjectName(QStringLiteral("lblPaymentDateCheck"));
        auto* paymentRow = new QHBoxLayout;
        paymentRow->addWidget(caption);
        paymentRow->addWidget(paymentDateBox);
        paymentRow->addStretch();
        fields->addLayout(paymentRow, row++, 0, 1, 2);
        fields->addWidget(paymentDateCheckLabel, row++, 0, 1, 2);
        connect(paymentDateBox, &QLineEdit::textEdited, this, [this] {
            m_paymentDateTyped = true;
            m_paymentDateRefused.clear();
        });
        connect(paymentDateBox, &QLineEdit::editingFinished, this, &PayPeriodScreen::paymentDateFinished);
    }
    fields->setColumnMinimumWidth(0, 470);
    fields->setColumnStretch(0, 1);

    // Buttons beside the fields.
    backButton = makeButton(QStringLiteral("cmdBack"), QStringLiteral("<< &Back"));
    nextPayPeriodButton = makeButton(QStringLiteral("cmdNextPayPeriod"), QStringLiteral("Add &New Pay Period"));
    finalPayPeriodButton = makeButton(QStringLiteral("cmdFinalPayPeriod"), QStringLiteral("This is &Final Pay Period "));
    deleteButton = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete Record"));
    historyButton = makeButton(QStringLiteral("cmdHistory"), QStringLiteral("Hi&story"));
    returnToMainMenuButton = makeButton(QStringLiteral("cmdRtnMainMenu"), QStringLiteral("Cancel && &Return to Main Menu"));
    helpButton = makeButton(QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    const int buttonWidth = fm.horizontalAdvance(QStringLiteral("Cancel & Return to Main Menu")) + 40;
    for (QPushButton* b :
        { backButton, nextPayPeriodButton, finalPayPeriodButton, deleteButton, historyButton, returnToMainMenuButton, helpButton }) {
        b->setMinimumWidth(buttonWidth);
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* body = new QHBoxLayout;
    body->setSpacing(22);
    body->addLayout(fields, 1);
    body->addLayout(buttons);

    // The navigator "Review Records".
    Data1 = new QFrame(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* nav = new QHBoxLayout(Data1);
    nav->setContentsMargins(2, 2, 2, 2);
    nav->setSpacing(2);
    auto makeNav = [this](const QString& name, const QString& caption, const QString& tip) {
        auto* b = new QToolButton(Data1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(tip);
        b->setMinimumWidth(34);
        return b;
    };
    QToolButton* first = makeNav(QStringLiteral("cmdFirstRecord"), QStringLiteral("|<"), QStringLiteral("First"));
    QToolButton* previous
        = makeNav(QStringLiteral("cmdPreviousRecord"), QStringLiteral("<"), QStringLiteral("Previous"));
    QToolButton* next = makeNav(QStringLiteral("cmdNextRecord"), QStringLiteral(">"), QStringLiteral("Next"));
    QToolButton* last = makeNav(QStringLiteral("cmdLastRecord"), QStringLiteral(">|"), QStringLiteral("Last"));
    auto* navCaption = new QLabel(QStringLiteral("Review Records"), Data1);
    navCaption->setObjectName(QStringLiteral("lblData1Caption"));
    navCaption->setAlignment(Qt::AlignCenter);
    navCaption->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Review Records")) + 60);
    nav->addWidget(first);
    nav->addWidget(previous);
    nav->addWidget(navCaption, 1);
    nav->addWidget(next);
    nav->addWidget(last);

    // The grid.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // "Int Rate" (column 8 of the rows) is not shown: the grid's model
    // leaves it out, so that a screen reader, which reads the model's
    // columns, does not meet it either.
    constexpr int IntRateColumn = 8;
    DBGrid1->setModel(new ShownColumns(m_model, IntRateColumn, this));
    // The grid's column of a column of the rows.
    const auto gridColumn = [](int c) { return c < IntRateColumn ? c : c - 1; };
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(fm.height() + 8);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Column widths; "Int Rate" (8) is hidden.
    // Amounts show two to nine decimals; the running totals mostly nine.
    const int moneyWidth = fm.horizontalAdvance(QStringLiteral("00,000.00000")) + 14;
    const int totalWidth = fm.horizontalAdvance(QStringLiteral("000,000.000000000")) + 14;
    DBGrid1->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("0000")) + 16);
    for (int c = 1; c <= 3; ++c)
        DBGrid1->setColumnWidth(c, dateWidth);
    for (int c = 4; c <= 11; ++c)
        if (c != IntRateColumn)
            DBGrid1->setColumnWidth(gridColumn(c),
                qMax(c >= 9 ? totalWidth : moneyWidth, fm.horizontalAdvance(PayPeriodCaptions()[c]) + 16));
    int gridWidth = DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * DBGrid1->frameWidth() + 2;
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        gridWidth += DBGrid1->columnWidth(c);
    // All columns side by side when the display has the room; on a narrower
    // one (1024 pixels, or a larger one at 1.5x) the grid scrolls sideways
    // and the window still fits.
    {
        const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        const int room = display ? display->availableGeometry().width() - 2 * 18 - 40 : gridWidth;
        DBGrid1->setMinimumWidth(std::max(std::min(gridWidth, room), 480));
    }
    m_gridHeight = DBGrid1->horizontalHeader()->sizeHint().height() + 8 * (fm.height() + 8) + 4;
    DBGrid1->setFixedHeight(m_gridHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addLayout(ident);
    layout->addLayout(notesRow);
    layout->addLayout(body);
    layout->addWidget(Data1, 0, Qt::AlignHCenter);
    layout->addWidget(DBGrid1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Entry rules of the boxes.
    for (int i = 0; i < 8; ++i) {
        UiEntry::selectAllOnFocus(t[i]);
        UiEntry::onKeyTyped(t[i], [this] { m_calc.keyTyped(); });
    }
    UiEntry::onKeyTyped(outsideEarningsFactorBox, [this] { m_calc.keyTyped(); });
    for (int i = 0; i < 4; ++i) {
        t[i]->setFocusPolicy(Qt::ClickFocus);
        UiEntry::redirectFocus(t[i], t[Box::A]);
    }
    outsideEarningsFactorBox->setFocusPolicy(Qt::ClickFocus);
    UiEntry::redirectFocus(outsideEarningsFactorBox, t[Box::A]);
    t[Box::A]->installEventFilter(this);
    t[Box::B]->installEventFilter(this);
    for (int i = 0; i < 18; ++i)
        connect(t[i], &QLineEdit::textEdited, this, [this, i](const QString& text) { m_calc.setField(i, text); });
    connect(outsideEarningsFactorBox, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_calc.setFactorBox(text); });

    // Screen order: the amounts and the accrual date down the left, the
    // buttons down the right, then the navigator. The date buttons only
    // caption their boxes: Tab passes them by.
    for (QPushButton* b : { beginDateButton, endDateButton, payDateButton })
        b->setFocusPolicy(Qt::NoFocus);
    // C and D are shown, not typed: Tab passes them by, a click still
    // reaches them (to copy a figure).
    for (int i = 6; i <= 7; ++i) {
        t[i]->setReadOnly(true);
        t[i]->setFocusPolicy(Qt::ClickFocus);
    }
    // The grid takes the focus last; the arrow keys walk its cells.
    DBGrid1->setFocusPolicy(Qt::StrongFocus);
    DBGrid1->setTabKeyNavigation(false);
    UiKeys::setTabOrder({ t[Box::A], t[Box::B], accrualButton, paymentDateBox, backButton, nextPayPeriodButton, finalPayPeriodButton,
        deleteButton, historyButton, returnToMainMenuButton, helpButton, first, previous, next, last, DBGrid1 });
    nameControls();
    // Enter: Add New Pay Period while a new record is entered, Recalculate
    // Interest on the edit screen (where the first is hidden).
    nextPayPeriodButton->setDefault(true);
    UiKeys::setDefaultButton(this, [this] { return nextPayPeriodButton->isVisible() ? nextPayPeriodButton : finalPayPeriodButton; });
    // Escape: the return button when that stores nothing (see escapeKey).
    UiKeys::setEscapeAction(this, [this] { escapeKey(); });

    // Handlers.
    connect(nextPayPeriodButton, &QPushButton::clicked, this, &PayPeriodScreen::nextPayPeriodClicked);
    connect(finalPayPeriodButton, &QPushButton::clicked, this, &PayPeriodScreen::finalPayPeriodClicked);
    connect(accrualButton, &QPushButton::clicked, this, &PayPeriodScreen::accrualClicked);
    connect(returnToMainMenuButton, &QPushButton::clicked, this, &PayPeriodScreen::returnToMainMenuClicked);
    connect(deleteButton, &QPushButton::clicked, this, &PayPeriodScreen::deleteClicked);
    connect(historyButton, &QPushButton::clicked, this, [this] {
        ShowRecordHistory(this, m_ctx.state.DatabasePath, m_ctx.state.CurrentSSN, m_ctx.state.CurrentSSNId);
    });
    connect(backButton, &QPushButton::clicked, this, &PayPeriodScreen::backClicked);
    connect(helpButton, &QPushButton::clicked, this, &PayPeriodScreen::helpClicked);
    connect(first, &QToolButton::clicked, this, &PayPeriodScreen::moveFirst);
    connect(previous, &QToolButton::clicked, this, &PayPeriodScreen::movePrevious);
    connect(next, &QToolButton::clicked, this, &PayPeriodScreen::moveNext);
    connect(last, &QToolButton::clicked, this, &PayPeriodScreen::moveLast);
    // The date buttons only caption their boxes.
}

void PayPeriodScreen::nameControls()
{
    QLineEdit** t = periodBoxes.data();
    UiAccess::name(ssnShownLabel, QStringLiteral("SSN"));
    UiAccess::name(ssnIdLabel, QStringLiteral("Additional code"));
    UiAccess::name(identifyNameLabel, QStringLiteral("Name"));
    UiAccess::name(middleNameLabel, QStringLiteral("Middle name"));
    UiAccess::name(t[Box::PayPeriod], QStringLiteral("Pay period number"));
    UiAccess::name(t[Box::Starts], QStringLiteral("Begin date of the pay period"));
    UiAccess::name(t[Box::Ends], QStringLiteral("End date of the pay period"));
    UiAccess::name(t[Box::PayDate], QStringLiteral("Pay date of the pay period"));
    // A's name tells the period shown (mirror), its description what A is.
    UiAccess::name(t[Box::A], QStringLiteral("A, total gross actually paid"), QStringLiteral("A, total gross actually paid"));
    UiAccess::name(t[Box::B], QStringLiteral("B, corrected total gross"),
        QStringLiteral("Corrected total gross pay for the pay period"));
    UiAccess::name(t[Box::C], QStringLiteral("C, total gross back pay"),
        QStringLiteral("Total gross back pay for the pay period, B minus A"));
    UiAccess::name(t[Box::D], QStringLiteral("D, adjusted gross back pay"),
        QStringLiteral("Total gross back pay after reduction by the outside earnings factor, if applicable"));
    UiAccess::name(outsideEarningsFactorBox, QStringLiteral("Outside earnings factor"));
    UiAccess::name(beginDateLabel, QStringLiteral("E, final accrual begins"));
    UiAccess::name(endDateLabel, QStringLiteral("E, final accrual ends"));
    UiAccess::name(DBGrid1, QStringLiteral("Pay periods of the record"));
    UiAccess::name(Data1, QStringLiteral("Review Records"));
    UiAccess::name(notesBox, QStringLiteral("Special notes"));
    UiAccess::name(paymentDateBox, QStringLiteral("Payment date of the interest"));
}

QString PayPeriodScreen::shownText(int box) const
{
    const QString& text = m_calc.boxText[box];
    if (box >= Box::Starts && box <= Box::PayDate)
        return maskedDateText(text);
    if (box >= Box::A && box <= Box::D) {
        // Typed as plain digits; shown separated once the clerk has left the
        // box (a message box over the window does not leave it). The bound
        // text, which the figures are read from, stays plain.
        const QLineEdit* e = periodBoxes[box];
        if (focusWidget() == e && !e->isReadOnly())
            return text;
        return moneyBoxText(text);
    }
    return text;
}

void PayPeriodScreen::mirror()
{
    const BackPayCalc& c = m_calc;
    // The period's dates shown as every date of the program is, MM/DD/YYYY
    // (the boxes take no typing).
    for (int i = 0; i < 18; ++i)
        setIfDifferent(periodBoxes[i], shownText(i));
    // The factor as the outside earnings screen shows it, to nine decimals.
    const std::optional<double> factor = readLocaleNumber(c.outsideEarningsFactorBox);
    setIfDifferent(
        outsideEarningsFactorBox, factor ? formatMask(*factor, BackPayText::FactorMask) : c.outsideEarningsFactorBox);
    setIfDifferent(ssnShownLabel, c.ssnShownLabel);
    setIfDifferent(ssnIdLabel, c.ssnIdLabel);
    setIfDifferent(identifyNameLabel, c.identifyNameLabel);
    setIfDifferent(middleNameLabel, c.middleNameLabel);
    // The period shown, told with A, where the focus stays (its dates as the
    // boxes just above show them).
    const QLineEdit* const* t = periodBoxes.data();
    const QString period = QStringLiteral("Pay period %1, %2 to %3, pay date %4")
                               .arg(t[Box::PayPeriod]->text(), t[Box::Starts]->text(), t[Box::Ends]->text(),
                                   t[Box::PayDate]->text());
    if (periodBoxes[Box::A]->accessibleName() != period) {
        periodBoxes[Box::A]->setAccessibleName(period);
        // Told to a running screen reader, which says the new name of the
        // box that has the focus.
        QAccessibleEvent e(periodBoxes[Box::A], QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
    }
    beginDateLabel->setText(c.beginDateLabel);
    endDateLabel->setText(c.endDateLabel);
    // The notes are stored with their apostrophes doubled; shown as typed.
    setIfDifferent(notesBox, UnquoteSql(c.boxText[Box::Note]));
    // What the clerk is typing stays until it is taken or refused.
    if (!m_paymentDateTyped)
        setIfDifferent(paymentDateBox, m_calc.paymentDateText());
    paymentDateBox->setReadOnly(c.viewOnly);
    const QString check = m_calc.paymentDateCheckText();
    paymentDateCheckLabel->setText(check);
    paymentDateCheckLabel->setVisible(!check.isEmpty());
    fitGridToFinding();
    paymentDateBox->setAccessibleDescription(check);
    // A record open for viewing only: the boxes take no text and the buttons
    // that would change the record are off; the window title says why.
    for (QLineEdit* box : periodBoxes)
        box->setReadOnly(c.viewOnly);
    // C and D follow from A, B and the factor: never typed into.
    periodBoxes[Box::C]->setReadOnly(true);
    periodBoxes[Box::D]->setReadOnly(true);
    setWindowTitle(c.viewOnly ? BackPayText::WindowTitle + BackPayText::ViewOnlyMark : BackPayText::WindowTitle);
    accrualButton->setEnabled(c.accrualButtonEnabled && !c.viewOnly);
    backButton->setEnabled(c.backButtonEnabled && !c.viewOnly);
    nextPayPeriodButton->setEnabled(c.nextPayPeriodButtonEnabled && !c.viewOnly);
    finalPayPeriodButton->setEnabled(!c.viewOnly);
    deleteButton->setEnabled(!c.viewOnly);
    beginDateButton->setEnabled(c.dateButtonsEnabled);
    endDateButton->setEnabled(c.dateButtonsEnabled);
    payDateButton->setEnabled(c.dateButtonsEnabled);
    Data1->setVisible(c.navigatorVisible);
    if (!c.finalPayPeriodButtonCaption.isEmpty())
        finalPayPeriodButton->setText(c.finalPayPeriodButtonCaption);
    if (!c.returnToMainMenuButtonCaption.isEmpty())
        returnToMainMenuButton->setText(c.returnToMainMenuButtonCaption);
    if (auto* id = qobject_cast<IdentificationScreen*>(m_ctx.screens.widget(ScreenName::IdInfo)))
        id->setSaveEnabled(c.identificationSaveEnabled);
}

template <class F> void PayPeriodScreen::runAction(F&& f, bool busy)
{
    if (m_inAction || m_unloaded)
        return;
    m_inAction = true;
    m_faultShown = false;
    {
        std::optional<UiEntry::BusyScreen> guard;
        if (busy)
            guard.emplace(this, m_ctx.prompter);
        try {
            f();
        } catch (const DbError& e) {
            // The logic has rolled the action back; the screen stays.
            UiEntry::showDbError(m_ctx.prompter, e);
        }
    }
    m_inAction = false;
    if (m_unloaded)
        return;
    mirror();
    // A refusal that names a period's amount: the clerk lands on it.
    if (m_calc.faultBox >= 0 && m_calc.faultBox < Box::Count) {
        QLineEdit* box = periodBoxes[m_calc.faultBox];
        m_calc.faultBox = -1;
        m_faultShown = true;
        if (isVisible() && box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
    }
}

void PayPeriodScreen::formActivate()
{
    if (m_inAction || m_unloaded || !isVisible() || !m_calc.isLoaded())
        return;
    m_inAction = true;
    try {
        m_calc.activate();
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
    m_inAction = false;
    mirror();
}

void PayPeriodScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    fitGridToFinding();
    formActivate();
    if (periodBoxes[Box::A]->isEnabled() && !focusWidget())
        periodBoxes[Box::A]->setFocus(Qt::OtherFocusReason);
}

void PayPeriodScreen::fitGridToFinding()
{
    int taken = 0;
    if (!paymentDateCheckLabel->isHidden()) {
        if (!m_fields->geometry().isValid() && layout())
            layout()->activate();
        const int width = m_fields->geometry().width();
        if (width > 0)
            taken = paymentDateCheckLabel->heightForWidth(width) + m_fields->verticalSpacing();
    }
    // At least the header and three rows stay.
    const int least = DBGrid1->horizontalHeader()->sizeHint().height() + 3 * (DBGrid1->fontMetrics().height() + 8) + 4;
    const int height = std::max(m_gridHeight - taken, least);
    if (DBGrid1->height() != height || DBGrid1->minimumHeight() != height)
        DBGrid1->setFixedHeight(height);
}

void PayPeriodScreen::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}

bool PayPeriodScreen::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the payment date box takes the date, and presses no button.
    if (watched == paymentDateBox && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            paymentDateFinished();
            return true;
        }
    }
    // LostFocus of A and B; leaving the window for another one is not
    // leaving the box.
    if (e->type() == QEvent::FocusOut && !m_inAction && !m_unloaded) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            if (watched == periodBoxes[Box::A])
                m_calc.leaveAmount(4);
            else if (watched == periodBoxes[Box::B])
                m_calc.leaveAmount(5);
        }
    }
    // Into A or B the amount comes plain, to be typed over; out of it, as
    // every amount is shown.
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        && (watched == periodBoxes[Box::A] || watched == periodBoxes[Box::B]))
        setIfDifferent(static_cast<QLineEdit*>(watched), shownText(watched == periodBoxes[Box::A] ? Box::A : Box::B));
    return QWidget::eventFilter(watched, e);
}

void PayPeriodScreen::nextPayPeriodClicked()
{
    runAction([this] { m_calc.addNewPayPeriod(); });
    focusPeriod();
}

void PayPeriodScreen::focusPeriod()
{
    // The clerk types the period's A next; its name tells the period. After
    // a refusal the focus stays on the box at fault.
    if (m_faultShown || m_unloaded || !isVisible() || !periodBoxes[Box::A]->isEnabled())
        return;
    periodBoxes[Box::A]->setFocus(Qt::OtherFocusReason);
    periodBoxes[Box::A]->selectAll();
}

void PayPeriodScreen::keyPressEvent(QKeyEvent* e)
{
    // PgUp and PgDn (with Ctrl too) from any box: the period before or after.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier) && Data1->isVisible()) {
        if (e->key() == Qt::Key_PageUp)
            movePrevious();
        else
            moveNext();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PayPeriodScreen::escapeKey()
{
    // Escape stores nothing. A new record being entered is cancelled as by
    // "Cancel & Return" (which asks before it deletes); a record opened
    // unchanged is left as by the return button, which then writes and asks
    // nothing. A change typed or a factor not yet recalculated keeps the
    // screen: the return button would store it.
    if (m_inAction || m_unloaded)
        return;
    const bool cancelRole = m_calc.returnToMainMenuButtonCaption == BackPayText::CancelCaption;
    const bool unchanged = m_calc.viewOnly
        || (!m_calc.AmountsChanged && !m_calc.FactorChanged && !m_calc.hasPendingEdits());
    if (cancelRole || unchanged)
        returnToMainMenuClicked();
    else
        m_ctx.prompter.beep();
}

void PayPeriodScreen::finalPayPeriodClicked()
{
    runAction([this] { m_calc.finalPayPeriod(); });
}

void PayPeriodScreen::accrualClicked()
{
    runAction([this] { m_calc.accrualDate(); });
}

void PayPeriodScreen::returnToMainMenuClicked()
{
    // A payment date typed and not yet taken (the button reached by its
    // key): taken first. One just refused (as the click took the focus from
    // its box) keeps the screen without a second message.
    if (m_paymentDateTyped) {
        if (m_paymentDateRefused != paymentDateBox->text())
            paymentDateFinished();
        if (m_paymentDateTyped)
            return;
    }
    runAction([this] {
        if (m_calc.returnToMainMenu() == BackPayCalc::Exit::Left)
            leaveToMainMenu();
    });
}

void PayPeriodScreen::paymentDateFinished()
{
    if (!m_paymentDateTyped || m_inAction || m_unloaded)
        return;
    bool taken = false;
    runAction([&] { taken = m_calc.paymentDateEntered(paymentDateBox->text()); }, false);
    if (taken) {
        m_paymentDateTyped = false;
        mirror();
        return;
    }
    // Refused: the clerk corrects it in the box.
    m_paymentDateRefused = paymentDateBox->text();
    if (!m_unloaded) {
        paymentDateBox->setFocus(Qt::OtherFocusReason);
        paymentDateBox->selectAll();
    }
}

void PayPeriodScreen::offerRecalculation()
{
    bool yes = false;
    runAction([&] { yes = m_calc.askToRecalculate(); }, false);
    if (yes)
        finalPayPeriodClicked();
}

void PayPeriodScreen::deleteClicked()
{
    runAction([this] {
        if (m_calc.deleteRecord() == BackPayCalc::Exit::Left)
            leaveToMainMenu();
    });
}

void PayPeriodScreen::backClicked()
{
    m_ctx.screens.show(ScreenName::OutsideEarnings);
    if (auto* oe = qobject_cast<OutsideEarningsScreen*>(m_ctx.screens.widget(ScreenName::OutsideEarnings)))
        oe->shownByPayPeriodScreen();
}

void PayPeriodScreen::helpClicked()
{
    m_ctx.state.HelpCaller = 1;
    m_ctx.screens.show(ScreenName::Help);
}

void PayPeriodScreen::moveFirst()
{
    runAction([this] { m_calc.moveFirst(); }, false);
    focusPeriod();
}

void PayPeriodScreen::movePrevious()
{
    runAction([this] { m_calc.movePrevious(); }, false);
    focusPeriod();
}

void PayPeriodScreen::moveNext()
{
    runAction([this] { m_calc.moveNext(); }, false);
    focusPeriod();
}

void PayPeriodScreen::moveLast()
{
    runAction([this] { m_calc.moveLast(); }, false);
    focusPeriod();
}

void PayPeriodScreen::outsideEarningsForward()
{
    runAction([this] { m_calc.applyOutsideEarningsFactor(); });
}

void PayPeriodScreen::leaveToMainMenu()
{
    // The reset unloads this screen too; its unload writes what is pending
    // (nothing after a delete).
    ResetAppState(m_ctx);
    m_ctx.screens.show(ScreenName::MainPage);
    m_ctx.state.ResetInProgress = false;
}

void PayPeriodScreen::unloadNow()
{
    m_unloaded = true;
    try {
        m_calc.unload();
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
    if (!isMinimized())
        m_form.SaveWindowPlacement();
}

void PayPeriodScreen::closeEvent(QCloseEvent* e)
{
    if (m_unloaded) {
        e->accept();
        return;
    }
    if (m_ctx.state.ResetInProgress) {
        // Unloaded by the end of the work: the return handling stands aside.
        unloadNow();
        e->accept();
        return;
    }
    // The close box acts as the return button; the screen closes only when
    // that ends the work (ResetAppState then unloads it).
    e->ignore();
    QMetaObject::invokeMethod(this, &PayPeriodScreen::returnToMainMenuClicked, Qt::QueuedConnection);
}
