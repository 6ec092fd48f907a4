#pragma once

// Application-level CAN messages: what the views and the CAN database work
// with above single frames. A message may carry more than 8 bytes (a
// reassembled J1939 multi-packet message, or one to be sent by J1939
// transport).

#include <pandrel/bscanrawpack.h>
#include <pandrel/pandrel_global.h>

#include <QByteArray>
#include <QList>

namespace NS_Pandrel {

class RBscanBusinfoChannel;

class PANDREL_EXPORT TAppcanRawpack
{
public:
    TAppcanRawpack();
    // The frame's identifier, flags, channel, direction, time and its first
    // dlc data bytes.
    explicit TAppcanRawpack(TBscanRawpack const& frame);
    // One channel's statistics in the summary layout.
    explicit TAppcanRawpack(RBscanBusinfoChannel const& info);

    quint32 id;
    bool extended;
    quint32 channel;
    ECANMsgDrct direction;
    QByteArray data;
    quint64 timestamp;
    // Identifiers of the frames that carried a reassembled multi-packet
    // message: the announcement frame's, then the data frames'. Empty for
    // single frames.
    QList<quint32> srcIds;
};

// How the J1939 transport sends a message longer than one frame.
class PANDREL_EXPORT TAppcanProperty_j1939tx
{
public:
    TAppcanProperty_j1939tx();
    TAppcanProperty_j1939tx(quint32 da, bool bam);
    TAppcanProperty_j1939tx(quint32 da, bool bam, qint32 interval);
    virtual ~TAppcanProperty_j1939tx();

    TAppcanProperty_j1939tx(TAppcanProperty_j1939tx const&) = default;
    TAppcanProperty_j1939tx& operator=(TAppcanProperty_j1939tx const&) = default;

    // Broadcast announcement when asked for or when the destination is
    // global; the RTS/CTS handshake with the destination otherwise.
    bool usesBam() const { return bam || da == GlobalAddress; }

    static constexpr quint32 GlobalAddress = 255;

    quint32 da;
    bool bam;
    qint32 interval; // milliseconds between two data packets
};

// Marks an application receiver of J1939 messages; receivers register by
// address with the communication core.
class PANDREL_EXPORT TAppcan_j1939rx
{
public:
    TAppcan_j1939rx();
    virtual ~TAppcan_j1939rx();

    TAppcan_j1939rx(TAppcan_j1939rx const&) = delete;
    TAppcan_j1939rx& operator=(TAppcan_j1939rx const&) = delete;
};

} // namespace NS_Pandrel
