#pragma once

// Multi-endpoint reordering. Adapters that send CAN frames over several
// interrupt endpoints number their records (header 0xAB) with a 64-bit
// sequence number, because records of different endpoints can reach the
// ring out of order. TMUsbEpAdjust hands their frames to the owner's CAN
// callback in sequence order: it holds up to five records that came early,
// releases them as the gap closes, and gives up waiting for missing numbers
// when a record arrives more than five numbers ahead of the expected one.
//
// Record (64 bytes, least significant byte first):
//   0       0xAB
//   1       number of frames n, 0 to 3
//   2-9     sequence number
//   10-17   time base (microseconds)
//   18+15i  frame i (15 bytes): flags (bit 7 channel, bit 6 transmitted,
//           bits 5-4 extended, bits 3-0 length code), 16-bit time offset,
//           32-bit identifier word, 8 data bytes
//   63      option byte, copied into option 1 of every frame
//
// Used by the CAN receive thread only; init() runs on the driver thread
// while CAN delivery is off. Nothing is allocated per record.

#include <wiskett/wiskett_global.h>

#include <pandrel/bscanrawpack.h>

#include <cstdint>

namespace NS_HardDriver {

class THardDriver;

// The frames of one held record.
struct WISKETT_EXPORT ROnePack
{
    static constexpr int Capacity = 3;

    ROnePack();
    void init() { count = 0; }

    NS_Pandrel::TBscanRawpack frames[Capacity];
    int count;
};

class WISKETT_EXPORT TMUsbEpAdjust
{
public:
    static constexpr unsigned char Header = 0xAB;
    static constexpr int SlotCount = 6;
    // How far ahead of the expected number a record is held.
    static constexpr int Window = 5;
    static constexpr int FrameSize = 15;
    static constexpr int FirstFrame = 18;
    static constexpr int OptionByte = 63;

    // Debug-line kinds of message().
    enum EMessage { MSG_FRAME_COUNT = 0, MSG_LATE = 1, MSG_GAP = 2 };

    explicit TMUsbEpAdjust(THardDriver* owner);
    ~TMUsbEpAdjust();
    TMUsbEpAdjust(TMUsbEpAdjust const&) = delete;
    TMUsbEpAdjust& operator=(TMUsbEpAdjust const&) = delete;

    // Waits for number 0 again; whatever is held is dropped.
    void init();
    // One 0xAB record; the length is not read (records are 64 bytes).
    void adjustBscanRawpack(int length, unsigned char const* record);

    // Fills `frame` from one 15-byte frame of a record.
    static void setup(unsigned char const* frame, unsigned long long timeBase, NS_Pandrel::TBscanRawpack& out,
                      unsigned char option);
    void setupAndDispatch(int count, unsigned char const* record, unsigned long long timeBase);
    // Slots outside 0 to 5 are ignored.
    void setupTo(int count, unsigned char const* record, int slot, unsigned long long timeBase);
    void dispatch(int slot);
    // "CAN PACK ORDER = <kind> ,ORG= <expected> ,NEW = <number>"
    void message(int kind, long long number) const;

    unsigned long long expectedSequence() const { return m_expected; }
    std::uint32_t pendingMask() const { return m_mask; }
    int heldCount() const { return SlotCount - m_freeCount; }

private:
    // The slot holding `number`, or -1.
    int slotOf(unsigned long long number) const;
    int takeFreeSlot();
    void releaseSlot(int slot);
    // Delivers the held record of the expected number, if any, and moves on
    // by one number.
    void advance();

    THardDriver* m_owner;
    ROnePack m_slots[SlotCount];
    unsigned long long m_expected = 0;
    // Bit d: the record numbered expected + d is held.
    std::uint32_t m_mask = 0;
    // Which number each slot holds, while it is not free.
    unsigned long long m_slotNumber[SlotCount];
    bool m_slotHeld[SlotCount];
    // Free slots as a ring: taken from the front, given back at the end.
    int m_free[SlotCount];
    int m_freeHead = 0;
    int m_freeCount = 0;
};

} // namespace NS_HardDriver
