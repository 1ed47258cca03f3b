// The date reader (m/d/yyyy, mm/dd/yyyy, m/d/yy) and the date texts of what
// it accepts.
#include "core/text/DateText.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QDate> d = readDate(text)) {
        // What it accepts reads back to the same day.
        if (readDate(dateMasked(*d)) != d || fromIso(dateIso(*d)) != *d)
            std::abort();
        datePlain(*d);
    }
    fromIso(text);
    return 0;
}
