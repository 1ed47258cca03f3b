// Commands not built yet.
#include "cli/Cli.h"

namespace cli {
[[maybe_unused]] static int notYet(const char* name)
{
    printErr(QStringLiteral("%1: not available in this build").arg(QLatin1String(name)));
    return BadInput;
}
}  // namespace cli
