#include "statement/StoredRecord.h"

#include "core/text/DateText.h"
#include "common/QuoteSql.h"
#include "store/Database.h"

int StoredRecord::payPeriodDays() const
{
    if (empty() || !periods.front().starts.isValid() || !periods.front().ends.isValid())
        return 0;
    return int(periods.front().starts.daysTo(periods.front().ends)) + 1;
}

int StoredRecord::payDateLag() const
{
    if (empty() || !periods.front().ends.isValid() || !periods.front().payDate.isValid())
        return 0;
    return int(periods.front().ends.daysTo(periods.front().payDate));
}

StoredRecord ReadStoredRecord(Database& db, const QString& ssn, const QString& code)
{
    StoredRecord r;
    r.ssn = ssn;
    r.code = code;
    db.forEach(QStringLiteral("SELECT [Pay Period],[Starts],[Ends],[Pay Date],[Tot Gross Paid],"
                              "[Corrected Tot Gross],[Gross Back Pay Owed],[Adj Gross Back Pay],[Int Rate],"
                              "[Cum Int Owed],[Leap Yr],[No Days Per Pay Period],[Cum Adj Gross],[Total Owed],"
                              "[LastFirstName],[MName],[Agency],[Note],[Day Back Pay Stops],[Pay Factor] "
                              "FROM [Back Pay] WHERE [SSN] = ? AND [SSNId] = ? ORDER BY [Pay Period]"),
        { ssn, code }, [&](const QSqlQuery& q) {
            StoredPeriod p;
            p.period = q.value(0).toInt();
            p.starts = fromIso(q.value(1).toString());
            p.ends = fromIso(q.value(2).toString());
            p.payDate = fromIso(q.value(3).toString());
            p.a = q.value(4).toDouble();
            p.b = q.value(5).toDouble();
            p.c = q.value(6).toDouble();
            p.d = q.value(7).toDouble();
            p.intRate = q.value(8).toDouble();
            p.cumIntOwed = q.value(9).toDouble();
            p.leapYear = q.value(10).toInt() != 0;
            p.days = q.value(11).toInt();
            p.cumAdjGross = q.value(12).toDouble();
            p.totalOwed = q.value(13).toDouble();
            if (r.periods.empty()) {
                r.lastFirstName = q.value(14).toString();
                r.middleName = q.value(15).toString();
                r.agency = q.value(16).toString().trimmed();
                r.notes = UnquoteSql(q.value(17).toString()).trimmed();
                r.stopDate = fromIso(q.value(18).toString());
                r.factor = q.value(19).toDouble();
            }
            r.periods.push_back(p);
        });
    return r;
}
