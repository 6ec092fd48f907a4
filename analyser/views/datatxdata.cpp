/*
 * Implements the transmit list's item record and the list that holds it. Each RTrstData describes
 * one frame to send, with its send type, period, trigger frame and J1939 settings. It is saved as
 * a "trstdata" element, with the payload passed through the writer's blob list. Loading clamps
 * each number to the range the item may hold. An item can own a clone of a matching database
 * message found through bindPool. RTrstItemList owns its items and the panel's column widths and
 * visibility, saving the items as d_0, d_1, … followed by the columns.
 */
#include "views/datatxdata.h"

#include <bexwall/candataid.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/visibility.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace NS_Brastel {
namespace N_DataTx {

namespace {

// A missing attribute yields defaultText; with the default "", number() gets toLongLong of an
// empty string, which is 0.
QString attr(NS_UTLib::TXmlLoader const& loader, char const* name, char const* defaultText = "")
{
    return loader.getAttr(QLatin1String(name), QLatin1String(defaultText));
}

long long number(NS_UTLib::TXmlLoader const& loader, char const* name, char const* defaultText = "")
{
    return attr(loader, name, defaultText).toLongLong();
}

// Reading as 64-bit makes a negative or overlong value clamp rather than wrap, e.g. -5 gives 0,
// and the upper bound is idLimit for the format.
unsigned int clampedId(long long value, bool extended)
{
    return unsigned(std::clamp<long long>(value, 0, RTrstData::idLimit(extended)));
}

int clampedChannel(long long value)
{
    return int(std::clamp<long long>(value, 0, RTrstData::MaxChannel));
}

} // namespace

// A new item starts with eight zero bytes of payload.
RTrstData::RTrstData()
    : payload(8, '\0')
{
}

RTrstData::~RTrstData()
{
    // The item owns m_dbMessage and deletes it here.
    delete m_dbMessage;
}

void RTrstData::resizePayload(int size)
{
    // QByteArray::resize leaves new bytes undefined.
    int const old = payload.size();
    // Growing from 2 to 8 bytes adds six zero bytes; shrinking just drops the tail.
    payload.resize(size);
    if (size > old)
        std::fill(payload.begin() + old, payload.end(), '\0');
}

void RTrstData::copyFieldsFrom(RTrstData const& other)
{
    // Every stored field is copied except m_dbMessage, so each item keeps its own database binding
    // and its single ownership.
    id = other.id;
    extended = other.extended;
    dataLength = other.dataLength;
    channel = other.channel;
    payload = other.payload;
    type = other.type;
    sendCount = other.sendCount;
    period = other.period;
    triggerId = other.triggerId;
    triggerExtended = other.triggerExtended;
    triggerChannel = other.triggerChannel;
    j1939 = other.j1939;
    comment = other.comment;
    valid = other.valid;
}

QString RTrstData::typeText(int type)
{
    static QStringList const s_names = {
        QCoreApplication::translate("NS_Brastel::N_DataTx::RTrstData", "manual"),
        QCoreApplication::translate("NS_Brastel::N_DataTx::RTrstData", "period"),
        QCoreApplication::translate("NS_Brastel::N_DataTx::RTrstData", "on_can_rx"),
        QCoreApplication::translate("NS_Brastel::N_DataTx::RTrstData", "on_can_tx"),
    };
    // QStringList::value returns an empty string for an out-of-range type such as 4 or -1. The
    // static list is translated once, on the first call.
    return s_names.value(type);
}

void RTrstData::save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs) const
{
    writer.entry(QStringLiteral("trstdata"));
    writer.setAttr(QStringLiteral("id"), id);
    writer.setAttr(QStringLiteral("ex"), extended);
    writer.setAttr(QStringLiteral("len"), dataLength);
    writer.setAttr(QStringLiteral("ch"), int(channel));
    writer.entry(QStringLiteral("bytearray"));
    // The payload goes through saveAsBinval with blobs; load reads it back through loadAsBinval
    // from the same kind of list.
    writer.saveAsBinval(QStringLiteral("ba"), payload, blobs);
    writer.exit();
    writer.setAttr(QStringLiteral("trst_type"), type);
    writer.entry(QStringLiteral("txprohint"));
    writer.setAttr(QStringLiteral("tgt"), j1939.da);
    writer.setAttr(QStringLiteral("bam"), j1939.bam);
    writer.setAttr(QStringLiteral("interval"), j1939.interval);
    writer.exit();
    writer.entry(QStringLiteral("cb_period"));
    writer.setAttr(QStringLiteral("interval"), period);
    writer.exit();
    writer.entry(QStringLiteral("cb_can_info"));
    writer.setAttr(QStringLiteral("id"), triggerId);
    // The trigger format is written as 1 or 0 and read back as nonzero for extended.
    writer.setAttr(QStringLiteral("format"), triggerExtended ? 1 : 0);
    writer.setAttr(QStringLiteral("channel"), triggerChannel);
    writer.exit();
    writer.setAttr(QStringLiteral("cmmt"), comment);
    writer.setAttr(QStringLiteral("value"), valid);
    writer.exit();
}

