/*
 * Takes in who the record is for and passes the texts to IdentificationForward, which checks them
 * and fills AppState. On success the letter box is refreshed from the state, the general input
 * screen is shown and told to read the same state, and this window is hidden. Back asks first, may
 * save through the pay period screen, then resets the work and returns to the main page. Once the
 * pay period screen has been opened, the identification can be read here but no longer edited.
 */
#include "setup/frmIDINFO.h"

#include "app/AppState.h"
#include "app/UiAccess.h"
#include "app/UiArt.h"
#include "app/UiKeyboard.h"
#include "app/UiScreens.h"
#include "payperiods/frmCalculationBackPay.h"
#include "setup/IdentificationBack.h"
#include "setup/RecordSetup.h"
#include "setup/UiEntryRules.h"
#include "setup/frmGeneralInputData.h"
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

// Used both for the test and for the cut in the notes handler, so the two cannot drift apart.
constexpr int NotesLimit = 250;

// setMaxLength cuts pasted text as well as typed text. The limits passed below are 20, 15 and 50
// characters for the names and 45 for the agency.
QLineEdit* makeField(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QLabel* makeLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmIDINFO::frmIDINFO(UiContext& ctx)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmIDINFO"));
    setWindowTitle(QStringLiteral("ID Information"));
    setWindowIcon(UiArt::appIcon());

    auto* heading = UiArt::heading(QStringLiteral("Identifying Information"), QStringLiteral("lblHeading"), 1.5, this);

    // SSN with its code box and the note beside it.
    txtSSN = new QLineEdit(this);
    txtSSN->setObjectName(QStringLiteral("txtSSN"));
    // Each 9 stands for a digit that must be filled in, the dashes are fixed, and an underscore
    // marks a place still empty. The mask fixes the shape on screen; whether the number is
    // complete is judged on Forward.
    txtSSN->setInputMask(QStringLiteral("999-99-9999;_"));
    txtSSN->setFixedWidth(txtSSN->fontMetrics().horizontalAdvance(QStringLiteral("000-00-00000")) + 16);
    // The mask already turns away letters; the filter adds the beep.
    UiEntry::digitsOnly(txtSSN, m_ctx.prompter);

    // Shows A until Forward succeeds, then the letter in CurrentSSNId. It is read-only and takes
    // no focus, because the user does not choose it.
    lblIdentification = new QLineEdit(QStringLiteral("A"), this);
    lblIdentification->setObjectName(QStringLiteral("lblIdentification"));
    lblIdentification->setReadOnly(true);
    lblIdentification->setMaxLength(1);
    lblIdentification->setFocusPolicy(Qt::NoFocus);
    lblIdentification->setAlignment(Qt::AlignCenter);
    lblIdentification->setFixedWidth(lblIdentification->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 14);

    auto* note
        = new QLabel(QStringLiteral("NOTE: If multiple records are created for the same individual, a letter will "
                                    "automatically be added to the SSN beginning with A."),
            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);

    auto* ssnRow = new QHBoxLayout;
    ssnRow->addWidget(txtSSN);
    ssnRow->addWidget(lblIdentification);
    ssnRow->addSpacing(10);
    ssnRow->addWidget(note, 1);

    auto* ssnBox = new QVBoxLayout;
    ssnBox->setSpacing(4);
    ssnBox->addWidget(makeLabel(this, QStringLiteral("Social Security Number (or other Identification Code)"), txtSSN));
    ssnBox->addLayout(ssnRow);

    // Name of the recipient.
    auto* framName = new QGroupBox(QStringLiteral("Name of Back Pay Recipient:"), this);
    framName->setObjectName(QStringLiteral("framName"));
    txtFName = makeField(framName, QStringLiteral("txtFName"), 20);
    txtMName = makeField(framName, QStringLiteral("txtMName"), 15);
    txtLName = makeField(framName, QStringLiteral("txtLName"), 50);
    auto* names = new QGridLayout(framName);
    names->addWidget(makeLabel(framName, QStringLiteral("First Name:"), txtFName), 0, 0);
    names->addWidget(txtFName, 0, 1);
    names->addWidget(makeLabel(framName, QStringLiteral("Middle Name:"), txtMName), 1, 0);
    names->addWidget(txtMName, 1, 1);
    names->addWidget(makeLabel(framName, QStringLiteral("Last Name:"), txtLName), 2, 0);
    names->addWidget(txtLName, 2, 1);
    names->setColumnStretch(1, 1);

    txtAgency = makeField(this, QStringLiteral("txtAgency"), 45);
    txtSpecialNotes = new QPlainTextEdit(this);
    txtSpecialNotes->setObjectName(QStringLiteral("txtSpecialNotes"));
    // Without this, Tab would insert a tab character and the keyboard user could not leave the
    // notes with it.
    txtSpecialNotes->setTabChangesFocus(true);
    txtSpecialNotes->setFixedHeight(txtSpecialNotes->fontMetrics().lineSpacing() * 4 + 12);
    connect(txtSpecialNotes, &QPlainTextEdit::textChanged, this, [this] {
        // At most 250 characters, like the single-line fields' limits.
        const QString t = txtSpecialNotes->toPlainText();
        // setPlainText raises textChanged again, but the second pass finds exactly 250 characters
        // and stops there. The cut is made at the end, not where the typing happened: one
        // character typed into the middle of a full text stays, and the last one drops off.
        if (t.size() > NotesLimit) {
            QTextCursor c = txtSpecialNotes->textCursor();
            // With 260 characters and the cursor at 260, pos becomes 250; a cursor at 100 stays at
            // 100.
            const int pos = qMin(c.position(), NotesLimit);
            txtSpecialNotes->setPlainText(t.left(NotesLimit));
            // Replacing the text moves the cursor, so a new one is taken and put at pos. Without
            // this the typing would go on in the wrong place.
            c = txtSpecialNotes->textCursor();
            c.setPosition(pos);
            txtSpecialNotes->setTextCursor(c);
        }
    });

    auto* other = new QGridLayout;
    other->addWidget(makeLabel(this, QStringLiteral("Agency/Office:"), txtAgency), 0, 0);
    other->addWidget(txtAgency, 0, 1);
    auto* notesLabel = makeLabel(this, QStringLiteral("Special Notes:"), txtSpecialNotes);
    other->addWidget(notesLabel, 1, 0, Qt::AlignTop);
    other->addWidget(txtSpecialNotes, 1, 1);
    other->setColumnStretch(1, 1);

    for (QLineEdit* e : { txtFName, txtMName, txtLName, txtAgency })
        UiEntry::selectAllOnFocus(e);

    // Buttons.
    auto* cmdBack1 = new QPushButton(QStringLiteral("<< &Back"), this);
    cmdBack1->setObjectName(QStringLiteral("cmdBack1"));
    auto* cmdForward1 = new QPushButton(QStringLiteral("&Forward >>"), this);
    cmdForward1->setObjectName(QStringLiteral("cmdForward1"));
    auto* cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Save is kept hidden and out of the button row. Its handler is reached by a direct call from
    // cmdBack1_Click.
    cmdSave->setVisible(false);
    cmdSave->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack1);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdForward1);
    for (QPushButton* b : { cmdBack1, cmdForward1, cmdHelp }) {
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

    setTabOrder(txtSSN, txtFName);
    setTabOrder(txtFName, txtMName);
    setTabOrder(txtMName, txtLName);
    setTabOrder(txtLName, txtAgency);
    setTabOrder(txtAgency, txtSpecialNotes);
    setTabOrder(txtSpecialNotes, cmdBack1);
    setTabOrder(cmdBack1, cmdHelp);
    setTabOrder(cmdHelp, cmdForward1);

    // Enter in a box goes Forward; Escape goes Back (which asks before it
    // saves anything).
    UiKeys::setDefaultButton(this, cmdForward1);
    UiKeys::setEscapeButton(this, cmdBack1);
    UiAccess::name(lblIdentification, QStringLiteral("Additional code"),
        QStringLiteral("The letter added to the SSN when one person has several records"));

    connect(cmdForward1, &QPushButton::clicked, this, &frmIDINFO::cmdForward1_Click);
    connect(cmdBack1, &QPushButton::clicked, this, &frmIDINFO::cmdBack1_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmIDINFO::cmdSave_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmIDINFO::cmdHelp_Click);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
}

