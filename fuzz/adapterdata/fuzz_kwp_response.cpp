// Parses arbitrary bytes as a received KWP response: no length or count in
// the bytes may make the parser read past them, and an accepted response
// must account for every byte it was given.

#include <pandrel/kwpobd.h>
#include <pandrel/usartpack.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    using namespace NS_Pandrel;
    RUsartRxpack rx;
    // A real copy, so that the sanitizer sees the exact end of the input.
    rx.data = QByteArray(reinterpret_cast<char const*>(bytes), int(size));
    RKwpApppack pack;
    if (pack.fillAsResp(rx)) {
        // Header (1 to 5 bytes), service identifier, data, checksum.
        if (pack.data.size() + 3 > rx.data.size())
            std::abort();
        if (pack.sid == RKwpApppack::SidNegativeResponse && pack.data.size() != 2)
            std::abort();
        if (pack.format == KWP_FORMAT_CARB)
            std::abort();
    }
    return 0;
}
