/*
 * Finds a record by name or by number and opens it for editing or reporting. One class serves both
 * searches: the kind decides which widgets exist, and the layout supplies names and captions.
 * m_search holds the search rules and lists; typing, confirming and choosing are passed to it, and
 * the widgets are then refilled from it. OK asks it which road to take. Editing a found record,
 * reporting and Back end in leave(), which unloads the screen.
 */
#include "ui/SearchScreen.h"

#include "app/AppState.h"
#include "ui/UiArt.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"
#include "ui/PayPeriodScreen.h"
#include "reports/ReportEngine.h"
#include "reports/ReportError.h"
#include "reports/ReportRoad.h"
#include "ui/UiRecordExport.h"
#include "ui/UiReportPreview.h"
#include "ui/UiEntryRules.h"
#include "store/Database.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The entries of a TextList for the completer, made into texts only as it
// reads them. The list outlives the model (both belong to the screen). The
// offers show an entry with its mark; what is matched and taken is the entry.
class TextListModel : public QAbstractListModel
{
public:
    TextListModel(const TextList& list, const RecordSearch& search, QObject* parent)
        : QAbstractListModel(parent)
        , m_list(list)
        , m_search(search)
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list has no rows below an entry; without this test a view could take it for a
        // tree.
        return parent.isValid() ? 0 : m_list.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        const QString entry = m_list.at(index.row());
        // The completer matches on the edit role by default, so the mark is never part of the
        // match. An entry "X" with mark "M" is offered as "X M", but choosing it puts "X" in the
        // box.
        if (role == Qt::DisplayRole) {
            const QString mark = m_search.firstMark(entry);
            if (!mark.isEmpty())
                return entry + QLatin1Char(' ') + mark;
        }
        return entry;
    }

private:
    const TextList& m_list;
    const RecordSearch& m_search;
};

} // namespace

