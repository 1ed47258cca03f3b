#include "app/PayPeriodRows.h"

#include "core/text/Numbers.h"

QString StripCommas(const QString& cell)
{
    QString s = cell;
    s.remove(QLatin1Char(','));
    return s;
}

double ReadAmount(const QString& cell)
{
    return readLeadingNumber(StripCommas(cell));
}

const QStringList& PayPeriodCaptions()
{
    static const QStringList c{
        QStringLiteral("PP"),           QStringLiteral("Beg Date"),       QStringLiteral("End Date"),
        QStringLiteral("Pay Date"),     QStringLiteral("Total Paid"),     QStringLiteral("Corrected Pay"),
        QStringLiteral("Gross Back Pay"), QStringLiteral("Adj Back Pay"), QStringLiteral("Int Rate"),
        QStringLiteral("Cum Adj Back"), QStringLiteral("Cum Interest"),   QStringLiteral("Cum Total")};
    return c;
}
