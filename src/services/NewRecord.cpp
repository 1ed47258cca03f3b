#include "services/NewRecord.h"

#include "core/text/Numbers.h"
#include "setup/RecordSetup.h"
#include "store/RecordCodes.h"

std::variant<NewRecordInput, SetupRefused> CheckNewRecord(
    const NewRecordCase& c, const RateTable& rates, Database* codes)
{
    std::vector<SetupRefusal> refused = IdentificationRefusals(c.id);
    if (!refused.empty())
        return SetupRefused { std::move(refused), std::nullopt };
    NewRecordInput e;
    if (codes) {
        e.id.code = NextSSNId(*codes, c.id.ssn);
        // One letter per record: "A" to "Z" are all in use.
        if (e.id.code > QLatin1String("Z"))
            return SetupRefused { { SetupRefusal(SetupRule::NoCodeLeft) }, std::nullopt };
    }
    const GeneralInputOutcome general = ReadGeneralInput(c.general, rates);
    if (!general.refusals.empty())
        return SetupRefused { general.refusals, OnlyMissingRate(general.refusals) };
    if (c.periods.empty())
        return SetupRefused {};
    const GeneralFacts& f = general.facts;
    e.id.ssn = c.id.ssn;
    e.id.name = c.id.last + QStringLiteral(", ") + c.id.first;
    e.id.middleName = c.id.middle;
    e.id.agency = c.id.agency;
    e.id.notes = c.id.notes;
    e.setup.periodDays = f.daysPerPayPeriod;
    e.setup.payDateLag = f.payDateLag;
    e.setup.firstPeriodStart = f.firstPeriodStart.value_or(QDate());
    e.setup.lastPeriodStart = f.lastPeriodStart.value_or(QDate());
    e.setup.stopDate = f.stopDate.value_or(QDate());
    e.setup.expectedPeriods = f.expectedPeriods.value_or(0);
    if (c.hasOutsideEarnings) {
        // Forward of the outside earnings screen: the factor as its box
        // shows it, and the totals it was worked out from.
        e.setup.factor = readLeadingNumber(OutsideEarningsFactorText(c.totalGrossBackPayOwed, c.totalOutsideEarnings));
        e.totals = ReadFactorTotals(c.totalGrossBackPayOwed, c.totalOutsideEarnings);
    }
    e.periods.reserve(c.periods.size());
    for (const auto& [a, b] : c.periods)
        e.periods.push_back({ ReadAmountEntry(a), ReadAmountEntry(b) });
    return e;
}
