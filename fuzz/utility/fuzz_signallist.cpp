// Reads arbitrary bytes as a stored signal list, as a damaged database or
// configuration could hold it. Every signal it yields must decode, encode,
// gate and check its fit without leaving its payload, and writing the list
// and reading it back must give the same document again.

#include "fuzz_quiet.h"

#include <quillon/signaldef.h>

#include <QByteArray>
#include <QVector>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<char const*>(data), int(size));
    const QList<NS_UTLib::TDataDetail> details = NS_UTLib::TDataDetail::loadFrmXml(bytes);

    // Exactly sized, so that AddressSanitizer sees any access past it.
    QVector<unsigned char> payload(8, 0xA5);
    for (NS_UTLib::TDataDetail const& detail : details) {
        detail.value(payload);
        detail.value(payload, -1.0);
        detail.getDispText(payload, QString());
        detail.rawval(payload);
        detail.fill(payload, 12.5);
        if (payload.size() != 8)
            __builtin_trap();
        NS_UTLib::TDataDetail::limitCheck(&detail, 64);
        detail.getMswDescForConditionAll();
        NS_UTLib::TDataDetail copy(detail);
        copy.setBsNumType(copy.getBsNumType());
    }

    const QByteArray written = NS_UTLib::TDataDetail::saveAsXml(details);
    if (NS_UTLib::TDataDetail::saveAsXml(NS_UTLib::TDataDetail::loadFrmXml(written)) != written)
        __builtin_trap();
    return 0;
}
