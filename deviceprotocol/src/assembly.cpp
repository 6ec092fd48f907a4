// Turning the adapter's 64-byte records into frames, bus-tracing sets,
// serial packs and flag-display items. Every length and count read from a
// record is checked against the record and the target before it is used;
// a record that does not fit is dropped and counted. Nothing here allocates
// per record: frame records live on the stack, the serial pack and the
// bus-tracing set are reused.

#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/flagdisplay.h>

#include <QDebug>
#include <QLoggingCategory>

#include <cstring>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.deviceprotocol.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.deviceprotocol", QtInfoMsg)
} // namespace

namespace NS_HardDriver {

namespace {

constexpr unsigned char HeaderBscan = 0xA9;
constexpr unsigned char HeaderBustracing = 0xA8;
constexpr unsigned char HeaderUsart = 0xAA;
constexpr unsigned char HeaderFlagDisplay = 0xA2;
constexpr int RecordSize = 64;

// One-endpoint CAN record.
constexpr int BscanMaxFrames = 4;
constexpr int BscanFirstFrame = 8;
constexpr int BscanFrameSize = 14;

// Bus-tracing record: two channel entries of 29 bytes from byte 6.
constexpr int BustracingFirstEntry = 6;
constexpr int BustracingEntrySize = 29;

// Serial fragment record.
constexpr int UsartFirstData = 11;

// Flag-display items: a 16-bit header, then 2^k value bytes.
constexpr int FlagFirstItem = 2;

inline quint16 u16(unsigned char const* at)
{
    return quint16(at[0] | (at[1] << 8));
}

inline quint32 u24(unsigned char const* at)
{
    return quint32(at[0]) | (quint32(at[1]) << 8) | (quint32(at[2]) << 16);
}

inline quint32 u32(unsigned char const* at)
{
    return quint32(at[0]) | (quint32(at[1]) << 8) | (quint32(at[2]) << 16) | (quint32(at[3]) << 24);
}

// The 48-bit time of a one-endpoint CAN record or a serial fragment, bytes
// 2 to 7.
inline qint64 time48(unsigned char const* record)
{
    return qint64(u32(record + 2)) | (qint64(record[6]) << 32) | (qint64(record[7]) << 40);
}

} // namespace

std::uint64_t THardDriver::droppedRecords(EDropReason reason) const
{
    return reason >= 0 && reason < DROP_REASON_COUNT ? m_dropped[reason].load(std::memory_order_relaxed) : 0;
}

void THardDriver::countDrop(EDropReason reason)
{
    if (reason >= 0 && reason < DROP_REASON_COUNT)
        m_dropped[reason].fetch_add(1, std::memory_order_relaxed);
}

void THardDriver::dispatchBscanRecord(unsigned char const* record)
{
    switch (record[0]) {
    case HeaderBscan: assemblyBscanRawpack(RecordSize, record); break;
    case TMUsbEpAdjust::Header: assemblyBscanRawpackM(RecordSize, record); break;
    default:
        countDrop(DROP_UNKNOWN_HEADER);
        qCDebug(lcDebug) << "unkonw can header";
        break;
    }
}

void THardDriver::dispatchAuxRecord(unsigned char const* record)
{
    switch (record[0]) {
    case HeaderBustracing: assemblyBscanBustracing(RecordSize, record); break;
    case HeaderUsart: assemblyUsartRawpack(RecordSize, record); break;
    case HeaderFlagDisplay: assemblyFlagDisplay(RecordSize, record); break;
    default:
        countDrop(DROP_UNKNOWN_HEADER);
        qCDebug(lcDebug) << "unkonw rst header";
        break;
    }
}

void THardDriver::assemblyBscanRawpack(int length, unsigned char const* record)
{
    if (m_bscanRawpackCBack)
        assemblyBscanRawpack_UsbOneEndpoint(length, record);
}

void THardDriver::assemblyBscanRawpackM(int length, unsigned char const* record)
{
    if (m_bscanRawpackCBack)
        m_epAdjust->adjustBscanRawpack(length, record);
}

void THardDriver::assemblyBscanRawpack_UsbOneEndpoint(int, unsigned char const* record)
{
    const int count = record[1];
    if (count < 1 || count > BscanMaxFrames) {
        countDrop(DROP_FRAME_COUNT);
        qCDebug(lcDebug) << "THardDriver::assemblyBscanRawpack_UsbOneEndpoint::"
                         << "CAN PACK COUNT ERROR";
        return;
    }
    if (!m_bscanRawpackCBack)
        return;
    const qint64 timeBase = time48(record);
    NS_Pandrel::TBscanRawpack frame;
    for (int i = 0; i < count; ++i) {
        unsigned char const* at = record + BscanFirstFrame + BscanFrameSize * i;
        const unsigned char flags = at[0];
        frame.channel = (flags & 0x80) ? 1 : 0;
        frame.direction = (flags & 0x40) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
        frame.extended = (flags & 0x10) != 0;
        frame.dlc = qMin(flags & 0x0F, 8);
        frame.id = u32(at + 2);
        std::memcpy(frame.data.data(), at + 6, 8);
        frame.timestamp = (timeBase + static_cast<signed char>(at[1])) * 100;
        m_bscanRawpackCBack(frame, m_bscanRawpackContext);
    }
}

bool THardDriver::assemblyBscanBustracing(int, unsigned char const* record)
{
    if (!m_bscanBustracingCBack)
        return true;
    NS_Pandrel::RBscanBustracingAll& set = m_bustracing;
    set.clear();
    set.head = record[1];
    set.tick = qint32(u32(record + 2));
    for (int c = 0; c < 2 && c < set.channels.size(); ++c) {
        unsigned char const* entry = record + BustracingFirstEntry + BustracingEntrySize * c;
        NS_Pandrel::RBscanBustracing& ch = set.channels[c];
        ch.valid = entry[0] != 0;
        if (!ch.valid)
            continue;
        ch.misc1b = u16(entry + 1);
        ch.misc1a = u16(entry + 3);
        ch.stdCount1 = u16(entry + 5);
        ch.stdBytes1 = u24(entry + 7);
        ch.extCount1 = u16(entry + 10);
        ch.extBytes1 = u24(entry + 12);
        ch.misc2b = u16(entry + 15);
        ch.misc2a = u16(entry + 17);
        ch.stdCount2 = u16(entry + 19);
        ch.stdBytes2 = u24(entry + 21);
        ch.extCount2 = u16(entry + 24);
        ch.extBytes2 = u24(entry + 26);
    }
    m_bscanBustracingCBack(set, m_bscanBustracingContext);
    return true;
}

void THardDriver::resetUsartAssembly()
{
    m_usartNext = -1;
    m_usartLength = 0;
}

void THardDriver::assemblyUsartRawpack(int, unsigned char const* record)
{
    if (!m_usartRawpackCBack)
        return;
    const int index = record[1] >> 4;
    const int last = record[1] & 0x0F;
    const int count = record[10] & 0x3F;

    const bool first = index == 1;
    if (!first && (m_usartNext < 1 || index != m_usartNext)) {
        countDrop(DROP_SERIAL_ORDER);
        return;
    }
    if (first)
        m_usartLength = 0;
    // A fragment claiming more bytes than its record carries, or more than
    // the pack can hold, would read or write past a buffer: the fragment
    // and the pack it belongs to are dropped.
    if (count > UsartFragmentCapacity || count > UsartReassemblyCapacity - m_usartLength) {
        countDrop(DROP_SERIAL_OVERSIZE);
        resetUsartAssembly();
        return;
    }
    if (first) {
        const unsigned char mode = record[8];
        m_usartPack.channel = mode >> 4;
        m_usartPack.code1 = (mode >> 2) & 0x03;
        m_usartPack.code2 = mode & 0x03;
        m_usartPack.flag = (record[10] >> 7) & 0x01;
        m_usartPack.timestamp = quint64(time48(record)) * 100;
    }
    std::memcpy(m_usartBuffer + m_usartLength, record + UsartFirstData, size_t(count));
    m_usartLength += count;
    if (index != last) {
        m_usartNext = index + 1;
        return;
    }
    // The pack's data keeps its capacity from one pack to the next.
    m_usartPack.data.resize(m_usartLength);
    if (m_usartLength)
        std::memcpy(m_usartPack.data.data(), m_usartBuffer, size_t(m_usartLength));
    resetUsartAssembly();
    m_usartRawpackCBack(m_usartPack, m_usartRawpackContext);
}

bool THardDriver::assemblyFlagDisplay(int, unsigned char const* record)
{
    if (!m_flagDisplayCBack)
        return true;
    const int items = record[1];
    int at = FlagFirstItem;
    RFlagDisplay item;
    for (int i = 0; i < items; ++i) {
        if (RecordSize - at < 2) {
            countDrop(DROP_FLAG_ITEM);
            break;
        }
        const quint16 header = u16(record + at);
        const int size = 1 << ((header >> 11) & 0x0F);
        // An item larger than the value area, or reaching past the record,
        // ends the record: nothing after it can be placed.
        if (size > int(sizeof item.value) || size > RecordSize - at - 2) {
            countDrop(DROP_FLAG_ITEM);
            break;
        }
        std::memset(item.value, 0, sizeof item.value);
        item.header = header;
        std::memcpy(item.value, record + at + 2, size_t(size));
        m_flagDisplayCBack(item, m_flagDisplayContext);
        at += 2 + size;
    }
    return true;
}

} // namespace NS_HardDriver
