// The report selection formula parser, and the filter built from what it
// accepts (column names checked, values bound).
#include "reports/ReportError.h"
#include "reports/ReportFormula.h"

#include <QStringList>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList columns { QStringLiteral("SSN"), QStringLiteral("SSNId"), QStringLiteral("LastFirstName"),
        QStringLiteral("Pay Period") };
    try {
        const SelectionFormula f
            = parseSelectionFormula(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        buildFilter(f, QStringLiteral("Back Pay"), columns);
    } catch (const ReportError&) {
    }
    return 0;
}
