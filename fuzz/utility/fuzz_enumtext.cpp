// Feeds arbitrary text to the enumeration text form "[count]<key:text>...":
// every display operation must work on the table it yields, and no entry's
// text may still hold an item boundary.

#include "fuzz_quiet.h"

#include <quillon/textdisplay.h>

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    NS_UTLib::TTextDisplay_enum display(text);
    const auto& entries = display.getEnumProperty().entries;
    for (auto const* entry : entries)
        if (entry->text.contains(QStringLiteral("><")))
            __builtin_trap();
    if (display.getDispOption().size() != entries.size())
        __builtin_trap();
    display.dispText(0.0);
    display.dispText(-1.5);
    NS_UTLib::TTextDisplay* copy = display.clone();
    if (copy->getDispOption() != display.getDispOption())
        __builtin_trap();
    delete copy;
    return 0;
}
