#pragma once

// Helpers of the log-format tests: files as text and lines, and a recorded
// log with a few frames of every kind.

#include "testframes.h"

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawrecord.h>

#include <QFile>
#include <QString>
#include <QStringList>

inline QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QStringList fileLines(QString const& path)
{
    QString text = QString::fromUtf8(fileBytes(path));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

inline bool writeBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline NS_Pandrel::TBscanRawpack makeErrorRecord(qint64 timestamp, quint8 channel)
{
    NS_Pandrel::RBscanErrpack error;
    error.channel = channel;
    error.lec = 3;
    error.rec = 5;
    error.tec = 7;
    error.timestamp = timestamp;
    return NS_Pandrel::TBscanRawpack(error);
}

inline NS_Pandrel::TBscanRawpack makeStatisticsRecord(qint64 timestamp, quint8 channel)
{
    NS_Pandrel::RBscanBusinfoChannel statistics;
    statistics.srx = 10;
    statistics.stx = 2;
    statistics.erx = 1;
    statistics.etx = 0;
    statistics.channel = channel;
    statistics.timestamp = timestamp;
    return NS_Pandrel::TBscanRawpack(statistics, NS_Pandrel::BUSINFO_FORMAT_PACKED);
}

// Frames of both kinds of identifier, both directions, two channels, DLC 0
// to 8, an error frame and a statistics record.
inline QVector<NS_Pandrel::TBscanRawpack> mixedRecords()
{
    using namespace NS_Pandrel;
    return {
        makeFrame(0x1A3, false, 1000, 0, CANMSG_DRCT_RX, 2, "0102"),
        makeFrame(0x18FEF100, true, 2500, 1, CANMSG_DRCT_TX, 8, "A1B2C3D4E5F60718", 0x12, 0x0034),
        makeFrame(0x7FF, false, 1002500, 0, CANMSG_DRCT_RX, 0, ""),
        makeErrorRecord(1500000, 1),
        makeFrame(0x123, true, 2000001, 0, CANMSG_DRCT_RX, 5, "00FF10EE20"),
        makeStatisticsRecord(2100000, 0),
        makeFrame(0x123, false, 3999999, 1, CANMSG_DRCT_TX, 1, "5A"),
    };
}
