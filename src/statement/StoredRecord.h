#pragma once
// A computation record as table [Back Pay] holds it, typed: what the
// statement, the calendar-year totals and the spreadsheet export read. Read
// only; the record's figures are written by the pay period computations.

#include <QDate>
#include <QString>
#include <vector>

class Database;

struct StoredPeriod {
    int period = 0;
    QDate starts, ends, payDate;
    double a = 0; // Tot Gross Paid
    double b = 0; // Corrected Tot Gross
    double c = 0; // Gross Back Pay Owed (B - A)
    double d = 0; // Adj Gross Back Pay (C times the factor)
    double intRate = 0;
    double cumIntOwed = 0;
    bool leapYear = false;
    int days = 0;
    double cumAdjGross = 0;
    double totalOwed = 0;
};

struct StoredRecord {
    QString ssn, code;
    QString lastFirstName, middleName, agency;
    QString notes; // apostrophes single, as the reports show them
    QDate stopDate;
    double factor = 0;
    std::vector<StoredPeriod> periods; // in Pay Period order

    bool empty() const { return periods.empty(); }
    // Days of the first pay period (starts through ends), 0 without periods.
    int payPeriodDays() const;
    // Days from the first period's end to its pay date.
    int payDateLag() const;
    // The record's totals as its last row holds them.
    double interest() const { return empty() ? 0 : periods.back().cumIntOwed; }
    double adjustedBackPay() const { return empty() ? 0 : periods.back().cumAdjGross; }
    double totalOwed() const { return empty() ? 0 : periods.back().totalOwed; }
};

// The rows of one record in Pay Period order; an empty record when there are
// none. Throws DbError when the database cannot be read.
StoredRecord ReadStoredRecord(Database& db, const QString& ssn, const QString& code);
