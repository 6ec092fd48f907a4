// Feeds arbitrary bytes to the XML loader and reads them the way documents
// do: nested records and list items, attributes with defaults, blobs,
// document references and time bases.

#include <quillon/docbase.h>
#include <quillon/msgbox.h>
#include <quillon/rtcval.h>
#include <quillon/xmlio.h>

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>

using namespace NS_UTLib;

namespace {

// Calls every reader on the current node and discards the results, then descends into children by
// index 0 to 3 and by four tag names; each successful entry is paired with exit, so the loader is
// back on this node when the next child is tried.
void walk(TXmlLoader& loader, QList<QByteArray> const& sideList, int depth)
{
    // Receives both numeric reads; a failed read may leave it unchanged, and nothing looks at it
    // afterwards.
    unsigned long long number = 0;
    loader.getTag();
    loader.getAttr(QStringLiteral("count"), QStringLiteral("0"));
    loader.hasAttr(QStringLiteral("name"));
    loader.getAttrByteArray(QStringLiteral("data"));
    loader.getValue(QStringLiteral("default"));
    loader.hasValue();
    loader.retvValue(&number, QStringLiteral("0"));
    loader.retvChildValue(&number, QStringLiteral("n"), QStringLiteral("0"));
    loader.getChildValue(QStringLiteral("v"), QString());
    // The side list has a non-empty entry and an empty one, for the blob reader to look up.
    loader.loadAsBinval(QStringLiteral("img"), sideList, QByteArray());
    loader.getErrMsg(QStringLiteral("missing"));

    TDOCInfval reference;
    reference.load(loader);
    TRTCVal timeBase;
    timeBase.load(loader, QStringLiteral("rtc"));

    // With up to eight children per level, this limit bounds the recursion depth and the total
    // work for any nesting in the input.
    if (depth >= 8)
        return;
    for (int i = 0; i < 4; ++i) {
        if (loader.entry(i, TXmlLoader::HINT_SILENT)) {
            walk(loader, sideList, depth + 1);
            loader.exit();
        }
    }
    for (const char* tag : {"a", "b", "list", "item"}) {
        if (loader.entry(QString::fromLatin1(tag), TXmlLoader::HINT_SILENT)) {
            walk(loader, sideList, depth + 1);
            loader.exit();
        }
    }
    // HINT_THROW makes a missing tag throw; catching TEptFatal lets the throwing path run on every
    // input without ending the run.
    try {
        loader.entry(QStringLiteral("absent"), TXmlLoader::HINT_THROW);
    } catch (TEptFatal const&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QList<QByteArray> sideList{QByteArray("blob0"), QByteArray()};

    TXmlLoader fromBytes(bytes);
    if (!fromBytes.isValid() && fromBytes.getParseErrMsg().isEmpty())
        __builtin_trap(); // a failed parse must say why
    walk(fromBytes, sideList, 0);

    // The same bytes, decoded from UTF-8 into text, reach the loader's text constructor, where
    // invalid sequences become replacement characters.
    TXmlLoader fromText(QString::fromUtf8(bytes));
    walk(fromText, sideList, 0);
    return 0;
}
