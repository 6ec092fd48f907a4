/*
 * Builds application-level CAN packs from adapter frame records and from bus-statistics records,
 * and sets the defaults of the J1939 transmit property. A default pack is a received extended
 * frame with id 0 and eight zero bytes.
 */
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>

#include "businfo_p.h"

namespace NS_Pandrel {

TAppcanRawpack::TAppcanRawpack()
    : id(0)
    , extended(true)
    , channel(0)
    , direction(CANMSG_DRCT_RX)
    , data(8, '\0')
    , timestamp(0)
{
}

// Only the first dlc bytes of the frame's payload are kept, so the pack's length follows the
// frame's length code, not the size of its buffer.
TAppcanRawpack::TAppcanRawpack(TBscanRawpack const& frame)
    : id(frame.id)
    , extended(frame.extended)
    , channel(frame.channel)
    , direction(frame.direction)
    , data(frame.data.left(frame.dlc).toByteArray())
    , timestamp(quint64(frame.timestamp))
{
}

TAppcanRawpack::TAppcanRawpack(RBscanBusinfoChannel const& info)
    : id(BSCAN_ID_BUSINFO)
    , extended(false)
    , channel(quint32(info.channel))
    , direction(CANMSG_DRCT_RX)
    , data(8, '\0')
    , timestamp(quint64(info.timestamp))
{
    // The summary is written in place into the eight zeroed bytes set up above. Those bytes must
    // exist before the call, because encodeBusinfoSummary writes all eight of them.
    encodeBusinfoSummary(info, reinterpret_cast<unsigned char*>(data.data()));
}

// Every constructor ends in the three-argument one. The shorter ones supply broadcast true and an
// interval of 50.
TAppcanProperty_j1939tx::TAppcanProperty_j1939tx()
    : TAppcanProperty_j1939tx(GlobalAddress, true, 50)
{
}

TAppcanProperty_j1939tx::TAppcanProperty_j1939tx(quint32 dest, bool broadcast)
    : TAppcanProperty_j1939tx(dest, broadcast, 50)
{
}

TAppcanProperty_j1939tx::TAppcanProperty_j1939tx(quint32 dest, bool broadcast, qint32 packetInterval)
    : da(dest)
    , bam(broadcast)
    , interval(packetInterval)
{
}

TAppcanProperty_j1939tx::~TAppcanProperty_j1939tx() = default;

TAppcan_j1939rx::TAppcan_j1939rx() = default;
TAppcan_j1939rx::~TAppcan_j1939rx() = default;

} // namespace NS_Pandrel