void frmIDINFO::cmdForward1_Click()
{
    IdentificationInput in;
    // displayText keeps the mask's blanks, where text would drop them. An entry broken off after
    // four digits arrives as "123-4_-____" and an untouched box as "___-__-____", so missing
    // digits can be seen by their position.
    in.ssn = txtSSN->displayText();
    in.first = txtFName->text();
    in.middle = txtMName->text();
    in.last = txtLName->text();
    in.agency = txtAgency->text();
    in.notes = txtSpecialNotes->toPlainText();
    // A refusal and a database error both leave this screen open with its boxes unchanged, so the
    // user can correct or retry.
    try {
        if (!IdentificationForward(m_ctx.state, m_ctx.prompter, in))
            return;
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
        return;
    }
    // Read only now, because IdentificationForward sets the letter.
    lblIdentification->setText(m_ctx.state.CurrentSSNId);
    m_ctx.screens.show(ScreenName::GeneralInputData);
    // The cast gives null if there is no such window or it is of another class; its boxes are then
    // simply not filled.
    if (auto* next = qobject_cast<frmGeneralInputData*>(m_ctx.screens.widget(ScreenName::GeneralInputData)))
        next->shownByIdentification();
    m_ctx.screens.hide(ScreenName::IdInfo);
}

void frmIDINFO::cmdBack1_Click()
{
    const IdentificationBackChoice choice = AskIdentificationBack(m_ctx.state, m_ctx.prompter);
    if (choice == IdentificationBackChoice::Stay)
        return;
    // Saving has to come before ResetAppState, since it depends on the pay period screen and on
    // RecordUnsaved in the state about to be reset.
    if (choice == IdentificationBackChoice::SaveThenLeave)
        cmdSave_Click();
    ResetAppState(m_ctx);
    m_ctx.screens.show(ScreenName::MainPage);
}

