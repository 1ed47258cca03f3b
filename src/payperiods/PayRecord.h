#pragma once
// The record: the pay periods of one employee's back pay computation (table
// [Back Pay], one row per period) and its report steps (table [Report], one
// row per accrual step). Periods are read from the screen's row set as typed
// values with named fields; report steps are written and cleared here and
// nowhere else.

#include "payperiods/PayPeriodRows.h"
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

// The grid's formatted snapshot of row `r`.
PayPeriodRow FormatPeriodRow(const RowSet& rows, int r);

// Box text of a stored value, and the stored value of a box text (throws
// DbError when the text cannot be stored in the column).
QString DisplayText(const QVariant& v, ColType type);
QVariant StoredValue(const QString& text, const ColumnSpec& col);