SearchScreen::SearchScreen(UiContext& ctx, RecordSearch::Kind kind, const Layout& layout)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
    , m_search(ctx.state, ctx.prompter, kind)
    , m_layout(layout)
{
    setObjectName(layout.screenName);
    setWindowTitle(layout.caption);
    setWindowIcon(UiArt::appIcon());
    // The lambda reads the state when a report is shown, not now, so the export action gets the
    // record current at that time.
    m_destination = [this](ReportEngine& engine) {
        const AppState& s = m_ctx.state;
        RunReportWithPreview(engine, this, [&](QPrintPreviewDialog& d) {
            AddExportAction(d, s.DatabasePath, s.CurrentSSN, s.CurrentSSNId);
        });
    };

    auto* heading = UiArt::heading(layout.caption, QStringLiteral("lblHeading"), 1.4, this);

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(12);
    lists->setVerticalSpacing(10);
    auto addRow = [this, lists](const QString& text, QWidget* list) {
        auto* label = new QLabel(text, this);
        // The label takes the list's name with its first three letters replaced: cboName gives
        // lblName.
        label->setObjectName(QStringLiteral("lbl") + list->objectName().mid(3));
        label->setBuddy(list);
        // Read before anything is added, so each call opens a new row below the last.
        const int row = lists->rowCount();
        lists->addWidget(label, row, 0);
        lists->addWidget(list, row, 1, Qt::AlignLeft);
    };
    const QString ssnLabel = QStringLiteral("Social Security Number Identification Code:");
    // Only the search by name has a separate number list. In the other search the text box takes
    // the number and ssnCombo stays null, which the later code tests for.
    if (kind == RecordSearch::Kind::ByName) {
        m_first = makeBox(QStringLiteral("cboName"), 34);
        addRow(QStringLiteral("Enter Name (Last Name, First Name):"), m_first);
        ssnCombo = makeList(QStringLiteral("cboSSN"), 13);
        addRow(ssnLabel, ssnCombo);
        connect(ssnCombo, &QComboBox::activated, this, &SearchScreen::ssnClicked);
    } else {
        m_first = makeBox(QStringLiteral("cboSSN"), 13);
        addRow(ssnLabel, m_first);
    }
    codeCombo = makeList(QStringLiteral("cboCode"), 3);
    addRow(QStringLiteral("Additional Code:"), codeCombo);
    lists->setColumnStretch(1, 1);
    connect(codeCombo, &QComboBox::activated, this, &SearchScreen::codeClicked);

    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(layout.okName);
    auto* backButton = new QPushButton(layout.backCaption, this);
    backButton->setObjectName(layout.backName);
    auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("cmdHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addStretch();
    buttons->addWidget(backButton);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    for (QPushButton* b : { okButton, backButton, helpButton }) {
        b->setMinimumWidth(130);
        b->setAutoDefault(false);
    }

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(22, 14, 22, 16);
    page->setSpacing(16);
    page->addWidget(heading);
    page->addLayout(lists);
    page->addLayout(buttons);
    page->setSizeConstraint(QLayout::SetFixedSize);

    if (ssnCombo)
        setTabOrder(m_first, ssnCombo);
    setTabOrder(ssnCombo ? static_cast<QWidget*>(ssnCombo) : m_first, codeCombo);
    setTabOrder(codeCombo, okButton);
    setTabOrder(okButton, backButton);
    setTabOrder(backButton, helpButton);

    // Enter on a list (closed) is OK.
    UiKeys::setDefaultButton(this, okButton);
    // Escape (with no list open) is Back.
    UiKeys::setEscapeButton(this, backButton);

    connect(okButton, &QPushButton::clicked, this, &SearchScreen::okClicked);
    connect(backButton, &QPushButton::clicked, this, &SearchScreen::backClicked);
    connect(helpButton, &QPushButton::clicked, this, &SearchScreen::helpClicked);

    // Load.
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
    // The choice screen is unloaded only once this window is built and placed.
    m_ctx.screens.unload(ScreenName::SearchMain);
    // A database failure is reported, but the screen still opens with whatever lists the search
    // holds.
    try {
        m_search.load();
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
    // Set after the load, so the completer starts with the loaded entries. The completer is the
    // model's parent and deletes it.
    m_first->completer()->setModel(new TextListModel(m_search.firstList(), m_search, m_first->completer()));
    listsChanged();
    firstListFocus();
}

QLineEdit* SearchScreen::makeBox(const QString& name, int contentsLength)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    // Four characters are added for the frame and clear button: a length of 34 gives room for 38
    // average characters.
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * (contentsLength + 4));
    box->setClearButtonEnabled(true);
    auto* completer = new QCompleter(box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Typed text may match in the middle of an entry, in either letter case.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(16);
    box->setCompleter(completer);
    // textEdited reports the user's typing only, so the setText in firstConfirmed does not come
    // back here as an edit.
    connect(box, &QLineEdit::textEdited, this, &SearchScreen::firstEdited);
    // Leaving the box, pressing Enter and picking an offer all confirm. One choice may therefore
    // confirm twice, which firstConfirmed allows for by refilling the lists only when the entry
    // differs from the current one.
    connect(box, &QLineEdit::editingFinished, this, &SearchScreen::firstConfirmed);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, &SearchScreen::firstConfirmed);
    return box;
}

QComboBox* SearchScreen::makeList(const QString& name, int contentsLength)
{
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setEditable(false);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(contentsLength);
    list->setMaxVisibleItems(16);
    return list;
}

