/*
 * Shows one rate row at a time, with the widgets tied to a RowSet by hand. Typing only fills
 * m_edits; the handlers that leave the row call saveEdits() first, which runs checkEdits() and
 * then writeEdits(). Only after that may the RowSet move, because its onReposition callback runs
 * showRow(), which refills the widgets and empties m_edits. Closing goes through done(), which
 * runs the same two halves but treats a failed write differently. ShowRateScreenModal() wraps the
 * whole run and reloads the rates in memory afterwards.
 */
#include "ui/InterestRateScreen.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/Prompter.h"
#include "ui/QtPrompter.h"
#include "ui/UiAccess.h"
#include "ui/UiEntryRules.h"
#include "rates/RateGridModel.h"
#include "ui/RateGridDialog.h"
#include "store/Database.h"
#include "store/RowSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The busy pointer while the data source works; back to normal when it has
// repositioned (or failed).
class BusyPointer
{
public:
    // Qt keeps override cursors on a stack, so each one set here needs exactly one restore. The
    // destructor gives it on every way out of the scope, a DbError included.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a cursor it never set.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The parent owns the button. The tip gives in words what a sign such as |< stands for.
QToolButton* navButton(const QString& name, const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(false);
    return b;
}

} // namespace

// A prompter passed in is not owned and must outlive the screen. The widgets are all built before
// the rows are read at the end, since showRow() writes to them.
InterestRateScreen::InterestRateScreen(const QString& databasePath, Prompter* prompter, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmInterestRate"));
    setWindowTitle(RateScreen::Caption);
    // Fixed border, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);

    effectiveDateLabel = new QLabel(QStringLiteral("Effective Date:"), this);
    effectiveDateLabel->setObjectName(QStringLiteral("lblLabels0"));
    effectiveDateBox = new QLineEdit(this);
    effectiveDateBox->setObjectName(QStringLiteral("txtFields0"));
    UiEntry::showDatesMasked(effectiveDateBox);
    leapYearLabel = new QLabel(QStringLiteral("Leap Year:"), this);
    leapYearLabel->setObjectName(QStringLiteral("lblLabels2"));
    leapYearCheck = new QCheckBox(this);
    leapYearCheck->setObjectName(QStringLiteral("chkFields"));
    rateLabel = new QLabel(QStringLiteral("Interest Rate:"), this);
    rateLabel->setObjectName(QStringLiteral("lblLabels3"));
    rateBox = new QLineEdit(this);
    rateBox->setObjectName(QStringLiteral("txtFields1"));
    // The captions carry no & letter; the buddy link is what gives each field its name for a
    // screen reader.
    effectiveDateLabel->setBuddy(effectiveDateBox);
    leapYearLabel->setBuddy(leapYearCheck);
    rateLabel->setBuddy(rateBox);
    gridButton = new QPushButton(QStringLiteral("&Grid"), this);
    gridButton->setObjectName(QStringLiteral("cmdGrid"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one. The same goes for New Quarter and Close below.
    gridButton->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(effectiveDateLabel, 0, 0);
    fields->addWidget(effectiveDateBox, 0, 1);
    fields->addWidget(leapYearLabel, 1, 0);
    fields->addWidget(leapYearCheck, 1, 1);
    fields->addWidget(rateLabel, 2, 0);
    fields->addWidget(rateBox, 2, 1);
    fields->addWidget(gridButton, 0, 2);
    fields->setColumnMinimumWidth(1, 140);

    newQuarterButton = new QPushButton(QStringLiteral("&New Quarter"), this);
    newQuarterButton->setObjectName(QStringLiteral("cmdNewQuarter"));
    newQuarterButton->setAutoDefault(false);

    // Data1: the navigator bar along the bottom.
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Data1"));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Sunken);
    firstButton = navButton(QStringLiteral("cmdFirst"), QStringLiteral("|<"), QStringLiteral("First"), bar);
    previousButton = navButton(QStringLiteral("cmdPrevious"), QStringLiteral("<"), QStringLiteral("Previous"), bar);
    nextButton = navButton(QStringLiteral("cmdNext"), QStringLiteral(">"), QStringLiteral("Next"), bar);
    lastButton = navButton(QStringLiteral("cmdLast"), QStringLiteral(">|"), QStringLiteral("Last"), bar);
    Data1 = new QLabel(bar);
    Data1->setObjectName(QStringLiteral("Data1Caption"));
    Data1->setAlignment(Qt::AlignCenter);
    auto* nav = new QHBoxLayout(bar);
    nav->setContentsMargins(2, 2, 2, 2);
    nav->setSpacing(1);
    nav->addWidget(firstButton);
    nav->addWidget(previousButton);
    nav->addWidget(Data1, 1);
    nav->addWidget(nextButton);
    nav->addWidget(lastButton);

    // Close does what the close box does: the row typed is written first.
    // Escape closes without writing it (keyPressEvent).
    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bar, 1);
    bottom->addWidget(newQuarterButton);
    bottom->addWidget(closeButton);

    // Tab goes down the fields, then Grid, the navigator from left to
    // right, New Quarter and Close.
    QWidget* order[] = { effectiveDateBox, leapYearCheck, rateBox, gridButton, firstButton, previousButton, nextButton, lastButton,
        newQuarterButton, closeButton };
    // setTabOrder() links two widgets at a time, so the loop starts at 1: ten widgets make nine
    // links, each starting where the last one ended.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited and clicked come from the user only, not from setText() or setChecked(). Filling
    // the fields in showRow() therefore never counts as an edit, and a member of m_edits left
    // unset means a field nobody touched.
    connect(effectiveDateBox, &QLineEdit::textEdited, this, [this](const QString& t) { m_edits.effectiveDate = t; });
    connect(rateBox, &QLineEdit::textEdited, this, [this](const QString& t) { m_edits.interestRate = t; });
    connect(leapYearCheck, &QCheckBox::clicked, this, [this](bool on) { m_edits.leapYear = on; });
    // The step is passed as a member pointer so that navigate() can save the edits before it is
    // run.
    connect(firstButton, &QToolButton::clicked, this, [this] { navigate(&RowSet::moveFirst); });
    connect(previousButton, &QToolButton::clicked, this, [this] { navigate(&RowSet::movePrevious); });
    connect(nextButton, &QToolButton::clicked, this, &InterestRateScreen::nextOrAddQuarter);
    connect(lastButton, &QToolButton::clicked, this, [this] { navigate(&RowSet::moveLast); });
    connect(gridButton, &QPushButton::clicked, this, &InterestRateScreen::showGrid);
    connect(newQuarterButton, &QPushButton::clicked, this, &InterestRateScreen::addQuarter);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    if (!m_prompter) {
        m_ownPrompter = std::make_unique<QtPrompter>();
        m_prompter = m_ownPrompter.get();
    }

    // Load: point the data source at the database.
    m_db = std::make_unique<Database>(databasePath);
    // The RowSet works on *m_db. The header declares m_db before m_rows, so the rows are destroyed
    // first; keep that order.
    m_rows = std::make_unique<RowSet>(*m_db, RateScreen::Table, RateScreen::Columns());
    m_rows->setSource(QString(), {}, RateScreen::OrderBy);
    // Hooked up before the first requery(), so that the row it lands on reaches the fields.
    m_rows->onReposition = [this] { showRow(); };
    m_rows->requery();
}

InterestRateScreen::~InterestRateScreen()
{
    // m_rows outlives this body and its callback holds `this`; without it no reposition during
    // teardown can reach showRow() on a screen half gone.
    if (m_rows)
        m_rows->onReposition = nullptr;
}

void InterestRateScreen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show centres the screen; later ones leave it where the user put it.
    if (!m_centred) {
        // Centred on the screen, the way the rate screen always opens.
        m_centred = true;
        // The size must be settled before the frame is measured. On an area of 1920 by 1040 at the
        // origin the centre is (959, 519), so a frame of 400 by 200 goes to (759, 419).
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            QRect frame = frameGeometry();
            move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
    // Outside the test above, so it runs at every show.
    activateRows();
}

void InterestRateScreen::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is masked out, so it does not stop Escape from counting as plain. Escape
    // with Shift, Ctrl or Alt goes on to QDialog like the other keys.
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Escape backs out: what was typed into the row is dropped, the
        // stored row stays as it was.
        m_edits = {};
        // reject() ends in done(), which writes what is pending; with m_edits emptied first,
        // writeEdits() has nothing to do.
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void InterestRateScreen::activateRows()
{
    if (!saveEdits())
        return;
    // A negative result means that no row has rate 0, and the current row then stays.
    int row = RateScreen::FirstZeroRateRow(*m_rows);
    if (row >= 0) {
        BusyPointer busy;
        m_rows->moveTo(row);
    }
}

// Runs as the RowSet's onReposition callback, also when there is no current row.
void InterestRateScreen::showRow()
{
    const RowSet& r = *m_rows;
    const bool has = r.hasCurrent();
    effectiveDateBox->setText(RateScreen::FieldText(RateScreen::EffectiveDate, r.value(RateScreen::EffectiveDate)));
    leapYearCheck->setChecked(r.value(RateScreen::LeapYear).toBool());
    rateBox->setText(RateScreen::FieldText(RateScreen::InterestRate, r.value(RateScreen::InterestRate)));
    // Without a current row there is nothing to edit, so the fields are disabled. The casts give
    // the list one element type, which the loop needs.
    for (QWidget* w :
        { static_cast<QWidget*>(effectiveDateBox), static_cast<QWidget*>(leapYearCheck), static_cast<QWidget*>(rateBox) })
        w->setEnabled(has);
    // The fields now show stored values. An edit still pending here would be lost, which is why
    // the callers save before they move.
    m_edits = {};
    // Set before the spoken text is put together, which reads the caption and the fields back from
    // the widgets.
    Data1->setText(RateScreen::RecordCaption(r));
    // A move is told where the focus is (a navigator button, as a rule):
    // the record and its fields.
    const QString told = has ? QStringLiteral("%1, Effective Date %2, Leap Year %3, Interest Rate %4")
                                   .arg(Data1->text(), effectiveDateBox->text(),
                                       leapYearCheck->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"),
                                       rateBox->text())
                             : Data1->text();
    for (QWidget* w : { static_cast<QWidget*>(firstButton), static_cast<QWidget*>(previousButton),
             static_cast<QWidget*>(nextButton), static_cast<QWidget*>(lastButton), static_cast<QWidget*>(Data1) })
        UiAccess::announce(w, told);
}

// A refused check skips the write. done() calls the two halves itself, because it goes on after a
// failed write but not after a refused check.
bool InterestRateScreen::saveEdits()
{
    return checkEdits() && writeEdits();
}

bool InterestRateScreen::checkEdits()
{
    const RateCheck::Findings findings = RateScreen::CheckEdits(*m_rows, m_edits);
    if (findings.empty() || RateCheck::Approve(*m_prompter, findings))
        return true;
    // The cursor goes to the first value in question, its text kept.
    QWidget* field = rateBox;
    // Only the first finding decides where the cursor goes; a subject other than the date or the
    // leap year means the rate.
    if (findings.front().subject == RateCheck::Subject::EffectiveDate)
        field = effectiveDateBox;
    else if (findings.front().subject == RateCheck::Subject::LeapYear)
        field = leapYearCheck;
    field->setFocus();
    // The cast gives null for the check box, which has no text to select.
    if (auto* box = qobject_cast<QLineEdit*>(field))
        box->selectAll();
    return false;
}

bool InterestRateScreen::writeEdits()
{
    // With nothing typed, the stored row is not touched and no busy pointer flashes up.
    if (m_edits.empty())
        return true;
    QStringList errors;
    {
        // The inner block ends the busy pointer before dataError() can open its box.
        BusyPointer busy;
        errors = RateScreen::SaveEdits(*m_rows, m_edits);
    }
    // The fields that were stored show their stored form; a refused one
    // keeps what the user typed, so that it can be put right.
    if (!m_edits.effectiveDate)
        effectiveDateBox->setText(RateScreen::FieldText(RateScreen::EffectiveDate, m_rows->value(RateScreen::EffectiveDate)));
    // A field never typed in is unset as well and just gets its stored text again.
    if (!m_edits.interestRate)
        rateBox->setText(RateScreen::FieldText(RateScreen::InterestRate, m_rows->value(RateScreen::InterestRate)));
    if (errors.isEmpty())
        return true;
    // Several fields may be refused at once; only the first message is shown.
    dataError(errors.first());
    return false;
}

void InterestRateScreen::dataError(const QString& message)
{
    m_prompter->message(
        RateScreen::DataErrorText(message), RateScreen::ApplicationTitle, MsgIcon::None, MsgButtons::Ok);
}

void InterestRateScreen::navigate(void (RowSet::*step)())
{
    if (!saveEdits())
        return;
    // When the step throws, the busy pointer is gone before the catch block opens its box.
    try {
        BusyPointer busy;
        ((*m_rows).*step)();
    } catch (const DbError& e) {
        dataError(e.msg);
    }
}

void InterestRateScreen::nextOrAddQuarter()
{
    const RowSet& r = *m_rows;
    // With 5 rows the last position is 4, so only there does Next offer a new quarter. An empty
    // table or a row still being added takes the plain move.
    const bool onLast = r.hasCurrent() && !r.isNewRow() && r.position() == r.count() - 1;
    if (!onLast) {
        navigate(&RowSet::moveNext);
        return;
    }
    // The question is worked out from the rows, so the typed values must be stored before it is
    // asked.
    if (!saveEdits())
        return;
    const QString question = RateScreen::AddQuarterQuestion(r, Clock::today());
    if (m_prompter->message(question, RateScreen::Caption, MsgIcon::None, MsgButtons::YesNo) == MsgAnswer::Yes)
        addQuarter();
}

void InterestRateScreen::addQuarter()
{
    // Needed for the New Quarter button, which comes here without any save before it.
    if (!saveEdits())
        return;
    try {
        BusyPointer busy;
        RateScreen::AddQuarter(*m_rows, Clock::today());
    } catch (const DbError& e) {
        dataError(e.msg);
        return;
    }
    // The clerk types the new quarter's rate next.
    rateBox->setFocus();
    rateBox->selectAll();
}

void InterestRateScreen::showGrid()
{
    if (!saveEdits())
        return;
    // Read the table again so that the grid lists what is stored; the first
    // row becomes current.
    try {
        BusyPointer busy;
        m_rows->requery();
    } catch (const DbError&) {
        return;
    }
    // Model and dialog work on this screen's own RowSet. The dialog is declared last, so it is
    // destroyed before the model it shows.
    RateGridModel model(*m_rows);
    RateGridDialog grid(&model, this);
    grid.setWindowTitle(windowTitle() + RateScreen::GridCaptionSuffix);
    grid.exec();
    // The requery left the first row current; this goes on to the first row with rate 0, if there
    // is one.
    activateRows();
}

// Close, the close box and Escape all end here through QDialog::reject(). Returning without
// QDialog::done() leaves the dialog visible, which cancels the close.
void InterestRateScreen::done(int result)
{
    // Unload: what is pending is written; a value that cannot be stored is
    // reported and the screen closes with the rest stored. A value the checks
    // refused, or one not confirmed, keeps the screen open to put it right.
    if (!checkEdits())
        return;
    // The result is ignored on purpose: the data error has been shown by then, and the screen
    // closes either way.
    writeEdits();
    QDialog::done(result);
}

void ShowRateScreenModal(AppState& s, QWidget* parent, Prompter* prompter)
{
    {
        // The inner block destroys the screen, and its database handle with it, before the table
        // is read again. The reload does not depend on how the screen was closed, since rows may
        // have been written earlier in the run.
        InterestRateScreen screen(s.DatabasePath, prompter, parent);
        screen.exec();
    }
    LoadRateTableInto(s);
}
