#include "store/RateRows.h"

#include "core/text/DateText.h"
#include "store/Database.h"

#include <QSqlQuery>

RateTable LoadRateTable(Database& db)
{
    RateTable t;
    db.forEach(QStringLiteral("SELECT [Effective Date],[Leap Year],[Interest Rate] FROM [Interest Rate] "
                              "ORDER BY [Effective Date]"),
               {}, [&](const QSqlQuery& q) {
                   RateEntry e;
                   e.effectiveDate = fromIso(q.value(0).toString());
                   if (!e.effectiveDate.isValid())
                       return;
                   // Read as a number, never converted to an integer type: a
                   // stray huge value in the file is still "not zero".
                   e.leapYear = q.value(1).toDouble() != 0;
                   e.annualRate = q.value(2).toDouble();
                   t.push_back(e);
               });
    return t;
}

