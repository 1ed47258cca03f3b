#pragma once
// Which database the desktop program works on, without widgets: the choice at
// start-up, Tools > Open Database... and Tools > New Database..., and the
// refusal of the roads that write when the database is read-only.

#include "app/DataLocations.h"

#include <QString>

struct AppState;
class Prompter;

namespace DatabaseChoice
{

inline const QString OpenTitle = QStringLiteral("Open Quillmark Database");
inline const QString NewTitle = QStringLiteral("New Quillmark Database");
inline const QString Filter = QStringLiteral("Quillmark databases (*.mdb);;All files (*)");

// Works on the database at `path` from now on: checks it, loads its rate
// table, sets DatabasePath and DatabaseReadOnly. Throws DbError with a
// message naming the file and the problem; the state is then unchanged.
void UseDatabase(AppState& s, const QString& path);

// Start-up: chooses the database (DataLocations::ChooseDatabase), shows the
// notices (information boxes) and uses it. Any failure shows the critical
// "Database Error" box; returns false then.
bool StartDatabase(AppState& s, Prompter& prompter, const DataLocations::Request& r);

// Tools > Open Database...: a file dialog; the chosen file is checked and
// used, and remembered in the settings. A cancelled dialog changes nothing; a
// refused file keeps the former database and shows why. Returns true when
// the database changed. No screen may hold the database meanwhile.
bool OpenDatabase(AppState& s, Prompter& prompter);

// Tools > New Database...: a save dialog; a new database is made at the
// chosen path (".mdb" added when the name has no extension) as a copy of the
// starter, then used and remembered. An existing file is never replaced.
bool NewDatabase(AppState& s, Prompter& prompter, const QString& starter);

// True (after the read-only box) when the database cannot be changed: the
// roads that write call it first and stop.
bool RefuseWhenReadOnly(const AppState& s, Prompter& prompter);

} // namespace DatabaseChoice
