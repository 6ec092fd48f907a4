// Reads frame records and fly data from arbitrary bytes as a binary log
// reader would, and formats every record that was accepted: no input may
// make a reader or a line form run past the bytes it holds.

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    using namespace NS_Pandrel;
    QByteArray const input = QByteArray::fromRawData(reinterpret_cast<char const*>(bytes), int(size));

    QDataStream in(input);
    QString sink;
    QTextStream text(&sink);
    for (int n = 0; n < 64 && in.status() == QDataStream::Ok && !in.atEnd(); ++n) {
        TBscanRawpack f;
        f << in;
        if (in.status() != QDataStream::Ok)
            break;
        f >> text;
        sink += f.formatToQZTFormat(0) + f.formatToASCFormat();
        switch (f.kind()) {
        case RAWPACK_ERROR: sink += RBscanErrpack(f).formatToQZTFormat(-1); break;
        case RAWPACK_BUSINFO: sink += RBscanBusinfoChannel(f).formatToQZTFormat(-1); break;
        case RAWPACK_CSTS: sink += RCANCstsEvent(f).statuses[1].formatToTextual(); break;
        case RAWPACK_DATA: sink += QString::number(f.getData().size()); break;
        }
    }

    QDataStream flyIn(input);
    TCANFlyData fly;
    fly.load(flyIn);
    return 0;
}
