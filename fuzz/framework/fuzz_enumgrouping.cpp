// Feeds arbitrary bytes as an XML document to the enumeration grouping's
// loader: it must neither crash nor walk more items than the document holds,
// and what it loaded must save and load back to the same names.

#include "../utility/fuzz_quiet.h"

#include <gvxclass/enumgrouping.h>

#include <quillon/xmlio.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    NS_UTLib::TXmlLoader loader(QByteArray(reinterpret_cast<char const*>(data), int(size)));
    NS_GvxClass::TEnumGrouping grouping;
    grouping.load(loader, QStringLiteral("enums"));
    if (grouping.values().size() > int(size))
        __builtin_trap();

    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    grouping.save(writer, QStringLiteral("enums"));
    QByteArray bytes;
    writer.save(bytes);
    NS_UTLib::TXmlLoader again(bytes);
    NS_GvxClass::TEnumGrouping copy;
    copy.load(again, QStringLiteral("enums"));
    if (copy.values().size() != grouping.values().size())
        __builtin_trap();
    for (int i = 0; i < copy.values().size(); ++i)
        if (copy.values().at(i)->name != grouping.values().at(i)->name)
            __builtin_trap();
    return 0;
}
