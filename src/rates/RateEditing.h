#pragma once
// The rules behind the interest rate screens: the row set over table
// [Interest Rate], the row the screen opens on, the text each bound field
// shows, and the conversion of what the user typed into the value the
// column holds. The screens (InterestRateScreen, RateGridDialog) only mirror it.

#include "rates/RateChecks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class RowSet;
struct ColumnSpec;

namespace RateScreen
{

// Columns of the rate screen's row set, in this order.
enum Field { EffectiveDate = 0, LeapYear = 1, InterestRate = 2 };
std::vector<ColumnSpec> Columns();
inline const QString Table = QStringLiteral("Interest Rate");
// The row set shows the rates in effective date order.
inline const QString OrderBy = QStringLiteral("[Effective Date]");

inline const QString Caption = QStringLiteral("Interest Rate");
inline const QString GridCaptionSuffix = QStringLiteral(" Grid");
inline const QString ApplicationTitle = QStringLiteral("Quillmark");

// "Record: " and the position counted from 1; 0 with no current row.
QString RecordCaption(const RowSet& rows);

// The first stored row, in the row set's order, whose rate is 0 (a rate not
// published yet); -1 when there is none. A row with no rate is not one.
int FirstZeroRateRow(const RowSet& rows);

// The text of a stored value: dates MM/DD/YYYY, rates as plain numbers, the
// flag "Yes"/"No", nothing for a missing value.
QString FieldText(Field f, const QVariant& value);
// The rate grid's text: as FieldText, with a missing flag shown "No".
QString GridText(Field f, const QVariant& value);
// Captions of the grid's columns.
const QStringList& GridCaptions();

// The value a typed text gives in its column: a date read month/day/year, a
// number by the en-US reading, a flag from Yes/No/1/0; an empty text gives
// no value (null). A text
// the column cannot hold throws DbError, e.g. "Data type conversion error:
// "abc" is not a number and cannot be stored in [Interest Rate]".
QVariant ValueFromText(Field f, const QString& text);

// The box that reports a value the table could not take.
QString DataErrorText(const QString& message);

// The changes typed into the current row since it was shown.
struct Edits {
    std::optional<QString> effectiveDate;
    std::optional<bool> leapYear;
    std::optional<QString> interestRate;
    bool empty() const { return !effectiveDate && !leapYear && !interestRate; }
};

// Writes the edits of the current row: every edit that converts is stored,
// each one that does not is left out and reported, so that one bad value
// loses nothing else. On return `edits` holds only the edits that were not
// stored; the result holds their messages (empty: all stored). A write that
// the database refuses stores nothing of the row and reports its message.
QStringList SaveEdits(RowSet& rows, Edits& edits);

// The checks on the edits of the current row before anything of it is
// written (RateChecks.h): only the values the user changed are checked, the
// flag whenever the date or the flag changed; a date another stored row
// holds is refused. Refusals come first. A text that is no number or no date
// gives no finding here: SaveEdits reports it as a data error.
RateCheck::Findings CheckEdits(const RowSet& rows, const Edits& edits);

// Appends the row of the next quarter (RateCoverage::NextQuarter over the
// stored rows; `today` serves an empty table) and makes it the current row.
// What is pending must have been written. Throws DbError when the table
// refuses the row.
void AddQuarter(RowSet& rows, const QDate& today);
// The question when the user moves past the last row.
QString AddQuarterQuestion(const RowSet& rows, const QDate& today);

} // namespace RateScreen
