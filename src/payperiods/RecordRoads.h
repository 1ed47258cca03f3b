#pragma once
// Whole roads through the record screens, driven without screens: the same
// calls, in the same order, that a clerk's clicks make. Used by the
// command-line companion and the group settlement import. Each road runs in
// one transaction: when it is refused or fails, nothing of it is stored.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "setup/RecordSetup.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The road was refused by one of its checks; the messages say why.
struct NewRecordPlan;

struct RoadRefused {
    std::vector<Message> messages;
};

struct NewRecordCase {
    IdentificationInput id;
    GeneralInput general;
    bool hasOutsideEarnings = false;
    QString totalGrossBackPayOwed, totalOutsideEarnings;
    std::vector<std::pair<QString, QString>> periods; // typed A and B
};

// identification Forward, general input (Yes with the outside earnings
// entries, or No), the pay period screen's first activation, A and B typed and
// left for each period, Add New Pay Period for each but the last, This is
// Final Pay Period on the last, Save & Return. Returns the new record's code.
//
// Every road ends in one of three ways: it returns (completed); it throws
// RoadRefused with the messages shown on the way (refused: an entry check,
// an amount beyond the record's limits); or the prompter throws
// MissingRateAbort because a rate is missing and it cannot show the rate
// screen. Nothing is stored unless the road completed.
// `logEachAction` false: the actions leave no history entries (a group
// settlement logs the imported record as a whole). `plan`: the record as
// PlanNewRecordAhead worked it out from the same entries and state, entered
// without the pay period screen's logic (NewRecordEntry, the same rows; no
// messages on the way) after the identification and general input checks;
// its last rows may still be going in when this returns
// (Database::Wait::Behind).
QString RunNewRecord(
    AppState& s, Prompter& p, const NewRecordCase& c, bool logEachAction = true, NewRecordPlan* plan = nullptr);

// A new record worked out ahead, from the state a group settlement starts
// each employee with, without reading or writing the database: nullopt when
// its entries are refused or it does not take the plain road (RunNewRecord
// then takes the screens' road).
std::optional<NewRecordPlan> PlanNewRecordAhead(AppState s, const NewRecordCase& c);

// Opens the record as the search does; Accrual Date with `stopDate` when
// given; Recalculate Interest; Save & Return.
void RunRecalc(AppState& s, Prompter& p, const QString& ssn, const QString& code, std::optional<QDate> stopDate);
// Opens the record; "<< Back" on the first row; the two totals typed on the
// outside earnings screen; Forward; Save & Return.
void RunFactor(
    AppState& s, Prompter& p, const QString& ssn, const QString& code, const QString& gross, const QString& outside);
// Opens the record and deletes it (Delete Record, Yes).
void RunDelete(AppState& s, Prompter& p, const QString& ssn, const QString& code);

// True when [Back Pay] has rows for the record.
bool RecordExists(const QString& databasePath, const QString& ssn, const QString& code);

// The record as one JSON object: ssn, code, backPay rows (Pay Period order,
// keyed by column name), report rows (in the order written), messages.
QJsonObject RecordJson(
    const QString& databasePath, const QString& ssn, const QString& code, const std::vector<Message>& messages);
