// The number readers and writers: the lenient and the locale reading of a
// text, the masks, the 16-bit conversion, the money boxes' showing; and the same writers on the raw
// bits of any double (infinities, NaN, subnormals, the largest values).
#include "core/text/Numbers.h"

#include <QString>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString masks[] = { QStringLiteral("0.00"), QStringLiteral("#,##0.00"), QStringLiteral("0.000000000"),
        QStringLiteral("0.#########"), QStringLiteral("0"), QStringLiteral("#,##0") };
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double lenient = readLeadingNumber(text);
    const std::optional<double> locale = readLocaleNumber(text);
    for (const QString& m : masks) {
        formatMask(lenient, m);
        formatTextMask(text, m);
        if (locale)
            roundViaMask(*locale, m);
    }
    toInt16(lenient);
    plainNumber(lenient);
    // How a money box shows a text never changes the value it reads as.
    const QString shown = moneyBoxText(text);
    if (shown != text) {
        const std::optional<double> again = readLocaleNumber(shown);
        if (again.has_value() != locale.has_value()
            || (again && std::memcmp(&*again, &*locale, sizeof(double)) != 0))
            __builtin_trap();
    }
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        toInt16(raw);
        plainNumber(raw);
        formatMask(raw, masks[data[size - 1] % 6]);
    }
    return 0;
}
