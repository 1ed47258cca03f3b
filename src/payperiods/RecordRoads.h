#pragma once
// Whole roads through the record screens, driven without screens: the same
// calls, in the same order, that a clerk's clicks make. Used by the
// command-line companion and the group settlement import. Each road runs in
// one transaction: when it is refused or fails, nothing of it is stored.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/engine/RecordEngine.h"
#include "services/NewRecord.h"
#include "services/RecordService.h"
#include "setup/RecordSetup.h"
#include "store/RecordRepository.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The road was refused by one of its checks; the messages say why.
struct RoadRefused {
    std::vector<Message> messages;
    // Set when the only refusal was that the interest stop date has no rate
    // in the table: a missing rate rather than a bad entry.
    std::optional<QDate> noRateAt;
};

// The pay period screen's road for a new record, driven as a clerk's clicks
// drive it: identification Forward, general input (Yes with the outside
// earnings entries, or No), the pay period screen's first activation, A and B
// typed and left for each period, Add New Pay Period for each but the last,
// This is Final Pay Period on the last, Save & Return. Returns the new
// record's code. It throws RoadRefused with the messages shown on the way
// when a check refuses, or the prompter throws MissingRateAbort when a rate is
// missing and it cannot show the rate screen. Nothing is stored unless the
// road completed. The screens' own tests drive it; every other road stores a
// new record through the record service.
QString RunNewRecord(AppState& s, Prompter& p, const NewRecordCase& c);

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
