/*
 * Serves the caller's rows to a Qt view by reference, so the row container must outlive the model.
 * The view is told of m_count rows rather than the container's present size, and after
 * construction only refresh moves that count.
 */
#include "payperiods/PayPeriodModel.h"

PayPeriodModel::PayPeriodModel(const PayPeriodRows& rows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
    , m_count(int(rows.size()))
{
}

int PayPeriodModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int PayPeriodModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 12;
}

QVariant PayPeriodModel::data(const QModelIndex& index, int role) const
{
    // Both bounds matter: until refresh runs, the container may already be shorter or longer than
    // the count the view knows.
    if (!index.isValid() || index.row() >= m_count || index.row() >= int(m_rows.size()))
        return QVariant();
    const int c = index.column();
    if (c < 0 || c >= 12)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())][size_t(c)];
    // Dates in columns 1 to 3 are centred; the period number and the amounts are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return int((c == 0 || c >= 4 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
    return QVariant();
}

QVariant PayPeriodModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QVariant();
    const QStringList& captions = PayPeriodCaptions();
    return section >= 0 && section < captions.size() ? captions[section] : QVariant();
}

Qt::ItemFlags PayPeriodModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void PayPeriodModel::refresh(int first)
{
    const int n = int(m_rows.size());
    if (first < 0 || n < m_count) {
        beginResetModel();
        m_count = n;
        endResetModel();
        return;
    }
    // With 5 rows known and 6 present, refresh(5) skips this step and only inserts row 5, while
    // refresh(4) announces row 4 and then inserts row 5.
    if (first < m_count) {
        const int last = qMin(m_count, n) - 1;
        Q_EMIT dataChanged(index(first, 0), index(last, 11));
    }
    if (n > m_count) {
        beginInsertRows(QModelIndex(), m_count, n - 1);
        m_count = n;
        endInsertRows();
    }
}
