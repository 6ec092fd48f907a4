// Reads arbitrary bytes as the adapter's acceptance-filter block: a short
// block must be refused without reading past it, a full one must never give
// more entries than the block has slots.

#include <pandrel/bscanpss.h>

#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    using namespace NS_Pandrel;
    QVector<unsigned char> block(static_cast<int>(size));
    for (size_t i = 0; i < size; ++i)
        block[int(i)] = bytes[i];
    RBscanPssProperty set;
    bool const accepted = set.fillByByteArray(block);
    if (accepted != (block.size() >= RBscanPssProperty::BlockSize))
        std::abort();
    if (set.entries.size() > RBscanPssProperty::BlockSlots || set.method > RBscanPssProperty::METHOD_BLOCK)
        std::abort();
    RBscanPssProperty const copy(set);
    if (copy.entries.size() != set.entries.size())
        std::abort();
    return 0;
}
