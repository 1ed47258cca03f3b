#include "setup/RecordSetup.h"

#include "app/Clock.h"
#include "core/engine/PaymentDate.h"
#include "core/text/DateText.h"
#include "core/text/EntryText.h"
#include "core/text/Numbers.h"
#include "common/QuoteSql.h"
#include "store/Database.h"

#include <algorithm>
#include <QSqlQuery>
#include <utility>

QString EntryTextFaultText(const EntryTextFault& fault)
{
    static const char* const names[] = { "first name", "middle name", "last name", "agency", "special notes" };
    const QString name = QString::fromLatin1(names[int(fault.field)]);
    if (fault.kind == EntryTextFault::Kind::TooLong)
        return QStringLiteral("The %1 can be at most %2 characters long; this one has %3.")
            .arg(name)
            .arg(fault.limit)
            .arg(fault.length);
    return QStringLiteral("The %1 cannot hold control characters (such as a tab, a line break or a NUL character).")
        .arg(name);
}

Message SetupRefusalMessage(const SetupRefusal& r)
{
    auto incomplete = [](const QString& text) {
        return Message { text, QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel };
    };
    auto invalid = [](const QString& text) {
        return Message { text, QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok };
    };
    switch (r.rule) {
    case SetupRule::SsnMissing:
        return incomplete(QStringLiteral("You must enter a Social Security Number before proceeding."));
    case SetupRule::FirstNameMissing:
        return incomplete(QStringLiteral("You must enter a first name before proceeding."));
    case SetupRule::LastNameMissing:
        return incomplete(QStringLiteral("You must enter a last name before proceeding."));
    case SetupRule::EntryTextRefused:
        return invalid(r.fault ? EntryTextFaultText(*r.fault) : QString());
    case SetupRule::NoCodeLeft:
        return invalid(NoCodeLeftText);
    case SetupRule::PayDateLagMissing:
        return incomplete(QStringLiteral("You must enter the number of days between end of pay period and date "
                                         "paychecks are normally issued before proceeding."));
    case SetupRule::PeriodDaysMissing:
        return incomplete(QStringLiteral("You must enter the number of days in a pay period before proceeding."));
    case SetupRule::NotADate:
        return invalid(NotADateText(r.typed));
    case SetupRule::FirstPeriodStartMissing:
        return incomplete(QStringLiteral("You must enter the first day of the first pay period before proceeding."));
    case SetupRule::LastPeriodStartMissing:
        return incomplete(QStringLiteral("You must enter the first day of the last pay period before proceeding."));
    case SetupRule::FirstAfterLast:
        return incomplete(QStringLiteral("The first day of the first pay period must come before the first day of "
                                         "the last pay period before proceeding."));
    case SetupRule::StopDateMissing:
        return incomplete(QStringLiteral("You must enter the selected date on which back pay interest stops "
                                         "accruing before proceeding."));
    case SetupRule::NotEvenMultiple:
        return invalid(QStringLiteral("The date you entered is not an even multiple of ") + QString::number(r.value)
            + QStringLiteral(" days after the first effective date."));
    case SetupRule::NoRateAtStopDate:
        return Message { QStringLiteral("There is no Interest rate in the table covering dates")
                + QStringLiteral(" specified!  Update Interest Rates before continuing."),
            QStringLiteral("Incomplete Interest Rate Table"), MsgIcon::Warning, MsgButtons::Ok };
    }
    return invalid(QString());
}

namespace
{

// Tells the refusals one by one, as the screen does: an "Incomplete Entry"
// answered Cancel ends them. True when there were none.
bool tell(Prompter& p, const std::vector<SetupRefusal>& refusals)
{
    for (const SetupRefusal& r : refusals) {
        const Message m = SetupRefusalMessage(r);
        if (p.message(m) == MsgAnswer::Cancel && m.buttons == MsgButtons::OkCancel)
            break;
    }
    return refusals.empty();
}

} // namespace

bool IdentificationForward(AppState& s, Prompter& p, const IdentificationInput& in)
{
    s.CurrentName = in.last + QStringLiteral(", ") + in.first;
    if (!tell(p, IdentificationRefusals(in)))
        return false;
    Database db(s.DatabasePath);
    const QString code = NextSSNId(db, in.ssn);
    if (code > QLatin1String("Z")) {
        // One letter per record: "A" to "Z" are all in use.
        tell(p, { SetupRefusal(SetupRule::NoCodeLeft) });
        return false;
    }
    s.CurrentMiddleName = in.middle;
    s.CurrentAgency = in.agency;
    s.CurrentSSN = in.ssn;
    s.CurrentSSNId = code;
    s.CurrentNotes = QuoteSql(in.notes);
    return true;
}

bool ValidateGeneralInput(
    AppState& s, Prompter& p, const GeneralInput& in, GeneralDateBox* invalidDate, std::optional<QDate>* missingRate)
{
    const GeneralInputOutcome out = ReadGeneralInput(in, s.RateTable, s.FirstPeriodStart, s.LastPeriodStart);
    const GeneralFacts& f = out.facts;
    s.DaysPerPayPeriod = int16_t(f.daysPerPayPeriod);
    s.PayDateLag = int16_t(f.payDateLag);
    if (f.firstPeriodStart)
        s.FirstPeriodStart = *f.firstPeriodStart;
    if (f.lastPeriodStart)
        s.LastPeriodStart = *f.lastPeriodStart;
    if (f.stopDate)
        s.InterestStopDate = *f.stopDate;
    if (f.expectedPeriods)
        s.ExpectedPeriodCount = int16_t(*f.expectedPeriods);
    if (f.paymentDateRead)
        s.PaymentDate = f.paymentDate;
    if (invalidDate && out.invalidDate != GeneralDateBox::None)
        *invalidDate = out.invalidDate;
    if (missingRate)
        *missingRate = OnlyMissingRate(out.refusals);
    if (!tell(p, out.refusals))
        return false;
    // A stop date more than 30 days before the payment date, or after it: the
    // clerk is asked whether to go on with it.
    if (f.paymentFinding
        && p.message(PaymentDateFinding(s.InterestStopDate, *f.paymentDate) + QStringLiteral("  Go on with this stop date?"),
               PaymentDateTitle, MsgIcon::Warning, MsgButtons::YesNo)
            != MsgAnswer::Yes) {
        if (invalidDate)
            *invalidDate = GeneralDateBox::InterestStopDate;
        return false;
    }
    return true;
}

