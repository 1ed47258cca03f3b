#include "core/setup/SetupRules.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"

#include <algorithm>
#include <utility>

std::vector<SetupRefusal> IdentificationRefusals(const IdentificationInput& in)
{
    std::vector<SetupRefusal> out;
    if (in.ssn.contains(QLatin1Char('_')) || in.ssn.trimmed().isEmpty())
        out.push_back(SetupRule::SsnMissing);
    if (in.first.trimmed().isEmpty())
        out.push_back(SetupRule::FirstNameMissing);
    if (in.last.trimmed().isEmpty())
        out.push_back(SetupRule::LastNameMissing);
    if (!out.empty())
        return out;
    for (const auto& [field, text] : { std::pair { EntryTextField::FirstName, in.first },
             std::pair { EntryTextField::MiddleName, in.middle }, std::pair { EntryTextField::LastName, in.last },
             std::pair { EntryTextField::Agency, in.agency }, std::pair { EntryTextField::Notes, in.notes } }) {
        if (const auto fault = CheckEntryText(field, text)) {
            SetupRefusal r(SetupRule::EntryTextRefused);
            r.fault = fault;
            return { r };
        }
    }
    return out;
}

std::optional<QDate> OnlyMissingRate(const std::vector<SetupRefusal>& refusals)
{
    if (refusals.size() == 1 && refusals[0].rule == SetupRule::NoRateAtStopDate)
        return refusals[0].date;
    return std::nullopt;
}

namespace
{

// A whole number typed into a box: the leading number, rounded half to even.
// Out of the 16-bit range counts as no entry.
int readCount(const QString& text)
{
    return toInt16(readLeadingNumber(text)).value_or(0);
}

} // namespace

GeneralInputOutcome ReadGeneralInput(
    const GeneralInput& in, const RateTable& rates, const QDate& firstBefore, const QDate& lastBefore)
{
    GeneralInputOutcome out;
    GeneralFacts& f = out.facts;
    auto refuse = [&](SetupRule rule) { out.refusals.push_back(SetupRefusal(rule)); };
    // A date typed in full that does not exist is told as such, not as a
    // missing entry, and ends the checks.
    auto notADate = [&](const QString& text, GeneralDateBox box) {
        const QString typed = text.trimmed();
        if (readDate(typed) || !std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        SetupRefusal r(SetupRule::NotADate);
        r.box = box;
        r.typed = typed;
        out.refusals.push_back(r);
        out.invalidDate = box;
        return true;
    };
    f.daysPerPayPeriod = readCount(in.daysInPayPeriod);
    f.payDateLag = readCount(in.daysBetween);
    if (f.payDateLag <= 0)
        refuse(SetupRule::PayDateLagMissing);
    if (f.daysPerPayPeriod <= 0)
        refuse(SetupRule::PeriodDaysMissing);
    if (notADate(in.firstPeriodStart, GeneralDateBox::FirstPeriodStart))
        return out;
    f.firstPeriodStart = readDate(in.firstPeriodStart);
    if (!f.firstPeriodStart)
        refuse(SetupRule::FirstPeriodStartMissing);
    if (notADate(in.lastPeriodStart, GeneralDateBox::LastPeriodStart))
        return out;
    f.lastPeriodStart = readDate(in.lastPeriodStart);
    if (!f.lastPeriodStart)
        refuse(SetupRule::LastPeriodStartMissing);
    const QDate first = f.firstPeriodStart.value_or(firstBefore);
    const QDate last = f.lastPeriodStart.value_or(lastBefore);
    if (first > last)
        refuse(SetupRule::FirstAfterLast);
    if (notADate(in.interestStopDate, GeneralDateBox::InterestStopDate))
        return out;
    f.stopDate = readDate(in.interestStopDate);
    if (!f.stopDate) {
        refuse(SetupRule::StopDateMissing);
        return out;
    }
    if (!out.refusals.empty())
        return out;
    const qint64 d = first.daysTo(last);
    const double exact = d == 0 ? 1.0 : double(d) / f.daysPerPayPeriod + 1.0;
    f.expectedPeriods = toInt16(exact).value_or(32767);
    if (exact != double(*f.expectedPeriods)) {
        SetupRefusal r(SetupRule::NotEvenMultiple);
        r.value = f.daysPerPayPeriod;
        out.refusals.push_back(r);
    }
    bool leapYear = false;
    if (LookUpDailyRate(rates, *f.stopDate, leapYear) == 0) {
        SetupRefusal r(SetupRule::NoRateAtStopDate);
        r.date = *f.stopDate;
        out.refusals.push_back(r);
        return out;
    }
    if (!out.refusals.empty())
        return out;
    // The payment date, when one is known.
    f.paymentDateRead = true;
    const QString payment = in.paymentDate.trimmed();
    if (payment.isEmpty())
        return out;
    f.paymentDate = readDate(payment);
    if (!f.paymentDate) {
        SetupRefusal r(SetupRule::NotADate);
        r.box = GeneralDateBox::PaymentDate;
        r.typed = payment;
        out.refusals.push_back(r);
        out.invalidDate = GeneralDateBox::PaymentDate;
        return out;
    }
    const PaymentDateCheck check = CheckPaymentDate(*f.stopDate, *f.paymentDate);
    if (check.result != PaymentDateCheck::Result::Within)
        f.paymentFinding = check;
    return out;
}
