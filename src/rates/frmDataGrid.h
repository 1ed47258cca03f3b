#pragma once
// frmDataGrid: the rate grid, a read-only list of the rows of table
// [Interest Rate] that the rate screen hands over. Sizable; the button strip
// runs along the top and the grid takes the rest of the window's height.

#include <QDialog>

class QAbstractItemModel;
class QFrame;
class QPushButton;
class QTableView;

class frmDataGrid : public QDialog
{
    Q_OBJECT
public:
    // `rows`: the rate screen's rows (owned by the caller).
    explicit frmDataGrid(QAbstractItemModel* rows, QWidget* parent = nullptr);

    QTableView* grid() const { return grdDataGrid; }

private:
    QFrame* picButtons;
    QPushButton* cmdClose;
    QTableView* grdDataGrid;
};
