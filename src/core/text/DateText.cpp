#include "core/text/DateText.h"

#include <array>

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

QString makeDateText(const QDate& d, int width, char sep, bool isoOrder)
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

// The same few dates are written again and again (every row of a record
// carries its period's dates and the stop date): the last texts made are
// kept, by day and form.
QString dateText(const QDate& d, int width, char sep, bool isoOrder)
{
    if (!d.isValid())
        return QString();
    struct Slot {
        qint64 day = 0;
        int form = -1;
        QString text;
    };
    thread_local std::array<Slot, 512> kept;
    const qint64 day = d.toJulianDay();
    const int form = (isoOrder ? 4 : 0) + (width == 1 ? 2 : 0) + (sep == '-' ? 1 : 0);
    Slot& slot = kept[size_t((quint64(day) * 3 + quint64(form)) % kept.size())];
    if (slot.day == day && slot.form == form)
        return slot.text;
    QString text = makeDateText(d, width, sep, isoOrder);
    slot.day = day;
    slot.form = form;
    slot.text = text;
    return text;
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
    // month/day/year: one or two digits, one or two, two or four; blanks
    // around the whole allowed.
    const QChar* b = text.constData();
    const QChar* e = b + text.size();
    while (b < e && b->isSpace())
        ++b;
    while (e > b && (e - 1)->isSpace())
        --e;
    int vals[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int part = 0;
    for (const QChar* p = b; p < e; ++p) {
        const char16_t c = p->unicode();
        if (c == u'/') {
            if (++part > 2)
                return std::nullopt;
            continue;
        }
        if (c < u'0' || c > u'9' || ++lens[part] > (part == 2 ? 4 : 2))
            return std::nullopt;
        vals[part] = vals[part] * 10 + int(c - u'0');
    }
    if (part != 2 || lens[0] == 0 || lens[1] == 0)
        return std::nullopt;
    int year = vals[2];
    if (lens[2] == 2)
        year += year < 30 ? 2000 : 1900;
    else if (lens[2] != 4)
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

QString maskedDateText(const QString& text)
{
    const std::optional<QDate> d = readDate(text);
    return d ? dateMasked(*d) : text;
}
