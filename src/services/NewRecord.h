#pragma once
// A new record's entries (a case file, a settlement file's employee) checked
// by the set-up rules of the identification, general input and outside
// earnings screens, without screens: the typed input the record service
// stores, or the typed refusals (their texts are made by the caller,
// setup/RecordSetup.h). The screens run the same rules through their own
// order of prompts.

#include "core/engine/RecordEngine.h"
#include "core/setup/SetupRules.h"
#include "statement/FactorTotals.h"
#include "store/RecordRepository.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

class Database;

struct NewRecordCase {
    IdentificationInput id;
    GeneralInput general;
    bool hasOutsideEarnings = false;
    QString totalGrossBackPayOwed, totalOutsideEarnings;
    std::vector<std::pair<QString, QString>> periods; // typed A and B
};

// A new record's entries as the identification, general input and outside
// earnings screens take them, ready for the record service.
struct NewRecordInput {
    RecordIdentity id;
    RecordSetup setup;
    std::vector<PeriodEntry> periods;
    std::optional<FactorTotals> totals;
};

// Refused by the set-up rules, in the order the screens tell them (empty: a
// case without pay periods). `noRateAt`: the only refusal was that no rate
// covers the interest stop date, a missing rate rather than a bad entry.
struct SetupRefused {
    std::vector<SetupRefusal> refusals;
    std::optional<QDate> noRateAt;
};

// The set-up rules on `c`, with the rate table the stop date must be in.
// `codes`: the database whose stored codes give the record's code (refused
// when A to Z are taken); none: the code is left empty, for working the
// record out ahead.
std::variant<NewRecordInput, SetupRefused> CheckNewRecord(
    const NewRecordCase& c, const RateTable& rates, Database* codes);
