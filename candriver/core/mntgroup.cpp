/*
 * Groups gather the monitored items that share one frame key and decode incoming traffic for them.
 * Normal and single-frame J1939 groups keep the last frame and, when asked, decode it for each
 * item, reading each distinct multiplexer switch once per frame. The multi-packet group rebuilds
 * transport transfers from an announcement and numbered data packets. It then hands the whole
 * message to the items filed under its PGN. A listener, when set, is told of each stored frame or
 * finished transfer, and clearMntGroup deletes each group once even when several keys share it.
 */
#include <bexwall/mntdetail.h>

#include <bexwall/pdunit.h>

#include <QSet>

#include <cstring>

namespace NS_CANDriver {

// Count of live groups, kept by the constructor and destructor.
int TMntGroup::st_ilCount = 0;

TMntCanCalNotify::~TMntCanCalNotify() = default;

// ---------------------------------------------------------------- TMntGroup

TMntGroup::TMntGroup()
{
    ++st_ilCount;
}

TMntGroup::~TMntGroup()
{
    --st_ilCount;
}

// Stores the frame for a later tryCalResult and tells the listener; nothing is decoded here.
void TMntGroup::retvData(NS_Pandrel::TBscanRawpack const& frame)
{
    m_last = frame;
    if (m_listener)
        m_listener->notifyCanCal(this);
}

void TMntGroup::tryCalResult(EDocalType type)
{
    tryCalResult(m_last, type);
}

void TMntGroup::loadCANdataFrom(TMntGroup const* other)
{
    m_last = other->m_last;
}

// Zeroes the first dlc bytes of the stored frame, with dlc clamped to the bytes held.
void TMntGroup::initialToDefault()
{
    int const n = qBound(0, m_last.dlc, m_last.data.size());
    if (n > 0)
        std::memset(m_last.data.data(), 0, size_t(n));
}

void TMntGroup::resetItems(QList<TMntDetail*> const& items)
{
    for (TMntDetail* item : items)
        item->initialToDefault();
}

// Multi-packet groups sit under two keys, so groups are collected into a set first and each is
// deleted once; the hash is emptied before deletion.
void TMntGroup::clearMntGroup(TMntGroupHash& groups)
{
    QSet<TMntGroup*> distinct;
    for (TMntGroup* group : qAsConst(groups)) {
        if (group)
            distinct.insert(group);
    }
    groups.clear();
    qDeleteAll(distinct);
}

// ---------------------------------------------------------------- normal and single-frame J1939

TMntGroup_normal::TMntGroup_normal(unsigned long long key)
    : m_key(key)
{
    // Room for a full frame is set aside once, so frame copies later reuse it.
    m_frameBytes.reserve(NS_Pandrel::TCANBytes::InlineCapacity);
}

TMntGroup_normal::~TMntGroup_normal() = default;

void TMntGroup_normal::insert(TMntDetail* item, unsigned long long)
{
    m_items.append(item);
    prepare(item);
}

// Non-target signals get switch index -1 and always count as present.
void TMntGroup_normal::prepare(TMntDetail* item)
{
    NS_UTLib::IDataDetail_multiplexer const* signal = item->getDataDetail();
    if (signal->getDataDetailType() != NS_UTLib::DDT_TARGET) {
        m_gated.append(RGatedItem{item, -1, NS_UTLib::TMswConditionSet()});
        return;
    }
    // Targets whose switch codings agree read the same switch value.
    NS_UTLib::TMultiplexer const& coding = signal->getMultiplexer();
    int index = 0;
    // m_switchCodings, m_switches and m_switchValues run in parallel: one index names a coding,
    // its decoder and its last value. E.g. two targets with agreeing codings both get index 0, and
    // one switch is decoded per frame.
    while (index < m_switchCodings.size() && !m_switchCodings.at(index).sameCoding(coding))
        ++index;
    if (index == m_switchCodings.size()) {
        m_switchCodings.append(coding);
        m_switches.append(signal->getSwitchDecoder());
        m_switchValues.append(0.0);
    }
    m_gated.append(RGatedItem{item, index, NS_UTLib::TMswConditionSet(signal->getMswCondition())});
}

// Rebuilds the gated list and the switch tables from scratch, so indexes stay valid after an item
// is removed.
void TMntGroup_normal::prepareAll()
{
    m_gated.clear();
    m_switchCodings.clear();
    m_switches.clear();
    m_switchValues.clear();
    for (TMntDetail* item : qAsConst(m_items))
        prepare(item);
}

// Decodes the stored last frame for one item, which copies the bytes itself.
void TMntGroup_normal::tryCalResult(TMntDetail* item)
{
    item->tryCalResult(m_last);
}

unsigned long long TMntGroup_normal::getIdentifier() const
{
    return m_key;
}

void TMntGroup_normal::remove(TMntDetail const* item)
{
    if (m_items.removeAll(const_cast<TMntDetail*>(item)) > 0)
        prepareAll();
}

bool TMntGroup_normal::isDocalTimingCanCtrlByManual() const
{
    return true;
}

bool TMntGroup_normal::isEmpty() const
{
    return m_items.isEmpty();
}

void TMntGroup_normal::initialToDefault()
{
    TMntGroup::initialToDefault();
    resetItems(m_items);
}

void TMntGroup_normal::notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const& message, EDocalType type)
{
    // Only items that selects admits for this calculation type get the message.
    for (TMntDetail* item : qAsConst(m_items)) {
        if (selects(type, item->isDocalDirect()))
            item->notifyFullpackArrived(message);
    }
}

