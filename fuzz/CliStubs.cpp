// The command line's output, silent for the fuzz targets that use its readers.
#include "cli/Cli.h"

namespace cli
{
void printOut(const QString&) { }
void printErr(const QString&) { }
} // namespace cli
