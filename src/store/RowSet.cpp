#include "store/RowSet.h"

#include "core/text/DateText.h"
#include "store/Database.h"

#include <QSqlQuery>

#include <cmath>

RowSet::RowSet(Database& db, QString table, std::vector<ColumnSpec> columns)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns))
{
}

void RowSet::setSource(const QString& where, const QVariantList& params, const QString& orderBy)
{
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
}

QVariant RowSet::fromDb(int col, const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (m_columns[col].type) {
    case ColType::Text:
        return v.toString();
    case ColType::Integer:
        return v.toLongLong();
    case ColType::Real:
        return v.toDouble();
    case ColType::Date: {
        QDate d = fromIso(v.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColType::Flag:
        return v.toLongLong() != 0;
    }
    return v;
}

QVariant RowSet::toDb(int col, const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const ColumnSpec& c = m_columns[col];
    // An empty text in a number, date or flag column stands for no value.
    if (c.type != ColType::Text && v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    bool ok = true;
    QVariant out;
    switch (c.type) {
    case ColType::Text:
        return v.toString();
    case ColType::Integer: {
        qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            double d = v.toDouble(&ok);
            ok = ok && std::isfinite(d) && std::fabs(d) < 9.0e18;
            n = ok ? qlonglong(std::nearbyint(d)) : 0;
        }
        out = n;
        break;
    }
    case ColType::Real: {
        double d = v.toDouble(&ok);
        ok = ok && std::isfinite(d);
        out = d;
        break;
    }
    case ColType::Date: {
        QDate d = v.toDate();
        ok = d.isValid();
        out = dateIso(d);
        break;
    }
    case ColType::Flag: {
        if (v.typeId() == QMetaType::Bool) {
            out = v.toBool() ? 1 : 0;
        } else {
            double d = v.toDouble(&ok);
            out = d != 0 ? 1 : 0;
        }
        break;
    }
    }
    // A value the column cannot hold is an error, never stored as 0 or null.
    if (!ok)
        throw DbError(QStringLiteral("Data type conversion error: \"%1\" cannot be stored in [%2]")
                          .arg(v.toString(), c.name));
    return out;
}

void RowSet::requery(Requery how)
{
    if (how == Requery::Reload) {
        // Read into a list of its own: a failed read leaves the row set as it was.
        std::vector<Row> rows;
        QStringList cols;
        for (const auto& c : m_columns)
            cols << QLatin1Char('[') + c.name + QLatin1Char(']');
        QString sql = QStringLiteral("SELECT rowid,") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM [")
            + m_table + QLatin1Char(']');
        if (!m_where.isEmpty())
            sql += QStringLiteral(" WHERE ") + m_where;
        sql += QStringLiteral(" ORDER BY ") + (m_orderBy.isEmpty() ? QStringLiteral("rowid") : m_orderBy + QStringLiteral(",rowid"));
        int n = columnCount();
        m_db.forEach(sql, m_params, [&](const QSqlQuery& q) {
            Row r;
            r.rowid = q.value(0).toLongLong();
            r.values.reserve(n);
            for (int i = 0; i < n; ++i)
                r.values.push_back(fromDb(i, q.value(i + 1)));
            rows.push_back(std::move(r));
        });
        m_rows = std::move(rows);
    }
    m_pending.reset();
    m_newRow = false;
    setPosition(m_rows.empty() ? -1 : 0);
}

RowSet::Saved RowSet::save() const
{
    return Saved { m_rows, m_pos, m_newRow, m_pending };
}

void RowSet::restore(const Saved& saved)
{
    m_rows = saved.rows;
    m_pos = saved.pos;
    m_newRow = saved.newRow;
    m_pending = saved.pending;
}

void RowSet::setPosition(int pos)
{
    m_pos = pos;
    if (onReposition)
        onReposition();
}

void RowSet::writePendingBeforeMove()
{
    if (m_pending || m_newRow)
        write();
}

void RowSet::moveFirst()
{
    writePendingBeforeMove();
    setPosition(m_rows.empty() ? -1 : 0);
}

void RowSet::moveLast()
{
    writePendingBeforeMove();
    setPosition(int(m_rows.size()) - 1);
}

void RowSet::moveNext()
{
    writePendingBeforeMove();
    if (m_pos + 1 < count())
        setPosition(m_pos + 1);
}

void RowSet::movePrevious()
{
    writePendingBeforeMove();
    if (m_pos > 0)
        setPosition(m_pos - 1);
}

void RowSet::moveTo(int pos)
{
    writePendingBeforeMove();
    if (pos >= 0 && pos < count())
        setPosition(pos);
}

void RowSet::beginNew()
{
    writePendingBeforeMove();
    m_newRow = true;
    m_pending = QVariantList();
    for (int i = 0; i < columnCount(); ++i)
        m_pending->push_back(QVariant());
    m_pos = count();
}

QVariant RowSet::value(int col) const
{
    if (m_pending)
        return (*m_pending)[col];
    if (m_pos < 0 || m_pos >= count())
        return QVariant();
    return m_rows[m_pos].values[col];
}

QVariant RowSet::value(const QString& name) const
{
    int i = columnIndex(name);
    return i < 0 ? QVariant() : value(i);
}

int RowSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RowSet::setValue(int col, const QVariant& v)
{
    if (!hasCurrent())
        return;
    if (!m_pending)
        m_pending = m_rows[m_pos].values;
    (*m_pending)[col] = v;
}

void RowSet::discardPending()
{
    m_pending.reset();
    if (m_newRow) {
        m_newRow = false;
        m_pos = m_rows.empty() ? -1 : 0;
    }
}

void RowSet::normalise(QVariantList& vals, QVariantList& stored, std::vector<bool>& known) const
{
    // Normalise to what the table will hold. A date of the years 1 to 9999
    // comes back from its ISO text as it went in: it is left as it is. What
    // is stored of any other value is what it was normalised from (storing
    // the normalised value again gives the same), kept for the write.
    stored = QVariantList(columnCount());
    known.assign(size_t(columnCount()), false);
    for (int i = 0; i < columnCount(); ++i) {
        if (m_columns[i].type == ColType::Date && vals[i].typeId() == QMetaType::QDate) {
            const QDate d = vals[i].toDate();
            if (d.isValid() && d.year() >= 1 && d.year() <= 9999)
                continue;
        }
        QVariant db = toDb(i, vals[i]);
        vals[i] = fromDb(i, db);
        if (m_columns[i].type != ColType::Date) {
            stored[i] = std::move(db);
            known[size_t(i)] = true;
        }
    }
}

QVariantList RowSet::insertValues(QVariantList vals) const
{
    // What write() binds (normalise, then toDb of what it leaves), column by
    // column: a value that already has its column's type, as a new record's
    // rows have, is bound as it is, which is what its conversion to the
    // column's type and back gives.
    const int n = columnCount();
    QVariantList stored(n);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = vals[i];
        const ColType type = m_columns[size_t(i)].type;
        const int id = v.typeId();
        if ((type == ColType::Text && id == QMetaType::QString && !v.isNull())
            || (type == ColType::Integer && id == QMetaType::LongLong && !v.isNull())
            || (type == ColType::Real && id == QMetaType::Double && !v.isNull()
                && std::isfinite(*static_cast<const double*>(v.constData())))) {
            stored[i] = v;
            continue;
        }
        if (type == ColType::Date && id == QMetaType::QDate) {
            const QDate d = v.toDate();
            if (d.isValid() && d.year() >= 1 && d.year() <= 9999) {
                stored[i] = toDb(i, v);
                continue;
            }
        }
        QVariant db = toDb(i, v);
        stored[i] = type == ColType::Date ? toDb(i, fromDb(i, db)) : std::move(db);
    }
    return stored;
}

const QString& RowSet::insertSql()
{
    if (m_insertSql.isEmpty()) {
        QStringList cols, marks;
        for (const auto& c : m_columns) {
            cols << QLatin1Char('[') + c.name + QLatin1Char(']');
            marks << QStringLiteral("?");
        }
        m_insertSql = QStringLiteral("INSERT INTO [") + m_table + QStringLiteral("] (") + cols.join(QLatin1Char(','))
            + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return m_insertSql;
}

// The UPDATE of the columns `changed`. The texts are kept: the same few
// sets of columns are written again and again.
const QString& RowSet::updateSql(const std::vector<int>& changed)
{
    QString& sql = m_updateSql[changed];
    if (sql.isEmpty()) {
        QString sets;
        for (int i : changed) {
            if (!sets.isEmpty())
                sets += QLatin1Char(',');
            sets += QLatin1Char('[') + m_columns[i].name + QStringLiteral("]=?");
        }
        sql = QStringLiteral("UPDATE [") + m_table + QStringLiteral("] SET ") + sets + QStringLiteral(" WHERE rowid=?");
    }
    return sql;
}

void RowSet::write()
{
    if (!m_pending)
        return;
    QVariantList vals = *m_pending;
    QVariantList stored;
    std::vector<bool> storedKnown;
    normalise(vals, stored, storedKnown);
    if (m_newRow) {
        for (int i = 0; i < columnCount(); ++i)
            if (!storedKnown[size_t(i)])
                stored[i] = toDb(i, vals[i]);
        m_db.exec(insertSql(), stored);
        Row r;
        r.rowid = m_db.lastInsertRowId();
        r.values = vals;
        m_rows.push_back(std::move(r));
        m_newRow = false;
        m_pending.reset();
        m_pos = count() - 1;
    } else {
        // Only the columns whose value changes are written.
        Row& row = m_rows[m_pos];
        std::vector<int> changed;
        QVariantList params;
        for (int i = 0; i < columnCount(); ++i) {
            if (vals[i] == row.values[i] && vals[i].isNull() == row.values[i].isNull())
                continue;
            changed.push_back(i);
            params.push_back(storedKnown[size_t(i)] ? stored[i] : toDb(i, vals[i]));
        }
        if (!params.isEmpty()) {
            params.push_back(row.rowid);
            m_db.exec(updateSql(changed), params);
            row.values = vals;
        }
        m_pending.reset();
    }
    if (onRowWritten)
        onRowWritten(m_pos);
}

void RowSet::deleteCurrent()
{
    if (m_newRow) {
        discardPending();
        return;
    }
    if (m_pos < 0 || m_pos >= count())
        return;
    m_pending.reset();
    m_db.exec(QStringLiteral("DELETE FROM [") + m_table + QStringLiteral("] WHERE rowid=?"), {m_rows[m_pos].rowid});
    m_rows.erase(m_rows.begin() + m_pos);
    if (m_pos >= count())
        m_pos = count() - 1;
    setPosition(m_pos);
}
