#pragma once
// The statements on a record's rows: table [Back Pay] (one row per pay
// period) and table [Report] (one row per accrual step), for both engines.
// The record engine's figures go in here as they are: nothing is worked out.

#include "core/engine/RecordEngine.h"
#include "store/Database.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Who the record is about, as the identification screen takes it.
struct RecordIdentity {
    QString ssn; // 123-45-6789
    QString code; // the record's letter; set by claimCode for a new record
    QString name; // "Last, First"
    QString middleName, agency;
    QString notes; // as typed (single apostrophes)
};

// A stored record as a recalculation reads it: its periods' figures and the
// texts its [Report] rows repeat.
struct StoredRecordRows {
    QString name, middleName; // of the first period's row
    std::vector<PeriodFigures> periods; // in pay period order
    std::vector<QString> agencies, notes; // of each period's row, as stored
};

class RowSet;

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

    // Whether the record has a pay period stored.
    bool exists(const QString& ssn, const QString& code);

    // The record's rows in pay period order (none when it has no rows).
    StoredRecordRows read(const QString& ssn, const QString& code);
    // The same, from rows already loaded (as stored; pending edits not included).
    static StoredRecordRows readRows(const RowSet& rows);
    // Writes the figures of each period (interest, totals, day count, rate)
    // into rows 0.. of `rows`, row by row.
    static void writeFigures(RowSet& rows, const ComputedRecord& record);
    // The same for one period, into the current row of `rows`.
    static void writePeriodFigures(RowSet& rows, const PeriodFigures& period);
    // Writes each period's Pay Factor and D into rows 0.. of `rows`.
    static void writeFactor(RowSet& rows, const std::vector<PeriodFigures>& periods);

    // Writes a recalculation's figures into the record's rows (the interest,
    // totals, day count and rate of each period, and their D, Pay Factor and
    // stop date, which a change may have moved) and replaces its [Report] rows
    // with the recalculation's steps.
    void writeRecalculated(const RecordIdentity& id, const StoredRecordRows& rows, const ComputedRecord& record);

    // Replaces the record's [Report] rows with the steps of `record`; each
    // repeats the name of `id` and its period's agency and note as stored.
    void replaceSteps(const RecordIdentity& id, const StoredRecordRows& rows, const ComputedRecord& record);
    // Adds the [Report] rows of the steps of pay period `period` (an index of
    // `record.periods`), made as replaceSteps makes them; with `first`, the
    // record's [Report] rows are removed before (rows a record of the same
    // code left behind).
    void addSteps(
        const RecordIdentity& id, const StoredRecordRows& rows, const ComputedRecord& record, int period, bool first);

    // Pay period `period`'s amounts as given (A, B, C and D), nothing worked
    // out: the row as an edit leaves it before a recalculation.
    void setAmounts(const QString& ssn, const QString& code, int period, double a, double b, double c, double d);
    // Every period's stop date.
    void setStopDate(const QString& ssn, const QString& code, const QDate& stop);
    // Every period's Pay Factor and D.
    void setFactor(const QString& ssn, const QString& code, const std::vector<PeriodFigures>& periods);
    // Whether a period's Pay Factor differs from `factor`.
    bool hasOtherFactor(const QString& ssn, const QString& code, double factor);
    // Removes the record: its [Report] and [Back Pay] rows.
    void remove(const QString& ssn, const QString& code);

private:
    std::unique_ptr<RowSet> rowsOf(const QString& ssn, const QString& code);
    Database& m_db;
};
