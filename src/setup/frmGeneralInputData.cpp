/*
 * Collects the pay period, interest stop and payment dates of a new record and passes them on as
 * typed text. Both answers to the question run goOn, which calls validate; ValidateGeneralInput
 * judges the texts, sets the values in the shared AppState and may name a date box to return to.
 * Only after that passes is the next screen shown and this one hidden. The window is kept between
 * visits, so its boxes hold their text. Back works from shownByIdentification until goOn has
 * succeeded.
 */
#include "setup/frmGeneralInputData.h"

#include "app/AppState.h"
#include "app/UiAccess.h"
#include "app/UiArt.h"
#include "app/UiKeyboard.h"
#include "app/UiScreens.h"
#include "rates/RateCoverage.h"
#include "setup/RecordSetup.h"
#include "setup/UiEntryRules.h"
#include "store/Database.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// A line edit used for display: read-only, skipped by Tab and by clicks, and tinted like the
// window. The width is half of minChars capital Ms plus 20 pixels, so 40 characters ask for the
// width of 20 Ms plus 20.
QLineEdit* makeShowBox(QWidget* parent, const QString& name, int minChars)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(minChars, QLatin1Char('M'))) / 2 + 20);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    return e;
}

// Word wrap lets a long caption take several lines instead of widening the window; the buddy ties
// the caption to its entry.
QLabel* wrapLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmGeneralInputData::frmGeneralInputData(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmGeneralInputData"));
    setWindowTitle(QStringLiteral("General Input Data"));
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(QStringLiteral("General Input Data"), QStringLiteral("lblHeading"), 1.5, this);

    // The record's identification.
    lblSSN = makeShowBox(this, QStringLiteral("lblSSN"), 12);
    lblSSNID = makeShowBox(this, QStringLiteral("lblSSNID"), 3);
    lblIdentifyName = makeShowBox(this, QStringLiteral("lblIdentifyName"), 40);
    lblMidName = makeShowBox(this, QStringLiteral("lblMidName"), 16);
    auto* ident = new QGridLayout;
    ident->setVerticalSpacing(2);
    const QStringList captions { QStringLiteral("SSN"), QStringLiteral("Code"), QStringLiteral("Name"),
        QStringLiteral("Middle") };
    // Same order as captions above and spokenCaptions further down. The loops pair them by index
    // and count to 4, so a box added here needs an entry in both lists and a new loop limit.
    const QList<QLineEdit*> boxes { lblSSN, lblSSNID, lblIdentifyName, lblMidName };
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(captions[i], this);
        caption->setBuddy(boxes[i]);
        ident->addWidget(caption, 0, i);
        ident->addWidget(boxes[i], 1, i);
    }
    ident->setColumnStretch(2, 3);
    ident->setColumnStretch(3, 1);

    // Entries.
    txtDaysInPayPeriod = new QLineEdit(QStringLiteral("14"), this);
    txtDaysInPayPeriod->setObjectName(QStringLiteral("txtDaysInPayPeriod"));
    // Of the entries, this one alone refuses non-digit keys. The others take whatever is typed,
    // and their text is first judged when Yes or No runs validate.
    UiEntry::digitsOnly(txtDaysInPayPeriod, m_ctx.prompter);
    txtDaysBetween = new QLineEdit(this);
    txtDaysBetween->setObjectName(QStringLiteral("txtDaysBetween"));
    txtCalendar1 = new QLineEdit(this);
    txtCalendar1->setObjectName(QStringLiteral("txtCalendar1"));
    txtCalendar2 = new QLineEdit(this);
    txtCalendar2->setObjectName(QStringLiteral("txtCalendar2"));
    txtCalendar3 = new QLineEdit(this);
    txtCalendar3->setObjectName(QStringLiteral("txtCalendar3"));
    // Measured on eleven characters, one more than the ten of MM/DD/YYYY, so a full date does not
    // scroll in its box.
    const int boxWidth = txtCalendar1->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QLineEdit* e : { txtDaysInPayPeriod, txtDaysBetween, txtCalendar1, txtCalendar2, txtCalendar3 }) {
        e->setFixedWidth(boxWidth);
        UiEntry::selectAllOnFocus(e);
    }
    // Three buttons of one caption, each with an access key of its own
    // (Alt+C, Alt+A, Alt+L, top to bottom).
    auto makeCalendarButton = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* cmdCalendar = makeCalendarButton(QStringLiteral("cmdCalendar"), QStringLiteral("&Calendar"));
    QPushButton* cmdCalendar2 = makeCalendarButton(QStringLiteral("cmdCalendar2"), QStringLiteral("C&alendar"));
    QPushButton* cmdCalendar3 = makeCalendarButton(QStringLiteral("cmdCalendar3"), QStringLiteral("Ca&lendar"));

    auto* framEntries = new QGroupBox(this);
    framEntries->setObjectName(QStringLiteral("framEntries"));
    auto* entries = new QGridLayout(framEntries);
    entries->setHorizontalSpacing(12);
    entries->setVerticalSpacing(10);
    int row = 0;
    // Adds one caption, box and optional button as the next grid row. row is captured by reference
    // and moves on with each call, so the order of the calls is the order on the screen. Adding a
    // box or button to this grid also makes framEntries its parent, although it was created with
    // the window as parent.
    auto addEntry = [&](const QString& caption, QLineEdit* box, QPushButton* button) {
        entries->addWidget(wrapLabel(framEntries, caption, box), row, 0);
        entries->addWidget(box, row, 1, Qt::AlignVCenter);
        if (button)
            entries->addWidget(button, row, 2, Qt::AlignVCenter);
        ++row;
    };
    addEntry(QStringLiteral("Number of days in employee\u2019s pay period:"), txtDaysInPayPeriod, nullptr);
    addEntry(QStringLiteral("Number of days between end of pay period and normal date that paychecks are issued:"),
        txtDaysBetween, nullptr);
    addEntry(QStringLiteral("First day of FIRST pay period for which back pay is payable (MM/DD/YYYY):"), txtCalendar1,
        cmdCalendar);
    addEntry(QStringLiteral("First day of LAST pay period for which back pay is payable (MM/DD/YYYY):"), txtCalendar2,
        cmdCalendar2);
    addEntry(QStringLiteral("Enter selected date on which back pay interest stops accruing (MM/DD/YYYY):"),
        txtCalendar3, cmdCalendar3);
    // The payment date, when known: the stop date is checked against it.
    txtPaymentDate = new QLineEdit(this);
    txtPaymentDate->setObjectName(QStringLiteral("txtPaymentDate"));
    // This box is made after the loop over the other five, so its width and its select-on-focus
    // have to be set here.
    txtPaymentDate->setFixedWidth(boxWidth);
    UiEntry::selectAllOnFocus(txtPaymentDate);
    auto* cmdCalendar4 = new QPushButton(QStringLiteral("Calen&dar"), this);
    cmdCalendar4->setObjectName(QStringLiteral("cmdCalendar4"));
    cmdCalendar4->setAutoDefault(false);
    addEntry(QStringLiteral("Date on which the back pay interest is to be paid, if known (MM/DD/YYYY):"),
        txtPaymentDate, cmdCalendar4);
    entries->setColumnStretch(0, 1);
    // Wide enough for the second entry's caption on one line, with 8 pixels to spare. Since
    // wrapping labels can shrink, the column could otherwise be laid out narrower and break that
    // caption over several lines.
    entries->setColumnMinimumWidth(0,
        fontMetrics().horizontalAdvance(
            QStringLiteral("Number of days between end of pay period and normal date that paychecks are issued:"))
            + 8);

    // The question.
    auto* lblFactor = new QLabel(
        QStringLiteral("Is the employee owed back pay for a period of time during which the employee was erroneously "
                       "separated due to an unjustified or unwarranted personnel action AND did the employee have "
                       "outside earnings during that period?    "),
        this);
    lblFactor->setObjectName(QStringLiteral("lblFactor"));
    lblFactor->setWordWrap(true);
    // The label's own font is copied and changed, so that family and size stay as they were and
    // only the weight differs.
    QFont qf = lblFactor->font();
    qf.setBold(true);
    lblFactor->setFont(qf);
    auto* cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    auto* cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    auto* question = new QHBoxLayout;
    question->addWidget(lblFactor, 1);
    auto* yesNo = new QVBoxLayout;
    yesNo->addWidget(cmdYes);
    yesNo->addWidget(cmdNo);
    question->addLayout(yesNo);

    cmdBack2 = new QPushButton(QStringLiteral("<< &Back"), this);
    cmdBack2->setObjectName(QStringLiteral("cmdBack2"));
    auto* cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack2);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    for (QPushButton* b : { cmdYes, cmdNo, cmdBack2, cmdHelp }) {
        b->setMinimumWidth(100);
        b->setAutoDefault(false);
    }
    // Enter answers No, the answer of most records (no outside earnings);
    // Yes is Alt+Y.
    UiKeys::setDefaultButton(this, cmdNo);
    // Escape goes Back while Back is there to press.
    UiKeys::setEscapeButton(this, cmdBack2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addLayout(ident);
    layout->addWidget(framEntries);
    layout->addLayout(question);
    layout->addLayout(buttons);
    // The window takes the layout's preferred size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtDaysInPayPeriod, txtDaysBetween);
    setTabOrder(txtDaysBetween, txtCalendar1);
    setTabOrder(txtCalendar1, cmdCalendar);
    setTabOrder(cmdCalendar, txtCalendar2);
    setTabOrder(txtCalendar2, cmdCalendar2);
    setTabOrder(cmdCalendar2, txtCalendar3);
    setTabOrder(txtCalendar3, cmdCalendar3);
    setTabOrder(cmdCalendar3, cmdYes);
    setTabOrder(cmdYes, cmdNo);
    setTabOrder(cmdNo, cmdBack2);
    setTabOrder(cmdBack2, cmdHelp);
    // setTabOrder puts its second widget right after its first, so these calls slip the payment
    // date in between. The chain was cmdCalendar3, cmdYes; it becomes cmdCalendar3,
    // txtPaymentDate, cmdCalendar4, cmdYes. They must come after the calls above, which set cmdYes
    // directly behind cmdCalendar3.
    setTabOrder(cmdCalendar3, txtPaymentDate);
    setTabOrder(txtPaymentDate, cmdCalendar4);
    setTabOrder(cmdCalendar4, cmdYes);

    // Names for a reader: the boxes above the entries have only a caption
    // over them, and the three Calendar buttons say which date they pick.
    const QStringList spokenCaptions { QStringLiteral("SSN"), QStringLiteral("Additional code"), QStringLiteral("Name"),
        QStringLiteral("Middle name") };
    for (int i = 0; i < 4; ++i)
        UiAccess::name(boxes[i], spokenCaptions[i]);
    UiAccess::name(cmdCalendar, QStringLiteral("Calendar for the first day of the first pay period"));
    UiAccess::name(cmdCalendar2, QStringLiteral("Calendar for the first day of the last pay period"));
    UiAccess::name(cmdCalendar3, QStringLiteral("Calendar for the date on which interest stops"));
    UiAccess::name(cmdCalendar4, QStringLiteral("Calendar for the date on which the interest is to be paid"));
    // On their own the buttons say just Yes or No, so the question goes with them as their
    // description. Trimming drops the four spaces at the end of the label's text.
    for (QPushButton* b : { cmdYes, cmdNo })
        b->setAccessibleDescription(lblFactor->text().trimmed());

    connect(cmdYes, &QPushButton::clicked, this, &frmGeneralInputData::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmGeneralInputData::cmdNo_Click);
    connect(cmdBack2, &QPushButton::clicked, this, &frmGeneralInputData::cmdBack2_Click);
    connect(cmdCalendar, &QPushButton::clicked, this, &frmGeneralInputData::cmdCalendar_Click);
    connect(cmdCalendar2, &QPushButton::clicked, this, &frmGeneralInputData::cmdCalendar2_Click);
    connect(cmdCalendar3, &QPushButton::clicked, this, &frmGeneralInputData::cmdCalendar3_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmGeneralInputData::cmdHelp_Click);
    connect(cmdCalendar4, &QPushButton::clicked, this,
        [this] { txtPaymentDate->setText(PickPaymentDate(m_ctx.state, m_ctx.prompter, txtPaymentDate->text())); });
    // editingFinished comes when the box loses the focus or Enter is pressed, so a half-typed date
    // is not checked at every key.
    connect(txtCalendar3, &QLineEdit::editingFinished, this, &frmGeneralInputData::warnStopDate);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    // Comes after adjustSize, when the window already has its layout's size. closeEvent saves the
    // placement through the same m_form.
    m_form.SetWindowPlacement();
}

