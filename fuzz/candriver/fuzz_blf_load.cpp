// Loads arbitrary bytes as a BLF log through the CAN library: whatever the
// bytes, the load ends, keeps only frames, says what it left out in a
// bounded number of short warnings, and reserves no more room than the
// file's bytes can be believed to hold entries.

#include <bexwall/logblfformat.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    static QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("input.blf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<char const*>(bytes), qint64(size)) != qint64(size))
            return 0;
    }
    NS_Pandrel::RBscanRawrecord record;
    NS_CANDriver::TLogBLFFormat::load(record, path, nullptr);
    for (NS_Pandrel::TBscanRawpack const& frame : record.frames)
        if (frame.dlc < 0 || frame.dlc > 8 || frame.data.size() != 8)
            std::abort();
    // A few lines, each of a few words, however many kinds the file holds.
    if (record.warnings.size() > 40)
        std::abort();
    for (QString const& warning : record.warnings)
        if (warning.size() > 200)
            std::abort();
    // A container is believed up to 32 times its bytes, the smallest entry's
    // object has 36: the room reserved is less than the file's bytes, and
    // it grows only by doubling as entries come.
    if (qint64(record.frames.capacity()) > std::max(qint64(size), 2 * qint64(record.frames.size())) + 64)
        std::abort();
    return 0;
}
