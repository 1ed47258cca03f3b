/*
 * Lists the changes an import would make and asks for a yes or no before they are applied. Import
 * hands ImportFromFile a callback, which builds this dialog on the finished plan, runs it modally
 * and returns the user's decision. The constructor turns the plan into texts and grid rows and
 * does not keep the plan.
 */
#include "ui/RateImportDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

RateImportDialog::RateImportDialog(const RateImport::Plan& plan, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRateImport"));
    setWindowTitle(RateImport::Title);
    setSizeGripEnabled(true);

    auto* summaryLabel = new QLabel(RateImport::Summary(plan), this);
    summaryLabel->setObjectName(QStringLiteral("lblSummary"));

    const QStringList& captions = RateImport::PreviewCaptions();
    // One row for each change; a plan without changes leaves only the headings.
    changesGrid = new QTableWidget(int(plan.changes.size()), int(captions.size()), this);
    changesGrid->setObjectName(QStringLiteral("grdChanges"));
    changesGrid->setHorizontalHeaderLabels(captions);
    changesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    changesGrid->verticalHeader()->setVisible(false);
    for (int r = 0; r < int(plan.changes.size()); ++r) {
        // The cells must come in the order of the captions. The grid takes ownership of the items.
        const QStringList cells = RateImport::PreviewRow(plan.changes[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c)
            changesGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    changesGrid->resizeColumnsToContents();

    auto* questionLabel = new QLabel(RateImport::PreviewQuestion(), this);
    questionLabel->setObjectName(QStringLiteral("lblQuestion"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // An explicit default is needed, as the button box would otherwise choose Yes and a stray
    // Enter would apply the import.
    buttons->button(QDialogButtonBox::No)->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(changesGrid, 1);
    layout->addWidget(questionLabel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(640, 360);
}

bool RateImportDialog::Import(AppState& s, Prompter& p, QWidget* parent)
{
    return RateImport::ImportFromFile(s, p, [parent](const RateImport::Plan& plan) {
        RateImportDialog preview(plan, parent);
        // Only Yes gives Accepted, so Escape and closing the window count as No.
        return preview.exec() == QDialog::Accepted;
    });
}
