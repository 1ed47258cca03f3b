#pragma once
// The statements on a record's rows: table [Back Pay] (one row per pay
// period) and table [Report] (one row per accrual step), for both engines.
// The record engine's figures go in here as they are: nothing is worked out.

#include "core/engine/RecordEngine.h"
#include "store/Database.h"

#include <QString>
#include <optional>

// Who the record is about, as the identification screen takes it.
struct RecordIdentity {
    QString ssn; // 123-45-6789
    QString code; // the record's letter; set by claimCode for a new record
    QString name; // "Last, First"
    QString middleName, agency;
    QString notes; // as typed (single apostrophes)
};

class RecordRepository
{
public:
    explicit RecordRepository(Database& db)
        : m_db(db)
    {
    }

    // The code of a new record of `ssn`, inside the transaction that stores
    // it (ClaimSSNId): the next free letter, under the SSN's lock.
    QString claimCode(const QString& ssn);

    // Stores a new record: its [Back Pay] rows and, after clearing any rows
    // of its code left in [Report], its accrual steps. The last rows go with
    // `lastRows` (Database::insertRows).
    void insertNew(const RecordIdentity& id, const RecordSetup& setup, const ComputedRecord& record,
        Database::Wait lastRows = Database::Wait::Now);

    // The gross back pay C of every pay period, in pay period order.
    std::vector<double> grossBackPay(const QString& ssn, const QString& code);

    // The Total Owed of the record's last pay period (0 for a row without
    // one); nullopt when it has no rows.
    std::optional<double> totalOwed(const QString& ssn, const QString& code);

    Database& db() { return m_db; }

private:
    Database& m_db;
};
