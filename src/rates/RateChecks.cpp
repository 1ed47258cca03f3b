#include "rates/RateChecks.h"

#include "app/Prompter.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"

namespace RateCheck
{

RateReading ReadRate(const QString& text)
{
    RateReading r;
    if (text.contains(QLatin1Char(','))) {
        r.refusal = Finding { true, Subject::InterestRate,
            QStringLiteral("The interest rate \"%1\" contains a comma. Type the rate with \".\" as the decimal "
                           "point, for example 7.25.")
                .arg(text.trimmed()) };
        return r;
    }
    auto n = readLocaleNumber(text);
    if (n)
        r.value = *n;
    return r;
}

bool IsQuarterStart(const QDate& d)
{
    return d.isValid() && d.day() == 1 && (d.month() - 1) % 3 == 0;
}

Findings Check(const Proposed& row)
{
    Findings refusals, confirmations;
    auto refuse = [&](Subject s, const QString& t) { refusals.push_back({ true, s, t }); };
    auto confirm = [&](Subject s, const QString& t) { confirmations.push_back({ false, s, t }); };

    if (row.checkRate) {
        // Written so that NaN and infinities fail too.
        if (!(row.rate >= 0 && row.rate <= MaxRate))
            refuse(Subject::InterestRate,
                QStringLiteral("The interest rate must be from 0 to %1 per cent; %2 is outside that range.")
                    .arg(plainNumber(MaxRate), plainNumber(row.rate)));
        else if (row.rate > ConfirmAbove)
            confirm(Subject::InterestRate,
                QStringLiteral("An interest rate of %1 per cent is unusually high: no quarter since 1987 has had "
                               "more than 11 per cent.")
                    .arg(plainNumber(row.rate)));
    }
    if (row.checkDate && row.date.isValid()) {
        if (row.dateTaken)
            refuse(Subject::EffectiveDate,
                QStringLiteral("Another row already has the effective date %1. Each effective date may be entered "
                               "only once.")
                    .arg(dateMasked(row.date)));
        if (!IsQuarterStart(row.date))
            confirm(Subject::EffectiveDate,
                QStringLiteral("The effective date %1 is not the first day of January, April, July or October, on "
                               "which rate periods begin.")
                    .arg(dateMasked(row.date)));
    }
    if (row.checkLeap && row.date.isValid()) {
        const bool leap = QDate::isLeapYear(row.date.year());
        if (row.leapYear && !leap)
            confirm(Subject::LeapYear,
                QStringLiteral("The leap year flag is set, but %1 has 365 days. The flag is set only for the rates "
                               "of a 366-day year.")
                    .arg(row.date.year()));
        else if (!row.leapYear && leap)
            confirm(Subject::LeapYear,
                QStringLiteral("The leap year flag is not set, but %1 has 366 days. The flag is set for the rates "
                               "of a 366-day year.")
                    .arg(row.date.year()));
    }
    refusals.insert(refusals.end(), confirmations.begin(), confirmations.end());
    return refusals;
}

bool HasRefusal(const Findings& f)
{
    for (const Finding& x : f)
        if (x.refusal)
            return true;
    return false;
}

QString ConfirmQuestion()
{
    return QStringLiteral("Store it anyway?");
}

bool Approve(Prompter& p, const Findings& f)
{
    for (const Finding& x : f) {
        if (x.refusal) {
            p.message(x.text, Title, MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
    }
    for (const Finding& x : f) {
        const QString text = x.text + QStringLiteral("\n\n") + ConfirmQuestion();
        if (p.message(text, Title, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
            return false;
    }
    return true;
}

} // namespace RateCheck