// IdentificationForward must have filled the state before this runs. The date and day boxes are
// left alone, so entries typed before a trip Back are still there.
void frmGeneralInputData::shownByIdentification()
{
    const AppState& s = m_ctx.state;
    lblSSN->setText(s.CurrentSSN);
    lblSSNID->setText(s.CurrentSSNId);
    lblIdentifyName->setText(s.CurrentName);
    lblMidName->setText(s.CurrentMiddleName);
    cmdBack2->setEnabled(true);
}

// Back is off in this case because the entries have already passed once. Escape is tied to the
// same button, so it does nothing here either.
void frmGeneralInputData::shownByOutsideEarnings()
{
    cmdBack2->setEnabled(false);
}

// Hands the entries over as typed and returns the verdict. When it is true, ValidateGeneralInput
// has also set the record's dates and day counts in AppState, which the next screens rely on.
bool frmGeneralInputData::validate()
{
    lblIdentifyName->setText(m_ctx.state.CurrentName);
    lblMidName->setText(m_ctx.state.CurrentMiddleName);
    GeneralInput in;
    in.daysInPayPeriod = txtDaysInPayPeriod->text();
    in.daysBetween = txtDaysBetween->text();
    in.firstPeriodStart = txtCalendar1->text();
    in.lastPeriodStart = txtCalendar2->text();
    in.interestStopDate = txtCalendar3->text();
    in.paymentDate = txtPaymentDate->text();
    GeneralDateBox invalid = GeneralDateBox::None;
    const bool ok = ValidateGeneralInput(m_ctx.state, m_ctx.prompter, in, &invalid);
    // Stays null when no date box was named, which happens on success and also on a refusal that
    // concerns no date. So box tells only where to put the cursor; ok alone decides whether to go
    // on.
    QLineEdit* box = invalid == GeneralDateBox::FirstPeriodStart ? txtCalendar1
        : invalid == GeneralDateBox::LastPeriodStart             ? txtCalendar2
        : invalid == GeneralDateBox::InterestStopDate            ? txtCalendar3
        : invalid == GeneralDateBox::PaymentDate                 ? txtPaymentDate
                                                                 : nullptr;
    if (box) {
        // The faulty text is selected as well as focused, so the next key typed replaces it.
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
    return ok;
}

// The order matters: check, show the next screen, then hide this one. If show throws DbError, this
// screen has not been hidden yet, the user keeps the entries and can answer again, and Back stays
// as it was. Hiding first would leave no screen to return to after the error.
void frmGeneralInputData::goOn(const QString& next)
{
    if (!validate())
        return;
    try {
        m_ctx.screens.show(next);
    } catch (const DbError& e) {
        // The next screen could not open the database: stay here.
        UiEntry::showDbError(m_ctx.prompter, e);
        return;
    }
    m_ctx.screens.hide(ScreenName::GeneralInputData);
    // From here on the identification is settled for this screen. Back stays off until
    // shownByIdentification enables it.
    cmdBack2->setEnabled(false);
}

void frmGeneralInputData::cmdYes_Click()
{
    goOn(ScreenName::OutsideEarnings);
}

void frmGeneralInputData::cmdNo_Click()
{
    goOn(ScreenName::CalculationBackPay);
}

// Nothing is checked or stored on the way back: the entries stay in the hidden window's boxes, and
// AppState is not given them.
void frmGeneralInputData::cmdBack2_Click()
{
    m_ctx.screens.show(ScreenName::IdInfo);
    m_ctx.screens.hide(ScreenName::GeneralInputData);
}

void frmGeneralInputData::cmdCalendar_Click()
{
    // The picker starts from the box's present text, and whatever it returns replaces that text,
    // so the box needs no check here.
    txtCalendar1->setText(PickPeriodDate(m_ctx.state, m_ctx.prompter, txtCalendar1->text()));
}

void frmGeneralInputData::cmdCalendar2_Click()
{
    txtCalendar2->setText(PickPeriodDate(m_ctx.state, m_ctx.prompter, txtCalendar2->text()));
}

void frmGeneralInputData::cmdCalendar3_Click()
{
    txtCalendar3->setText(PickStopDate(m_ctx.state, m_ctx.prompter, txtCalendar3->text()));
    // setText does not raise editingFinished, so a date taken from the calendar has to be checked
    // by this direct call.
    warnStopDate();
}

void frmGeneralInputData::warnStopDate()
{
    // This runs from signals, and an exception must not escape into Qt's event loop, so a DbError
    // ends here as a message. m_warnedStopDate goes along with each call so that a date already
    // warned about does not raise the warning again.
    try {
        RateCoverage::WarnStopDateBeyondTable(m_ctx.state, m_ctx.prompter, txtCalendar3->text(), m_warnedStopDate);
    } catch (const DbError& e) {
        // The rate table could not be read again after the rate screen.
        UiEntry::showDbError(m_ctx.prompter, e);
    }
}

void frmGeneralInputData::cmdHelp_Click()
{
    // Set before the show, so that the Help screen already finds this screen's number; the
    // identification screen uses 3.
    m_ctx.state.HelpCaller = 2;
    m_ctx.screens.show(ScreenName::Help);
}

// ResetInProgress has to be set before the window is closed, or the close is ignored. A minimized
// window skips the saving, so its minimized placement is not stored.
void frmGeneralInputData::closeEvent(QCloseEvent* e)
{
    // The window has no close box: only the end of the work unloads it, and
    // a close asked for otherwise (the window manager's) is refused.
    if (!m_ctx.state.ResetInProgress) {
        e->ignore();
        return;
    }
    // Unload.
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    e->accept();
}
