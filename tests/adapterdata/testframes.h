#pragma once

#include <pandrel/bscanrawpack.h>

#include <QByteArray>
#include <QString>

// A frame record with the given fields; the data bytes are given as hex text.
inline NS_Pandrel::TBscanRawpack makeFrame(quint32 id, bool extended, qint64 timestamp, quint8 channel, int direction,
                                           qint32 dlc, QByteArray const& hexBytes, quint8 opt1 = 0, quint16 opt2 = 0)
{
    NS_Pandrel::TBscanRawpack f;
    f.id = id;
    f.extended = extended;
    f.timestamp = timestamp;
    f.channel = channel;
    f.direction = NS_Pandrel::ECANMsgDrct(direction);
    f.dlc = dlc;
    f.data = NS_Pandrel::TCANBytes::fromByteArray(QByteArray::fromHex(hexBytes));
    f.opt1 = opt1;
    f.opt2 = opt2;
    return f;
}

// A reserved-word record (standard, received) with its payload as hex text.
inline NS_Pandrel::TBscanRawpack makeRecord(quint32 id, QByteArray const& hexBytes, qint32 dlc = 8, quint8 channel = 0,
                                            qint64 timestamp = 0)
{
    return makeFrame(id, false, timestamp, channel, 0, dlc, hexBytes);
}

inline QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}
