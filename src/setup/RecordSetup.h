#pragma once
// The logic of the three screens that begin a new record: identification,
// general input data and the outside earnings factor.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/engine/RecordEngine.h"
#include "core/setup/SetupRules.h"
#include "store/RecordCodes.h"

#include <QString>

class Database;

// The message box of a set-up refusal, as the screens show it (and the
// command line prints it as "TITLE: TEXT").
Message SetupRefusalMessage(const SetupRefusal& r);

// The message for a name, agency or notes text that cannot be stored (too
// long, or a name with a control character; core/text/EntryText.h).
struct EntryTextFault;
QString EntryTextFaultText(const EntryTextFault& fault);

// Forward of the identification screen: checks (the required entries, then
// the texts' bounds), then the six AppState members.
// True when the general input data screen is to be shown.
bool IdentificationForward(AppState& s, Prompter& p, const IdentificationInput& in);

// Checks every entry of the general input data screen and sets DaysPerPayPeriod,
// PayDateLag, FirstPeriodStart, LastPeriodStart, InterestStopDate,
// ExpectedPeriodCount and PaymentDate; the stop date must have a rate. A date
// box whose text is typed but is no date is named in `invalidDate`.
// After the checks above have passed, the payment date: empty is none; a text
// that is no date is refused as the other date boxes refuse one; a stop date
// more than 30 days before it, or after it, is warned about (PaymentDateFinding)
// with the question whether to go on with that stop date: No stays, with the
// stop date box named in `invalidDate`.
// `missingRate`, if given, is set to the stop date when its missing rate
// was the only refusal (OnlyMissingRate).
bool ValidateGeneralInput(AppState& s, Prompter& p, const GeneralInput& in, GeneralDateBox* invalidDate = nullptr,
    std::optional<QDate>* missingRate = nullptr);

// The title of the payment date's messages.
inline const QString PaymentDateTitle = QStringLiteral("Payment Date");
// The refusal of a date box's text that is no date: "13/45/2025 is not a
// valid date. Please enter it as MM/DD/YYYY."
QString NotADateText(const QString& typed);
// The interest stop date against the payment date (CheckPaymentDate), in
// words when the stop date is more than 30 days before the payment date or
// after it; empty when it is within the 30 days.
QString PaymentDateFinding(const QDate& stopDate, const QDate& paymentDate);
// The same check in words whatever its result, for beside the payment date.
QString PaymentDateCheckText(const QDate& stopDate, const QDate& paymentDate);
// The date picker of the payment date box: steps 1 to 3 of the others, no
// limit, no reminder.
QString PickPaymentDate(AppState& s, Prompter& p, const QString& text);

// The date pickers of the general input data screen. `text` is the date box;
// returns its new text. The first two refuse dates before FirstEffectiveDate
// and open again; the stop date picker shows the 30-day reminder.
QString PickPeriodDate(AppState& s, Prompter& p, const QString& text);
QString PickStopDate(AppState& s, Prompter& p, const QString& text);

// The factor box of the outside earnings screen for the two entries.
QString OutsideEarningsFactorText(const QString& totalGrossBackPayOwed, const QString& totalOutsideEarnings);
// Forward's step 2: OutsideEarningsFactor from the factor box.
void TakeOutsideEarningsFactor(AppState& s, const QString& factorBox);
// Forward with the two totals as typed: OutsideEarningsFactor as the factor
// box shows it, and OutsideEarningsTotals (none unless both are numbers).
void TakeOutsideEarnings(AppState& s, const QString& totalGrossBackPayOwed, const QString& totalOutsideEarnings);
// The record's set-up as the general input and outside earnings screens left
// it in `s`, for the record engine.
RecordSetup RecordSetupOf(const AppState& s);
