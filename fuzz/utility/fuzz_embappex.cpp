// Reads arbitrary bytes as the byte form of a partitioned firmware image.
// Nothing beyond the bytes may be read or allocated for stated lengths, and
// an image that loads must save to a form that loads back the same.

#include <quillon/embapp.h>

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>

using namespace NS_UTLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    REmbAppEx image;
    if (!image.load(bytes))
        return 0;
    qint64 held = 0;
    for (REmbPartitial const& partition : image.partitions)
        held += partition.bytes.size();
    if (held > qint64(size))
        __builtin_trap();

    const QByteArray saved = image.save();
    REmbAppEx back;
    if (!back.load(saved) || back.save() != saved || back.fileName != image.fileName ||
        back.entryAddr != image.entryAddr || back.partitions.size() != image.partitions.size())
        __builtin_trap();
    return 0;
}
