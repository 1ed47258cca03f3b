#include "rates/frmRateImport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

frmRateImport::frmRateImport(const RateImport::Plan& plan, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRateImport"));
    setWindowTitle(RateImport::Title);
    setSizeGripEnabled(true);

    auto* lblSummary = new QLabel(RateImport::Summary(plan), this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));

    const QStringList& captions = RateImport::PreviewCaptions();
    grdChanges = new QTableWidget(int(plan.changes.size()), int(captions.size()), this);
    grdChanges->setObjectName(QStringLiteral("grdChanges"));
    grdChanges->setHorizontalHeaderLabels(captions);
    grdChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdChanges->verticalHeader()->setVisible(false);
    for (int r = 0; r < int(plan.changes.size()); ++r) {
        const QStringList cells = RateImport::PreviewRow(plan.changes[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c)
            grdChanges->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grdChanges->resizeColumnsToContents();

    auto* lblQuestion = new QLabel(RateImport::PreviewQuestion(), this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::No)->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(grdChanges, 1);
    layout->addWidget(lblQuestion);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(640, 360);
}

bool frmRateImport::Import(AppState& s, Prompter& p, QWidget* parent)
{
    return RateImport::ImportFromFile(s, p, [parent](const RateImport::Plan& plan) {
        frmRateImport preview(plan, parent);
        return preview.exec() == QDialog::Accepted;
    });
}
