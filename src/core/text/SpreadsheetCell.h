#pragma once
// A text cell of a CSV file that a spreadsheet program would take for a
// formula: it begins with "=", "+", "-", "@", a tab or a carriage return
// ("=HYPERLINK(...)", "@SUM(...)", "=cmd|..."). Such a cell is written with
// an apostrophe in front, which spreadsheet programs show as text and do not
// run. A cell that is a plain number ("-1250.5", "-1,250.50") stays as it is:
// a negative amount is a number, not a formula.

#include <QString>
#include <QStringList>

// Whether the text is a plain number as the program writes them: an optional
// "-", digits (with "," between groups of three), an optional "." and digits.
bool IsPlainNumberCell(const QString& text);

// The cell as written: `text` unchanged, or with a leading apostrophe.
QString SpreadsheetSafeCell(const QString& text);

// One CSV line (RFC 4180 quoting where needed), without the line break. A
// text cell a spreadsheet would run as a formula gets a leading apostrophe
// (SpreadsheetSafeCell); numbers stay numbers.
QString CsvLine(const QStringList& fields);
