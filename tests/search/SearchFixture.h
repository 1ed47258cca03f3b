#pragma once
// Records for the search tests, stored with parameterised INSERTs.
//
//   "O'Brien, John"  111-11-1111  A  periods 1..3 (stored out of order), middle "Q"
//   "O'Brien, John"  111-11-1111  B  periods 1..2, middle "R"
//   "Smith, Jane"    111-11-1111  C  period 1 (same SSN, another name)
//   "O'Brien, John"  999-99-9999  A  period 1 (same name, another SSN)
//   "Adams, Zed"     222-22-2222  A  period 1
//   (no name)        333-33-3333  A  period 1
//
// Tot Gross Paid of each period is 1000 x (code number) + period (A1 = 1001,
// B2 = 2002, C1 = 3001, ...), so every row tells its record and period apart.
// Records A and B of 111-11-1111 also have rows in [Report], one per period.

#include "store/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace searchfixture
{

inline const QString kObrien = QStringLiteral("O'Brien, John");
inline const QString kSsn = QStringLiteral("111-11-1111");

inline double amountA(const QString& code, int period)
{
    return 1000.0 * (code.at(0).unicode() - 'A' + 1) + period;
}

inline void addPeriod(
    Database& db, const QVariant& ssn, const QVariant& name, const QString& code, const QString& middle, int period)
{
    const QDate start = QDate(1998, 3, 8).addDays(14 * (period - 1));
    const double a = amountA(code, period);
    const double b = a + 500;
    db.exec(
        QStringLiteral("INSERT INTO [Back Pay] ([SSN],[LastFirstName],[Pay Period],[Starts],[Ends],[Pay Date],"
                       "[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],[Adj Gross Back Pay],[Int Rate],"
                       "[Cum Int Owed],[Leap Yr],[No Days Per Pay Period],[Day Back Pay Stops],[Pay Factor],[MName],"
                       "[Agency],[Note],[SSNId],[Cum Adj Gross],[Total Owed]) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        { ssn, name, period, start.toString(Qt::ISODate), start.addDays(13).toString(Qt::ISODate),
            start.addDays(19).toString(Qt::ISODate), a, b, 500.0, 500.0, 0.000191781, 1.5 * period, 0, 14,
            QStringLiteral("1999-03-31"), 0.0, middle, QStringLiteral("Treasury"), QString(), code, 500.0 * period,
            500.0 * period + 1.5 * period });
}

inline void addReportRow(Database& db, const QString& ssn, const QString& code, int period)
{
    db.exec(QStringLiteral("INSERT INTO [Report] ([SSN],[SSNId],[lastfirstname],[mName],[Pay Period],[Pay Date],"
                           "[Tot Gross Paid],[Adj Gross Back Pay],[Cum Act Gross],[Cum Int Owed],[Total Owed],"
                           "[No Days Per Pay Period],[Day Back Pay Stops]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        { ssn, code, kObrien, QStringLiteral("Q"), period, QStringLiteral("1998-03-27"), amountA(code, period), 500.0,
            500.0 * period, 1.5 * period, amountA(code, period), 14, QStringLiteral("1999-03-31") });
}

inline void addRecords(Database& db)
{
    for (int p : { 3, 1, 2 })
        addPeriod(db, kSsn, kObrien, QStringLiteral("A"), QStringLiteral("Q"), p);
    for (int p : { 2, 1 })
        addPeriod(db, kSsn, kObrien, QStringLiteral("B"), QStringLiteral("R"), p);
    addPeriod(db, kSsn, QStringLiteral("Smith, Jane"), QStringLiteral("C"), QStringLiteral("S"), 1);
    addPeriod(db, QStringLiteral("999-99-9999"), kObrien, QStringLiteral("A"), QStringLiteral("T"), 1);
    addPeriod(db, QStringLiteral("222-22-2222"), QStringLiteral("Adams, Zed"), QStringLiteral("A"), QString(), 1);
    addPeriod(
        db, QStringLiteral("333-33-3333"), QVariant(QMetaType::fromType<QString>()), QStringLiteral("A"), QString(), 1);
    for (int p : { 1, 2, 3 })
        addReportRow(db, kSsn, QStringLiteral("A"), p);
    for (int p : { 1, 2 })
        addReportRow(db, kSsn, QStringLiteral("B"), p);
}

} // namespace searchfixture
