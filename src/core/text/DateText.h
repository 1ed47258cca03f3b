#pragma once
// Dates are typed and shown month/day/year.

#include <QDate>
#include <QString>
#include <optional>

// "MM/DD/YYYY" (the masks "MM/DD/YYYY" and "mm/dd/yyyy" are the same).
QString dateMasked(const QDate& d);
// Plain date text: month/day/year without leading zeros (the short date).
QString datePlain(const QDate& d);
// Reads m/d/yyyy, mm/dd/yyyy and m/d/yy (two-digit years 30..99 -> 1930..1999,
// 00..29 -> 2000..2029), blanks around allowed. Anything else is not a date.
std::optional<QDate> readDate(const QString& text);
// A text's date as every date is shown, MM/DD/YYYY ("3/5/25" -> "03/05/2025");
// a text that readDate does not take comes back as it is.
QString maskedDateText(const QString& text);
// ISO text YYYY-MM-DD as stored in the database.
QString dateIso(const QDate& d);
QDate fromIso(const QString& text);