void RTrstData::load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs)
{
    using NS_UTLib::TXmlLoader;
    if (!loader.entry(QStringLiteral("trstdata"), TXmlLoader::HINT_SILENT))
        return;
    // ex is read first because the identifier's limit depends on the format.
    extended = number(loader, "ex") > 0;
    // An identifier beyond its format could never go on the bus as stored.
    id = clampedId(number(loader, "id"), extended);
    // The length is clamped to 0..MaxDataLen on its own; the payload is not resized to match it.
    dataLength = int(std::clamp<long long>(number(loader, "len"), 0, MaxDataLen));
    channel = static_cast<unsigned char>(clampedChannel(number(loader, "ch")));
    comment = attr(loader, "cmmt");
    valid = number(loader, "value") > 0;
    if (loader.entry(QStringLiteral("bytearray"), TXmlLoader::HINT_SILENT)) {
        // Without a bytearray element, the current payload stays; a present element without ba
        // gives an empty array.
        payload = loader.loadAsBinval(QStringLiteral("ba"), blobs, QByteArray());
        loader.exit();
    }
    // Clamped to the manual..on_can_tx range, so typeText always finds a name for a loaded item.
    type = int(std::clamp<long long>(number(loader, "trst_type"), TRST_MANUAL, TRST_ON_CAN_TX));
    if (loader.entry(QStringLiteral("txprohint"), TXmlLoader::HINT_SILENT)) {
        // Kept to what the properties dialog can show and give back.
        j1939.da = unsigned(std::clamp<long long>(number(loader, "tgt", "255"), 0, MaxJ1939Address));
        j1939.bam = number(loader, "bam", "1") > 0;
        j1939.interval = int(std::clamp<long long>(number(loader, "interval", "50"), MinPackInterval, MaxPackInterval));
        loader.exit();
    }
    if (loader.entry(QStringLiteral("cb_period"), TXmlLoader::HINT_SILENT)) {
        // A missing cb_period element keeps the current period; a present element without interval
        // reads 0, which is clamped to 1.
        period = int(std::clamp<long long>(number(loader, "interval"), 1, std::numeric_limits<int>::max()));
        loader.exit();
    }
    if (loader.entry(QStringLiteral("cb_can_info"), TXmlLoader::HINT_SILENT)) {
        // The trigger identifier is clamped with the extended limit whatever its format, which is
        // read after it.
        triggerId = clampedId(number(loader, "id"), true);
        triggerExtended = number(loader, "format") != 0;
        triggerChannel = clampedChannel(number(loader, "channel"));
        loader.exit();
    }
    loader.exit();
}

void RTrstData::bindPool(NS_CANDriver::TPoolPhyvalDetail const* pool)
{
    // A null pool or no match clears the binding; a match is cloned, so the item owns a copy
    // independent of the pool.
    NS_CANDriver::TCANdataID const* found = pool ? pool->findByCANid(id, extended) : nullptr;
    setDbMessage(found ? found->clone() : nullptr);
}

void RTrstData::setDbMessage(NS_CANDriver::TCANdataID* message)
{
    // Without this guard, setting the current message again would delete it and keep a dangling
    // pointer.
    if (message == m_dbMessage)
        return;
    delete m_dbMessage;
    m_dbMessage = message;
}

RTrstItemList::RTrstItemList()
    : columns(new NS_GvxClass::TTreeWidgetVisibility(ColumnCount, 100))
{
    // Each pair is a column index and a width; columns not listed keep the width of 100.
    static constexpr int widths[][2] = {{0, 150}, {1, 50}, {2, 60}, {3, 50}, {6, 80}, {5, 80}, {4, 300}};
    for (auto const& entry : widths)
        columns->setWidth(entry[0], entry[1]);
}

RTrstItemList::~RTrstItemList()
{
    // The items are deleted before the columns object.
    clear();
    delete columns;
}

void RTrstItemList::clear()
{
    // The list owns its items, so they are deleted rather than just dropped.
    qDeleteAll(items);
    items.clear();
}

void RTrstItemList::save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs) const
{
    writer.entry(QStringLiteral("items"));
    writer.setAttr(QStringLiteral("count"), int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        writer.entry(QStringLiteral("d_%1").arg(i));
        items[i]->save(writer, blobs);
        writer.exit();
    }
    writer.exit();
    columns->save(writer, QStringLiteral("trst_panel_visibility"));
}

void RTrstItemList::load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs)
{
    if (loader.entry(QStringLiteral("items"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        // Walks the items the file holds, whatever its count says.
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
            auto* item = new RTrstData;
            item->load(loader, blobs);
            items.append(item);
        });
        loader.exit();
    }
    columns->load(loader, QStringLiteral("trst_panel_visibility"));
}

void RTrstItemList::bindPool(NS_CANDriver::TPoolPhyvalDetail const* pool)
{
    // Each item looks up and clones its own message, or clears its binding when the pool has none.
    for (RTrstData* item : qAsConst(items))
        item->bindPool(pool);
}

} // namespace N_DataTx
} // namespace NS_Brastel
