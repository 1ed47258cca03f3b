#pragma once
// The main menu's tools and the compaction at exit, without widgets.
//
// Repair (Tools > Repair Database): the file's integrity is checked; a sound
// file is re-indexed and vacuumed in place. A file that fails the check gets
// its indexes rebuilt inside a transaction, and the rebuild is kept only when
// the check then passes; otherwise it is rolled back and the check's findings
// are the error. SQLite makes REINDEX and VACUUM atomic, so a damaged file is
// never left worse than it was.
//
// Compaction at exit: the database is copied compacted ("VACUUM INTO") into
// the scratch file "Tempdb.mdb" in the current working folder; the scratch
// file is then copied beside the database, flushed to disk and renamed over
// it, so that at every moment a complete database file exists at its path.
// The scratch file is deleted last. A scratch file already present is
// refused before anything is written. A failure after the scratch file was
// made leaves it in place (it is a complete copy of the data) and the
// database unchanged, or, when only the final deletion fails, compacted.
//
// Both work on their own short-lived connection. No Database handle on the
// file may be alive meanwhile (the caller unloads the screens first).
//
// Locate Browser: the user picks a program file; any executable file is
// accepted (on this platform there is no single browser file to insist on).

#include <QString>
#include <functional>

struct AppState;
class Prompter;

namespace Maintenance
{

inline const QString DatabaseErrorTitle = QStringLiteral("Database Error");
inline const QString ScratchFileName = QStringLiteral("Tempdb.mdb");
inline const QString WrongBrowserText
    = QStringLiteral("Wrong file selected.  Choose the program file of a web browser: an executable file "
                     "such as /usr/bin/firefox or /usr/bin/xdg-open.");
inline const QString WrongBrowserTitle = QStringLiteral("Invalid Selection");
// The file-open dialog's filter and title for Locate Browser.
inline const QString BrowserFilter = QStringLiteral("Web browser program (*)");
inline const QString BrowserDialogTitle = QStringLiteral("Locate Web Browser Program");

// Repair and compaction are matters of an SQLite file. On a database server
// both only tell the user that the server maintains the database.
inline const QString ServerMaintainsTitle = QStringLiteral("Database Maintenance");
inline const QString ServerMaintainsText = QStringLiteral(
    "The database server maintains %1 itself.  Repair and compaction are only done on database files.");
// Shows that message (information, OK) and returns true on a server database.
bool SaidServerMaintains(const QString& location, Prompter& prompter);

// Throws DbError with the engine's text (or the integrity check's findings).
void RepairDatabaseFile(const QString& path);

// The steps of the compaction, in order; a test hook may fail any of them.
enum class CompactStep { CheckScratch, VacuumInto, CopyBeside, Flush, Replace, DeleteScratch };
// Called before each step; a DbError thrown by it fails that step.
std::function<void(CompactStep)>& compactionHook();

// Throws DbError with the engine's or the file system's text.
void CompactDatabaseFile(const QString& dbPath, const QString& scratchPath);

// Tools > Repair Database: busy pointer around the repair; any failure shows
// the "Database Error" box (critical, OK) with its text.
void RepairDatabase(const AppState& s, Prompter& prompter);

// Compaction at exit of DatabasePath into "Tempdb.mdb" in the current working
// folder; busy pointer; any failure shows the "Database Error" box.
// Returns true when the database was compacted and the scratch file removed.
bool CompactAtExit(const AppState& s, Prompter& prompter);

// Whether Locate Browser accepts this file as the browser program.
bool IsBrowserProgram(const QString& path);

// Tools > Locate Browser. A cancelled dialog changes nothing. Otherwise
// BrowserPath takes the chosen path; an accepted program is also stored in
// the settings ("Quillmark", "StartUP/IEPath"), a refused one gets the
// "Invalid Selection" box and the stored setting stays as it was.
// Returns true when the choice was accepted and stored.
bool LocateBrowser(AppState& s, Prompter& prompter);

} // namespace Maintenance
