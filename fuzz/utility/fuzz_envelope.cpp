// Opens arbitrary bytes as one kind of envelope (chosen at build time by
// ENVELOPE_LEVEL: 0 simple, 1 high-level, 2 normal-level). Odd first bytes
// take the rest as content instead: it is packed, a few bytes of the
// envelope are changed as the input says, and the result opened; an
// unchanged envelope must give the content back.

#include <quillon/xmlio.h>

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>

using namespace NS_UTLib;

namespace {

QByteArray pack(QByteArray const& content)
{
#if ENVELOPE_LEVEL == 0
    return TXmlWriter::encrypt(content);
#elif ENVELOPE_LEVEL == 1
    return TXmlWriter::encryptHiLevel(content);
#else
    return TXmlWriter::encryptNmLevel(content);
#endif
}

QByteArray unpack(QByteArray const& envelope)
{
#if ENVELOPE_LEVEL == 0
    return TXmlLoader::decrypt(envelope);
#elif ENVELOPE_LEVEL == 1
    return TXmlLoader::decryptHiLevel(envelope);
#else
    return TXmlLoader::decryptNmLevel(envelope);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (size == 0 || (data[0] & 1) == 0) {
        unpack(bytes);
        return 0;
    }

    // Layout: mode byte, change count n (0..3), n pairs of (position, xor), content.
    const int changes = size > 1 ? data[1] % 4 : 0;
    const int contentStart = 2 + 2 * changes;
    if (int(size) < contentStart)
        return 0;
    const QByteArray content = bytes.mid(contentStart);
    QByteArray envelope = pack(content);
    for (int i = 0; i < changes; ++i) {
        const int position = data[2 + 2 * i] % envelope.size();
        envelope[position] = char(static_cast<unsigned char>(envelope[position]) ^ data[3 + 2 * i]);
    }
    const QByteArray opened = unpack(envelope);
    if (envelope == pack(content) && opened != content)
        __builtin_trap(); // an intact envelope must open to its content
    return 0;
}
