#pragma once
// The one-letter codes that tell apart the records of one SSN ("A", "B", ...).

#include <QString>

class Database;

// The next free one-letter code for an SSN: the first of "A", "B", "C", ...
// missing from the codes stored for it. Past "Z" the result is "[" and
// beyond; IdentificationForward refuses those.
QString NextSSNId(Database& db, const QString& ssn);

// The code of a new record of `ssn`, taken inside the transaction that stores
// its first period: the one shown on the identification screen may have gone
// to another workstation since. On the server the transactions that give out
// codes for one SSN wait for each other; SQLite's writing transactions do
// anyway. Throws DbError (NoCodeLeftText) when A to Z are all taken.
QString ClaimSSNId(Database& db, const QString& ssn);
// Takes the lock that ClaimSSNId takes, for what must come before the claim
// in the same step (the settlement's check that an employee was imported
// already): held until the transaction ends.
void LockSSN(Database& db, const QString& ssn);
// The refusal when codes A to Z are all in use for an SSN.
inline const QString NoCodeLeftText = QStringLiteral("There are already 26 records (codes A to Z) for this Social "
                                                     "Security Number.  No further record can be created for it.");
