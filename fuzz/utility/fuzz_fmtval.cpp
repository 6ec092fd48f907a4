// Feeds arbitrary bytes to the readers of formatted numbers: user text (free
// type, each fixed type, limit checks, byte lists), the data-stream form and
// the XML form. Parsed integers must survive their own text, and every value
// read from a stream must survive writing and reading again.

#include "fuzz_quiet.h"

#include <quillon/fmtval.h>
#include <quillon/xmlio.h>

#include <QDataStream>

#include <cstddef>
#include <cstdint>

using namespace NS_GvxClass;

namespace {

void parseText(QString const& text)
{
    TFmtVal value;
    if (value.retvInfoFrmText(text).isEmpty()) {
        value.getValText();
        value.getValText(BIN);
        value.getValText(ASCII);
        if (value.isIntType()) {
            TFmtVal again;
            const QString shown = value.getValTextNonFormat();
            if (!again.retvInfoFrmText(shown).isEmpty() || again.value_i64() != value.value_i64())
                __builtin_trap(); // an integer must read back from its own decimal text
        }
    }
    for (int order = 0; order < 10; ++order) {
        TFmtVal fixed;
        fixed.retvInfoFrmTextWithFixType(text, TNumType::order2NumType(order));
        fixed.getValText();
    }
    TFmtVal limited(I16, 5);
    limited.retvInfoFrmTextWithLimitCheck(text, -100, 100);
    if (limited.value_i64() < -100 || limited.value_i64() > 100)
        __builtin_trap(); // a refused text keeps the old value
    QByteArray list;
    TFmtVal::retvByteArrayFromText(list, text);
}

void readStream(QByteArray const& bytes)
{
    QDataStream in(bytes);
    while (in.status() == QDataStream::Ok && !in.atEnd()) {
        TFmtVal value;
        in >> value;
        if (in.status() != QDataStream::Ok)
            break;
        QByteArray written;
        QDataStream out(&written, QIODevice::WriteOnly);
        out << value;
        TFmtVal again(N8, 1);
        QDataStream back(written);
        back >> again;
        if (back.status() != QDataStream::Ok || again.getNumType() != value.getNumType() ||
            again.binary() != value.binary())
            __builtin_trap(); // the stream form must keep every value it can hold
    }
}

void readXml(QByteArray const& bytes)
{
    NS_UTLib::TXmlLoader loader(bytes);
    TFmtVal value;
    value.load(loader, QStringLiteral("v"));
    value.getValText();
    if (loader.entry(QStringLiteral("list"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        for (int i = 0; i < 4; ++i)
            value.load(loader, QStringLiteral("xsi_%1").arg(i));
        loader.exit();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    parseText(QString::fromLatin1(bytes));
    readStream(bytes);
    readXml(bytes);
    return 0;
}