void frmIDINFO::cmdSave_Click()
{
    // The record is written by the pay period screen's logic, so without that screen there is
    // nothing to save with. The null test comes first, and a record with no unsaved changes is not
    // written again.
    auto* pay = qobject_cast<frmCalculationBackPay*>(m_ctx.screens.widget(ScreenName::CalculationBackPay));
    if (!pay || !m_ctx.state.RecordUnsaved)
        return;
    try {
        pay->logic().saveFromIdentification();
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
}

void frmIDINFO::cmdHelp_Click()
{
    m_ctx.state.HelpCaller = 3;
    m_ctx.screens.show(ScreenName::Help);
}

void frmIDINFO::setSaveEnabled(bool enabled)
{
    // Changes the enabled state alone; the button stays hidden.
    cmdSave->setEnabled(enabled);
}

// Locks the entries for good: no code here enables them again. The buttons are not touched, so
// Forward, Back and Help still work. Calling it repeatedly has no further effect, which lets both
// event handlers below call it freely.
void frmIDINFO::formActivate()
{
    if (!m_ctx.state.PayScreenOpened)
        return;
    // The list type is spelled out because line edits and a plain text edit are mixed, and the
    // compiler cannot deduce a common type.
    for (QWidget* w :
        std::initializer_list<QWidget*> { txtSSN, txtFName, txtMName, txtLName, txtAgency, txtSpecialNotes })
        w->setEnabled(false);
}

void frmIDINFO::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    formActivate();
}

void frmIDINFO::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // ActivationChange comes both when the window gains activation and when it loses it;
    // isActiveWindow picks out the gain. This catches a visible window that gets no new show
    // event.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}

// The reset must set ResetInProgress before it closes this window, or the close is ignored. The
// placement is saved before the close is accepted, but not while minimized.
void frmIDINFO::closeEvent(QCloseEvent* e)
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
