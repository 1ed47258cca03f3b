#pragma once
// Moving an office's data: every record (its pay period rows, report rows and
// history) and the rate table copied from one database into another, typically from a
// clerk's SQLite file into the office's PostgreSQL database.
//
// The copy is one transaction of the target: it is stored whole or not at
// all. A target that already holds records is refused, unless appending; an
// append refuses any record (SSN and code) that the target holds already. A
// plain copy replaces the target's rate table with the source's; an append
// keeps the target's. Rows keep their order. After the copy, the target's row
// counts are checked against what it held plus what was copied; a mismatch
// rolls the copy back.

#include <QString>
#include <QStringList>
#include <stdexcept>

// A copy that the user must decide about (records already there, the same
// database twice): nothing was written.
struct CopyRefused : std::runtime_error {
    explicit CopyRefused(const QString& m)
        : std::runtime_error(m.toStdString())
        , msg(m)
    {
    }
    QString msg;
};

struct CopyCounts {
    int payPeriods = 0; // rows of [Back Pay]
    int records = 0; // distinct SSN and code pairs
    int rates = 0; // rows of [Interest Rate]
    int reportRows = 0; // rows of [Report]
    int logEntries = 0; // rows of [Computation Log] (the records' history)
};

struct CopyResult {
    CopyCounts copied;
    CopyCounts targetAfter;
    bool ratesReplaced = false;
    bool ratesDiffer = false; // on append: the source's rate table is not the target's
};

// Throws CopyRefused, or DbError for the engines' failures (nothing written).
CopyResult CopyDatabase(const QString& from, const QString& to, bool append);

// The lines a command prints about a finished copy.
QStringList DescribeCopy(const CopyResult& r, const QString& from, const QString& to);
