// What the pay period screen tells the clerk before a record's figures are
// signed: a record changed since its last computation (the recalculation is
// offered when it opens), and the payment date against the interest stop
// date (30 days at most between them, 5 CFR 550.806(a)(2)).

#include "payperiods/BackPayCalc.h"

#include "core/engine/PaymentDate.h"
#include "core/text/DateText.h"
#include "services/RecordService.h"
#include "setup/RecordSetup.h"

bool BackPayCalc::askToRecalculate()
{
    if (!m_db || viewOnly || s.NewRecordMode)
        return false;
    const std::optional<QDate> since = NotRecalculatedSince(RecordHistory(*m_db, s.CurrentSSN, s.CurrentSSNId));
    if (!since)
        return false;
    return m_prompter.message(
               NotRecalculatedQuestion(*since), QStringLiteral("Not Recalculated"), MsgIcon::Warning, MsgButtons::YesNo)
        == MsgAnswer::Yes;
}

QString BackPayCalc::paymentDateText() const
{
    return s.PaymentDate ? dateMasked(*s.PaymentDate) : QString();
}

QString BackPayCalc::paymentDateCheckText() const
{
    // Every row holds the record's stop date; a new record's first row has it
    // from the general input data.
    const std::optional<QDate> stop = readDate(boxText[Box::StopDate]);
    if (!s.PaymentDate || !stop)
        return QString();
    return PaymentDateCheckText(*stop, *s.PaymentDate);
}

bool BackPayCalc::paymentDateEntered(const QString& text)
{
    const QString typed = text.trimmed();
    std::optional<QDate> date;
    if (!typed.isEmpty()) {
        date = readDate(typed);
        if (!date) {
            m_prompter.message(NotADateText(typed), Msg::InvalidEntryTitle, MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
    }
    if (date == s.PaymentDate) {
        changed();
        return true;
    }
    if (s.NewRecordMode) {
        // Stored with the record's final period.
        s.PaymentDate = date;
        changed();
        checkPaymentDate(false);
        return true;
    }
    const bool stored = runAction([&] {
        RecordService(*m_db).setPaymentDate(s.CurrentSSN, s.CurrentSSNId, date);
        s.PaymentDate = date;
        return true;
    });
    if (stored)
        checkPaymentDate(true);
    return stored;
}

void BackPayCalc::checkPaymentDate(bool offerMove)
{
    const std::optional<QDate> stop = readDate(boxText[Box::StopDate]);
    if (!s.PaymentDate || !stop)
        return;
    const QString finding = PaymentDateFinding(*stop, *s.PaymentDate);
    if (finding.isEmpty())
        return;
    if (!offerMove) {
        m_prompter.message(finding, PaymentDateTitle, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    // The nearest stop date allowed.
    const PaymentDateCheck c = CheckPaymentDate(*stop, *s.PaymentDate);
    const bool tooEarly = c.result == PaymentDateCheck::Result::StopTooEarly;
    const QDate to = tooEarly ? c.earliestStop : c.latestStop;
    const QString question = finding
        + QStringLiteral("  Move the stop date to %1 (%2) and recalculate the interest?")
              .arg(dateMasked(to),
                  tooEarly ? QStringLiteral("the payment date less 30 days") : QStringLiteral("the payment date"));
    if (m_prompter.message(question, PaymentDateTitle, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (moveStopDate(to))
        finalPayPeriod();
}

bool BackPayCalc::moveStopDate(const QDate& stopDate)
{
    if (refusedWhileViewOnly())
        return false;
    bool leapYear = false;
    if (stopDate < s.FirstEffectiveDate || LookUpDailyRate(s.RateTable, stopDate, leapYear) == 0) {
        m_prompter.message(Msg::NoRateUpdateBeforeContinuing, Msg::IncompleteRateTitle, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    const QString shown = endDateLabel;
    endDateLabel = dateMasked(stopDate);
    s.CalendarDate = stopDate;
    if (storeAccrualDate())
        return true;
    endDateLabel = shown;
    changed();
    return false;
}