void TMntGroup_normal::tryCalResult(NS_Pandrel::TBscanRawpack const& frame, EDocalType type)
{
    // The frame's first dlc bytes in the codec's form, once for all items;
    // the storage keeps its capacity, so this allocates nothing.
    int const n = qBound(0, frame.dlc, frame.data.size());
    m_frameBytes.resize(n);
    if (n > 0)
        std::memcpy(m_frameBytes.data(), frame.data.constData(), size_t(n));
    unsigned char const* data = m_frameBytes.constData();
    // Every switch is read before any item, so each gated item sees a value from this frame.
    for (int i = 0; i < m_switches.size(); ++i)
        m_switchValues[i] = NS_UTLib::IDataDetail_multiplexer::roundedSwitchValue(m_switches.at(i).value(data, n));
    for (RGatedItem const& gated : qAsConst(m_gated)) {
        if (!selects(type, gated.item->isDocalDirect()))
            continue;
        // An item is present when it is not a target, or when its conditions hold for its switch's
        // rounded value.
        bool const present = gated.switchIndex < 0 || gated.conditions.holds(m_switchValues.at(gated.switchIndex));
        gated.item->tryCalResult(m_frameBytes, frame, present);
    }
}

TMntGroup_j1939::TMntGroup_j1939(unsigned long long key)
    : TMntGroup_normal(key)
{
}

TMntGroup_j1939::~TMntGroup_j1939() = default;

// ---------------------------------------------------------------- J1939 multi-packet

TMntGroup_j1939_mul::TMntGroup_j1939_mul(unsigned long long key)
    : m_key(key)
{
}

TMntGroup_j1939_mul::~TMntGroup_j1939_mul() = default;

// Items are listed per PGN, so a transfer reaches only the list for its own PGN.
void TMntGroup_j1939_mul::insert(TMntDetail* item, unsigned long long pgn)
{
    m_items[pgn].append(item);
}

void TMntGroup_j1939_mul::retvData(NS_Pandrel::TBscanRawpack const& frame)
{
    m_last = frame;
    // The last frame is stored first; apart from that, frames that are not exactly 8 bytes are
    // ignored.
    if (frame.dlc != 8 || frame.data.size() < 8)
        return;
    unsigned char const* data = frame.data.constData();
    if (N_j1939::TPDUnit::isMulDecl(frame.id)) {
        // Only a control byte of 0x10 or 0x20 starts a transfer; other control frames are ignored.
        if (data[0] == 0x10 || data[0] == 0x20)
            announce(data);
    } else if (m_next > 0 && N_j1939::TPDUnit::isMulData(frame.id)) {
        // Reached only while a transfer is open, with m_next positive.
        takePacket(frame, data);
    }
}

