// The command line's output (the record's year totals among it), silent for the fuzz targets that use its readers.
#include "cli/Cli.h"

namespace cli
{
void printOut(const QString&) { }
void printErr(const QString&) { }
void printYears(const Context&, const QString&, const QString&) { }
} // namespace cli
