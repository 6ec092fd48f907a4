#pragma once

// Helpers of the log-format tests: files as text and lines, a recorded log
// with a few frames of every kind, random records and their stream forms,
// the date-time a file's head names and the time of each entry.

#include "testframes.h"

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawrecord.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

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

// Records with every field drawn at random from a fixed seed: identifier
// words of every kind, channels 0 to 255, stamps over the whole range,
// direction words besides 0 and 1, DLC 0 to 8 and 0 to 12 data bytes.
inline QVector<NS_Pandrel::TBscanRawpack> randomRecords(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<NS_Pandrel::TBscanRawpack> frames;
    for (int i = 0; i < count; ++i) {
        NS_Pandrel::TBscanRawpack f;
        f.id = random.generate();
        f.extended = random.bounded(2) != 0;
        f.timestamp = qint64(random.generate64());
        f.channel = quint8(random.bounded(256));
        f.direction = NS_Pandrel::ECANMsgDrct(random.bounded(4) == 0 ? qint32(random.generate()) : random.bounded(2));
        f.dlc = random.bounded(9);
        f.data = NS_Pandrel::TCANBytes(random.bounded(13));
        for (int k = 0; k < f.data.size(); ++k)
            f.data[k] = uchar(random.bounded(256));
        f.opt1 = quint8(random.bounded(256));
        f.opt2 = quint16(random.bounded(65536));
        frames.append(f);
    }
    return frames;
}

// Each record's stream form, as the record itself writes it on a data
// stream; `ends` (when given) gets where each record ends.
inline QByteArray streamForms(QVector<NS_Pandrel::TBscanRawpack> const& frames, QList<int>* ends = nullptr)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    for (NS_Pandrel::TBscanRawpack const& f : frames) {
        f >> stream;
        if (ends)
            ends->append(bytes.size());
    }
    return bytes;
}

// The records the stream forms in `bytes` hold, read as the record itself
// reads them, up to the end or the first one it refuses.
inline QVector<NS_Pandrel::TBscanRawpack> readStreamForms(QByteArray const& bytes)
{
    QVector<NS_Pandrel::TBscanRawpack> frames;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    while (!stream.atEnd()) {
        NS_Pandrel::TBscanRawpack f;
        f << stream;
        if (stream.status() != QDataStream::Ok)
            break;
        frames.append(f);
    }
    return frames;
}

// The date-time a log file's head names, read from the file itself: the
// "# date" line of the own text log, the head of the own binary log or the
// ASC date line; invalid for any other file.
inline QDateTime headDateOf(QString const& path)
{
    QByteArray const bytes = fileBytes(path);
    if (bytes.startsWith("###PELWIN")) {
        QRegularExpressionMatch const m =
            QRegularExpression(QStringLiteral("\\n# date = (\\d+)-(\\d+)-(\\d+),(\\d+):(\\d+):(\\d+)-(\\d+)\\n"))
                .match(QString::fromUtf8(bytes));
        if (!m.hasMatch())
            return QDateTime();
        return QDateTime(
            QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
            QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt()));
    }
    if (bytes.startsWith("date ")) {
        QString const line = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).mid(5).trimmed();
        return QLocale::c().toDateTime(line, QStringLiteral("ddd MMM d h:m:s.zzz ap yyyy"));
    }
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QString magic;
    qint32 version = 0;
    QString name;
    double appVersion = 0;
    QDateTime head;
    stream >> magic >> version >> name >> appVersion >> head;
    return magic == QLatin1String("###PELWIN") && version == 2 && stream.status() == QDataStream::Ok ? head
                                                                                                     : QDateTime();
}

// A moment in microseconds since the epoch: a local date-time and the
// microseconds after it.
inline qint64 microsAt(QDateTime const& moment, qint64 micros = 0)
{
    return moment.toMSecsSinceEpoch() * 1000 + micros;
}

// When each entry of a loaded log came: its start plus its stamp, in
// microseconds since the epoch.
inline QList<qint64> calendarTimes(NS_Pandrel::RBscanRawrecord const& record)
{
    QList<qint64> times;
    for (NS_Pandrel::TBscanRawpack const& f : record.frames)
        times << microsAt(record.startTime, f.timestamp);
    return times;
}

#ifdef LOGDATA_DIR
// A log of the folder logdata beside the tests.
inline QString logFixture(QString const& name)
{
    return QStringLiteral(LOGDATA_DIR "/") + name;
}

// When the frames of the fixtures came. converts_late_by_uptime.qzt and .qzb
// are recordings as the live writer makes them: headed with their first
// record's moment, 1 March 2024 10:00:00.000, while the stamps count from
// the adapter's start (the first at 570 s).
inline QList<qint64> uptimeFixtureTimes()
{
    QDateTime const head(QDate(2024, 3, 1), QTime(10, 0));
    return {microsAt(head), microsAt(head, 250000), microsAt(head, 1000500)};
}

// sub_ms_start_lost_in_blf.asc: started 10:31:55.123, its first frame at
// 1205.870800 s, so no frame lies on a whole millisecond of the calendar.
inline QList<qint64> subMsFixtureTimes()
{
    QDateTime const start(QDate(2024, 3, 1), QTime(10, 31, 55, 123));
    return {microsAt(start, 1205870800), microsAt(start, 1205871150), microsAt(start, 1206000001)};
}
#endif
