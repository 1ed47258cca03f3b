#include "rates/RateGridModel.h"

#include "rates/RateEditing.h"
#include "store/RowSet.h"

RateGridModel::RateGridModel(RowSet& rows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
{
}

int RateGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int RateGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant RateGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.count())
        return QVariant();
    auto f = RateScreen::Field(index.column());
    if (role == Qt::DisplayRole)
        return RateScreen::GridText(f, m_rows.stored(index.row(), f));
    if (role == Qt::TextAlignmentRole)
        return int((f == RateScreen::InterestRate ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return QVariant();
}

QVariant RateGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return RateScreen::GridCaptions().value(section);
    return section + 1;
}

Qt::ItemFlags RateGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void RateGridModel::refresh()
{
    beginResetModel();
    endResetModel();
}
