#include "ui/GeneralInputScreen.h"

#include "app/AppState.h"
#include "ui/UiAccess.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"
#include "rates/RateCoverage.h"
#include "setup/RecordSetup.h"
#include "ui/UiEntryRules.h"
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

QLabel* wrapLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setBuddy(buddy);
    return l;
}

} // namespace

GeneralInputScreen::GeneralInputScreen(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmGeneralInputData"));
    setWindowTitle(QStringLiteral("General Input Data"));
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(QStringLiteral("General Input Data"), QStringLiteral("lblHeading"), 1.5, this);

    // The record's identification.
    ssnShownLabel = makeShowBox(this, QStringLiteral("lblSSN"), 12);
    ssnIdLabel = makeShowBox(this, QStringLiteral("lblSSNID"), 3);
    identifyNameLabel = makeShowBox(this, QStringLiteral("lblIdentifyName"), 40);
    middleNameLabel = makeShowBox(this, QStringLiteral("lblMidName"), 16);
    auto* ident = new QGridLayout;
    ident->setVerticalSpacing(2);
    const QStringList captions { QStringLiteral("SSN"), QStringLiteral("Code"), QStringLiteral("Name"),
        QStringLiteral("Middle") };
    const QList<QLineEdit*> boxes { ssnShownLabel, ssnIdLabel, identifyNameLabel, middleNameLabel };
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(captions[i], this);
        caption->setBuddy(boxes[i]);
        ident->addWidget(caption, 0, i);
        ident->addWidget(boxes[i], 1, i);
    }
    ident->setColumnStretch(2, 3);
    ident->setColumnStretch(3, 1);

    // Entries.
    daysInPayPeriodBox = new QLineEdit(QStringLiteral("14"), this);
    daysInPayPeriodBox->setObjectName(QStringLiteral("txtDaysInPayPeriod"));
    UiEntry::digitsOnly(daysInPayPeriodBox, m_ctx.prompter);
    daysBetweenBox = new QLineEdit(this);
    daysBetweenBox->setObjectName(QStringLiteral("txtDaysBetween"));
    firstPeriodStartBox = new QLineEdit(this);
    firstPeriodStartBox->setObjectName(QStringLiteral("txtCalendar1"));
    lastPeriodStartBox = new QLineEdit(this);
    lastPeriodStartBox->setObjectName(QStringLiteral("txtCalendar2"));
    stopDateBox = new QLineEdit(this);
    stopDateBox->setObjectName(QStringLiteral("txtCalendar3"));
    const int boxWidth = firstPeriodStartBox->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QLineEdit* e : { daysInPayPeriodBox, daysBetweenBox, firstPeriodStartBox, lastPeriodStartBox, stopDateBox }) {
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
    QPushButton* firstPeriodCalendarButton = makeCalendarButton(QStringLiteral("cmdCalendar"), QStringLiteral("&Calendar"));
    QPushButton* lastPeriodCalendarButton = makeCalendarButton(QStringLiteral("cmdCalendar2"), QStringLiteral("C&alendar"));
    QPushButton* stopDateCalendarButton = makeCalendarButton(QStringLiteral("cmdCalendar3"), QStringLiteral("Ca&lendar"));

    auto* framEntries = new QGroupBox(this);
    framEntries->setObjectName(QStringLiteral("framEntries"));
    auto* entries = new QGridLayout(framEntries);
    entries->setHorizontalSpacing(12);
    entries->setVerticalSpacing(10);
    int row = 0;
    auto addEntry = [&](const QString& caption, QLineEdit* box, QPushButton* button) {
        entries->addWidget(wrapLabel(framEntries, caption, box), row, 0);
        entries->addWidget(box, row, 1, Qt::AlignVCenter);
        if (button)
            entries->addWidget(button, row, 2, Qt::AlignVCenter);
        ++row;
    };
    addEntry(QStringLiteral("Number of days in employee\u2019s pay period:"), daysInPayPeriodBox, nullptr);
    addEntry(QStringLiteral("Number of days between end of pay period and normal date that paychecks are issued:"),
        daysBetweenBox, nullptr);
    addEntry(QStringLiteral("First day of FIRST pay period for which back pay is payable (MM/DD/YYYY):"), firstPeriodStartBox,
        firstPeriodCalendarButton);
    addEntry(QStringLiteral("First day of LAST pay period for which back pay is payable (MM/DD/YYYY):"), lastPeriodStartBox,
        lastPeriodCalendarButton);
    addEntry(QStringLiteral("Enter selected date on which back pay interest stops accruing (MM/DD/YYYY):"),
        stopDateBox, stopDateCalendarButton);
    // The payment date, when known: the stop date is checked against it.
    paymentDateBox = new QLineEdit(this);
    paymentDateBox->setObjectName(QStringLiteral("txtPaymentDate"));
    paymentDateBox->setFixedWidth(boxWidth);
    UiEntry::selectAllOnFocus(paymentDateBox);
    for (QLineEdit* e : { firstPeriodStartBox, lastPeriodStartBox, stopDateBox, paymentDateBox })
        UiEntry::showDatesMasked(e);
    auto* calendar4Button = new QPushButton(QStringLiteral("Calen&dar"), this);
    calendar4Button->setObjectName(QStringLiteral("cmdCalendar4"));
    calendar4Button->setAutoDefault(false);
    addEntry(QStringLiteral("Date on which the back pay interest is to be paid, if known (MM/DD/YYYY):"),
        paymentDateBox, calendar4Button);
    entries->setColumnStretch(0, 1);
    entries->setColumnMinimumWidth(0,
        fontMetrics().horizontalAdvance(
            QStringLiteral("Number of days between end of pay period and normal date that paychecks are issued:"))
            + 8);

    // The question.
    auto* factorShownLabel = new QLabel(
        QStringLiteral("Is the employee owed back pay for a period of time during which the employee was erroneously "
                       "separated due to an unjustified or unwarranted personnel action AND did the employee have "
                       "outside earnings during that period?    "),
        this);
    factorShownLabel->setObjectName(QStringLiteral("lblFactor"));
    factorShownLabel->setWordWrap(true);
    QFont qf = factorShownLabel->font();
    qf.setBold(true);
    factorShownLabel->setFont(qf);
    auto* yesButton = new QPushButton(QStringLiteral("&Yes"), this);
    yesButton->setObjectName(QStringLiteral("cmdYes"));
    auto* noButton = new QPushButton(QStringLiteral("&No"), this);
    noButton->setObjectName(QStringLiteral("cmdNo"));
    auto* question = new QHBoxLayout;
    question->addWidget(factorShownLabel, 1);
    auto* yesNo = new QVBoxLayout;
    yesNo->addWidget(yesButton);
    yesNo->addWidget(noButton);
    question->addLayout(yesNo);

    back2Button = new QPushButton(QStringLiteral("<< &Back"), this);
    back2Button->setObjectName(QStringLiteral("cmdBack2"));
    auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back2Button);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    for (QPushButton* b : { yesButton, noButton, back2Button, helpButton }) {
        b->setMinimumWidth(100);
        b->setAutoDefault(false);
    }
    // Enter answers No, the answer of most records (no outside earnings);
    // Yes is Alt+Y.
    UiKeys::setDefaultButton(this, noButton);
    // Escape goes Back while Back is there to press.
    UiKeys::setEscapeButton(this, back2Button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addLayout(ident);
    layout->addWidget(framEntries);
    layout->addLayout(question);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(daysInPayPeriodBox, daysBetweenBox);
    setTabOrder(daysBetweenBox, firstPeriodStartBox);
    setTabOrder(firstPeriodStartBox, firstPeriodCalendarButton);
    setTabOrder(firstPeriodCalendarButton, lastPeriodStartBox);
    setTabOrder(lastPeriodStartBox, lastPeriodCalendarButton);
    setTabOrder(lastPeriodCalendarButton, stopDateBox);
    setTabOrder(stopDateBox, stopDateCalendarButton);
    setTabOrder(stopDateCalendarButton, yesButton);
    setTabOrder(yesButton, noButton);
    setTabOrder(noButton, back2Button);
    setTabOrder(back2Button, helpButton);
    setTabOrder(stopDateCalendarButton, paymentDateBox);
    setTabOrder(paymentDateBox, calendar4Button);
    setTabOrder(calendar4Button, yesButton);

    // Names for a reader: the boxes above the entries have only a caption
    // over them, and the three Calendar buttons say which date they pick.
    const QStringList spokenCaptions { QStringLiteral("SSN"), QStringLiteral("Additional code"), QStringLiteral("Name"),
        QStringLiteral("Middle name") };
    for (int i = 0; i < 4; ++i)
        UiAccess::name(boxes[i], spokenCaptions[i]);
    UiAccess::name(firstPeriodCalendarButton, QStringLiteral("Calendar for the first day of the first pay period"));
    UiAccess::name(lastPeriodCalendarButton, QStringLiteral("Calendar for the first day of the last pay period"));
    UiAccess::name(stopDateCalendarButton, QStringLiteral("Calendar for the date on which interest stops"));
    UiAccess::name(calendar4Button, QStringLiteral("Calendar for the date on which the interest is to be paid"));
    for (QPushButton* b : { yesButton, noButton })
        b->setAccessibleDescription(factorShownLabel->text().trimmed());

    connect(yesButton, &QPushButton::clicked, this, &GeneralInputScreen::yesClicked);
    connect(noButton, &QPushButton::clicked, this, &GeneralInputScreen::noClicked);
    connect(back2Button, &QPushButton::clicked, this, &GeneralInputScreen::back2Clicked);
    connect(firstPeriodCalendarButton, &QPushButton::clicked, this, &GeneralInputScreen::firstPeriodCalendarClicked);
    connect(lastPeriodCalendarButton, &QPushButton::clicked, this, &GeneralInputScreen::lastPeriodCalendarClicked);
    connect(stopDateCalendarButton, &QPushButton::clicked, this, &GeneralInputScreen::stopDateCalendarClicked);
    connect(helpButton, &QPushButton::clicked, this, &GeneralInputScreen::helpClicked);
    connect(calendar4Button, &QPushButton::clicked, this,
        [this] { paymentDateBox->setText(PickPaymentDate(m_ctx.state, m_ctx.prompter, paymentDateBox->text())); });
    connect(stopDateBox, &QLineEdit::editingFinished, this, &GeneralInputScreen::warnStopDate);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

void GeneralInputScreen::shownByIdentification()
{
    const AppState& s = m_ctx.state;
    ssnShownLabel->setText(s.CurrentSSN);
    ssnIdLabel->setText(s.CurrentSSNId);
    identifyNameLabel->setText(s.CurrentName);
    middleNameLabel->setText(s.CurrentMiddleName);
    back2Button->setEnabled(true);
}

void GeneralInputScreen::shownByOutsideEarnings()
{
    back2Button->setEnabled(false);
}

bool GeneralInputScreen::validate()
{
    identifyNameLabel->setText(m_ctx.state.CurrentName);
    middleNameLabel->setText(m_ctx.state.CurrentMiddleName);
    GeneralInput in;
    in.daysInPayPeriod = daysInPayPeriodBox->text();
    in.daysBetween = daysBetweenBox->text();
    in.firstPeriodStart = firstPeriodStartBox->text();
    in.lastPeriodStart = lastPeriodStartBox->text();
    in.interestStopDate = stopDateBox->text();
    in.paymentDate = paymentDateBox->text();
    GeneralDateBox invalid = GeneralDateBox::None;
    const bool ok = ValidateGeneralInput(m_ctx.state, m_ctx.prompter, in, &invalid);
    QLineEdit* box = invalid == GeneralDateBox::FirstPeriodStart ? firstPeriodStartBox
        : invalid == GeneralDateBox::LastPeriodStart             ? lastPeriodStartBox
        : invalid == GeneralDateBox::InterestStopDate            ? stopDateBox
        : invalid == GeneralDateBox::PaymentDate                 ? paymentDateBox
                                                                 : nullptr;
    if (box) {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
    return ok;
}

void GeneralInputScreen::goOn(const QString& next)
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
    back2Button->setEnabled(false);
}

void GeneralInputScreen::yesClicked()
{
    goOn(ScreenName::OutsideEarnings);
}

void GeneralInputScreen::noClicked()
{
    goOn(ScreenName::CalculationBackPay);
}

void GeneralInputScreen::back2Clicked()
{
    m_ctx.screens.show(ScreenName::IdInfo);
    m_ctx.screens.hide(ScreenName::GeneralInputData);
}

void GeneralInputScreen::firstPeriodCalendarClicked()
{
    firstPeriodStartBox->setText(PickPeriodDate(m_ctx.state, m_ctx.prompter, firstPeriodStartBox->text()));
}

void GeneralInputScreen::lastPeriodCalendarClicked()
{
    lastPeriodStartBox->setText(PickPeriodDate(m_ctx.state, m_ctx.prompter, lastPeriodStartBox->text()));
}

void GeneralInputScreen::stopDateCalendarClicked()
{
    stopDateBox->setText(PickStopDate(m_ctx.state, m_ctx.prompter, stopDateBox->text()));
    warnStopDate();
}

void GeneralInputScreen::warnStopDate()
{
    try {
        RateCoverage::WarnStopDateBeyondTable(m_ctx.state, m_ctx.prompter, stopDateBox->text(), m_warnedStopDate);
    } catch (const DbError& e) {
        // The rate table could not be read again after the rate screen.
        UiEntry::showDbError(m_ctx.prompter, e);
    }
}

void GeneralInputScreen::helpClicked()
{
    m_ctx.state.HelpCaller = 2;
    m_ctx.screens.show(ScreenName::Help);
}

void GeneralInputScreen::closeEvent(QCloseEvent* e)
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
