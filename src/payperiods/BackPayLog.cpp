// The history of the record behind the pay period screen: every action that
// changes it leaves one entry in [Computation Log], inside the action's own
// transaction, so that the record and its history never disagree.

#include "payperiods/BackPayCalc.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "statement/FactorTotals.h"
#include "statement/RecordChanges.h"

#include <algorithm>

StoredRecord BackPayCalc::storedRecord() const
{
    return ReadStoredRecord(*m_db, s.CurrentSSN, s.CurrentSSNId);
}

// A whole-record action: what it changed, read from the stored record before
// and after.
void BackPayCalc::logAction(LogAction action, const StoredRecord& before, bool computed)
{
    if (!logActions)
        return;
    std::vector<FieldChange> changes;
    if (action == LogAction::Deleted)
        changes = { { QStringLiteral("Pay Periods"), QString::number(before.periods.size()), QString() } };
    else
        changes = RecordChanges(before, storedRecord());
    // Edits that left every logged value as it was (a text typed again) are
    // no change of the record.
    if (action == LogAction::AmountsChanged && changes.empty())
        return;
    if (action == LogAction::FactorChanged) {
        // The totals the new factor was worked out from, beside those of the
        // factor it replaced.
        const std::optional<FactorTotals> was
            = RecordedFactorTotals(RecordHistory(*m_db, s.CurrentSSN, s.CurrentSSNId), before.factor);
        for (FieldChange& c : FactorTotalsChanges(was, s.OutsideEarningsTotals, s.OutsideEarningsFactor))
            changes.push_back(std::move(c));
    }
    LogRecordAction(*m_db, action, s.CurrentSSN, s.CurrentSSNId,
        before.empty() ? std::nullopt : std::optional<double>(before.totalOwed()), changes,
        computed ? &s.RateTable : nullptr);
}

// The pending edits of the current row, written on their own: ahead of a
// move, on the way out, by the identification screen's save. On a stored row
// of a record being edited they are one action, logged as "amounts changed"
// when a logged value changed; a row being entered is logged by the action
// that enters it. `ownAction` false: a row that is not logged is only
// flushed, and the row set's move writes it. False when the write was refused.
bool BackPayCalc::writeEdits(bool ownAction)
{
    const bool logged = logActions && !s.NewRecordMode && !viewOnly && m_rows->hasCurrent() && !m_rows->isNewRow();
    if (!logged && !ownAction) {
        flush();
        return true;
    }
    if (logged && !hasEdits())
        return true;
    return runAction([&] {
        const StoredRecord before = logged ? storedRecord() : StoredRecord();
        writeRow();
        if (logged)
            logAction(LogAction::AmountsChanged, before, false);
        return true;
    });
}

bool BackPayCalc::hasEdits() const
{
    const auto& d = m_bind.dirty;
    return m_rows->hasPending() || m_bind.factorDirty || m_bind.labelsDirty
        || std::any_of(d.begin(), d.end(), [](bool b) { return b; });
}

// An action on the last period of a record being entered (created, period
// added, final period): its number and amounts, without reading the whole
// record again, so that entering a long record stays linear.
void BackPayCalc::logPeriodEntry(LogAction action, std::optional<double> totalBefore)
{
    if (!logActions || m_rows->count() == 0)
        return;
    const Period p = PeriodAt(*m_rows, m_rows->count() - 1);
    const QString mask = QStringLiteral("#,##0.00#######");
    const QString name = QStringLiteral("Pay Period %1 ").arg(p.payPeriod);
    std::vector<FieldChange> changes;
    if (action == LogAction::Created) {
        changes.push_back({ QStringLiteral("Pay Periods"), QString(), QString::number(m_rows->count()) });
        changes.push_back({ QStringLiteral("Day Back Pay Stops"), QString(), dateMasked(p.stopDate) });
        for (FieldChange& c : FactorTotalsChanges(std::nullopt, s.OutsideEarningsTotals, s.OutsideEarningsFactor))
            changes.push_back(std::move(c));
    } else {
        changes.push_back({ name + QLatin1Char('A'), QString(), formatMask(p.a, mask) });
        changes.push_back({ name + QLatin1Char('B'), QString(), formatMask(p.b, mask) });
    }
    LogRecordAction(*m_db, action, s.CurrentSSN, s.CurrentSSNId, totalBefore, changes,
        action == LogAction::Created ? nullptr : &s.RateTable);
}
