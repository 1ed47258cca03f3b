#pragma once
// RateGridDialog: the rate grid, a read-only list of the rows of table
// [Interest Rate] that the rate screen hands over. Sizable; the button strip
// runs along the top and the grid takes the rest of the window's height.

#include <QDialog>

class QAbstractItemModel;
class QFrame;
class QPushButton;
class QTableView;

class RateGridDialog : public QDialog
{
    Q_OBJECT
public:
    // `rows`: the rate screen's rows (owned by the caller).
    explicit RateGridDialog(QAbstractItemModel* rows, QWidget* parent = nullptr);

    QTableView* grid() const { return ratesGrid; }

private:
    QFrame* buttonsPanel;
    QPushButton* closeButton;
    QTableView* ratesGrid;
};
