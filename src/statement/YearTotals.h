#pragma once
// Calendar-year totals of a record, for payroll: back pay is wages of the
// years it covers, so each pay period's A, B, C and D count in the calendar
// year of its pay date. Interest is not wages: it is one figure, reported
// for the year in which it is paid, and is never split by year here (cutting
// an accrual step at 12/31 would change the compounding).
//
// Figures are whole cents. The record's totals are the sums over all its
// periods, rounded to the cent; each year's figure is its own sum rounded to
// the cent, and where those roundings would not add up to the record's total
// the missing cents go to the years whose sums were cut the most (largest
// remainder), one cent each, so that the years always add up exactly.

#include "statement/StoredRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

struct YearFigures {
    int year = 0; // 0 for the record's totals
    int periods = 0;
    std::array<qint64, 4> cents {}; // A, B, C, D
};

struct YearTotals {
    std::vector<YearFigures> years; // ascending
    YearFigures total;
    qint64 interestCents = 0;
    qint64 totalOwedCents = 0;
};

YearTotals ComputeYearTotals(const StoredRecord& record);

// Whole cents of an amount as the reports show it (the "0.00" mask).
qint64 toCents(double amount);
// "1,234.56" (with thousands separators) or "1234.56" (plain).
QString centsText(qint64 cents, bool thousands = true);

// The figures as a table of texts, shared by the Summary, the statement and
// the command-line companion: captions, one row per year, the totals row.
struct YearTotalsTable {
    QString heading;
    QStringList captions;
    std::vector<QStringList> rows;
    QStringList totals; // first cell is the label
    QString note; // how interest is reported
};
YearTotalsTable YearTotalsText(const YearTotals& t);

// The table as aligned plain text (captions, rows, totals, note), for the
// command-line companion.
QString YearTotalsPlainText(const YearTotalsTable& t);
