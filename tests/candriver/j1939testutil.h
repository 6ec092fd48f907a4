#pragma once

// What the J1939 tests share: a transmitter that keeps what it is given,
// the bytes a frame puts on the wire, message contents and received frames.

#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>

#include <QByteArray>
#include <QList>

struct TRecorder : NS_CANDriver::TCANTransmitter
{
    void transmit(NS_CANDriver::RTrsMsg const& message) override { sent.append(message); }
    QList<NS_CANDriver::RTrsMsg> sent;
};

inline QByteArray bytesOf(NS_CANDriver::RTrsMsg const& msg)
{
    return QByteArray(reinterpret_cast<char const*>(msg.rawDataConst()), msg.getLength());
}

// A message body whose bytes all differ from their neighbours.
inline QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 13 + 5);
    return data;
}

inline NS_Pandrel::TBscanRawpack frameOf(unsigned id, QByteArray const& d,
                                         NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX,
                                         int channel = 0)
{
    NS_Pandrel::TBscanRawpack frame;
    frame.id = id;
    frame.extended = true;
    frame.channel = quint8(channel);
    frame.direction = direction;
    frame.data = NS_Pandrel::TCANBytes(reinterpret_cast<unsigned char const*>(d.constData()), d.size());
    frame.dlc = d.size();
    return frame;
}
