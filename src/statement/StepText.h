#pragma once
// One accrual step in words and figures, as the statement prints it:
//
//   "Interest from 02/06/1998 through 03/31/1998 (54 days) at 8% a year
//    (daily rate 0.000219178, 365-day year): growth factor 1.011903418;
//    balance 2,009.23 becomes 2,033.15"
//
// The step runs `days` days from `start` (the last day is start + days - 1);
// the balance grows by the factor the engine computed. Nothing is computed
// here: every figure is the engine's, only put into words.

#include <QDate>
#include <QString>

struct StepFigures {
    QDate start;
    int days = 0;
    double annualRate = 0; // per cent a year
    double dailyRate = 0;
    bool leapYear = false; // the rate is divided over 366 days
    double factor = 1;
    double balanceBefore = 0;
    double balanceAfter = 0;
};

QString StepSentence(const StepFigures& s);
