#include "common/DateText.h"

QString dateMasked(const QDate& d)
{
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString datePlain(const QDate& d)
{
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

std::optional<QDate> readDate(const QString& text)
{
    QString t = text.trimmed();
    QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int vals[3];
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > (i == 2 ? 4 : 2))
            return std::nullopt;
        for (QChar c : p)
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
        vals[i] = p.toInt();
    }
    int year = vals[2];
    if (parts[2].size() == 2)
        year += year < 30 ? 2000 : 1900;
    else if (parts[2].size() != 4)
        return std::nullopt;
    QDate d(year, vals[0], vals[1]);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString dateIso(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QDate fromIso(const QString& text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}
