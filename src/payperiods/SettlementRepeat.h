#pragma once
// Telling a settlement employee already stored: importing the same file
// twice must not store everyone again (and invite paying them twice).
//
// A stored record of the employee's SSN repeats the employee when its entries
// are the ones the file gives: as many pay periods; the first period's start,
// end (the days per period) and pay date (the pay date lag); the last
// period's start; the interest stop date; the outside earnings factor the two
// totals give (0 without outside earnings); and every period's A and B to the
// cent. Names, agency and notes are not compared: a corrected spelling does
// not make a second payment right. Texts are read as the record screens read
// them, so "1,200.00" in the file matches 1200 stored.

#include "payperiods/RecordRoads.h"

#include <QString>

class Database;

// The code of the first stored record (in code order) that repeats `c`, or
// an empty text. Throws DbError.
QString AlreadyImportedAs(Database& db, const NewRecordCase& c);
