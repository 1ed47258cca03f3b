#pragma once
// The set-up rules of a new record: what the identification and general input
// data screens check before a record's first pay period, as typed refusals in
// the order the screen tells them. No screens, no database, no message texts:
// the screens, the command line and the group settlement make the texts
// (setup/RecordSetup.h) from these.

#include "core/engine/PaymentDate.h"
#include "core/rates/RateTable.h"
#include "core/text/EntryText.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// What the identification screen holds. `ssn` is the masked field's whole
// text, with "_" in unfilled places.
struct IdentificationInput {
    QString ssn, first, middle, last, agency, notes;
};

// The general input data screen's boxes as typed.
struct GeneralInput {
    QString daysInPayPeriod = QStringLiteral("14");
    QString daysBetween;
    QString firstPeriodStart; // firstPeriodStartBox
    QString lastPeriodStart; // lastPeriodStartBox
    QString interestStopDate; // stopDateBox
    QString paymentDate; // paymentDateBox, optional
};

// The date box of the general input screen that holds a date that does not
// exist (13/45/2025), or the stop date box the clerk goes back to after the
// payment date warning.
enum class GeneralDateBox { None, FirstPeriodStart, LastPeriodStart, InterestStopDate, PaymentDate };

enum class SetupRule {
    // Identification: a required entry left empty (the SSN with a digit
    // missing counts as empty).
    SsnMissing,
    FirstNameMissing,
    LastNameMissing,
    // A name, agency or notes text that cannot be stored (`fault`).
    EntryTextRefused,
    // Codes A to Z are all in use for the SSN.
    NoCodeLeft,
    // General input: a count left empty or not above 0.
    PayDateLagMissing,
    PeriodDaysMissing,
    // A date box whose text is typed but is no date (`box`, `typed`).
    NotADate,
    FirstPeriodStartMissing,
    LastPeriodStartMissing,
    // The first pay period begins after the last one.
    FirstAfterLast,
    StopDateMissing,
    // The last period's start is not a whole number of periods after the
    // first's (`value`: the days in a pay period).
    NotEvenMultiple,
    // No rate covers the interest stop date (`date`).
    NoRateAtStopDate,
};

struct SetupRefusal {
    SetupRefusal(SetupRule r) // NOLINT(google-explicit-constructor): a rule is a refusal
        : rule(r)
    {
    }
    SetupRule rule;
    GeneralDateBox box = GeneralDateBox::None;
    QString typed; // NotADate: the text as typed
    int value = 0; // NotEvenMultiple: the days in a pay period
    QDate date; // NoRateAtStopDate: the stop date
    std::optional<EntryTextFault> fault; // EntryTextRefused
};

// The identification entries' refusals in the screen's order: the missing
// ones first (each told), then the first text that cannot be stored. Empty
// when they pass; the record's code is looked up after that.
std::vector<SetupRefusal> IdentificationRefusals(const IdentificationInput& in);

// The stop date without a rate when that is the only refusal (a missing
// rate rather than a bad entry); nothing otherwise.
std::optional<QDate> OnlyMissingRate(const std::vector<SetupRefusal>& refusals);

// What the general input data screen reads from its boxes, as far as its
// checks went (a value is left out where the screen would keep what it had).
struct GeneralFacts {
    int daysPerPayPeriod = 0;
    int payDateLag = 0;
    std::optional<QDate> firstPeriodStart, lastPeriodStart, stopDate;
    std::optional<int> expectedPeriods;
    // The payment date: reached (the checks before passed), and the date
    // (none: the box is empty).
    bool paymentDateRead = false;
    std::optional<QDate> paymentDate;
    // The stop date against the payment date, when both are known and the
    // stop date is not within the 30 days before it: the screen asks whether
    // to go on.
    std::optional<PaymentDateCheck> paymentFinding;
};

struct GeneralInputOutcome {
    // In the order the screen tells them; the last one ends the checks. Empty
    // when the entries pass.
    std::vector<SetupRefusal> refusals;
    GeneralFacts facts;
    // The date box the screen goes back to (NotADate, the payment date's).
    GeneralDateBox invalidDate = GeneralDateBox::None;
};

// The general input data screen's checks on `in`, with the rates the stop
// date must have. `firstBefore`, `lastBefore`: the first days of the first
// and last periods as the screen held them before (a date box left empty
// keeps what it had for the check that the first comes first).
GeneralInputOutcome ReadGeneralInput(const GeneralInput& in, const RateTable& rates, const QDate& firstBefore = QDate(),
    const QDate& lastBefore = QDate());
