#pragma once
// The formatted snapshot of a record's pay period rows: 12 text columns per
// row, shown by the grid (the computations read the typed rows, PayRecord.h).
//
//  0 Pay Period  (as stored)          6 Gross Back Pay Owed "#,##0.00#######"
//  1 Starts      "MM/DD/YYYY"         7 Adj Gross Back Pay  "#,##0.00#######"
//  2 Ends        "MM/DD/YYYY"         8 Int Rate            "#,##0.00#######"
//  3 Pay Date    "MM/DD/YYYY"         9 Cum Adj Gross       "###0.00#######"
//  4 Tot Gross Paid "#,##0.00#######" 10 Cum Int Owed       "#,##0.00#######"
//  5 Corrected Tot Gross  (same)      11 Total Owed         "#,##0.00#######"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

using PayPeriodRow = std::array<QString, 12>;
using PayPeriodRows = std::vector<PayPeriodRow>;

// The cell's text with every "," removed.
QString StripCommas(const QString& cell);
// The leading number of the cell after StripCommas ("." decimal point; 0 for
// an empty cell or a text that begins with no number).
double ReadAmount(const QString& cell);

// Grid captions of the 12 columns.
const QStringList& PayPeriodCaptions();
