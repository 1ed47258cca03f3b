#pragma once
// How far the interest rate table reaches, and the next quarter to add.
//
// The table covers dates through the day before the first row whose rate is
// 0 (a rate not published yet) or, with no such row, through the last
// effective date plus three months less one day: the last day on which
// LookUpDailyRate still finds a rate.

#include "core/rates/RateTable.h"

#include <QDate>
#include <QString>

struct AppState;
class Prompter;

namespace RateCoverage
{

// Invalid for an empty table.
QDate EnteredThrough(const RateTable& table);
// "Interest rates entered through MM/DD/YYYY"; "No interest rates entered"
// for an empty table. The main menu's status line.
QString StatusText(const RateTable& table);

// The first day of the quarter that holds `d`.
QDate QuarterStart(const QDate& d);
// The row the next quarter needs: the first day of the quarter after the
// last effective date (the quarter of `today` for an empty table), the leap
// year flag of that year, rate 0.
RateEntry NextQuarter(const RateTable& table, const QDate& today);

// The general input data screen's warning, title and question.
inline const QString WarningTitle = QStringLiteral("Incomplete Interest Rate Table");
QString StopDateWarning(const QDate& through);
QString OpenRateScreenQuestion();

// Leaving the interest stop date box: when the date lies beyond the table's
// reach, the warning with Yes (open the rate screen now, then the table is
// read again) or No (go on). `warnedFor` keeps the date last warned about,
// so the same date is not warned about twice. An empty table or a text that
// is no date is left to ValidateGeneralInput. A prompter without a rate
// screen (MissingRateAbort) goes on as after No.
void WarnStopDateBeyondTable(AppState& s, Prompter& p, const QString& stopText, QDate& warnedFor);

} // namespace RateCoverage
