#pragma once
// The checks an interest rate row passes before it is written, whichever road
// it comes by: the rate screen, quillmark-cli rates set/add/import and the
// import of a rate file. Each check either refuses the row or asks for a
// confirmation; the roads show the findings (the screen) or end with them
// (the command line, where --force answers the confirmations).
//
// - A rate is typed with "." as the decimal point (a "," is refused) and lies
//   from 0 to 30 per cent; above 15 it needs confirmation (no quarter since
//   1987 has had more than 11).
// - An effective date may stand on one row only.
// - A rate period begins on the first day of January, April, July or
//   October; another effective date needs confirmation (the lookups accept
//   any date, so it may be meant).
// - The leap year flag is set exactly when the effective date's year has 366
//   days; a mismatch needs confirmation.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Prompter;

namespace RateCheck
{

inline const QString Title = QStringLiteral("Invalid Entry");
constexpr double MaxRate = 30;
constexpr double ConfirmAbove = 15;

// What a finding is about; the screen puts the cursor there.
enum class Subject { EffectiveDate, LeapYear, InterestRate };

struct Finding {
    bool refusal = true; // false: a confirmation
    Subject subject = Subject::InterestRate;
    QString text;
};
using Findings = std::vector<Finding>;

// A typed rate: its value when the text is a number written with "." as the
// decimal point. A text with a "," gives the refusal that says so; any other
// text that is no number gives neither (the caller reports it as before).
struct RateReading {
    std::optional<double> value;
    std::optional<Finding> refusal;
};
RateReading ReadRate(const QString& text);

// A row as it is about to be written, and which of its values to check
// (those the user or the file gives; a stored value nobody touched is not
// questioned again).
struct Proposed {
    QDate date;
    bool leapYear = false;
    double rate = 0;
    bool checkDate = true; // quarter start and uniqueness
    bool checkLeap = true; // flag against the date's year
    bool checkRate = true; // bounds
    bool dateTaken = false; // another row has this effective date
};

// Refusals first, then confirmations, each in the order of the list above.
Findings Check(const Proposed& row);

bool IsQuarterStart(const QDate& d);
bool HasRefusal(const Findings& f);

// The screen's way through the findings: the first refusal is shown (title
// "Invalid Entry", warning icon, OK) and the answer is false; otherwise each
// confirmation is asked (Yes/No) and the first No gives false.
bool Approve(Prompter& p, const Findings& f);

// The question put after a confirmation's text on the screen.
QString ConfirmQuestion();

} // namespace RateCheck
