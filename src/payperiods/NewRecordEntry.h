#pragma once
// A new record entered in one go from its case (a group settlement's
// employee): the rows the pay period screen's road stores, worked out from
// the typed values and written once each, without the screen's boxes, moves
// and row reloads. It takes only the plain road: amounts that are numbers
// within the limits, D not negative, as many periods as the general input
// expects, a rate for every day and totals within the record's limits.
// Anything else is left to the screen road, which refuses it with its own
// messages.

#include "app/AppState.h"
#include "payperiods/RecordRoads.h"
#include "store/Database.h"

#include <optional>

// With identification and general input already taken into `s` (and the
// outside earnings factor, if any), stores the record inside the open
// transaction of `db` and returns its code. Returns nullopt, having written
// nothing (it may have taken the SSN's lock) but with `s` changed, when the
// record does not take the plain road.
std::optional<QString> EnterNewRecordDirectly(AppState& s, Database& db, const NewRecordCase& c);
