#include "setup/RecordSetup.h"

#include "app/Clock.h"
#include "core/engine/PaymentDate.h"
#include "core/text/DateText.h"
#include "core/text/EntryText.h"
#include "core/text/Numbers.h"
#include "common/QuoteSql.h"
#include "payperiods/BackPayCalc.h"
#include "store/Database.h"

#include <algorithm>
#include <QSqlQuery>
#include <utility>

QString NextSSNId(Database& db, const QString& ssn)
{
    QChar candidate = QLatin1Char('A');
    db.forEach(QStringLiteral("SELECT [SSN],[SSNId] FROM [Back Pay] WHERE [SSN]=? ORDER BY [SSN],[SSNId]"), {ssn},
               [&](const QSqlQuery& q) {
                   if (q.value(0).toString() == ssn && q.value(1).toString() == QString(candidate))
                       candidate = QChar(candidate.unicode() + 1);
               });
    return QString(candidate);
}

void LockSSN(Database& db, const QString& ssn)
{
    const QString lock = db.dialect().lockSsnSql();
    if (!lock.isEmpty())
        db.rows(lock, {ssn});
}

QString ClaimSSNId(Database& db, const QString& ssn)
{
    LockSSN(db, ssn);
    const QString code = NextSSNId(db, ssn);
    if (code > QLatin1String("Z"))
        throw DbError(NoCodeLeftText);
    return code;
}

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

bool IdentificationForward(AppState& s, Prompter& p, const IdentificationInput& in, bool lookUpCode)
{
    s.CurrentName = in.last + QStringLiteral(", ") + in.first;
    bool ok = true;
    auto check = [&](bool failed, const QString& text) {
        if (!failed)
            return true;
        ok = false;
        return p.message(text, QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel)
            != MsgAnswer::Cancel;
    };
    if (!check(in.ssn.contains(QLatin1Char('_')) || in.ssn.trimmed().isEmpty(),
               QStringLiteral("You must enter a Social Security Number before proceeding.")))
        return false;
    if (!check(in.first.trimmed().isEmpty(), QStringLiteral("You must enter a first name before proceeding.")))
        return false;
    if (!check(in.last.trimmed().isEmpty(), QStringLiteral("You must enter a last name before proceeding.")))
        return false;
    if (!ok)
        return false;
    for (const auto& [field, text] : { std::pair { EntryTextField::FirstName, in.first },
             std::pair { EntryTextField::MiddleName, in.middle }, std::pair { EntryTextField::LastName, in.last },
             std::pair { EntryTextField::Agency, in.agency }, std::pair { EntryTextField::Notes, in.notes } }) {
        if (const auto fault = CheckEntryText(field, text)) {
            p.message(EntryTextFaultText(*fault), QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
    }
    QString code;
    if (lookUpCode) {
        Database db(s.DatabasePath);
        code = NextSSNId(db, in.ssn);
    }
    if (code > QLatin1String("Z")) {
        // One letter per record: "A" to "Z" are all in use.
        p.message(NoCodeLeftText, QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    s.CurrentMiddleName = in.middle;
    s.CurrentAgency = in.agency;
    s.CurrentSSN = in.ssn;
    s.CurrentSSNId = code;
    s.CurrentNotes = QuoteSql(in.notes);
    return true;
}

namespace {

// A whole number typed into a box: the leading number, rounded half to even.
// Out of the 16-bit range counts as no entry.
int16_t readCount(const QString& text)
{
    return toInt16(readLeadingNumber(text)).value_or(0);
}

}  // namespace

bool ValidateGeneralInput(AppState& s, Prompter& p, const GeneralInput& in, GeneralDateBox* invalidDate)
{
    bool result = true;
    // A date typed in full that does not exist is told as such, not as a
    // missing entry.
    auto notADate = [&](const QString& text, GeneralDateBox box) {
        const QString typed = text.trimmed();
        if (readDate(typed) || !std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        p.message(NotADateText(typed), QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        if (invalidDate)
            *invalidDate = box;
        return true;
    };
    s.DaysPerPayPeriod = readCount(in.daysInPayPeriod);
    s.PayDateLag = readCount(in.daysBetween);
    auto check = [&](bool failed, const QString& text) {
        if (!failed)
            return true;
        result = false;
        return p.message(text, QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel)
            != MsgAnswer::Cancel;
    };
    if (!check(s.PayDateLag <= 0,
               QStringLiteral("You must enter the number of days between end of pay period and date paychecks are "
                              "normally issued before proceeding.")))
        return false;
    if (!check(s.DaysPerPayPeriod <= 0,
               QStringLiteral("You must enter the number of days in a pay period before proceeding.")))
        return false;
    if (notADate(in.firstPeriodStart, GeneralDateBox::FirstPeriodStart))
        return false;
    auto first = readDate(in.firstPeriodStart);
    if (!check(!first, QStringLiteral("You must enter the first day of the first pay period before proceeding.")))
        return false;
    if (first)
        s.FirstPeriodStart = *first;
    if (notADate(in.lastPeriodStart, GeneralDateBox::LastPeriodStart))
        return false;
    auto last = readDate(in.lastPeriodStart);
    if (!check(!last, QStringLiteral("You must enter the first day of the last pay period before proceeding.")))
        return false;
    if (last)
        s.LastPeriodStart = *last;
    if (!check(s.FirstPeriodStart > s.LastPeriodStart,
               QStringLiteral("The first day of the first pay period must come before the first day of the last pay "
                              "period before proceeding.")))
        return false;
    if (notADate(in.interestStopDate, GeneralDateBox::InterestStopDate))
        return false;
    auto stop = readDate(in.interestStopDate);
    if (!stop) {
        p.message(QStringLiteral("You must enter the selected date on which back pay interest stops accruing before "
                                 "proceeding."),
                  QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel);
        return false;
    }
    s.InterestStopDate = *stop;
    if (!result)
        return false;
    const qint64 d = s.FirstPeriodStart.daysTo(s.LastPeriodStart);
    const double exact = d == 0 ? 1.0 : double(d) / s.DaysPerPayPeriod + 1.0;
    s.ExpectedPeriodCount = toInt16(exact).value_or(32767);
    if (exact != double(s.ExpectedPeriodCount)) {
        p.message(QStringLiteral("The date you entered is not an even multiple of ") + QString::number(s.DaysPerPayPeriod)
                      + QStringLiteral(" days after the first effective date."),
                  QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        result = false;
    }
    bool leapYear = false;
    if (LookUpDailyRate(s.RateTable, s.InterestStopDate, leapYear) == 0) {
        p.message(QStringLiteral("There is no Interest rate in the table covering dates")
                      + QStringLiteral(" specified!  Update Interest Rates before continuing."),
                  QStringLiteral("Incomplete Interest Rate Table"), MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    if (!result)
        return false;
    // The payment date, when one is known.
    const QString payment = in.paymentDate.trimmed();
    s.PaymentDate.reset();
    if (payment.isEmpty())
        return true;
    const std::optional<QDate> paid = readDate(payment);
    if (!paid) {
        p.message(NotADateText(payment), QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        if (invalidDate)
            *invalidDate = GeneralDateBox::PaymentDate;
        return false;
    }
    s.PaymentDate = *paid;
    const QString finding = PaymentDateFinding(s.InterestStopDate, *paid);
    if (!finding.isEmpty()
        && p.message(finding + QStringLiteral("  Go on with this stop date?"), PaymentDateTitle, MsgIcon::Warning,
               MsgButtons::YesNo)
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
