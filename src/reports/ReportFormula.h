#pragma once
// Record selection formulas.
//
// Grammar (nothing else is accepted):
//
//   formula := blanks term ( blanks "and" blanks term )* blanks
//   term    := "{" table "." field "}" blanks "=" blanks literal
//   literal := "'" ( any character but "'" | "''" )* "'"
//
// "and" is matched without regard to case; blanks are spaces and tabs, any
// number of them (none needed next to a brace or an apostrophe). Inside a
// literal "''" stands for one apostrophe. Table and field names are the text
// between "{" and the first "." and between that "." and "}"; neither may be
// empty or hold "{", "}", "'" or a line break.
//
// A parsed formula never becomes SQL text: buildFilter turns it into a WHERE
// clause of bracket-quoted column names (checked against the table's real
// columns) with "?" placeholders, and the literals become bound parameters.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct FormulaTerm {
    QString table;
    QString field;
    QString value;
};

struct SelectionFormula {
    std::vector<FormulaTerm> terms;
};

// Throws ReportError, naming the position and what was expected, for any
// text outside the grammar (an empty formula included).
SelectionFormula parseSelectionFormula(const QString& text);

struct SelectionFilter {
    QString where; // e.g. "[SSN] = ? AND [SSNId] = ?"
    QVariantList params; // the literals, in order
};

// Checks every term against the report's table (`table`, matched without
// regard to case) and the table's columns, and builds the filter with the
// columns' own spelling. Throws ReportError for a term on another table or
// an unknown field.
SelectionFilter buildFilter(const SelectionFormula& f, const QString& table, const QStringList& columns);
