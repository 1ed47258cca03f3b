#pragma once
// The rows of table [Back Pay] as the row set reads and writes them (the 22
// columns in order, with their types), a stored period's values, the figures
// an accrual leaves in a row, the rows of table [Report] (one per accrual
// step) and the rows of [Interest Rate]. Statements on these tables live here
// and in the repositories beside this file, nowhere above the store.

#include "core/rates/RateTable.h"
#include "store/Database.h"
#include "store/RowSet.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

// Positions of the 22 columns of the row set.
namespace BackPayCol
{
enum {
    SSN = 0,
    LastFirstName,
    PayPeriod,
    Starts,
    Ends,
    PayDate,
    TotGrossPaid,
    CorrectedTotGross,
    GrossBackPayOwed,
    AdjGrossBackPay,
    IntRate,
    CumIntOwed,
    LeapYr,
    NoDaysPerPayPeriod,
    DayBackPayStops,
    PayFactor,
    MName,
    Agency,
    Note,
    SSNId,
    CumAdjGross,
    TotalOwed,
    Count
};
}

// The 22 columns of [Back Pay] in row set order, with their types.
const std::vector<ColumnSpec>& BackPayColumns();

// One pay period as stored.
struct Period {
    int payPeriod = 0;
    QDate starts, ends, payDate, stopDate;
    double a = 0; // Tot Gross Paid
    double b = 0; // Corrected Tot Gross
    double c = 0; // Gross Back Pay Owed
    double d = 0; // Adj Gross Back Pay
    double cumAdjGross = 0;
    double cumIntOwed = 0;
    double totalOwed = 0;
    int days = 0;
    QString agency, note;
};

// Row `r` of the row set, as stored (pending edits not included).
Period PeriodAt(const RowSet& rows, int r);

// The figures an accrual leaves in a period's row.
struct PeriodResult {
    double intRate = 0; // the annual per cent figure
    bool leapYear = false;
    double cumIntOwed = 0;
    double totalOwed = 0;
    double cumAdjGross = 0;
    int days = 0;
};

// The result's columns and values, and the same written into the current
// row's pending values.
std::vector<std::pair<int, QVariant>> PeriodResultValues(const PeriodResult& r);
void SetPeriodResult(RowSet& rows, const PeriodResult& r);

// One row of table [Report]: one accrual step of a period.
struct ReportStep {
    QString ssn, code, name, middleName, agency, note; // note with single apostrophes
    int payPeriod = 0;
    QDate starts, ends, payDate, stopDate;
    double a = 0, b = 0, c = 0, d = 0;
    double cumAdjGross = 0; // Cum Act Gross
    double dailyRate = 0;
    double cumIntOwed = 0;
    bool leapYear = false;
    int days = 0;
    double payFactor = 0;
    double totalOwed = 0;
    double backPay = 0; // BackPay and Cum Gross Back Pay Owed
    double grossBackPay = 0; // the sum of C so far
};

namespace ReportRows
{
// Removes the report steps of one record (SSN and additional code).
void clear(Database& db, const QString& ssn, const QString& code);
void append(Database& db, const ReportStep& step);
// The INSERT of one step and its values, for Database::insertRows.
const QString& insertSql();
QVariantList values(const ReportStep& step);
} // namespace ReportRows

// Replaces table [Interest Rate] with `rates`.
void StoreRateTable(Database& db, const RateTable& rates);
