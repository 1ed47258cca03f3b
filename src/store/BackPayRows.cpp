#include "store/BackPayRows.h"

#include "core/engine/AccrualEngine.h"
#include "core/text/DateText.h"

#include <cmath>

const std::vector<ColumnSpec>& BackPayColumns()
{
    static const std::vector<ColumnSpec> cols {
        { QStringLiteral("SSN"), ColType::Text },
        { QStringLiteral("LastFirstName"), ColType::Text },
        { QStringLiteral("Pay Period"), ColType::Integer },
        { QStringLiteral("Starts"), ColType::Date },
        { QStringLiteral("Ends"), ColType::Date },
        { QStringLiteral("Pay Date"), ColType::Date },
        { QStringLiteral("Tot Gross Paid"), ColType::Real },
        { QStringLiteral("Corrected Tot Gross"), ColType::Real },
        { QStringLiteral("Gross Back Pay Owed"), ColType::Real },
        { QStringLiteral("Adj Gross Back Pay"), ColType::Real },
        { QStringLiteral("Int Rate"), ColType::Real },
        { QStringLiteral("Cum Int Owed"), ColType::Real },
        { QStringLiteral("Leap Yr"), ColType::Integer },
        { QStringLiteral("No Days Per Pay Period"), ColType::Integer },
        { QStringLiteral("Day Back Pay Stops"), ColType::Date },
        { QStringLiteral("Pay Factor"), ColType::Real },
        { QStringLiteral("MName"), ColType::Text },
        { QStringLiteral("Agency"), ColType::Text },
        { QStringLiteral("Note"), ColType::Text },
        { QStringLiteral("SSNId"), ColType::Text },
        { QStringLiteral("Cum Adj Gross"), ColType::Real },
        { QStringLiteral("Total Owed"), ColType::Real },
    };
    return cols;
}

Period PeriodAt(const RowSet& rows, int r)
{
    using namespace BackPayCol;
    auto real = [&](int c) {
        const double v = rows.stored(r, c).toDouble();
        return std::isfinite(v) ? v : 0.0;
    };
    auto integer = [&](int c) { return int(Accrual::clampToInt(rows.stored(r, c).toDouble(), -32768, 32767)); };
    Period p;
    p.payPeriod = integer(PayPeriod);
    p.starts = rows.stored(r, Starts).toDate();
    p.ends = rows.stored(r, Ends).toDate();
    p.payDate = rows.stored(r, PayDate).toDate();
    p.stopDate = rows.stored(r, DayBackPayStops).toDate();
    p.a = real(TotGrossPaid);
    p.b = real(CorrectedTotGross);
    p.c = real(GrossBackPayOwed);
    p.d = real(AdjGrossBackPay);
    p.cumAdjGross = real(CumAdjGross);
    p.cumIntOwed = real(CumIntOwed);
    p.totalOwed = real(TotalOwed);
    p.days = integer(NoDaysPerPayPeriod);
    p.agency = rows.stored(r, Agency).toString();
    p.note = rows.stored(r, Note).toString();
    return p;
}

std::vector<std::pair<int, QVariant>> PeriodResultValues(const PeriodResult& r)
{
    using namespace BackPayCol;
    return { { IntRate, r.intRate }, { LeapYr, qint64(r.leapYear ? 1 : 0) }, { CumIntOwed, r.cumIntOwed },
        { TotalOwed, r.totalOwed }, { CumAdjGross, r.cumAdjGross }, { NoDaysPerPayPeriod, qint64(r.days) } };
}

void SetPeriodResult(RowSet& rows, const PeriodResult& r)
{
    for (const auto& [col, v] : PeriodResultValues(r))
        rows.setValue(col, v);
}

namespace ReportRows
{

void clear(Database& db, const QString& ssn, const QString& code)
{
    db.exec(QStringLiteral("DELETE FROM [Report] WHERE [SSN]=? AND [SSNId]=?"), { ssn, code });
}

const QString& insertSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO [Report] ([SSN],[SSNId],[lastfirstname],[mName],[Agency],[Pay Period],[Starts],[Ends],"
        "[Pay Date],[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],[Cum Act Gross],"
        "[Adj Gross Back Pay],[Int Rate],[Cum Int Owed],[Leap Yr],[No Days Per Pay Period],"
        "[Day Back Pay Stops],[Pay Factor],[Total Owed],[BackPay],[Cum Gross Back Pay Owed],[No Days Calc],"
        "[GrossBackPay],[Note]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

QVariantList values(const ReportStep& st)
{
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(dateIso(d)) : QVariant(); };
    return { st.ssn, st.code, st.name, st.middleName, st.agency, qint64(st.payPeriod), date(st.starts),
        date(st.ends), date(st.payDate), st.a, st.b, st.c, st.cumAdjGross, st.d, st.dailyRate, st.cumIntOwed,
        qint64(st.leapYear ? 1 : 0), qint64(st.days), date(st.stopDate), st.payFactor, st.totalOwed, st.backPay,
        st.backPay, qint64(st.days), st.grossBackPay, st.note };
}

void append(Database& db, const ReportStep& st)
{
    db.exec(insertSql(), values(st));
}

} // namespace ReportRows

void StoreRateTable(Database& db, const RateTable& rates)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM [Interest Rate]"));
    for (const RateEntry& e : rates)
        db.exec(
            QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)"),
            { dateIso(e.effectiveDate), qint64(e.leapYear ? 1 : 0), e.annualRate });
    t.commit();
}
