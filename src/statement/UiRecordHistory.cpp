#include "statement/UiRecordHistory.h"

#include "statement/ComputationLog.h"
#include "store/Database.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QDialog* MakeRecordHistoryWindow(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code)
{
    std::vector<LogEntry> entries;
    {
        Database db(databasePath);
        entries = RecordHistory(db, ssn, code);
    }
    const HistoryTable t = HistoryTableText(ssn, code, entries);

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
    for (int r = 0; r < int(t.rows.size()); ++r)
        for (int c = 0; c < t.captions.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(t.rows[size_t(r)].value(c)));
    table->resizeColumnsToContents();
    if (t.rows.empty()) {
        auto* none = new QLabel(t.emptyText, dlg);
        none->setObjectName(QStringLiteral("lblNoHistory"));
        layout->addWidget(none);
    }
    layout->addWidget(table);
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
    delete dlg;
}
