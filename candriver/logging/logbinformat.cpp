/*
 * Saves and loads the binary log format. A big-endian QDataStream head (marker, head version,
 * application name and version, start time, user texts, bit rates per channel) is followed by
 * frames, which TRawpackWriter writes and TRawpackReader reads. Loading accepts an older version-1
 * head or the current HeadVersion head, then reads frames until the reader stops, reporting
 * progress as bytes read. The path overloads open the file and wrap the stream overloads, through
 * saveWholeFile when saving and loadWithinMemory when loading.
 */
#include <bexwall/logbinformat.h>

#include "logcommon_p.h"
#include "rawpackblock_p.h"

#include <gantrel/gantrel.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QFile>

#include <climits>

namespace NS_CANDriver {

namespace {

QString invalidFormatText()
{
    return QStringLiteral("log file format is invalid!");
}

int clampToInt(qint64 value)
{
    // Sizes and positions beyond INT_MAX are reported as INT_MAX, because the progress interface
    // takes int.
    return value < INT_MAX ? int(value) : INT_MAX;
}

} // namespace

TLogBINFormat::~TLogBINFormat() = default;

void TLogBINFormat::saveHead(QDataStream& stream, QList<QString> const& userTexts, TBrVal const& brval,
                             QDateTime const& dateTime)
{
    // Version and byte order must match what load sets, or the head would be read back with a
    // different layout.
    stream.setVersion(StreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << QStringLiteral("###PELWIN") << HeadVersion << N_Logging::appName() << N_Logging::appVersionValue()
           << dateTime << qint32(userTexts.size());
    for (QString const& text : userTexts)
        stream << text;
    // Counts are written as qint32 before their entries; load checks them for negative values.
    stream << qint32(brval.map().size());
    for (auto it = brval.map().cbegin(); it != brval.map().cend(); ++it)
        stream << qint32(it.key()) << qint32(it.value());
}

void TLogBINFormat::saveBscanRawpack(QDataStream& stream, NS_Pandrel::TBscanRawpack const& frame)
{
    N_Logging::TRawpackWriter::writeOne(stream, frame);
}

QString TLogBINFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QDataStream& stream,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    saveHead(stream, record.userTexts, brval, N_Logging::headOf(record));
    int const count = record.frames.size();
    int const step = notify ? notify->stepOfCsavLogDisplay() : 0;
    if (notify) {
        notify->notifyCsavLogCapacity(count);
        notify->notifyCsavLogProgress(0);
    }
    N_Logging::TRawpackWriter writer(stream);
    for (int i = 0; i < count; ++i) {
        if (notify && step > 0 && (i + 1) % step == 0)
            notify->notifyCsavLogProgress(i + 1);
        writer.write(record.frames.at(i));
    }
    // Status is checked after the flush, so a failure while writing the buffered frames is also
    // reported.
    writer.flush();
    if (notify) {
        notify->notifyCsavLogProgress(count);
        notify->notifyCsavLogFinished();
    }
    return stream.status() == QDataStream::Ok ? QString() : N_Logging::writeFailureText();
}

QString TLogBINFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    return N_Logging::saveWholeFile(path, [&](QIODevice& device) {
        QDataStream stream(&device);
        return save(record, brval, stream, notify).isEmpty();
    });
}

