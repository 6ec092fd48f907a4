#pragma once

// Identifier keys: how the communication core names a CAN identifier, alone,
// on a channel, or on a channel in one direction. Plain values.

#include <bexwall/bexwall_global.h>

#include <pandrel/bscanrawpack.h>

namespace NS_CANDriver {

struct BEXWALL_EXPORT RCANid
{
    RCANid() = default;
    RCANid(unsigned int id, bool extended)
        : id(id)
        , extended(extended)
    {
    }

    quint32 id = 0;
    bool extended = false;
};

struct BEXWALL_EXPORT RCANidAndChannel
{
    RCANidAndChannel() = default;
    RCANidAndChannel(unsigned int id, bool extended, unsigned char channel)
        : id(id)
        , extended(extended)
        , channel(channel)
    {
    }

    quint32 id = 0;
    bool extended = false;
    quint8 channel = 0; // 0-based
};

struct BEXWALL_EXPORT RCANidChAndDrct
{
    RCANidChAndDrct() = default;
    // Identifier word, extended flag, channel, direction and the low 8 bits
    // of the frame's length.
    explicit RCANidChAndDrct(NS_Pandrel::TBscanRawpack const& frame);

    // All five fields, the length included.
    bool operator==(RCANidChAndDrct const& other) const;
    bool operator!=(RCANidChAndDrct const& other) const { return !(*this == other); }

    // Writes identifier, extended flag, channel and direction into the frame
    // and sets its length to the low four bits of `length`, at most 8.
    void fillTo(NS_Pandrel::TBscanRawpack& frame) const;

    quint32 id = 0;
    bool extended = false;
    quint8 channel = 0;
    NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX;
    quint8 length = 8;
};

} // namespace NS_CANDriver
