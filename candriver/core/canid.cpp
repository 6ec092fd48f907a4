/*
 * Keys a CAN frame by its identifier, format, channel, direction and length. The key is built from
 * a raw frame and written back into one, and two keys are equal only when all five parts match.
 */
#include <bexwall/canid.h>

#include <algorithm>

namespace NS_CANDriver {

RCANidChAndDrct::RCANidChAndDrct(NS_Pandrel::TBscanRawpack const& frame)
    : id(frame.id)
    , extended(frame.extended)
    , channel(frame.channel)
    , direction(frame.direction)
    , length(static_cast<quint8>(frame.dlc))
{
}

bool RCANidChAndDrct::operator==(RCANidChAndDrct const& other) const
{
    return id == other.id && extended == other.extended && channel == other.channel && direction == other.direction &&
           length == other.length;
}

void RCANidChAndDrct::fillTo(NS_Pandrel::TBscanRawpack& frame) const
{
    frame.id = id;
    frame.extended = extended;
    frame.channel = channel;
    frame.direction = direction;
    // Only the low four bits of the length count, capped at 8. A stored 0x1A gives 10 and is
    // written as 8, while 0x05 stays 5.
    frame.dlc = std::min(length & 0x0F, 8);
}

} // namespace NS_CANDriver