QString NotADateText(const QString& typed)
{
    return typed + QStringLiteral(" is not a valid date. Please enter it as MM/DD/YYYY.");
}

QString PaymentDateFinding(const QDate& stopDate, const QDate& paymentDate)
{
    const PaymentDateCheck c = CheckPaymentDate(stopDate, paymentDate);
    switch (c.result) {
    case PaymentDateCheck::Result::Within:
        break;
    case PaymentDateCheck::Result::StopTooEarly:
        return QStringLiteral("The interest stop date, %1, is %2 days before the payment date, %3: the interest "
                              "accrual ending date may not be more than 30 days before the date of the back pay "
                              "interest payment.")
            .arg(dateMasked(stopDate))
            .arg(c.daysBefore)
            .arg(dateMasked(paymentDate));
    case PaymentDateCheck::Result::StopAfterPayment:
        return QStringLiteral("The interest stop date, %1, is after the payment date, %2: interest would be counted "
                              "for days after it is paid.")
            .arg(dateMasked(stopDate), dateMasked(paymentDate));
    }
    return QString();
}

QString PaymentDateCheckText(const QDate& stopDate, const QDate& paymentDate)
{
    const QString finding = PaymentDateFinding(stopDate, paymentDate);
    if (!finding.isEmpty())
        return finding;
    const int days = CheckPaymentDate(stopDate, paymentDate).daysBefore;
    return QStringLiteral("The interest stop date is %1 %2 before the payment date: within the 30 days allowed.")
        .arg(days)
        .arg(days == 1 ? QStringLiteral("day") : QStringLiteral("days"));
}

QString PickPaymentDate(AppState& s, Prompter& p, const QString& text)
{
    auto d = readDate(text);
    s.CalendarDate = d ? *d : Clock::today();
    s.CalendarDate = p.pickDate(s.CalendarDate);
    return dateMasked(s.CalendarDate);
}

QString PickPeriodDate(AppState& s, Prompter& p, const QString& text)
{
    QString box = text;
    for (;;) {
        auto d = readDate(box);
        s.CalendarDate = d ? *d : Clock::today();
        s.CalendarDate = p.pickDate(s.CalendarDate);
        box = dateMasked(s.CalendarDate);
        if (s.CalendarDate >= s.FirstEffectiveDate)
            return box;
        p.message(QStringLiteral("The Begin Date must be later than ") + datePlain(s.FirstEffectiveDate)
                      + QStringLiteral("!"),
                  QStringLiteral("Invalid Selection"), MsgIcon::None, MsgButtons::Ok);
    }
}

QString PickStopDate(AppState& s, Prompter& p, const QString& text)
{
    auto d = readDate(text);
    s.CalendarDate = d ? *d : Clock::today();
    s.CalendarDate = p.pickDate(s.CalendarDate);
    QString box = dateMasked(s.CalendarDate);
    p.message(QStringLiteral("The interest accrual ending date may not be more than ")
                  + QStringLiteral("30 days before the date of the back pay interest payment."),
              QStringLiteral("Important Reminder"), MsgIcon::Information, MsgButtons::Ok);
    return box;
}

QString OutsideEarningsFactorText(const QString& totalGrossBackPayOwed, const QString& totalOutsideEarnings)
{
    const QString zero = QStringLiteral("0.000000000");
    if (readLeadingNumber(totalGrossBackPayOwed) == 0 || readLeadingNumber(totalOutsideEarnings) == 0)
        return zero;
    auto gross = readLocaleNumber(totalGrossBackPayOwed);
    auto outside = readLocaleNumber(totalOutsideEarnings);
    // An entry that begins with a number but is not one as a whole gives no
    // factor.
    if (!gross || !outside)
        return zero;
    return formatMask(FactorOf({ *gross, *outside }), zero);
}

void TakeOutsideEarningsFactor(AppState& s, const QString& factorBox)
{
    s.OutsideEarningsFactor = readLeadingNumber(factorBox);
}

void TakeOutsideEarnings(AppState& s, const QString& totalGrossBackPayOwed, const QString& totalOutsideEarnings)
{
    TakeOutsideEarningsFactor(s, OutsideEarningsFactorText(totalGrossBackPayOwed, totalOutsideEarnings));
    s.OutsideEarningsTotals = ReadFactorTotals(totalGrossBackPayOwed, totalOutsideEarnings);
}

RecordSetup RecordSetupOf(const AppState& s)
{
    RecordSetup setup;
    setup.periodDays = s.DaysPerPayPeriod;
    setup.payDateLag = s.PayDateLag;
    setup.firstPeriodStart = s.FirstPeriodStart;
    setup.lastPeriodStart = s.LastPeriodStart;
    setup.stopDate = s.InterestStopDate;
    setup.expectedPeriods = s.ExpectedPeriodCount;
    setup.factor = s.OutsideEarningsFactor;
    return setup;
}
