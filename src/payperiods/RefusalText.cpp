/*
 * Turns a typed refusal or a missing rate into words for the user; it checks and stores nothing
 * itself. The refusal functions choose by r.rule and fill in the numbers carried in r.values,
 * whose meaning changes with the rule. Two functions build whole message boxes, while
 * RefusalPeriodText and RefusalFileText build one line of text and share periodRuleText for faults
 * in a single period's amounts. An empty result from those two means they have no words for the
 * refusal, so a caller has to test for it.
 */
#include "payperiods/RefusalText.h"

#include "core/text/DateText.h"
#include "payperiods/BackPayCalc.h"

Message RefusalMessage(const Refusal& r)
{
    auto invalid = [](const QString& text) {
        return Message { text, Msg::InvalidEntryTitle, MsgIcon::Warning, MsgButtons::Ok };
    };
    // A number the refusal does not carry reads as 0, so a short values list is not read past its
    // end.
    auto value = [&](size_t i) { return i < r.values.size() ? r.values[i] : 0; };
    switch (r.rule) {
    case Rule::AmountNotNumber:
        return invalid(Msg::AmountsNotNumbers);
    case Rule::AmountNegative:
        return invalid(Msg::AmountsNegative);
    case Rule::AmountTooLarge:
        return invalid(Msg::AmountsTooLarge);
    case Rule::AdjustedNegative:
        return invalid(QStringLiteral("Adjusted Gross Pay can not be less than 0.  Please check your entries!"));
    case Rule::TooManyPeriods:
        return invalid(QStringLiteral("Based upon the entries in the General Input Data Screen there are only ")
            + QString::number(value(0))
            + QStringLiteral(" pay periods!  You are attempting to exceed this amount.  Please check your "
                             "entries to ensure accuracy.  If entries are correct you should select the ")
            + QLatin1Char('"') + QStringLiteral("This is Final Pay Period") + QLatin1Char('"')
            + QStringLiteral(" button! "));
    // The first value is the number of periods the dates give, the second the number entered: {26,
    // 25} reads "there are 26 pay periods. You have only entered 25 pay period!".
    case Rule::TooFewPeriods:
        return invalid(QStringLiteral("Based upon the entries in the General Input Data Screen there are ")
            + QString::number(value(0)) + QStringLiteral(" pay periods.  You have only entered ")
            + QString::number(value(1))
            + QStringLiteral(" pay period!  Please enter all pay periods before selecting the Final "
                             "Pay Period button."));
    case Rule::TotalsTooLarge:
        return invalid(Msg::AmountTooLarge);
    case Rule::NoRateAtStopDate:
        return Message { Msg::NoRateUpdateBeforeContinuing, Msg::IncompleteRateTitle, MsgIcon::Warning,
            MsgButtons::Ok };
    // The value is a Julian day number here, not a count, and must become a date before it is
    // printed.
    case Rule::StopDateTooEarly:
        return Message { QStringLiteral("The Begin Date must be later than ")
                + datePlain(QDate::fromJulianDay(value(0))) + QStringLiteral("!"),
            QStringLiteral("Invalid Selection"), MsgIcon::None, MsgButtons::Ok };
    }
    // A rule value that matches no case ends here, with the usual title and icon but no text.
    return invalid(QString());
}

Message MissingRateMessage(const MissingRate& m)
{
    // The order of the tests matters: a missing rate flagged as both finalAccrual and
    // firstOfAccrual gets the final accrual's text.
    const QString& text = m.finalAccrual ? Msg::NoRateReturnToMainTable
        : m.firstOfAccrual               ? Msg::NoRateUpdateBeforeContinuing
                                         : Msg::NoRateEnterInRateTable;
    return Message { text, Msg::IncompleteRateTitle, MsgIcon::Warning, MsgButtons::Ok };
}

namespace
{

// What is wrong with one pay period's amounts; empty when the rule is not
// about one period's amounts.
QString periodRuleText(const Refusal& r)
{
    const QString field = r.field == Field::A ? QStringLiteral("A") : QStringLiteral("B");
    switch (r.rule) {
    // The values are A, then B: {500, 400} names B as the cause because 400 < 500, while {500,
    // 600} gets only the general wording.
    case Rule::AdjustedNegative:
        // Said so only where B below A is the cause (not a factor above 1).
        if (r.values.size() == 2 && r.values[1] < r.values[0])
            return QStringLiteral("B is less than A, so D would be negative");
        // Without A and B the cause is the factor, not the period's amounts.
        return r.values.size() == 2 ? QStringLiteral("D would be negative") : QString();
    case Rule::AmountNegative:
        return field + QStringLiteral(" is less than 0");
    case Rule::AmountTooLarge:
        return field + QStringLiteral(" is more than 999,999,999.99");
    case Rule::AmountNotNumber:
        return field + QStringLiteral(" is not a number");
    default:
        return QString();
    }
}

} // namespace

QString RefusalPeriodText(const Refusal& r, const QString& period)
{
    const QString what = periodRuleText(r);
    // Periods count from 1, so a lower number means the refusal belongs to no single period.
    if (r.period < 1 || what.isEmpty())
        return QString();
    return QStringLiteral("%1 %2: %3").arg(period).arg(r.period).arg(what);
}

QString RefusalFileText(const Refusal& r, int firstLine, const std::vector<int>& periodLines, int periodsInFile)
{
    // Period 10 becomes index 9, and a period of 0 is raised to 1 first so that the subtraction
    // cannot go below zero. An index past periodLines falls back to the employee's first line.
    const size_t i = size_t(qMax(r.period, 1) - 1);
    const int line = i < periodLines.size() ? periodLines[i] : firstLine;
    auto at
        = [&](const QString& what) { return QStringLiteral("line %1, period %2: %3").arg(line).arg(i + 1).arg(what); };
    switch (r.rule) {
    case Rule::AdjustedNegative:
        // Said so only where B below A is the cause (not a factor above 1).
        if (r.values.size() == 2 && r.values[1] < r.values[0])
            return at(periodRuleText(r));
        // With a cause other than B below A there is no line of amounts to point at, so the result
        // is empty.
        break;
    case Rule::AmountNegative:
    case Rule::AmountTooLarge:
        return at(periodRuleText(r));
    case Rule::TotalsTooLarge:
        return QStringLiteral("line %1: the amounts add up to more than 999,999,999.99").arg(firstLine);
    // Both rules carry the count from the dates as their first value. The file's own count comes
    // from the caller, and the employee's first line is named because no single period is at
    // fault.
    case Rule::TooManyPeriods:
    case Rule::TooFewPeriods:
        return QStringLiteral("line %1: the dates give %2 pay periods, the file has %3")
            .arg(firstLine)
            .arg(r.values.empty() ? 0 : r.values[0])
            .arg(periodsInFile);
    case Rule::AmountNotNumber:
    case Rule::NoRateAtStopDate:
    case Rule::StopDateTooEarly:
        break;
    }
    return QString();
}
