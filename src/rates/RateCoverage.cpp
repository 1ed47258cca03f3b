#include "rates/RateCoverage.h"

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/text/DateText.h"

namespace RateCoverage
{

QDate EnteredThrough(const RateTable& table)
{
    for (const RateEntry& e : table)
        if (e.annualRate == 0)
            return e.effectiveDate.addDays(-1);
    return LastCoveredDate(table);
}

QString StatusText(const RateTable& table)
{
    const QDate through = EnteredThrough(table);
    if (!through.isValid())
        return QStringLiteral("No interest rates entered");
    return QStringLiteral("Interest rates entered through ") + dateMasked(through);
}

QDate QuarterStart(const QDate& d)
{
    return QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
}

RateEntry NextQuarter(const RateTable& table, const QDate& today)
{
    QDate last;
    for (const RateEntry& e : table)
        if (!last.isValid() || e.effectiveDate > last)
            last = e.effectiveDate;
    RateEntry e;
    e.effectiveDate = last.isValid() ? QuarterStart(last).addMonths(3) : QuarterStart(today);
    e.leapYear = QDate::isLeapYear(e.effectiveDate.year());
    e.annualRate = 0;
    return e;
}

QString StopDateWarning(const QDate& through)
{
    return QStringLiteral("The interest rate table only covers dates through %1. Enter the rates for the later "
                          "quarters before computing.")
        .arg(dateMasked(through));
}

QString OpenRateScreenQuestion()
{
    return QStringLiteral("Open the interest rate screen now?");
}

void WarnStopDateBeyondTable(AppState& s, Prompter& p, const QString& stopText, QDate& warnedFor)
{
    const auto stop = readDate(stopText);
    const QDate through = EnteredThrough(s.RateTable);
    if (!stop || !through.isValid() || *stop <= through || *stop == warnedFor)
        return;
    warnedFor = *stop;
    const QString text = StopDateWarning(through) + QStringLiteral("\n\n") + OpenRateScreenQuestion();
    if (p.message(text, WarningTitle, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    try {
        p.showRateScreen();
    } catch (const MissingRateAbort&) {
        // No rate screen here (the command line): the clerk goes on.
        return;
    }
    LoadRateTableInto(s);
}

} // namespace RateCoverage
