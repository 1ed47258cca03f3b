/*
 * Shows a model of interest rates in a read-only table below a strip with a Close button. The
 * constructor does all the work, and the view reads the caller's model directly, so the model must
 * stay alive while the dialog uses it. Close ends the dialog as rejected.
 */
#include "ui/RateGridDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

RateGridDialog::RateGridDialog(QAbstractItemModel* rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataGrid"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    buttonsPanel = new QFrame(this);
    buttonsPanel->setObjectName(QStringLiteral("picButtons"));
    buttonsPanel->setFrameShape(QFrame::StyledPanel);
    closeButton = new QPushButton(QStringLiteral("&Close"), buttonsPanel);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    // Keeps Enter, pressed in the grid, from triggering Close as the dialog's automatic default
    // button.
    closeButton->setAutoDefault(false);
    auto* strip = new QHBoxLayout(buttonsPanel);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->addWidget(closeButton);
    strip->addStretch();

    ratesGrid = new QTableView(this);
    ratesGrid->setObjectName(QStringLiteral("grdDataGrid"));
    ratesGrid->setAccessibleName(QStringLiteral("Interest rates"));
    ratesGrid->setModel(rows);
    ratesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ratesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ratesGrid->setAlternatingRowColors(true);
    ratesGrid->horizontalHeader()->setStretchLastSection(true);
    // Widths are measured from the model's contents, so this follows setModel. Rows added later do
    // not widen the columns.
    ratesGrid->resizeColumnsToContents();

    // The strip keeps its height; the grid follows the window's.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonsPanel);
    layout->addWidget(ratesGrid, 1);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}
