/*
 * Collects the identification of a record and hands it on. Forward packs the boxes into an
 * IdentificationInput, and only when IdentificationForward accepts it does the general input
 * screen replace this one. Back asks first, may save through the pay period screen's logic, then
 * resets the application state and shows the main page. Once the shared state says the pay screen
 * has been opened, the entry boxes are locked each time this window is shown or activated.
 */
#include "ui/IdentificationScreen.h"

#include "app/AppState.h"
#include "ui/UiAccess.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"
#include "ui/PayPeriodScreen.h"
#include "setup/IdentificationBack.h"
#include "setup/RecordSetup.h"
#include "ui/UiEntryRules.h"
#include "ui/GeneralInputScreen.h"
#include "store/Database.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// QPlainTextEdit has no maximum length setting, so the textChanged handler in the constructor
// enforces this one.
constexpr int NotesLimit = 250;

QLineEdit* makeField(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

// The buddy link also lets Qt's accessibility support name the field after its caption.
QLabel* makeLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

IdentificationScreen::IdentificationScreen(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmIDINFO"));
    setWindowTitle(QStringLiteral("ID Information"));
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(QStringLiteral("Identifying Information"), QStringLiteral("lblHeading"), 1.5, this);

    // SSN with its code box and the note beside it.
    ssnEntryBox = new QLineEdit(this);
    ssnEntryBox->setObjectName(QStringLiteral("txtSSN"));
    // The mask demands nine digits, grouped 3-2-4, with "_" standing for each place not yet
    // filled.
    ssnEntryBox->setInputMask(QStringLiteral("999-99-9999;_"));
    // The measured text has ten digits, one more than the mask takes, which leaves some spare room
    // in the box.
    ssnEntryBox->setFixedWidth(ssnEntryBox->fontMetrics().horizontalAdvance(QStringLiteral("000-00-00000")) + 16);
    UiEntry::digitsOnly(ssnEntryBox, m_ctx.prompter);

    // Starts as "A" and is replaced in forward1Clicked by the code the record really got.
    // Read-only and without focus, it is changed by the program and not by typing.
    identificationLabel = new QLineEdit(QStringLiteral("A"), this);
    identificationLabel->setObjectName(QStringLiteral("lblIdentification"));
    identificationLabel->setReadOnly(true);
    identificationLabel->setMaxLength(1);
    identificationLabel->setFocusPolicy(Qt::NoFocus);
    identificationLabel->setAlignment(Qt::AlignCenter);
    identificationLabel->setFixedWidth(identificationLabel->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 14);

    auto* note
        = new QLabel(QStringLiteral("NOTE: If multiple records are created for the same individual, a letter will "
                                    "automatically be added to the SSN beginning with A."),
            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);

    auto* ssnRow = new QHBoxLayout;
    ssnRow->addWidget(ssnEntryBox);
    ssnRow->addWidget(identificationLabel);
    ssnRow->addSpacing(10);
    ssnRow->addWidget(note, 1);

    auto* ssnBox = new QVBoxLayout;
    ssnBox->setSpacing(4);
    ssnBox->addWidget(makeLabel(this, QStringLiteral("Social Security Number (or other Identification Code)"), ssnEntryBox));
    ssnBox->addLayout(ssnRow);

    // Name of the recipient.
    auto* framName = new QGroupBox(QStringLiteral("Name of Back Pay Recipient:"), this);
    framName->setObjectName(QStringLiteral("framName"));
    firstNameBox = makeField(framName, QStringLiteral("txtFName"), 20);
    middleNameBox = makeField(framName, QStringLiteral("txtMName"), 15);
    lastNameBox = makeField(framName, QStringLiteral("txtLName"), 50);
    auto* names = new QGridLayout(framName);
    names->addWidget(makeLabel(framName, QStringLiteral("First Name:"), firstNameBox), 0, 0);
    names->addWidget(firstNameBox, 0, 1);
    names->addWidget(makeLabel(framName, QStringLiteral("Middle Name:"), middleNameBox), 1, 0);
    names->addWidget(middleNameBox, 1, 1);
    names->addWidget(makeLabel(framName, QStringLiteral("Last Name:"), lastNameBox), 2, 0);
    names->addWidget(lastNameBox, 2, 1);
    names->setColumnStretch(1, 1);

    agencyBox = makeField(this, QStringLiteral("txtAgency"), 45);
    specialNotesBox = new QPlainTextEdit(this);
    specialNotesBox->setObjectName(QStringLiteral("txtSpecialNotes"));
    // Tab moves on to the next control instead of being inserted into the notes.
    specialNotesBox->setTabChangesFocus(true);
    specialNotesBox->setFixedHeight(specialNotesBox->fontMetrics().lineSpacing() * 4 + 12);
    connect(specialNotesBox, &QPlainTextEdit::textChanged, this, [this] {
        // At most 250 characters, like the single-line fields' limits.
        const QString t = specialNotesBox->toPlainText();
        if (t.size() > NotesLimit) {
            QTextCursor c = specialNotesBox->textCursor();
            // setPlainText moves the cursor to the start, so its position is remembered first and
            // kept within the shortened text. Pasting 20 characters at the end of 240 gives 260
            // with the cursor at 260, which becomes 250. Typing at position 100 of a full text
            // leaves the cursor at 101, and the last character drops off.
            const int pos = qMin(c.position(), NotesLimit);
            // This emits textChanged again and enters the handler a second time. The nested call
            // finds exactly 250 characters and does nothing, so the recursion ends there.
            specialNotesBox->setPlainText(t.left(NotesLimit));
            c = specialNotesBox->textCursor();
            c.setPosition(pos);
            specialNotesBox->setTextCursor(c);
        }
    });

    auto* other = new QGridLayout;
    other->addWidget(makeLabel(this, QStringLiteral("Agency/Office:"), agencyBox), 0, 0);
    other->addWidget(agencyBox, 0, 1);
    auto* notesLabel = makeLabel(this, QStringLiteral("Special Notes:"), specialNotesBox);
    other->addWidget(notesLabel, 1, 0, Qt::AlignTop);
    other->addWidget(specialNotesBox, 1, 1);
    other->setColumnStretch(1, 1);

    for (QLineEdit* e : { firstNameBox, middleNameBox, lastNameBox, agencyBox })
        UiEntry::selectAllOnFocus(e);

    // Buttons.
    auto* back1Button = new QPushButton(QStringLiteral("<< &Back"), this);
    back1Button->setObjectName(QStringLiteral("cmdBack1"));
    auto* forward1Button = new QPushButton(QStringLiteral("&Forward >>"), this);
    forward1Button->setObjectName(QStringLiteral("cmdForward1"));
    auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    // The button is hidden, disabled and not added to the row below; setSaveEnabled changes only
    // its enabled state. Back reaches the same saving code by calling saveClicked directly.
    saveButton->setVisible(false);
    saveButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back1Button);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(forward1Button);
    for (QPushButton* b : { back1Button, forward1Button, helpButton }) {
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addLayout(ssnBox);
    layout->addWidget(framName);
    layout->addLayout(other);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setMinimumWidth(600);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call places the second widget right after the first, so the pairs must form an unbroken
    // chain. A new field has to be linked in between its two neighbours.
    setTabOrder(ssnEntryBox, firstNameBox);
    setTabOrder(firstNameBox, middleNameBox);
    setTabOrder(middleNameBox, lastNameBox);
    setTabOrder(lastNameBox, agencyBox);
    setTabOrder(agencyBox, specialNotesBox);
    setTabOrder(specialNotesBox, back1Button);
    setTabOrder(back1Button, helpButton);
    setTabOrder(helpButton, forward1Button);

    // Enter in a box goes Forward; Escape goes Back (which asks before it
    // saves anything).
    UiKeys::setDefaultButton(this, forward1Button);
    UiKeys::setEscapeButton(this, back1Button);
    UiAccess::name(identificationLabel, QStringLiteral("Additional code"),
        QStringLiteral("The letter added to the SSN when one person has several records"));

    connect(forward1Button, &QPushButton::clicked, this, &IdentificationScreen::forward1Clicked);
    connect(back1Button, &QPushButton::clicked, this, &IdentificationScreen::back1Clicked);
    connect(saveButton, &QPushButton::clicked, this, &IdentificationScreen::saveClicked);
    connect(helpButton, &QPushButton::clicked, this, &IdentificationScreen::helpClicked);

    // Load.
    adjustSize();
    // The placement is set last, when the layout and adjustSize have settled the window's size.
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

// Moves on only if IdentificationForward returns true. On false or on a database error the screen
// stays up with the entries as typed, so the clerk can correct them and try again.
void IdentificationScreen::forward1Clicked()
{
    IdentificationInput in;
    // displayText keeps the blanks of the mask, which text() would drop. With only "12" typed it
    // yields "12_-__-____", so each digit stays in its place and an incomplete number can be
    // recognized.
    in.ssn = ssnEntryBox->displayText();
    in.first = firstNameBox->text();
    in.middle = middleNameBox->text();
    in.last = lastNameBox->text();
    in.agency = agencyBox->text();
    in.notes = specialNotesBox->toPlainText();
    try {
        if (!IdentificationForward(m_ctx.state, m_ctx.prompter, in))
            return;
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
        return;
    }
    // CurrentSSNId is read only after the step has succeeded, so the letter shown is the one in
    // the state at that point.
    identificationLabel->setText(m_ctx.state.CurrentSSNId);
    m_ctx.screens.show(ScreenName::GeneralInputData);
    // The cast gives null if the registry holds no such screen, and the notice is then skipped.
    // The next screen is shown and told about the record before this one is hidden.
    if (auto* next = qobject_cast<GeneralInputScreen*>(m_ctx.screens.widget(ScreenName::GeneralInputData)))
        next->shownByIdentification();
    m_ctx.screens.hide(ScreenName::IdInfo);
}

// Stay leaves everything as it is. The other answers lead to the main page, and the optional save
// has to come before ResetAppState, because saveClicked still needs the RecordUnsaved flag and the
// pay period screen.
void IdentificationScreen::back1Clicked()
{
    const IdentificationBackChoice choice = AskIdentificationBack(m_ctx.state, m_ctx.prompter);
    if (choice == IdentificationBackChoice::Stay)
        return;
    if (choice == IdentificationBackChoice::SaveThenLeave)
        saveClicked();
    ResetAppState(m_ctx);
    m_ctx.screens.show(ScreenName::MainPage);
}

// The saving itself belongs to the pay period screen's logic. Without that screen, or with nothing
// unsaved, the call does nothing. A database error is shown here and does not reach the caller.
void IdentificationScreen::saveClicked()
{
    auto* pay = qobject_cast<PayPeriodScreen*>(m_ctx.screens.widget(ScreenName::CalculationBackPay));
    if (!pay || !m_ctx.state.RecordUnsaved)
        return;
    try {
        pay->logic().saveFromIdentification();
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
}

void IdentificationScreen::helpClicked()
{
    // HelpCaller is set before the menu appears, since it tells the help menu which screen to
    // bring back.
    m_ctx.state.HelpCaller = 3;
    m_ctx.screens.show(ScreenName::Help);
}

void IdentificationScreen::setSaveEnabled(bool enabled)
{
    saveButton->setEnabled(enabled);
}

// Locks the entry boxes once the pay screen has been opened; nothing in this class unlocks them
// again. It can run any number of times, because disabling a disabled box changes nothing.
void IdentificationScreen::formActivate()
{
    if (!m_ctx.state.PayScreenOpened)
        return;
    // The list type is spelled out because the boxes are of two classes, QLineEdit and
    // QPlainTextEdit, and the compiler cannot deduce a common one.
    for (QWidget* w :
        std::initializer_list<QWidget*> { ssnEntryBox, firstNameBox, middleNameBox, lastNameBox, agencyBox, specialNotesBox })
        w->setEnabled(false);
}

void IdentificationScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    formActivate();
}

void IdentificationScreen::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Qt sends ActivationChange both when a window gains and when it loses activation;
    // isActiveWindow picks out the gain. This catches a return to a window that was visible all
    // along and so gets no show event.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}

// A refused close returns before the placement is saved. On a real unload it is saved unless the
// window is minimized.
void IdentificationScreen::closeEvent(QCloseEvent* e)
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
