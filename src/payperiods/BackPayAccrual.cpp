// The interest of each pay period of a new record, as the pay period screen
// enters it: the record engine (core/engine/RecordEngine.h) works the period
// out after the periods stored before it, and the repository writes its
// figures into its row and its accrual steps into [Report].

#include "payperiods/BackPayCalc.h"

#include "payperiods/RefusalText.h"
#include "setup/RecordSetup.h"
#include "store/RecordRepository.h"

namespace Msg
{
const QString AmountTooLarge
    = QStringLiteral("The amounts of this record add up to more than 999,999,999.99.  Please check your entries!");
}

RecordSetup BackPayCalc::recordSetup() const
{
    return RecordSetupOf(s);
}

RecordIdentity BackPayCalc::recordIdentity() const
{
    RecordIdentity id;
    id.ssn = s.CurrentSSN;
    id.code = s.CurrentSSNId;
    id.name = s.CurrentName;
    id.middleName = s.CurrentMiddleName;
    return id;
}

void BackPayCalc::accrueLatestPeriod(bool final)
{
    const int n = m_rows->count();
    if (n == 0)
        return;
    // The periods as stored: the latest was written just before, the ones
    // before it carry the running totals it builds on.
    const StoredRecordRows stored = RecordRepository::readRows(*m_rows);
    const PeriodFigures latest = stored.periods.back();
    ComputedRecord record;
    record.periods.assign(stored.periods.begin(), stored.periods.end() - 1);
    const RecordSetup setup = recordSetup();
    PeriodOutcome out = AccruePeriod(setup, record, latest, final, s.RateTable);
    // A rate entered on the rate screen counts for the whole period.
    while (const auto* gap = std::get_if<MissingRate>(&out)) {
        askForRates(MissingRateMessage(*gap));
        out = AccruePeriod(setup, record, latest, final, s.RateTable);
    }
    if (const auto* no = std::get_if<Refused>(&out))
        throw ActionRefused { RefusalMessage(no->refusals.front()) };
    flush();
    RecordRepository::writePeriodFigures(*m_rows, record.periods.back());
    // The first period's steps replace any [Report] rows a record of the same
    // code left behind.
    RecordRepository(*m_db).addSteps(recordIdentity(), stored, record, n - 1, n == 1);
    requeryCached();
    LoadPayPeriodRows();
    if (final)
        m_rows->moveLast();
}
