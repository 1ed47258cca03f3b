#pragma once
// Start-up of the desktop program: the paths and the browser setting, the main
// menu, then the database (chosen as DataLocations.h says, checked, its rate
// table loaded) with its notices. A database that cannot be used is reported
// in a critical "Database Error" box naming the file and the problem, and the
// program must then end (no file is created but the user's own database).

#include "app/DataLocations.h"

#include <QString>

struct UiContext;

// Returns false when the program must end with a failure status.
bool StartUp(UiContext& ctx, const DataLocations::Request& request);
