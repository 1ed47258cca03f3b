#include "rates/frmInterestRate.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/Prompter.h"
#include "app/QtPrompter.h"
#include "app/UiAccess.h"
#include "rates/RateGridModel.h"
#include "rates/frmDataGrid.h"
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
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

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

frmInterestRate::frmInterestRate(const QString& databasePath, Prompter* prompter, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmInterestRate"));
    setWindowTitle(RateScreen::Caption);
    // Fixed border, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);

    lblLabels0 = new QLabel(QStringLiteral("Effective Date:"), this);
    lblLabels0->setObjectName(QStringLiteral("lblLabels0"));
    txtFields0 = new QLineEdit(this);
    txtFields0->setObjectName(QStringLiteral("txtFields0"));
    lblLabels2 = new QLabel(QStringLiteral("Leap Year:"), this);
    lblLabels2->setObjectName(QStringLiteral("lblLabels2"));
    chkFields = new QCheckBox(this);
    chkFields->setObjectName(QStringLiteral("chkFields"));
    lblLabels3 = new QLabel(QStringLiteral("Interest Rate:"), this);
    lblLabels3->setObjectName(QStringLiteral("lblLabels3"));
    txtFields1 = new QLineEdit(this);
    txtFields1->setObjectName(QStringLiteral("txtFields1"));
    lblLabels0->setBuddy(txtFields0);
    lblLabels2->setBuddy(chkFields);
    lblLabels3->setBuddy(txtFields1);
    cmdGrid = new QPushButton(QStringLiteral("&Grid"), this);
    cmdGrid->setObjectName(QStringLiteral("cmdGrid"));
    cmdGrid->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(lblLabels0, 0, 0);
    fields->addWidget(txtFields0, 0, 1);
    fields->addWidget(lblLabels2, 1, 0);
    fields->addWidget(chkFields, 1, 1);
    fields->addWidget(lblLabels3, 2, 0);
    fields->addWidget(txtFields1, 2, 1);
    fields->addWidget(cmdGrid, 0, 2);
    fields->setColumnMinimumWidth(1, 140);

    cmdNewQuarter = new QPushButton(QStringLiteral("&New Quarter"), this);
    cmdNewQuarter->setObjectName(QStringLiteral("cmdNewQuarter"));
    cmdNewQuarter->setAutoDefault(false);

    // Data1: the navigator bar along the bottom.
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Data1"));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Sunken);
    cmdFirst = navButton(QStringLiteral("cmdFirst"), QStringLiteral("|<"), QStringLiteral("First"), bar);
    cmdPrevious = navButton(QStringLiteral("cmdPrevious"), QStringLiteral("<"), QStringLiteral("Previous"), bar);
    cmdNext = navButton(QStringLiteral("cmdNext"), QStringLiteral(">"), QStringLiteral("Next"), bar);
    cmdLast = navButton(QStringLiteral("cmdLast"), QStringLiteral(">|"), QStringLiteral("Last"), bar);
    Data1 = new QLabel(bar);
    Data1->setObjectName(QStringLiteral("Data1Caption"));
    Data1->setAlignment(Qt::AlignCenter);
    auto* nav = new QHBoxLayout(bar);
    nav->setContentsMargins(2, 2, 2, 2);
    nav->setSpacing(1);
    nav->addWidget(cmdFirst);
    nav->addWidget(cmdPrevious);
    nav->addWidget(Data1, 1);
    nav->addWidget(cmdNext);
    nav->addWidget(cmdLast);

    // Close does what the close box does: the row typed is written first.
    // Escape closes without writing it (keyPressEvent).
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bar, 1);
    bottom->addWidget(cmdNewQuarter);
    bottom->addWidget(cmdClose);

    // Tab goes down the fields, then Grid, the navigator from left to
    // right, New Quarter and Close.
    QWidget* order[] = { txtFields0, chkFields, txtFields1, cmdGrid, cmdFirst, cmdPrevious, cmdNext, cmdLast,
        cmdNewQuarter, cmdClose };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtFields0, &QLineEdit::textEdited, this, [this](const QString& t) { m_edits.effectiveDate = t; });
    connect(txtFields1, &QLineEdit::textEdited, this, [this](const QString& t) { m_edits.interestRate = t; });
    connect(chkFields, &QCheckBox::clicked, this, [this](bool on) { m_edits.leapYear = on; });
    connect(cmdFirst, &QToolButton::clicked, this, [this] { navigate(&RowSet::moveFirst); });
    connect(cmdPrevious, &QToolButton::clicked, this, [this] { navigate(&RowSet::movePrevious); });
    connect(cmdNext, &QToolButton::clicked, this, &frmInterestRate::nextOrAddQuarter);
    connect(cmdLast, &QToolButton::clicked, this, [this] { navigate(&RowSet::moveLast); });
    connect(cmdGrid, &QPushButton::clicked, this, &frmInterestRate::showGrid);
    connect(cmdNewQuarter, &QPushButton::clicked, this, &frmInterestRate::addQuarter);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    if (!m_prompter) {
        m_ownPrompter = std::make_unique<QtPrompter>();
        m_prompter = m_ownPrompter.get();
    }

    // Load: point the data source at the database.
    m_db = std::make_unique<Database>(databasePath);
    m_rows = std::make_unique<RowSet>(*m_db, RateScreen::Table, RateScreen::Columns());
    m_rows->setSource(QString(), {}, RateScreen::OrderBy);
    m_rows->onReposition = [this] { showRow(); };
    m_rows->requery();
}

