#pragma once

// The 64-bit message key by which frames, messages and monitored items are
// filed: identifier in bits 0-28, direction in bit 56 (1 transmitted),
// extended flag in bit 57, channel in bits 61-63 (only its low three bits).
// Identifier words of 0x20000000 and above are the reserved words of status,
// statistics and error records: their key keeps only the top three bits of
// the word (bits 29-31) and the channel, so every record of one class on one
// channel shares a key. Header-only: keys are built for every frame.

#include <bexwall/canid.h>

#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

namespace NS_CANDriver {

constexpr unsigned long long CANKEY_DRCT_BIT = 1ULL << 56;
constexpr unsigned long long CANKEY_EXT_BIT = 1ULL << 57;
constexpr int CANKEY_CHANNEL_SHIFT = 61;

constexpr unsigned long long formatCANidWithDrctAndChannelAndType(unsigned int id, bool extended, unsigned int channel,
                                                                  NS_Pandrel::ECANMsgDrct direction)
{
    unsigned long long const ch = (static_cast<unsigned long long>(channel) & 0x7u) << CANKEY_CHANNEL_SHIFT;
    if (id >= 0x20000000u)
        return (id & 0xE0000000u) | ch;
    return id | (direction != NS_Pandrel::CANMSG_DRCT_RX ? CANKEY_DRCT_BIT : 0) | (extended ? CANKEY_EXT_BIT : 0) | ch;
}

// The most CAN channels an adapter has: stored channels are 0 to 3.
constexpr int CANKEY_CHANNEL_COUNT = 4;

// Whether an identifier fits its format: 11 bits standard, 29 extended.
constexpr bool isCANidOfFormat(unsigned long long id, bool extended)
{
    return id <= (extended ? 0x1FFFFFFFull : 0x7FFull);
}

// Whether a stored channel is one of an adapter's CAN channels.
constexpr bool isCANChannel(long long channel)
{
    return channel >= 0 && channel < CANKEY_CHANNEL_COUNT;
}

// Whether a stored key is the key of a CAN message: an identifier that fits
// its format, a CAN channel, and no bit outside the key's fields. Keys of the
// reserved words are no message keys.
constexpr bool isCANMessageKey(unsigned long long key)
{
    constexpr unsigned long long fields =
        0x1FFFFFFFull | CANKEY_DRCT_BIT | CANKEY_EXT_BIT | (0x7ull << CANKEY_CHANNEL_SHIFT);
    return (key & ~fields) == 0 && isCANidOfFormat(key & 0x1FFFFFFFull, (key & CANKEY_EXT_BIT) != 0) &&
           isCANChannel(static_cast<long long>(key >> CANKEY_CHANNEL_SHIFT));
}

constexpr unsigned long long formatCANidWithChannelAndType(unsigned int id, bool extended, unsigned char channel)
{
    return formatCANidWithDrctAndChannelAndType(id, extended, channel, NS_Pandrel::CANMSG_DRCT_RX);
}

constexpr unsigned long long formatCANidAsIdentifier(unsigned int id, bool extended)
{
    return formatCANidWithDrctAndChannelAndType(id, extended, 0, NS_Pandrel::CANMSG_DRCT_RX);
}

inline unsigned long long formatCANidAsIdentifier(RCANid const& key)
{
    return formatCANidAsIdentifier(key.id, key.extended);
}

inline unsigned long long formatCANidWithChannelAndType(RCANidAndChannel const& key)
{
    return formatCANidWithChannelAndType(key.id, key.extended, key.channel);
}

inline unsigned long long formatCANidWithDrctAndChannelAndType(RCANidChAndDrct const& key)
{
    return formatCANidWithDrctAndChannelAndType(key.id, key.extended, key.channel, key.direction);
}

inline unsigned long long formatCANidWithDrctAndChannelAndType(NS_Pandrel::TBscanRawpack const& frame)
{
    return formatCANidWithDrctAndChannelAndType(frame.id, frame.extended, frame.channel, frame.direction);
}

inline unsigned long long formatCANidWithDrctAndChannelAndType(NS_Pandrel::TAppcanRawpack const& message)
{
    return formatCANidWithDrctAndChannelAndType(message.id, message.extended, message.channel, message.direction);
}

// Taking a key apart: the identifier word is the low 32 bits; extended only
// when bit 57 is set and bits 58-60 are clear.
inline void retvCANidAndChannelAndType(RCANidAndChannel& key, unsigned long long value)
{
    key.id = static_cast<quint32>(value);
    key.extended = ((value >> 57) & 0xFu) == 1u;
    key.channel = static_cast<quint8>(value >> CANKEY_CHANNEL_SHIFT);
}

inline void retvCANidWithDrctAndChannelAndType(RCANidAndChannel& key, NS_Pandrel::ECANMsgDrct& direction,
                                               unsigned long long value)
{
    retvCANidAndChannelAndType(key, value);
    direction = (value & CANKEY_DRCT_BIT) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
}

inline RCANid retvCANidFromIdentifier(unsigned long long value)
{
    RCANidAndChannel key;
    retvCANidAndChannelAndType(key, value);
    return RCANid(key.id, key.extended);
}

} // namespace NS_CANDriver
