// Feeds arbitrary bytes as a firmware file to one reader (chosen at build
// time by FIRMWARE_IHEX: 0 S-records, 1 Intel HEX), into both image shapes.
// Whatever the file says, a flat image stays within its limit and a
// partitioned one holds no more bytes than the file's hexadecimal pairs.

#include <quillon/embapp.h>

#include "fuzz_quiet.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

using namespace NS_UTLib;

namespace {

QString scratchPath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_firmware_%1.txt").arg(QCoreApplication::applicationPid()));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(scratchPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    REmbApp flat;
    REmbAppEx parts;
#if FIRMWARE_IHEX
    const QString flatError = TEmbIHEX::load(&flat, file.fileName());
    const QString partsError = TEmbIHEX::load(&parts, file.fileName());
    const int flatLimit = 0x400000;
#else
    const QString flatError = TEmbMotorola::load(&flat, file.fileName());
    const QString partsError = TEmbMotorola::load(&parts, file.fileName());
    const int flatLimit = 0x1400000;
#endif
    if (flat.image.size() > flatLimit)
        __builtin_trap();
    qint64 held = 0;
    for (REmbPartitial const& partition : parts.partitions)
        held += partition.bytes.size();
    if (held > qint64(size) / 2)
        __builtin_trap();
    // Both shapes read the same records: they fail on the same files,
    // except for the flat image's own size and order checks.
    if (flatError.isEmpty() && !partsError.isEmpty())
        __builtin_trap();
    return 0;
}