frmInterestRate::~frmInterestRate()
{
    if (m_rows)
        m_rows->onReposition = nullptr;
}

void frmInterestRate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_centred) {
        // Centred on the screen, the way the rate screen always opens.
        m_centred = true;
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            QRect frame = frameGeometry();
            move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
    activateRows();
}

void frmInterestRate::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Escape backs out: what was typed into the row is dropped, the
        // stored row stays as it was.
        m_edits = {};
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmInterestRate::activateRows()
{
    if (!saveEdits())
        return;
    int row = RateScreen::FirstZeroRateRow(*m_rows);
    if (row >= 0) {
        BusyPointer busy;
        m_rows->moveTo(row);
    }
}

void frmInterestRate::showRow()
{
    const RowSet& r = *m_rows;
    const bool has = r.hasCurrent();
    txtFields0->setText(RateScreen::FieldText(RateScreen::EffectiveDate, r.value(RateScreen::EffectiveDate)));
    chkFields->setChecked(r.value(RateScreen::LeapYear).toBool());
    txtFields1->setText(RateScreen::FieldText(RateScreen::InterestRate, r.value(RateScreen::InterestRate)));
    for (QWidget* w :
        { static_cast<QWidget*>(txtFields0), static_cast<QWidget*>(chkFields), static_cast<QWidget*>(txtFields1) })
        w->setEnabled(has);
    m_edits = {};
    Data1->setText(RateScreen::RecordCaption(r));
    // A move is told where the focus is (a navigator button, as a rule):
    // the record and its fields.
    const QString told = has ? QStringLiteral("%1, Effective Date %2, Leap Year %3, Interest Rate %4")
                                   .arg(Data1->text(), txtFields0->text(),
                                       chkFields->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"),
                                       txtFields1->text())
                             : Data1->text();
    for (QWidget* w : { static_cast<QWidget*>(cmdFirst), static_cast<QWidget*>(cmdPrevious),
             static_cast<QWidget*>(cmdNext), static_cast<QWidget*>(cmdLast), static_cast<QWidget*>(Data1) })
        UiAccess::announce(w, told);
}

bool frmInterestRate::saveEdits()
{
    return checkEdits() && writeEdits();
}

bool frmInterestRate::checkEdits()
{
    const RateCheck::Findings findings = RateScreen::CheckEdits(*m_rows, m_edits);
    if (findings.empty() || RateCheck::Approve(*m_prompter, findings))
        return true;
    // The cursor goes to the first value in question, its text kept.
    QWidget* field = txtFields1;
    if (findings.front().subject == RateCheck::Subject::EffectiveDate)
        field = txtFields0;
    else if (findings.front().subject == RateCheck::Subject::LeapYear)
        field = chkFields;
    field->setFocus();
    if (auto* box = qobject_cast<QLineEdit*>(field))
        box->selectAll();
    return false;
}

bool frmInterestRate::writeEdits()
{
    if (m_edits.empty())
        return true;
    QStringList errors;
    {
        BusyPointer busy;
        errors = RateScreen::SaveEdits(*m_rows, m_edits);
    }
    // The fields that were stored show their stored form; a refused one
    // keeps what the user typed, so that it can be put right.
    if (!m_edits.effectiveDate)
        txtFields0->setText(RateScreen::FieldText(RateScreen::EffectiveDate, m_rows->value(RateScreen::EffectiveDate)));
    if (!m_edits.interestRate)
        txtFields1->setText(RateScreen::FieldText(RateScreen::InterestRate, m_rows->value(RateScreen::InterestRate)));
    if (errors.isEmpty())
        return true;
    dataError(errors.first());
    return false;
}

void frmInterestRate::dataError(const QString& message)
{
    m_prompter->message(
        RateScreen::DataErrorText(message), RateScreen::ApplicationTitle, MsgIcon::None, MsgButtons::Ok);
}

void frmInterestRate::navigate(void (RowSet::*step)())
{
    if (!saveEdits())
        return;
    try {
        BusyPointer busy;
        ((*m_rows).*step)();
    } catch (const DbError& e) {
        dataError(e.msg);
    }
}

void frmInterestRate::nextOrAddQuarter()
{
    const RowSet& r = *m_rows;
    const bool onLast = r.hasCurrent() && !r.isNewRow() && r.position() == r.count() - 1;
    if (!onLast) {
        navigate(&RowSet::moveNext);
        return;
    }
    if (!saveEdits())
        return;
    const QString question = RateScreen::AddQuarterQuestion(r, Clock::today());
    if (m_prompter->message(question, RateScreen::Caption, MsgIcon::None, MsgButtons::YesNo) == MsgAnswer::Yes)
        addQuarter();
}

void frmInterestRate::addQuarter()
{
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
    txtFields1->setFocus();
    txtFields1->selectAll();
}

void frmInterestRate::showGrid()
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
    RateGridModel model(*m_rows);
    frmDataGrid grid(&model, this);
    grid.setWindowTitle(windowTitle() + RateScreen::GridCaptionSuffix);
    grid.exec();
    activateRows();
}

void frmInterestRate::done(int result)
{
    // Unload: what is pending is written; a value that cannot be stored is
    // reported and the screen closes with the rest stored. A value the checks
    // refused, or one not confirmed, keeps the screen open to put it right.
    if (!checkEdits())
        return;
    writeEdits();
    QDialog::done(result);
}

void ShowRateScreenModal(AppState& s, QWidget* parent, Prompter* prompter)
{
    {
        frmInterestRate screen(s.DatabasePath, prompter, parent);
        screen.exec();
    }
    LoadRateTableInto(s);
}
