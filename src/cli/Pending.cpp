// Commands not built yet.
#include "cli/Cli.h"

namespace cli {
static int notYet(const char* name)
{
    printErr(QStringLiteral("%1: not available in this build").arg(QLatin1String(name)));
    return BadInput;
}
int cmdBatch(Context&) { return notYet("batch"); }
}  // namespace cli
