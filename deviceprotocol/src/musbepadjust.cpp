/*
 * Puts numbered CAN records back into number order before their frames reach the owner's CAN
 * callback. m_expected is the next number to deliver, and bit k of m_mask marks that number
 * m_expected + k is held in a slot. Slots are handed out and returned through a ring of free slot
 * indices. A record with the expected number is delivered at once, followed by any held records
 * that now follow on. A later record within Window is held, and one further ahead flushes what is
 * held and restarts from its own number.
 */
#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>

#include <QDebug>
#include <QLoggingCategory>

#include <cstring>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.deviceprotocol.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.deviceprotocol", QtInfoMsg)
} // namespace

namespace NS_HardDriver {

namespace {

// Reads eight bytes, least significant first.
inline unsigned long long u64(unsigned char const* at)
{
    unsigned long long value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

} // namespace

ROnePack::ROnePack()
    : count(0)
{
}

TMUsbEpAdjust::TMUsbEpAdjust(THardDriver* owner)
    : m_owner(owner)
{
    init();
}

TMUsbEpAdjust::~TMUsbEpAdjust() = default;

// Empties every slot, puts all slot indices into the free ring in order and sets m_expected back
// to 0. devstart calls this before each start.
void TMUsbEpAdjust::init()
{
    m_expected = 0;
    m_mask = 0;
    for (int i = 0; i < SlotCount; ++i) {
        m_slots[i].init();
        m_slotHeld[i] = false;
        m_slotNumber[i] = 0;
        m_free[i] = i;
    }
    m_freeHead = 0;
    m_freeCount = SlotCount;
}

int TMUsbEpAdjust::slotOf(unsigned long long number) const
{
    for (int i = 0; i < SlotCount; ++i) {
        if (m_slotHeld[i] && m_slotNumber[i] == number)
            return i;
    }
    return -1;
}

// Takes from the ring's head, or returns -1 when every slot is in use.
int TMUsbEpAdjust::takeFreeSlot()
{
    if (m_freeCount == 0)
        return -1;
    const int slot = m_free[m_freeHead];
    m_freeHead = (m_freeHead + 1) % SlotCount;
    --m_freeCount;
    return slot;
}

// Appends at the ring's tail, at head + count modulo SlotCount; the slot's frames are left in
// place for dispatch to read.
void TMUsbEpAdjust::releaseSlot(int slot)
{
    m_slotHeld[slot] = false;
    m_free[(m_freeHead + m_freeCount) % SlotCount] = slot;
    ++m_freeCount;
}

// The slot is released before dispatch, but releasing leaves its frames untouched, so dispatch
// still delivers them.
void TMUsbEpAdjust::advance()
{
    if (m_mask & 1u) {
        const int slot = slotOf(m_expected);
        if (slot >= 0) {
            releaseSlot(slot);
            dispatch(slot);
        }
    }
    ++m_expected;
    m_mask >>= 1;
}

// Flags are in byte 0, a 16-bit offset added to timeBase in bytes 1 and 2, the id in bytes 3 to 6
// and data in bytes 7 to 14. Either of flag bits 4 and 5 marks a frame extended, and dlc is capped
// at 8.
void TMUsbEpAdjust::setup(unsigned char const* frame, unsigned long long timeBase, NS_Pandrel::TBscanRawpack& out,
                          unsigned char option)
{
    const unsigned char flags = frame[0];
    out.channel = (flags & 0x80) ? 1 : 0;
    out.direction = (flags & 0x40) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    out.extended = (flags & 0x30) != 0;
    out.dlc = qMin(flags & 0x0F, 8);
    out.timestamp = qint64(timeBase + (unsigned(frame[1]) | (unsigned(frame[2]) << 8)));
    out.id = quint32(frame[3]) | (quint32(frame[4]) << 8) | (quint32(frame[5]) << 16) | (quint32(frame[6]) << 24);
    if (out.data.size() != 8)
        out.data.resize(8);
    std::memcpy(out.data.data(), frame + 7, 8);
    out.opt1 = option;
}

void TMUsbEpAdjust::setupAndDispatch(int count, unsigned char const* record, unsigned long long timeBase)
{
    if (!m_owner->m_bscanRawpackCBack)
        return;
    NS_Pandrel::TBscanRawpack frame;
    for (int i = 0; i < count && i < ROnePack::Capacity; ++i) {
        setup(record + FirstFrame + FrameSize * i, timeBase, frame, record[OptionByte]);
        m_owner->m_bscanRawpackCBack(frame, m_owner->m_bscanRawpackContext);
    }
}

void TMUsbEpAdjust::setupTo(int count, unsigned char const* record, int slot, unsigned long long timeBase)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    ROnePack& pack = m_slots[slot];
    pack.count = qBound(0, count, int(ROnePack::Capacity));
    for (int i = 0; i < pack.count; ++i)
        setup(record + FirstFrame + FrameSize * i, timeBase, pack.frames[i], record[OptionByte]);
}

void TMUsbEpAdjust::dispatch(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    ROnePack& pack = m_slots[slot];
    if (m_owner->m_bscanRawpackCBack) {
        for (int i = 0; i < pack.count; ++i)
            m_owner->m_bscanRawpackCBack(pack.frames[i], m_owner->m_bscanRawpackContext);
    }
    pack.count = 0;
}

void TMUsbEpAdjust::message(int kind, long long number) const
{
    qCDebug(lcDebug) << "CAN PACK ORDER = " << kind << ",ORG=" << static_cast<long long>(m_expected)
                     << ",NEW =" << number;
}

// Example with m_expected 5: record 7 is held with mask 4, then record 6 with mask 6. Record 5 is
// delivered at once, then advance delivers 6 and 7, leaving m_expected 8 and mask 0.
void TMUsbEpAdjust::adjustBscanRawpack(int, unsigned char const* record)
{
    const int count = record[1];
    if (count > ROnePack::Capacity) {
        m_owner->countDrop(THardDriver::DROP_FRAME_COUNT);
        message(MSG_FRAME_COUNT, 0);
        return;
    }
    // The number and the time base are 64-bit values, in bytes 2 to 9 and 10 to 17.
    const unsigned long long number = u64(record + 2);
    const unsigned long long timeBase = u64(record + 10);

    if (number < m_expected) {
        m_owner->countDrop(THardDriver::DROP_LATE_SEQUENCE);
        message(MSG_LATE, static_cast<long long>(number));
        return;
    }
    if (number == m_expected) {
        setupAndDispatch(count, record, timeBase);
        ++m_expected;
        m_mask >>= 1;
        while (m_mask & 1u)
            advance();
        return;
    }
    const unsigned long long ahead = number - m_expected;
    if (ahead > static_cast<unsigned long long>(Window)) {
        // Numbers were skipped or lost: stop waiting, deliver what is held
        // in order, then this record.
        message(MSG_GAP, static_cast<long long>(number));
        for (int i = 0; i < SlotCount && m_mask; ++i)
            advance();
        setupAndDispatch(count, record, timeBase);
        m_expected = number + 1;
        return;
    }
    // Early: hold it. A second record of a number already held replaces the
    // first in its slot, so repeats cannot use the slots up.
    int slot = slotOf(number);
    if (slot >= 0) {
        m_owner->countDrop(THardDriver::DROP_DUPLICATE_SEQUENCE);
    } else {
        slot = takeFreeSlot();
        if (slot < 0) {
            // With no free slot the record is dropped and counted under the duplicate reason.
            m_owner->countDrop(THardDriver::DROP_DUPLICATE_SEQUENCE);
            return;
        }
        m_slotHeld[slot] = true;
        m_slotNumber[slot] = number;
    }
    // ahead is at least 1 here, so holding a record never sets bit 0.
    m_mask |= 1u << ahead;
    setupTo(count, record, slot, timeBase);
}

} // namespace NS_HardDriver