QString TLogBINFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QDataStream& stream,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    stream.setVersion(StreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    QString magic;
    qint32 version = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok)
        return invalidFormatText();
    // A version-1 head holds only a name, a string that is skipped and two rates, stored as
    // channels 0 and 1; since it carries no start time, the start is the moment of loading.
    if (version == 1) {
        QString name;
        QString ignored;
        qint32 rate0 = 0;
        qint32 rate1 = 0;
        stream >> name >> ignored >> rate0 >> rate1;
        if (stream.status() != QDataStream::Ok)
            return invalidFormatText();
        record.appName = name;
        record.appVersion = N_Logging::appVersionValue();
        record.startTime = QDateTime::currentDateTime();
        record.bitRates.insert(0, quint32(rate0));
        record.bitRates.insert(1, quint32(rate1));
    } else if (version == HeadVersion) {
        QString name;
        double appVersion = 0;
        QDateTime start;
        qint32 textCount = 0;
        stream >> name >> appVersion >> start >> textCount;
        // Each text is read before it is kept: a damaged count ends at the
        // end of the file, never in one large allocation.
        QStringList texts;
        for (qint32 i = 0; i < textCount && stream.status() == QDataStream::Ok; ++i) {
            QString text;
            stream >> text;
            texts.append(text);
        }
        qint32 rateCount = 0;
        stream >> rateCount;
        QMap<qint32, quint32> rates;
        for (qint32 i = 0; i < rateCount && stream.status() == QDataStream::Ok; ++i) {
            qint32 channel = 0;
            qint32 rate = 0;
            stream >> channel >> rate;
            rates.insert(channel, quint32(rate));
        }
        // Negative counts run zero loop turns and are rejected here; the record is changed only
        // after the whole head has been read without error.
        if (stream.status() != QDataStream::Ok || textCount < 0 || rateCount < 0)
            return invalidFormatText();
        record.appName = name;
        record.appVersion = appVersion;
        record.startTime = start;
        record.userTexts.append(texts);
        for (auto it = rates.cbegin(); it != rates.cend(); ++it)
            record.bitRates.insert(it.key(), it.value());
    } else {
        return invalidFormatText();
    }

    QIODevice* const device = stream.device();
    // Sequential devices have no usable size or position, so the start offset and the reservation
    // are skipped for them.
    bool const sized = device && !device->isSequential();
    // Where the records start: the positions reported count the head too.
    qint64 const start = sized ? device->pos() : 0;
    int const step = notify ? notify->stepOfLoadLogDisplay() : 0;
    if (notify) {
        // The capacity is the whole file size, which is why progress adds the head's length
        // (start) to the bytes the reader has consumed.
        notify->notifyLoadLogCapacity(device ? clampToInt(device->size()) : 0);
        notify->notifyLoadLogProgress(0, 0);
    }
    if (sized)
        N_Logging::reserveFrames(record.frames, (device->size() - start) / N_Logging::TRawpackReader::MinRecordBytes);
    N_Logging::TRawpackReader reader(stream);
    auto progress = [&](qint64 count) {
        // Called only when notify is set.
        notify->notifyLoadLogProgress(clampToInt(start + reader.consumed()), clampToInt(count));
    };
    qint64 count = 0;
    QString result;
    NS_Pandrel::TBscanRawpack frame;
    bool firstRead = false;
    for (;;) {
        N_Logging::TRawpackReader::EResult const got = reader.next(frame);
        if (got == N_Logging::TRawpackReader::CutShort)
            result = N_Logging::markCutShort(record);
        else if (got == N_Logging::TRawpackReader::Damaged)
            result = invalidFormatText();
        // Every outcome other than a record ends the loop; a cut-short file keeps the frames read
        // so far and returns the marked text.
        if (got != N_Logging::TRawpackReader::Record)
            break;
        if (Q_UNLIKELY(!firstRead)) {
            firstRead = true;
            // The very first record read, even one the filter drops, decides the start.
            record.startTime = N_Logging::startFromHead(record.startTime, frame.timestamp);
        }
        // With a narrower filter, ids above 29 bits (error and bus-information entries) are
        // skipped and not counted.
        if (filter != PASS_LOGFILTER_ALL && frame.id > 0x1FFFFFFFu)
            continue;
        if (!record.appendFrame(frame)) {
            result = NS_Pandrel::RBscanRawrecord::tooManyFramesText();
            break;
        }
        ++count;
        if (notify && step > 0 && count % step == 0)
            progress(count);
    }
    // Final progress and the finished report are sent on every exit, errors included, so a
    // listener can release its busy state.
    if (notify) {
        progress(count);
        notify->notifyLoadLogFinsihed();
    }
    return result;
}

QString TLogBINFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return N_Logging::openFailureText(path);
    QDataStream stream(&file);
    // The file stays open for the whole stream load, because the QFile lives in this scope.
    return N_Logging::loadWithinMemory([&] { return load(record, filter, stream, notify); });
}

} // namespace NS_CANDriver
