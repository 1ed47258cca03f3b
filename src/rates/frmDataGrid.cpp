#include "rates/frmDataGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

frmDataGrid::frmDataGrid(QAbstractItemModel* rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataGrid"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    picButtons = new QFrame(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    picButtons->setFrameShape(QFrame::StyledPanel);
    cmdClose = new QPushButton(QStringLiteral("&Close"), picButtons);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    auto* strip = new QHBoxLayout(picButtons);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->addWidget(cmdClose);
    strip->addStretch();

    grdDataGrid = new QTableView(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setAccessibleName(QStringLiteral("Interest rates"));
    grdDataGrid->setModel(rows);
    grdDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDataGrid->setAlternatingRowColors(true);
    grdDataGrid->horizontalHeader()->setStretchLastSection(true);
    grdDataGrid->resizeColumnsToContents();

    // The strip keeps its height; the grid follows the window's.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picButtons);
    layout->addWidget(grdDataGrid, 1);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}
