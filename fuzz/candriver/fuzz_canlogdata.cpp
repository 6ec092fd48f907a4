// Loads arbitrary bytes as a per-identifier log in both forms: no input may
// make a load read past its bytes, allocate beyond what they can fill or
// loop, and every frame it keeps is a frame.

#include <bexwall/candataid.h>
#include <bexwall/canlogdata.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    using namespace NS_CANDriver;
    QByteArray const input = QByteArray::fromRawData(reinterpret_cast<char const*>(bytes), int(size));

    QDataStream stream(input);
    RCANLogData binary;
    TCANdataID::loadBinary(binary, stream);

    static QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("input.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        return 0;
    file.close();
    RCANLogData text;
    TCANdataID::loadText(text, path);
    for (NS_Pandrel::TBscanRawpack const& frame : text.frames) {
        if (frame.id > (frame.extended ? 0x1FFFFFFFu : 0x7FFu) || frame.dlc < 0 || frame.dlc > 8 || frame.channel > 1)
            std::abort();
    }
    return 0;
}