void TMntGroup_j1939_mul::announce(unsigned char const* data)
{
    // Size is bytes 1 and 2, low byte first. It must lie between 9 and MaxMessageSize, and the
    // packet count must equal size over 7 rounded up: size 20 needs count 3.
    int const count = data[3];
    int const size = data[1] + 256 * data[2];
    // The announcement is checked whole before anything of it is kept: a
    // bad one in the middle of a transfer leaves that transfer as it was.
    if (size < 9 || size > MaxMessageSize || count != (size + 6) / 7)
        return;
    // A valid announcement restarts reassembly, dropping any open transfer.
    m_count = count;
    m_size = size;
    m_pgn = data[5] + 256u * data[6] + 65536u * data[7];
    m_next = 1;
    m_buffer.resize(0);
    m_buffer.reserve(count * 7);
}

void TMntGroup_j1939_mul::takePacket(NS_Pandrel::TBscanRawpack const& frame, unsigned char const* data)
{
    int const seq = data[0];
    // Only the expected packet or one already received is taken; a gap or the number 0 is dropped.
    if (seq == 0 || seq > m_next)
        return;
    // A repeated packet replaces what followed it.
    m_buffer.resize(seq * 7);
    // E.g. with packets 1 to 3 held (21 bytes, next 4), a repeated packet 2 cuts the buffer to 14
    // bytes and sets next to 3.
    std::memcpy(m_buffer.data() + (seq - 1) * 7, data + 1, 7);
    m_next = seq + 1;
    if (m_next <= m_count)
        return;
    // Complete: the transfer closes and the padding of the last packet is cut, e.g. 21 bytes down
    // to size 20.
    m_next = -1;
    m_buffer.resize(m_size);
    auto const found = m_items.constFind(m_pgn);
    if (found != m_items.constEnd()) {
        for (TMntDetail* item : found.value())
            item->tryCalResult(m_buffer, frame);
    }
    // The listener hears of every complete transfer, even when no item wants its PGN.
    if (m_listener)
        m_listener->notifyCanCal(this);
}

// Multi-packet groups decode only when a transfer completes, so these requests do nothing.
void TMntGroup_j1939_mul::tryCalResult() {}

void TMntGroup_j1939_mul::tryCalResult(TMntDetail*) {}

void TMntGroup_j1939_mul::tryCalResult(NS_Pandrel::TBscanRawpack const&, EDocalType) {}

void TMntGroup_j1939_mul::notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const&, EDocalType) {}

void TMntGroup_j1939_mul::loadCANdataFrom(TMntGroup const* other)
{
    TMntGroup::loadCANdataFrom(other);
    // Reassembly state comes only from another multi-packet group; other kinds give just the last
    // frame.
    if (auto const* mul = dynamic_cast<TMntGroup_j1939_mul const*>(other)) {
        m_next = mul->m_next;
        m_count = mul->m_count;
        m_size = mul->m_size;
        m_buffer = mul->m_buffer;
        m_pgn = mul->m_pgn;
    }
}

unsigned long long TMntGroup_j1939_mul::getIdentifier() const
{
    return m_key;
}

// Removes the first occurrence only, and drops the PGN entry once its list is empty.
void TMntGroup_j1939_mul::remove(TMntDetail const* item)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it.value().removeOne(const_cast<TMntDetail*>(item))) {
            if (it.value().isEmpty())
                m_items.erase(it);
            return;
        }
    }
}

bool TMntGroup_j1939_mul::isDocalTimingCanCtrlByManual() const
{
    return false;
}

bool TMntGroup_j1939_mul::isEmpty() const
{
    return m_items.isEmpty();
}

// Any open reassembly is left as it is.
void TMntGroup_j1939_mul::initialToDefault()
{
    TMntGroup::initialToDefault();
    for (QList<TMntDetail*> const& items : qAsConst(m_items))
        resetItems(items);
}

} // namespace NS_CANDriver
