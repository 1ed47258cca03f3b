#pragma once
// A small database with two records of one person (codes A and B) and a
// third record (code C) whose interest has not been computed yet.
//
// Record A: three pay periods; period 1 is split at the 04/01/1998 rate
// change, and the final accrual runs to the stop date 03/31/1999. Its notes
// hold an apostrophe (doubled in [Back Pay], single in [Report]).

#include "support/HangGuard.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QString>

namespace reportfixture
{

inline const QString kSsn = QStringLiteral("123-45-6789");
inline const QString kName = QStringLiteral("O'Brien, Patrick");

struct Period {
    int period;
    const char *starts, *ends, *payDate;
    double a, b, c, d, rate, cumInt;
    int days;
    double cumAdj, totalOwed;
};

struct Step {
    int period;
    const char* stepStart;
    double d, rate, cumAdj, cumInt;
    int days;
    double totalOwed, grossSoFar;
};

inline void addBackPay(Database& db, const QString& code, const QString& agency, const QString& notesDoubled,
    const char* stopDate, const Period& p)
{
    db.exec(
        QStringLiteral("INSERT INTO [Back Pay] ([SSN],[LastFirstName],[Pay Period],[Starts],[Ends],[Pay Date],"
                       "[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],[Adj Gross Back Pay],[Int Rate],"
                       "[Cum Int Owed],[Leap Yr],[No Days Per Pay Period],[Day Back Pay Stops],[Pay Factor],[MName],"
                       "[Agency],[Note],[SSNId],[Cum Adj Gross],[Total Owed]) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        { kSsn, kName, p.period, p.starts, p.ends, p.payDate, p.a, p.b, p.c, p.d, p.rate, p.cumInt, 0, p.days, stopDate,
            0.0, QStringLiteral("J"), agency, notesDoubled, code, p.cumAdj, p.totalOwed });
}

inline void addReport(Database& db, const QString& code, const QString& agency, const QString& notes,
    const char* stopDate, const Period& p, const Step& s)
{
    db.exec(QStringLiteral(
                "INSERT INTO [Report] ([SSN],[SSNId],[lastfirstname],[mName],[Agency],[Pay Period],[Starts],[Ends],"
                "[Pay Date],[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],[Cum Act Gross],"
                "[Adj Gross Back Pay],[Int Rate],[Cum Int Owed],[Leap Yr],[No Days Per Pay Period],"
                "[Day Back Pay Stops],[Pay Factor],[Total Owed],[BackPay],[Cum Gross Back Pay Owed],[No Days Calc],"
                "[GrossBackPay],[Note]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        { kSsn, code, kName, QStringLiteral("J"), agency, s.period, p.starts, p.ends, s.stepStart, p.a, p.b, p.c,
            s.cumAdj, s.d, s.rate, s.cumInt, QStringLiteral("0"), s.days, stopDate, 0.0, s.totalOwed, s.cumAdj,
            s.cumAdj, s.days, s.grossSoFar, notes });
}

// Fills the fixture's three records into `db`.
inline void addRecords(Database& db)
{
    const QString agencyA = QStringLiteral("Office of Field Operations");
    const Period a[] = {
        { 1, "1998-03-08", "1998-03-21", "1998-03-27", 1000, 1500, 500, 500, 0.000191781, 1.22, 14, 500, 501.22 },
        { 2, "1998-03-22", "1998-04-04", "1998-04-10", 1000, 1500, 500, 500, 0.000191781, 1.92, 14, 1000, 1001.92 },
        { 3, "1998-04-05", "1998-04-18", "1998-04-24", 1234.5, 1234.5, 0, 0, 0.000191781, 3.072867, 14, 1000,
            1003.072867 },
    };
    for (const Period& p : a)
        addBackPay(
            db, QStringLiteral("A"), agencyA, QStringLiteral("Employee''s award of 03/02/1999"), "1999-03-31", p);
    // Steps in the order the computation wrote them; period 1 split at 04/01.
    const Step steps[] = {
        { 1, "1998-03-27", 500, 0.000219178, 500, 0.547961, 5, 500.55, 500 },
        { 1, "1998-04-01", 0, 0.000191781, 500, 1.22, 9, 501.22, 500 },
        { 2, "1998-04-10", 500, 0.000191781, 1000, 1.92, 14, 1001.92, 1000 },
        { 3, "1998-04-24", 0, 0.000191781, 1000, 3.072867, 14, 1003.07, 1000 },
        { 3, "1998-05-08", 0, 0.000191781, 1000, 70.51, 327, 1070.51, 1000 },
    };
    const int periodOf[] = { 0, 0, 1, 2, 2 };
    for (int i = 0; i < 5; ++i)
        addReport(db, QStringLiteral("A"), agencyA, QStringLiteral("Employee's award of 03/02/1999"), "1999-03-31",
            a[periodOf[i]], steps[i]);

    // Record B of the same person: figures that appear nowhere in record A.
    const Period b = { 1, "1999-01-03", "1999-01-16", "1999-01-22", 0, 7777.77, 7777.77, 7777.77, 0.0002, 9.99, 14,
        7777.77, 7787.76 };
    addBackPay(db, QStringLiteral("B"), QStringLiteral("Other Bureau"), QString(), "1999-06-30", b);
    addReport(db, QStringLiteral("B"), QStringLiteral("Other Bureau"), QString(), "1999-06-30", b,
        { 1, "1999-01-22", 7777.77, 0.0002, 7777.77, 9.99, 14, 7787.76, 7777.77 });

    // Record C: pay periods only, no report rows yet.
    const Period c = { 1, "2001-01-07", "2001-01-20", "2001-01-26", 10, 20, 10, 10, 0, 0, 14, 10, 10 };
    addBackPay(db, QStringLiteral("C"), QStringLiteral("Third Office"), QString(), "2001-12-31", c);
}

inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!finished(p) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString templatesDir()
{
    return QStringLiteral(QM_SOURCE_DIR "/data/reports");
}

} // namespace reportfixture