void SearchScreen::fill(
    QComboBox* list, const QStringList& entries, const std::function<QString(const QString&)>& mark)
{
    // Clearing and adding items changes the current index; the signals for that are held back
    // until this function returns.
    QSignalBlocker quiet(list);
    list->clear();
    // Each entry holds its value; a marked one shows the mark after it, and
    // the list is made wide enough to show it whole once chosen.
    int longest = 0;
    for (const QString& entry : entries) {
        const QString m = mark(entry);
        const QString shown = m.isEmpty() ? entry : entry + QLatin1Char(' ') + m;
        // The bare entry is stored as item data, so chosen() returns it without the mark.
        list->addItem(shown, entry);
        if (!m.isEmpty())
            longest = qMax(longest, int(shown.size()));
    }
    // The first call saves the length given by makeList, because the next statement overwrites it.
    // A code list of length 3 grows to 12 for a marked text of 12 characters and returns to 3 when
    // a later fill has no marks.
    if (!list->property("entryLength").isValid())
        list->setProperty("entryLength", list->minimumContentsLength());
    list->setMinimumContentsLength(qMax(list->property("entryLength").toInt(), longest));
    // Adding to an empty combo box selects its first item. Clearing that selection leaves the
    // choice to the user, and chosen() gives an empty string until then.
    list->setCurrentIndex(-1);
}

QString SearchScreen::chosen(const QComboBox* list)
{
    // A null list is allowed, and like a list without a selection it gives an empty string.
    return list && list->currentIndex() >= 0 ? list->currentData().toString() : QString();
}

// Refilling drops the selection in both lists, so this is called only when their contents may have
// changed.
void SearchScreen::listsChanged()
{
    if (ssnCombo)
        fill(ssnCombo, m_search.ssns(), [this](const QString& ssn) { return m_search.ssnMark(ssn); });
    fill(codeCombo, m_search.codes(), [this](const QString& code) { return m_search.codeMark(code); });
}

void SearchScreen::firstEdited(const QString& text)
{
    if (m_search.firstTextEdited(text))
        listsChanged();
}

