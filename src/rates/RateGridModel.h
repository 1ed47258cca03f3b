#pragma once
// The rate grid's rows: a read-only table model over the rate screen's row
// set (both screens show the same rows). Columns "Effective Date",
// "Leap Year" ("Yes"/"No"), "Interest Rate"; nothing can be edited.

#include <QAbstractTableModel>

class RowSet;

class RateGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RateGridModel(RowSet& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row set was read again: show its rows.
    void refresh();

private:
    RowSet& m_rows;
};
