/*
 * Reads a record's log entries and the current rate table, puts the rates column into words and
 * builds a dialog with a table and a detail box. All reading is done before the first widget is
 * made, so a database exception leaves no half-built dialog behind; ShowRecordHistory turns it
 * into a message box. The handler that fills the detail box keeps its own copies of captions and
 * rows, as the local table data is gone by the time the user moves through the rows.
 */
#include "ui/UiRecordHistory.h"

#include "statement/ComputationLog.h"
#include "store/Database.h"
#include "store/RateRows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Counted from zero, so the seventh cell of a row from HistoryTableText; it has to follow that
// table if its columns move.
constexpr int RatesColumn = 6;

// The rate table an entry was computed with, in words: the table in use
// today by its size and reach; an earlier one (which the log knows only by
// its fingerprint) as such.
QString ratesInWords(const QString& fingerprint, const QString& todaysFingerprint, const RateTable& today)
{
    if (fingerprint.isEmpty())
        return QString();
    // 120 rates ending on October 1, 2024 give "120 quarters, through 10/01/2024". The empty()
    // test comes before back(), which must not be called on an empty table.
    if (fingerprint == todaysFingerprint && !today.empty())
        return QStringLiteral("%1 quarters, through %2")
            .arg(today.size())
            .arg(today.back().effectiveDate.toString(QStringLiteral("MM/dd/yyyy")));
    return QStringLiteral("an earlier rate table (") + fingerprint.left(16) + QLatin1Char(')');
}

// A row of the table in full, one caption a line, each change on a line of
// its own.
QString fullText(const QStringList& captions, const QStringList& cells)
{
    QStringList lines;
    // Stops at the shorter of the two lists, so a row with missing cells is no error.
    for (int c = 0; c < captions.size() && c < cells.size(); ++c) {
        if (cells[c].isEmpty())
            continue;
        // The caption is compared as text and must match the one in the table. A cell "A; B"
        // becomes three lines: "Changes:", then A and B, each indented by two spaces.
        if (captions[c] == QStringLiteral("Changes")) {
            lines << captions[c] + QLatin1Char(':');
            for (const QString& change : cells[c].split(QStringLiteral("; ")))
                lines << QStringLiteral("  ") + change;
        } else {
            lines << captions[c] + QStringLiteral(": ") + cells[c];
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QDialog* MakeRecordHistoryWindow(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code)
{
    std::vector<LogEntry> entries;
    RateTable today;
    {
        // The block ends the database's life before the window is built, so it is not held open
        // while the user reads.
        Database db(databasePath);
        entries = RecordHistory(db, ssn, code);
        today = LoadRateTable(db);
    }
    HistoryTable t = HistoryTableText(ssn, code, entries);
    const QString todaysFingerprint = RatesFingerprint(today);
    // Row r is taken to belong to entry r, so both must keep the same order. Rows too short to
    // have a rates cell are left alone.
    for (size_t r = 0; r < t.rows.size() && r < entries.size(); ++r)
        if (t.rows[r].size() > RatesColumn)
            t.rows[r][RatesColumn] = ratesInWords(entries[r].ratesFingerprint, todaysFingerprint, today);

    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("recordHistory"));
    dlg->setWindowTitle(t.title);
    auto* layout = new QVBoxLayout(dlg);
    auto* table = new QTableWidget(int(t.rows.size()), int(t.captions.size()), dlg);
    table->setObjectName(QStringLiteral("historyTable"));
    table->setAccessibleName(t.title);
    table->setHorizontalHeaderLabels(t.captions);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(t.rows.size()); ++r) {
        // Each cell tells its row in full (tool tip, and what a screen
        // reader reads after the cell).
        const QString full = fullText(t.captions, t.rows[size_t(r)]);
        for (int c = 0; c < t.captions.size(); ++c) {
            // value() gives an empty string for a cell past the end of a short row, where indexing
            // would be out of range.
            auto* item = new QTableWidgetItem(t.rows[size_t(r)].value(c));
            item->setToolTip(full);
            item->setData(Qt::AccessibleDescriptionRole, full);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    // The row chosen, in full, below the table: reached by Tab, read and
    // copied by keyboard.
    auto* detail = new QPlainTextEdit(dlg);
    detail->setObjectName(QStringLiteral("txtDetail"));
    detail->setAccessibleName(QStringLiteral("The change in full"));
    detail->setReadOnly(true);
    detail->setTabChangesFocus(true);
    detail->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    detail->setFixedHeight(detail->fontMetrics().lineSpacing() * 7 + 12);
    // Connected before setCurrentCell() below, whose signal fills the detail box for the first
    // time.
    QObject::connect(table, &QTableWidget::currentCellChanged, detail,
        [detail, captions = t.captions, rows = t.rows](int row, int, int, int) {
            // The row is -1 when no cell is current; the box is then emptied.
            detail->setPlainText(row >= 0 && row < int(rows.size()) ? fullText(captions, rows[size_t(row)]) : QString());
        });
    // Starts on the last row, the newest entry: with three rows, row 2.
    if (!t.rows.empty())
        table->setCurrentCell(int(t.rows.size()) - 1, 0);
    if (t.rows.empty()) {
        auto* none = new QLabel(t.emptyText, dlg);
        none->setObjectName(QStringLiteral("lblNoHistory"));
        layout->addWidget(none);
    }
    layout->addWidget(table);
    layout->addWidget(detail);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dlg);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg->resize(900, 360);
    return dlg;
}

void ShowRecordHistory(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code)
{
    QDialog* dlg = nullptr;
    try {
        dlg = MakeRecordHistoryWindow(parent, databasePath, ssn, code);
    } catch (const DbError& e) {
        QMessageBox::warning(parent, QStringLiteral("History"), e.msg);
        return;
    }
    dlg->exec();
    // The parent would otherwise keep the closed window until its own end, one more for each time
    // the history is shown.
    delete dlg;
}
