#pragma once
// The record service: every road that changes a record (the screens, the
// command line, the group settlement) calls it. Each operation runs in one
// transaction with its history entry; figures come from the record engine
// (core/engine/RecordEngine.h), statements from the repository
// (store/RecordRepository.h). Refusals and missing rates come back typed;
// their texts are made by the caller (payperiods/RefusalText.h).

#include "core/engine/RecordEngine.h"
#include "statement/FactorTotals.h"
#include "store/Database.h"
#include "store/RecordRepository.h"

#include <optional>
#include <variant>

// A new record as stored: its code and figures.
struct CreatedRecord {
    QString code;
    ComputedRecord record;
};

using CreateOutcome = std::variant<CreatedRecord, Refused, MissingRate>;

// A stored record changed: its figures as stored now.
struct ChangedRecord {
    ComputedRecord record;
};

// The record was deleted (on another workstation, or by a command that ran
// first) between the moment it was found and the change: nothing is stored
// and nothing logged.
struct RecordGone {
};
// The edit lock the change was made under was lost before it could be
// stored (its server session ended): another workstation may hold it now,
// so nothing is stored and nothing logged.
struct EditLockLost {
};

using ChangeOutcome = std::variant<ChangedRecord, Refused, MissingRate, RecordGone, EditLockLost>;

// What a change that computes nothing came to.
enum class WriteStatus {
    Done,
    Unchanged, // it was so already: nothing written
    Gone, // as RecordGone
    LockLost, // as EditLockLost
};

class RecordLock;

class RecordService
{
public:
    explicit RecordService(Database& db)
        : m_db(db)
        , m_repo(db)
    {
    }

    // The edit lock the changes of a stored record are made under: each
    // change looks again, just before its commit, that it is still held, and
    // stores nothing when it is not (EditLockLost). None: no lock is checked
    // (the caller holds what it needs, or works on a file of its own).
    void guardWith(RecordLock* lock) { m_lock = lock; }

    // How a new record enters its history.
    enum class History {
        // As a clerk enters it on the screens: "created", then "period added"
        // for each period but the last, and "final period".
        PeriodByPeriod,
        // Not at all: the caller logs the record as a whole (a settlement).
        ByCaller,
    };

    // Works the record out and stores it in one transaction (inside the
    // caller's, when one is open), under a code claimed for `id.ssn`.
    // Nothing is stored unless the outcome is a CreatedRecord.
    CreateOutcome create(RecordIdentity id, const RecordSetup& setup, const std::vector<PeriodEntry>& periods,
        const RateTable& rates, const std::optional<FactorTotals>& totals, History history = History::PeriodByPeriod);

    // Stores a record already worked out (ComputeRecord) inside the open
    // transaction; returns its code. Its last rows may still be going in
    // with Database::Wait::Behind.
    QString store(RecordIdentity id, const RecordSetup& setup, const ComputedRecord& record, const RateTable& rates,
        const std::optional<FactorTotals>& totals, History history, Database::Wait lastRows = Database::Wait::Now);

    // Every change of a stored record runs in one transaction that first looks
    // that the record is still stored (RecordGone: nothing stored, nothing
    // logged), checks the whole record with the record engine's rules (a B
    // below A in any period is refused, naming it), writes, logs, and commits
    // only while the edit lock is held (EditLockLost).

    // Recalculate Interest, after moving the stop date when one is given (a
    // date before `earliest` or without a rate is refused): the record from
    // its stored entries, in one transaction with its history ("stop date
    // changed", "recalculated").
    ChangeOutcome recalculate(const QString& ssn, const QString& code, std::optional<QDate> stopDate,
        const RateTable& rates, const QDate& earliest);

    // A new outside earnings factor for every period (D with it), then, when
    // it differs from the stored one, the record recalculated; refused when a
    // period's D would be below 0. `totals`: what the factor was worked out
    // from, for the history.
    ChangeOutcome changeFactor(const QString& ssn, const QString& code, double factor,
        const std::optional<FactorTotals>& totals, const RateTable& rates);

    // The date the interest is to be paid (nothing: none known), kept in the
    // record's history as a "payment date set" entry. Unchanged when it was
    // already so (nothing is written).
    WriteStatus setPaymentDate(const QString& ssn, const QString& code, std::optional<QDate> paymentDate);

    // Deletes the record with its report rows; the history keeps an entry.
    // `periods`: the number of pay periods it had.
    struct Removed {
        WriteStatus status = WriteStatus::Done;
        int periods = 0;
    };
    Removed remove(const QString& ssn, const QString& code);

private:
    // Recalculates inside the open transaction and logs it.
    ChangeOutcome recalculateHere(const QString& ssn, const QString& code, const RateTable& rates);
    void logEntry(const RecordIdentity& id, const RecordSetup& setup, const ComputedRecord& record,
        const RateTable& rates, const std::optional<FactorTotals>& totals);

    // Commits unless the edit lock was lost meanwhile (then rolls back).
    bool commitUnderLock(Transaction& t);

    Database& m_db;
    RecordRepository m_repo;
    RecordLock* m_lock = nullptr;
};