void SearchScreen::firstConfirmed()
{
    // Taken before the confirmation, which may itself change the current name or number.
    const QString before
        = m_search.kind() == RecordSearch::Kind::ByName ? m_ctx.state.CurrentName : m_ctx.state.CurrentSSN;
    QString entry;
    try {
        // If this throws, the entry stays empty: the typed text is left as it is, and the lists
        // are refilled if a name or number was current before.
        entry = m_search.firstTextConfirmed(m_first->text());
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
    // The box takes on the entry's own spelling; without an entry the user's text stays for
    // correction.
    if (!entry.isEmpty() && m_first->text() != entry)
        m_first->setText(entry);
    if (entry != before)
        listsChanged();
}

void SearchScreen::ssnClicked()
{
    try {
        m_search.ssnChosen(chosen(ssnCombo));
    } catch (const DbError& e) {
        UiEntry::showDbError(m_ctx.prompter, e);
    }
    // Only the codes are refilled. Refilling the number list as well would clear the choice just
    // made.
    fill(codeCombo, m_search.codes(), [this](const QString& code) { return m_search.codeMark(code); });
}

void SearchScreen::codeClicked()
{
    m_search.codeChosen(chosen(codeCombo));
}

void SearchScreen::firstListFocus()
{
    m_first->setFocus(Qt::ActiveWindowFocusReason);
}

void SearchScreen::okClicked()
{
    // The typed text is resolved to a list entry here, so OK does not depend on an earlier
    // confirmation. The raw text is handed over too, as the last argument. In a search by number
    // the name argument is empty and the entry goes in as the number.
    const QString first = SearchList::EntryFor(m_search.firstList(), m_first->text());
    const bool byName = m_search.kind() == RecordSearch::Kind::ByName;
    switch (m_search.ok(byName ? first : QString(), byName ? chosen(ssnCombo) : first, chosen(codeCombo), m_first->text())) {
    case RecordSearch::Road::Stay:
        return;
    case RecordSearch::Road::Report:
        reportRoad();
        return;
    case RecordSearch::Road::Edit:
        editRoad();
        return;
    }
}

void SearchScreen::editRoad()
{
    AppState& s = m_ctx.state;
    // Noted before the load, after which the screen counts as loaded either way. Only a pay period
    // screen brought in by this call is unloaded again on failure.
    const bool wasLoaded = m_ctx.screens.isLoaded(ScreenName::CalculationBackPay);
    bool found = false;
    PayPeriodScreen* pay = nullptr;
    try {
        // A screen of another type gives a null pointer, which leaves `found` false and ends in
        // the same clean-up as a missing record.
        if ((pay = qobject_cast<PayPeriodScreen*>(m_ctx.screens.load(ScreenName::CalculationBackPay))))
            found = pay->logic().openRecord(s.CurrentSSN, s.CurrentSSNId);
    } catch (const DbError& e) {
        // The error may have cut short a step that had set the flag; left on, it would affect
        // later closes.
        s.ResetInProgress = false;
        UiEntry::showDbError(m_ctx.prompter, e);
    }
    if (!found) {
        // Nothing to show: the pay period screen does not stay loaded behind
        // the search, so that a later road finds it unloaded. Its unload,
        // asked while ResetInProgress is set, writes nothing (it has no row).
        if (!wasLoaded && m_ctx.screens.isLoaded(ScreenName::CalculationBackPay)) {
            s.ResetInProgress = true;
            m_ctx.screens.unload(ScreenName::CalculationBackPay);
            s.ResetInProgress = false;
        }
        return;
    }
    m_ctx.screens.show(ScreenName::CalculationBackPay);
    // After leave() only the local pointer `pay` is used, no member of this screen.
    leave();
    // A record changed since its last computation: the recalculation is
    // offered over the record.
    pay->offerRecalculation();
}

void SearchScreen::reportRoad()
{
    AppState& s = m_ctx.state;
    // The main menu is brought up first, so it is already there when this screen is unloaded at
    // the end.
    m_ctx.screens.show(ScreenName::MainPage);
    try {
        // The engine lives only inside the try block, so it is destroyed before a failure is
        // reported. A failed report still leads on to leave().
        ReportEngine engine(s.DatabasePath);
        RunRecordReports(engine, s.AppDirectory, s.CurrentSSN, s.CurrentSSNId, m_destination);
    } catch (const ReportError& e) {
        RecordSearch::reportFailed(m_ctx.prompter, e.msg);
    } catch (const DbError& e) {
        RecordSearch::reportFailed(m_ctx.prompter, e.msg);
    }
    leave();
}

void SearchScreen::backClicked()
{
    m_ctx.screens.show(ScreenName::MainPage);
    leave();
}

void SearchScreen::helpClicked()
{
    // The number comes from the layout, as one class serves more than one screen.
    m_ctx.state.HelpCaller = m_layout.helpCaller;
    m_ctx.screens.show(ScreenName::Help);
}

void SearchScreen::leave()
{
    // Set before the unload, so that a close event arising from it does not show the main menu
    // again. The object name is the screen name given by the layout, which the registry expects.
    m_leaving = true;
    m_ctx.screens.unload(objectName());
}

void SearchScreen::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    // Coming back from a message box is not an activation of the screen: the
    // focus stays where it was (a keystroke must not change the name chosen).
    if (!isActiveWindow()) {
        // On losing activation, the window that took it decides: a modal one, such as a message
        // box, sets the flag. When another program takes over, Qt reports no active window, the
        // flag stays false, and the first box gets the focus on return.
        const QWidget* now = QApplication::activeWindow();
        m_lostToModal = now && now != this && now->isModal();
        return;
    }
    if (!m_lostToModal)
        firstListFocus();
    // The flag covers one return only; the next loss of activation decides anew.
    m_lostToModal = false;
}

void SearchScreen::closeEvent(QCloseEvent* e)
{
    // The window has no close box; a close asked for by the window system
    // acts as Back, so that the main menu comes back.
    if (e->spontaneous() && !m_leaving && !m_ctx.state.ResetInProgress)
        m_ctx.screens.show(ScreenName::MainPage);
    // A minimized window keeps the placement saved earlier.
    if (!isMinimized())
        m_form.SaveWindowPlacement();
    e->accept();
}
