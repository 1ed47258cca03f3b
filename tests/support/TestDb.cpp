#include "support/TestDb.h"

TestDb::TestDb(const QString& ratesCsv)
{
    m_path = m_dir.filePath(QStringLiteral("kest.mdb"));
    Database::createFile(m_path, Database::shippedSchema(), ratesCsv);
    m_db = std::make_unique<Database>(m_path);
}

int TestDb::count(const QString& table, const QString& where, const QVariantList& params)
{
    QString sql = QStringLiteral("SELECT count(*) FROM [") + table + QLatin1Char(']');
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    auto r = m_db->rows(sql, params);
    return r.empty() ? -1 : r[0][0].toInt();
}

QString ratesEightSeven()
{
    return QStringLiteral("01/01/1998,0,8\n04/01/1998,0,7\n");
}
