#include "common/DateText.h"

namespace {

// Writes n as decimal digits, at least `width` of them.
char* putNumber(char* p, int n, int width)
{
    char tmp[12];
    int len = 0;
    do {
        tmp[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len < width)
        tmp[len++] = '0';
    while (len > 0)
        *p++ = tmp[--len];
    return p;
}

QString dateText(const QDate& d, int width, char sep, bool isoOrder)
{
    if (!d.isValid() || d.year() < 0)
        return QString();
    int y, m, dd;
    d.getDate(&y, &m, &dd);
    char buf[24];
    char* p = buf;
    if (isoOrder) {
        p = putNumber(p, y, 4);
        *p++ = sep;
        p = putNumber(p, m, 2);
        *p++ = sep;
        p = putNumber(p, dd, 2);
    } else {
        p = putNumber(p, m, width);
        *p++ = sep;
        p = putNumber(p, dd, width);
        *p++ = sep;
        p = putNumber(p, y, 4);
    }
    return QString::fromLatin1(buf, int(p - buf));
}

}  // namespace

QString dateMasked(const QDate& d)
{
    return dateText(d, 2, '/', false);
}

QString datePlain(const QDate& d)
{
    return dateText(d, 1, '/', false);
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
    return dateText(d, 2, '-', true);
}

QDate fromIso(const QString& text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}
