#pragma once
// The grid of the pay period screen (DBGrid1): a read-only table model over
// AppState::PayPeriodRows, 12 columns captioned as PayPeriodCaptions().
//
// The snapshot is rebuilt by the record logic, which then reports which rows
// changed (BackPayCalc::onRowsChanged): refresh(-1) after a full rebuild,
// refresh(row) after one row was written or appended. The model keeps its own
// row count, so that an appended row is announced as an insertion and a
// rebuild as a reset.

#include "app/PayPeriodRows.h"

#include <QAbstractTableModel>

class PayPeriodModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PayPeriodModel(const PayPeriodRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The rows from `first` on changed; -1: all of them.
    void refresh(int first);

private:
    const PayPeriodRows& m_rows;
    int m_count = 0;
};
