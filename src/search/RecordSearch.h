#pragma once
// Finding an existing record: the lists of the two search screens
// (NameSearchScreen, SsnSearchScreen), their OK checks and the road that OK
// takes. Toolkit-free; the screens mirror the lists and forward the choices.
//
// Lists. Each list query opens the database at DatabasePath, reads the first
// column of every row in the order returned, and closes the file again. The
// lists read the first pay period of each record only (one row per record,
// through two partial indexes made on first use), so that an office of
// 50,000 records of 100 periods reads 50,000 rows, not 5 million. The
// chosen texts are bound as parameters, so a name such as "O'Brien, John" is
// found as it is stored. Entries that are empty or blank (a row stored
// without name, SSN or code) are left out of the lists: the OK checks would
// refuse them, so they could never open anything.
//
//   by name:  all names   -> SSNs of the name -> codes of the SSN and the name
//   by SSN:   all SSNs    -> codes of the SSN (whatever the name)
//
// Choosing an entry fills the next list and empties the lists after it.
//
// The first box of each screen (names, or SSNs) is typed into: the screen
// offers the entries that contain the typed text, whatever the case, and the
// text stands for the entry EntryFor finds. Editing the text away from the
// chosen entry drops the choice and empties the lists after it.
//
// Marks. A record changed after its last computation (its amounts, stop
// date or factor stored without recalculating) is marked in every list that
// leads to it: its code "B (not recalculated since 12/15/2026)", and the name
// and the SSN it is listed under (the first list offers them so; the SSN
// list of a name shows them so), with the earliest such day when several of
// their records are. The records are read once, when the screen loads, in
// one statement (RecordsNotRecalculated); the entries themselves, and what a
// chosen entry stands for, stay the stored values.
//
// OK. The chosen entries become CurrentName (name screen only), CurrentSSN and
// CurrentSSNId; the checks then run in that order and stop at the first fault
// (warning box "Invalid Entry", OK). With all three present the road is the
// report road when PrintMode is set, otherwise the edit road.

#include "search/TextList.h"
#include "statement/ComputationLog.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct AppState;
class Prompter;

namespace SearchList
{

// The distinct names of the records, ascending.
TextList Names(const QString& databasePath);
// The distinct SSNs of the rows of this name, ascending.
QStringList SSNsOfName(const QString& databasePath, const QString& name);
// The distinct codes of the rows of this SSN and this name, ascending.
QStringList CodesOfSSNAndName(const QString& databasePath, const QString& ssn, const QString& name);
// The distinct SSNs of the records, ascending.
TextList SSNs(const QString& databasePath);
// Every distinct code of this SSN, whatever the name, ascending.
QStringList CodesOfSSN(const QString& databasePath, const QString& ssn);

// The records changed after their last computation. Throws DbError.
std::vector<NotRecalculatedRecord> NotRecalculated(const QString& databasePath);

// The entry a typed text stands for: the entry equal to the trimmed text,
// else the only entry equal to it ignoring case, else (nine digits typed
// without hyphens) the SSN entry with them; empty when there is none.
QString EntryFor(const TextList& entries, const QString& typed);

} // namespace SearchList

namespace SearchMsg
{
inline const QString InvalidEntryTitle = QStringLiteral("Invalid Entry");
inline const QString EnterName = QStringLiteral("Enter Name prior to performing search!");
inline const QString EnterSSN = QStringLiteral("Enter SSN prior to performing search!");
inline const QString EnterCode = QStringLiteral("Enter Identification Code prior to performing search!");
// A report run that failed (a missing or broken template, a database error):
// its own message in a critical box with this title; the road ends there.
inline const QString ReportErrorTitle = QStringLiteral("Report Error");
} // namespace SearchMsg

class RecordSearch
{
public:
    enum class Kind { ByName, BySSN };
    enum class Road { Stay, Report, Edit };

    RecordSearch(AppState& state, Prompter& prompter, Kind kind);

    Kind kind() const { return m_kind; }

    // Load of a search screen: CurrentName, CurrentSSNId and CurrentSSN are
    // emptied and the first list is filled (names, or SSNs). Throws DbError
    // when the database cannot be read.
    void load();

    // The entries of the lists, as the screen shows them: the first list
    // (names, or every SSN on the SSN screen), the SSNs of the chosen name
    // (name screen only), the codes.
    const TextList& firstList() const { return m_first; }
    const QStringList& ssns() const { return m_ssns; }
    const QStringList& codes() const { return m_codes; }

    // An entry chosen in a list. Throws DbError.
    void nameChosen(const QString& name); // CurrentName; SSNs filled, codes emptied
    void ssnChosen(const QString& ssn); // CurrentSSN; codes filled
    void codeChosen(const QString& code); // CurrentSSNId

    // The mark shown after an entry (empty: none): of the first list's name
    // or SSN, of an SSN of the chosen name, of a code of the chosen SSN (and
    // name).
    QString firstMark(const QString& entry) const;
    QString ssnMark(const QString& ssn) const;
    QString codeMark(const QString& code) const;

    // The first box (names, or SSNs on the SSN screen). Edited: the choice
    // made before is dropped when the text no longer equals it (returns true
    // when the later lists were emptied). Confirmed (Enter, leaving the box,
    // an offered entry picked): the entry the text stands for is chosen, the
    // next list filled, and returned; empty when the text stands for none.
    // Throws DbError.
    bool firstTextEdited(const QString& text);
    QString firstTextConfirmed(const QString& text);

    // The OK action up to the road: the chosen entries (empty where a list has
    // none chosen) are taken and checked. Stay after a failed check (its box
    // has been shown); otherwise the road that PrintMode gives.
    Road ok(const QString& chosenName, const QString& chosenSSN, const QString& chosenCode,
        const QString& typedFirst = QString());

    // A report run failed with `message`: the critical box.
    static void reportFailed(Prompter& prompter, const QString& message);

private:
    AppState& s;
    Prompter& m_prompter;
    Kind m_kind;
    TextList m_first;
    QStringList m_ssns, m_codes;
    // The day since which records were not recalculated: by first-list
    // entry, by name and SSN, by SSN and code.
    QHash<QString, QDate> m_staleFirst, m_staleNameSSN, m_staleRecord;
};
