/*
 * Decodes the adapter's acceptance-filter block into a method and a list of id/mask entries, and
 * saves and loads that record as XML. The list owns its entries: copies clone every entry, and
 * clear deletes them. Each slot of the block is a little-endian word, carrying the id and two flag
 * bits, followed by a little-endian mask. A slot whose word and mask are both all ones counts as
 * empty. The static_assert keeps the fixed slot reads inside any block that passes the size check.
 */
#include <pandrel/bscanpss.h>

#include "xmlattr_p.h"

#include <QtEndian>

namespace NS_Pandrel {

namespace {

constexpr int BlockSlotsAt = 4;
constexpr int BlockSlotSize = 8;
static_assert(BlockSlotsAt + RBscanPssProperty::BlockSlots * BlockSlotSize <= RBscanPssProperty::BlockSize,
              "the slots lie inside the block");

constexpr quint32 SlotIdMask = 0x1FFFFFFFu;
constexpr quint32 SlotModeBit = 1u << 30;
constexpr quint32 SlotFormatBit = 1u << 31;
constexpr quint32 SlotEmpty = 0xFFFFFFFFu;

} // namespace

// Both flags start true, and an entry loaded without its element keeps these values.
RBscanPssID::RBscanPssID()
    : id(0)
    , msk(0)
    , format(true)
    , mode(true)
{
}

RBscanPssID::RBscanPssID(RBscanPssID const& other) = default;
RBscanPssID& RBscanPssID::operator=(RBscanPssID const& other) = default;

RBscanPssProperty::RBscanPssProperty()
    : method(METHOD_OFF)
{
}

RBscanPssProperty::RBscanPssProperty(RBscanPssProperty const& other)
    : method(other.method)
{
    // Deep copy: each entry is cloned, so the two records never share or delete each other's
    // entries.
    entries.reserve(other.entries.size());
    for (RBscanPssID const* entry : other.entries)
        entries.append(new RBscanPssID(*entry));
}

RBscanPssProperty& RBscanPssProperty::operator=(RBscanPssProperty const& other)
{
    if (this != &other) {
        // The copy is built before anything changes. If cloning fails, this record is left as it
        // was, and the old entries are deleted when the copy goes out of scope with the swapped
        // list.
        RBscanPssProperty copy(other);
        method = copy.method;
        entries.swap(copy.entries);
    }
    return *this;
}

RBscanPssProperty::~RBscanPssProperty()
{
    clear();
}

void RBscanPssProperty::clear()
{
    qDeleteAll(entries);
    entries.clear();
}

bool RBscanPssProperty::fillByByteArray(QVector<unsigned char> const& block)
{
    // A short block is rejected before clear, so a failed fill leaves the record unchanged.
    if (block.size() < BlockSize)
        return false;
    clear();
    quint32 const bits = block.at(0) & 3u;
    // The method comes from the low two bits of byte 0, and the value 3 maps to METHOD_OFF.
    method = bits == 3 ? METHOD_OFF : bits;
    for (int slot = 0; slot < BlockSlots; ++slot) {
        unsigned char const* at = block.constData() + BlockSlotsAt + slot * BlockSlotSize;
        quint32 const word = qFromLittleEndian<quint32>(at);
        quint32 const mask = qFromLittleEndian<quint32>(at + 4);
        // A slot is skipped only when word & mask is all ones, which requires both to be all ones.
        // Skipped slots leave no gap, so entry positions need not match slot numbers.
        if ((word & mask) == SlotEmpty)
            continue;
        auto* entry = new RBscanPssID;
        // For example, word 0x800007FF gives id 0x7FF, format true and mode false.
        entry->id = word & SlotIdMask;
        entry->msk = mask;
        entry->mode = (word & SlotModeBit) != 0;
        entry->format = (word & SlotFormatBit) != 0;
        entries.append(entry);
    }
    return true;
}

void RBscanPssID::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("id"), id);
    writer.setAttr(QStringLiteral("msk"), msk);
    writer.setAttr(QStringLiteral("format"), format);
    writer.setAttr(QStringLiteral("mode"), mode);
    writer.exit();
}

void RBscanPssID::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // When the element is missing, every field keeps its value.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    QString const one = QStringLiteral("1");
    id = uintAttr(loader, QStringLiteral("id"));
    msk = uintAttr(loader, QStringLiteral("msk"));
    format = flagAttr(loader, QStringLiteral("format"), one);
    mode = flagAttr(loader, QStringLiteral("mode"), one);
    loader.exit();
}

void RBscanPssProperty::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("method"), int(method));
    // Each entry is written inside an indexed child element under the name "idmsk", which is the
    // shape load reads back.
    writer.setAttr(QStringLiteral("count"), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        writer.entry(i);
        entries.at(i)->save(writer, QStringLiteral("idmsk"));
        writer.exit();
    }
    writer.exit();
}

void RBscanPssProperty::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // Cleared before the element is looked up. A missing element therefore yields an empty list,
    // while method keeps its previous value.
    clear();
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    method = quint32(intAttr(loader, QStringLiteral("method")));
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
        auto* entry = new RBscanPssID;
        // An item without an "idmsk" element still adds an entry, holding the defaults: id 0, mask
        // 0 and both flags true.
        entry->load(loader, QStringLiteral("idmsk"));
        entries.append(entry);
    });
    loader.exit();
}

} // namespace NS_Pandrel
