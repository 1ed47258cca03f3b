// The command line's case file reader (compute CASE.json).
#include "cli/Cli.h"
#include "payperiods/RecordRoads.h"

#include <QByteArray>
#include <cstdint>

namespace cli
{
NewRecordCase parseCase(const QByteArray& json, const QString& name);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        cli::parseCase(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz"));
    } catch (const cli::UsageError&) {
    }
    return 0;
}
