// Reads arbitrary bytes as a 32-bit ELF file, then dumps its headers and
// walks its data objects, as a display would. Every read must stay inside
// the bytes, and parsing must end for any header values.

#include <quillon/elfparsing.h>

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>

using namespace NS_UTLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    TELFParsing elf;
    const QString error = elf.parsing(bytes);
    if (!error.isEmpty() && (!elf.sectionHeaders().isEmpty() || !elf.symbols().isEmpty()))
        __builtin_trap(); // a rejected file keeps no tables
    // No more symbols than the file has room for, 16 bytes each.
    if (elf.symbols().size() > bytes.size() / 16)
        __builtin_trap();
    int lines = 0;
    elf.display([](QString const&, bool, void* context) { ++*static_cast<int*>(context); }, &lines);
    int objects = 0;
    elf.pickupVariant([](QString const&, unsigned int, int, void* context) { ++*static_cast<int*>(context); },
                      &objects);
    return 0;
}
