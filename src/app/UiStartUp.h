#pragma once
// Start-up of the desktop program: the paths and the browser setting, the main
// menu, then the rate table. A database that cannot be opened or read is
// reported in a critical "Database Error" box with SQLite's message, and the
// program must then end (no file is ever created).

#include <QString>

struct UiContext;

// Returns false when the program must end with a failure status.
bool StartUp(UiContext& ctx, const QString& appDir);
