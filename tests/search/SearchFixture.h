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

#include "statement/ComputationLog.h"
#include "store/Database.h"

#include <QDate>
#include <QDateTime>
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

// Histories that leave records of the fixture changed after their last
// computation (12/DD/2026 at noon UTC; "computed" entries name their rates):
//
//   111-11-1111 A  period added; amounts changed 12/03; stop date changed 12/05  -> since 12/03/2026
//   111-11-1111 B  period added; amounts changed 12/02; recalculated 12/04        -> recalculated
//   111-11-1111 C  final period; payment date set 12/06                           -> recalculated
//   999-99-9999 A  final period; amounts changed 12/02; deleted 12/03; created
//                  12/04; factor changed 12/07                                    -> since 12/07/2026
//   222-22-2222 A  amounts changed 12/08, never computed                          -> since 12/08/2026
//   333-33-3333 A  recalculated 12/02; factor changed 12/09                       -> since 12/09/2026
inline void logEntry(Database& db, const QString& ssn, const QString& code, LogAction action, int day, bool computed)
{
    LogEntry e = MakeLogEntry(action, ssn, code);
    e.when = QDateTime(QDate(2026, 12, day), QTime(12, 0), Qt::UTC);
    if (computed)
        e.ratesFingerprint = QStringLiteral("f00d");
    AppendLogEntry(db, e);
}

inline void addHistories(Database& db)
{
    using A = LogAction;
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    logEntry(db, kSsn, a, A::PeriodAdded, 1, true);
    logEntry(db, kSsn, a, A::AmountsChanged, 3, false);
    logEntry(db, kSsn, a, A::StopDateChanged, 5, false);
    logEntry(db, kSsn, b, A::PeriodAdded, 1, true);
    logEntry(db, kSsn, b, A::AmountsChanged, 2, false);
    logEntry(db, kSsn, b, A::Recalculated, 4, true);
    logEntry(db, kSsn, c, A::FinalPeriod, 1, true);
    logEntry(db, kSsn, c, A::PaymentDateSet, 6, false);
    const QString nine = QStringLiteral("999-99-9999");
    logEntry(db, nine, a, A::FinalPeriod, 1, true);
    logEntry(db, nine, a, A::AmountsChanged, 2, false);
    logEntry(db, nine, a, A::Deleted, 3, false);
    logEntry(db, nine, a, A::Created, 4, false);
    logEntry(db, nine, a, A::FactorChanged, 7, false);
    logEntry(db, QStringLiteral("222-22-2222"), a, A::AmountsChanged, 8, false);
    logEntry(db, QStringLiteral("333-33-3333"), a, A::Recalculated, 2, true);
    logEntry(db, QStringLiteral("333-33-3333"), a, A::FactorChanged, 9, false);
}

} // namespace searchfixture
