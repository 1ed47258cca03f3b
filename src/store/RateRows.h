#pragma once
// The rate table as stored: table [Interest Rate].

#include "core/rates/RateTable.h"

class Database;

// Reads the whole table [Interest Rate] in effective date order. Rows that lack
// a date are skipped; a missing flag or rate reads as 0.
RateTable LoadRateTable(Database& db);
