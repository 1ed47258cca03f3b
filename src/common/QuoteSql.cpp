#include "common/QuoteSql.h"

QString QuoteSql(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString UnquoteSql(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("''"), QLatin1String("'"));
    return out;
}
