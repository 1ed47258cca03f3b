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
#include "payperiods/PayRecord.h"
#include "payperiods/RecordRoads.h"
#include "store/Database.h"

#include <optional>
#include <vector>

// A record worked out and not yet stored: its [Back Pay] rows as stored
// (the code not yet in them) and its [Report] steps.
struct NewRecordPlan {
    std::vector<QVariantList> backPay;
    std::vector<ReportStep> steps;
    QString backPayInsertSql;
};

// With identification and general input already taken into `s` (and the
// outside earnings factor, if any), works the record out without reading or
// writing the database (`db` names its tables). nullopt, with `s` changed,
// when the record does not take the plain road.
std::optional<NewRecordPlan> PlanNewRecord(AppState& s, Database& db, const NewRecordCase& c);
// Stores a planned record inside the open transaction of `db`: claims its
// code (under the SSN's lock), writes its rows and returns the code. The
// last rows are written with `lastRows` (Database::insertRows).
QString StoreNewRecordPlan(AppState& s, Database& db, NewRecordPlan& plan, Database::Wait lastRows);
