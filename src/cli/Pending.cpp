// Commands not built yet.
#include "cli/Cli.h"

namespace cli {
static int notYet(const char* name)
{
    printErr(QStringLiteral("%1: not available in this build").arg(QLatin1String(name)));
    return BadInput;
}
int cmdCompute(Context&) { return notYet("compute"); }
int cmdShow(Context&) { return notYet("show"); }
int cmdRecalc(Context&) { return notYet("recalc"); }
int cmdFactor(Context&) { return notYet("factor"); }
int cmdDelete(Context&) { return notYet("delete"); }
int cmdReport(Context&) { return notYet("report"); }
int cmdBatch(Context&) { return notYet("batch"); }
}  // namespace cli
