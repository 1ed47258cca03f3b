#include "rates/RateTable.h"

#include "common/DateText.h"
#include "common/Numbers.h"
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

double LookUpDailyRate(const RateTable& table, const QDate& d, bool& rateLeapYear)
{
    // Three calendar months are never more than 92 days: an entry that began
    // 92 days or more before d cannot be in force, which is known without
    // working out its end (the lookup runs for every accrual step).
    const qint64 day = d.isValid() ? d.toJulianDay() : 0;
    for (const RateEntry& e : table) {
        if (d.isValid() && e.effectiveDate.isValid() && e.effectiveDate.toJulianDay() + 92 <= day)
            continue;
        if (e.effectiveDate.addMonths(3) > d) {
            double q = e.annualRate / (e.leapYear ? 36600.0 : 36500.0);
            rateLeapYear = e.leapYear;
            return roundViaMask(q, QStringLiteral("0.000000000"));
        }
    }
    return 0;
}

int16_t DaysToNextRateChange(const RateTable& table, const QDate& d)
{
    for (const RateEntry& e : table) {
        if (e.effectiveDate > d) {
            qint64 n = d.daysTo(e.effectiveDate);
            return n > 32767 ? int16_t(32767) : int16_t(n);
        }
    }
    return 0;
}

QDate LastCoveredDate(const RateTable& table)
{
    QDate last;
    for (const RateEntry& e : table) {
        QDate end = e.effectiveDate.addMonths(3).addDays(-1);
        if (!last.isValid() || end > last)
            last = end;
    }
    return last;
}
