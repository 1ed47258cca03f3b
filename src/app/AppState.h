#pragma once
// The application-wide variables through which the screens hand data to each
// other. One instance, owned by the application and passed by reference.

#include "app/PayPeriodRows.h"
#include "core/rates/RateTable.h"
#include "core/engine/FactorTotals.h"

#include <QDate>
#include <QString>
#include <cstdint>

struct AppState {
    // Paths and settings
    QString AppDirectory;   // folder of the help documents and report templates, with a trailing separator
    QString DatabasePath;   // the database worked on (see DataLocations.h)
    bool DatabaseReadOnly = false;  // opened for viewing and reports only
    QString BrowserPath;
    QDate FirstEffectiveDate;

    // Identity of the record being worked on
    QString CurrentSSN;
    QString CurrentSSNId;
    QString CurrentName;        // last name, ", ", first name
    QString CurrentMiddleName;
    QString CurrentAgency;
    QString CurrentNotes;       // apostrophes already doubled

    // General input data
    int16_t DaysPerPayPeriod = 0;
    int16_t PayDateLag = 0;
    int16_t ExpectedPeriodCount = 0;
    QDate FirstPeriodStart;
    QDate LastPeriodStart;
    QDate InterestStopDate;
    double OutsideEarningsFactor = 0;
    // The two totals the factor was worked out from, when they were entered
    // in this piece of work (the record's history keeps them).
    std::optional<FactorTotals> OutsideEarningsTotals;
    // The date the interest is to be paid, when known: typed on the general
    // input data screen for a new record, read from the history of a record
    // opened for editing.
    std::optional<QDate> PaymentDate;

    // The pay period shown, the rates the figures are worked out with, and
    // the rows of the pay period grid. The figures themselves are the record
    // engine's, kept in the record's rows, never here.
    int16_t CurrentPayPeriod = 0;
    ::RateTable RateTable;
    ::PayPeriodRows PayPeriodRows;

    // Modes and flags
    bool NewRecordMode = false;
    bool PrintMode = false;
    bool RecordUnsaved = false;
    bool PayScreenOpened = false;
    bool PayScreenInitialised = false;
    bool ResetInProgress = false;
    int16_t HelpCaller = 0;
    QDate CalendarDate;
};

// Clears the work variables that end a piece of work. The screens' own part
// (unloading the nine work screens) is done by the caller, between the
// setting and the clearing of ResetInProgress (see ResetAppState in the UI).
void ClearWorkState(AppState& s);

#include <functional>

// Ends a piece of work: ResetInProgress is set, `unloadWorkScreens` unloads
// the work screens (the UI passes its own; the core has none), the work
// variables are cleared, and ResetInProgress is cleared again.
void ResetAppState(AppState& s, const std::function<void()>& unloadWorkScreens = {});

class Database;

// The toolkit-free part of start-up: FirstEffectiveDate, AppDirectory (the
// application files folder, DataLocations::ApplicationFilesFolder),
// DatabasePath (kest.mdb beside the program, until the start-up chooses the
// database: DatabaseChoice::StartDatabase) and BrowserPath. `appDir` is the
// folder of the program.
// BrowserPath comes from the settings "Quillmark"/"StartUP"/"IEPath"; with
// none stored, the desktop's opener xdg-open when it is on PATH, else
// AppDirectory + "Iexplore.exe".
void InitStartUpState(AppState& s, const QString& appDir);

// Opens the database at DatabasePath and loads the rate table into
// s.RateTable. Throws DbError (SQLite's message) when the file is missing or
// cannot be read.
void LoadRateTableInto(AppState& s);
