// The group settlement file reader: records, header, employees and their
// period lines, on any bytes.
#include "payperiods/SettlementFile.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    try {
        SettlementReader reader(in);
        SettlementEmployee e;
        while (reader.next(e)) { }
    } catch (const SettlementFileError& e) {
        e.text();
    }
    return 0;
}
