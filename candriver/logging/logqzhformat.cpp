/*
 * Reads and writes the logger's binary log. The file holds a head with date, time and two bit
 * rates guarded by a 16-bit sum, then an 8-byte little-endian start stamp, then 18-byte records.
 * Each record holds the gap since the previous one, a flag byte, the identifier, eight data bytes
 * and an 8-bit sum. Saving first checks that every gap fits in 32 bits, then encodes records into
 * blocks sent to the stream in single writes. Loading reads blocks of the same size, rebuilds each
 * stamp by adding gaps to a running time, and drops records whose sum fails. The path overloads
 * wrap the stream ones in the shared whole-file save and the out-of-memory guard.
 */
#include <bexwall/logqzhformat.h>

#include "logcommon_p.h"

#include <gantrel/gantrel.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <vector>

namespace NS_CANDriver {

namespace {

constexpr int BaseSize = 8;
constexpr int RecordsPerBlock = 4096;
// A bit rate of this value means the channel has none: saveHead writes it for a missing rate, and
// load() skips it.
constexpr quint32 NoBitRate = 0xFFFFFFFFu;

QString invalidFormatText()
{
    return QStringLiteral("log file format is invalid!");
}

quint16 headSum(uchar const* head)
{
    // The sum covers the bytes in front of the two sum bytes at offset 38 and is kept modulo 2^16.
    unsigned sum = 0;
    for (int i = 0; i < 38; ++i)
        sum += head[i];
    return quint16(sum);
}

// One record into `out` (18 bytes); returns the time a reader rebuilds.
unsigned long long encodeRecord(uchar* out, unsigned long long base, NS_Pandrel::TBscanRawpack const& frame)
{
    long long const gap = (long long)(frame.timestamp) - (long long)(base);
    // A negative gap is written as 1 and a gap over 32 bits as the maximum. The function returns
    // base plus the written delta, so the next gap counts from the time a reader will rebuild. For
    // example, with base 1000 a frame at 900 is written as 1 and returns 1001, and a following
    // frame at 1500 is then written as 499.
    quint32 const delta = gap < 0 ? 1u : gap > 0xFFFFFFFFLL ? 0xFFFFFFFFu : quint32(gap);
    qToLittleEndian<quint32>(delta, out);
    // The flag byte holds the channel in bit 7 (any channel other than 0 becomes 1), transmit in
    // bit 6, extended identifier in bit 5, and the DLC in the low four bits.
    out[4] = uchar((frame.channel != 0 ? 0x80 : 0) | (frame.direction == NS_Pandrel::CANMSG_DRCT_TX ? 0x40 : 0) |
                   (frame.extended ? 0x10 : 0) | (frame.dlc & 0x0F));
    qToLittleEndian<quint32>(frame.id, out + 5);
    int const bytes = qMin(frame.data.size(), 8);
    std::memcpy(out + 9, frame.data.constData(), size_t(bytes));
    // Frames with fewer than eight data bytes are padded with zeros, so every record is full
    // length.
    std::memset(out + 9 + bytes, 0, size_t(8 - bytes));
    unsigned sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += out[i];
    // The last byte is the low byte of the sum of the 17 bytes before it.
    out[17] = uchar(sum);
    return base + delta;
}

// The first frame whose time since the previous one is more than a record
// can hold (2^32 - 1 microseconds, about 71.6 minutes), or -1.
int firstGapTooLong(NS_Pandrel::RBscanRawrecord const& record)
{
    // Stamps are compared as signed values; a backwards step is never too long.
    for (int i = 1; i < record.frames.size(); ++i) {
        if ((long long)(record.frames.at(i).timestamp) - (long long)(record.frames.at(i - 1).timestamp) > 0xFFFFFFFFLL)
            return i;
    }
    return -1;
}

int clampToInt(qint64 value)
{
    // The notify interface takes int, so counts and sizes above INT_MAX are reported as INT_MAX.
    return value < INT_MAX ? int(value) : INT_MAX;
}

} // namespace

TLogQZHFormat::~TLogQZHFormat() = default;

void TLogQZHFormat::saveHead(QDataStream& stream, QList<QString> const& userTexts, TBrVal const& brval,
                             QDateTime const& dateTime)
{
    Q_UNUSED(userTexts) // the format has no place for them
    uchar head[HeadSize];
    std::memcpy(head, "PELWIN", 6);
    head[6] = 0x00;
    std::memset(head + 7, 0xFF, 9);
    head[16] = 0x01;
    std::memset(head + 17, 0xFF, 5);
    QDate const date = dateTime.date();
    QTime const time = dateTime.time();
    // The year is stored as an offset from 2000 in one byte: 2024 is stored as 24.
    head[22] = uchar(date.year() - 2000);
    head[23] = uchar(date.month());
    head[24] = uchar(date.day());
    head[25] = uchar(time.hour());
    head[26] = uchar(time.minute());
    head[27] = uchar(time.second());
    head[28] = head[29] = 0xFF;
    qToLittleEndian<quint32>(brval.value(0, NoBitRate), head + 30);
    qToLittleEndian<quint32>(brval.value(1, NoBitRate), head + 34);
    qToLittleEndian<quint16>(headSum(head), head + 38);
    stream.writeRawData(reinterpret_cast<char const*>(head), HeadSize);
}

void TLogQZHFormat::saveBsts(QDataStream& stream, unsigned long long timestamp)
{
    uchar base[BaseSize];
    qToLittleEndian<quint64>(timestamp, base);
    stream.writeRawData(reinterpret_cast<char const*>(base), BaseSize);
}

unsigned long long TLogQZHFormat::saveBscanRawpack(QDataStream& stream, unsigned long long base,
                                                   NS_Pandrel::TBscanRawpack const& frame)
{
    uchar record[RecordSize];
    unsigned long long const next = encodeRecord(record, base, frame);
    stream.writeRawData(reinterpret_cast<char const*>(record), RecordSize);
    return next;
}

QString TLogQZHFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QDataStream& stream,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    // A record holds the time since the previous frame in 32 bits: a longer
    // pause cannot be written without changing the stamps after it.
    int const tooLong = firstGapTooLong(record);
    if (tooLong >= 0)
        return QStringLiteral("The pause before frame %1 is longer than a logger log can hold (71.6 minutes): "
                              "the log is not saved. Save it in another format.")
            .arg(tooLong + 1);
    saveHead(stream, record.userTexts, brval, record.startTime);
    int const count = record.frames.size();
    int const step = notify ? notify->stepOfCsavLogDisplay() : 0;
    if (notify) {
        notify->notifyCsavLogCapacity(count);
        notify->notifyCsavLogProgress(0);
    }
    if (count > 0) {
        // The base stamp is the first frame's own stamp, so the first record's gap is 0.
        unsigned long long base = (unsigned long long)(record.frames.at(0).timestamp);
        saveBsts(stream, base);
        // Records go out in blocks: one raw write per few thousand frames.
        std::vector<uchar> block(size_t(RecordsPerBlock) * RecordSize);
        int inBlock = 0;
        for (int i = 0; i < count; ++i) {
            base = encodeRecord(block.data() + size_t(inBlock) * RecordSize, base, record.frames.at(i));
            if (++inBlock == RecordsPerBlock) {
                // A full block is written as soon as it fills, and the block is reused for the
                // next records.
                stream.writeRawData(reinterpret_cast<char const*>(block.data()), inBlock * RecordSize);
                inBlock = 0;
            }
            if (notify && step > 0 && (i + 1) % step == 0)
                notify->notifyCsavLogProgress(i + 1);
        }
        // The last, partly filled block goes out here; when the count is an exact multiple of the
        // block size this writes 0 bytes.
        stream.writeRawData(reinterpret_cast<char const*>(block.data()), inBlock * RecordSize);
    }
    if (notify) {
        notify->notifyCsavLogProgress(count);
        notify->notifyCsavLogFinished();
    }
    // Only the stream's status is checked, so a failed write anywhere in the file turns into a
    // single write failure here.
    return stream.status() == QDataStream::Ok ? QString() : N_Logging::writeFailureText();
}

QString TLogQZHFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    QString refused;
    QString const failed = N_Logging::saveWholeFile(path, [&](QIODevice& device) {
        QDataStream stream(&device);
        // A refusal such as a too-long pause makes the writer return false, so the safe save keeps
        // any older file. The refusal text is then returned in place of the generic write failure.
        refused = save(record, brval, stream, notify);
        return refused.isEmpty();
    });
    return refused.isEmpty() ? failed : refused;
}

QString TLogQZHFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QDataStream& stream,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    Q_UNUSED(filter) // the format holds frames only
    uchar head[HeadSize + BaseSize];
    // The head and the base stamp are read in one call, so the byte count tells a file with only a
    // head apart from a file cut inside the stamp.
    int const got = stream.readRawData(reinterpret_cast<char*>(head), sizeof head);
    // A file with a head and no frames: nothing to add, but its head must
    // still be one.
    if (got < HeadSize || qFromLittleEndian<quint16>(head + 38) != headSum(head))
        return invalidFormatText();
    // A valid head with nothing after it loads as an empty log. This return comes before the date
    // and bit rates are read.
    if (got == HeadSize)
        return QString();
    if (got != int(sizeof head))
        return invalidFormatText();

    record.startTime.setDate(QDate(head[22] + 2000, head[23], head[24]));
    record.startTime.setTime(QTime(head[25], head[26], head[27], 0));
    for (int channel = 0; channel < 2; ++channel) {
        quint32 const rate = qFromLittleEndian<quint32>(head + 30 + 4 * channel);
        if (rate != NoBitRate)
            record.bitRates.insert(channel, rate);
    }
    unsigned long long time = qFromLittleEndian<quint64>(head + HeadSize);

    int const step = notify ? notify->stepOfLoadLogDisplay() : 0;
    if (notify) {
        qint64 const size = stream.device() ? stream.device()->size() : 0;
        // The whole file: the positions reported below count the head too.
        notify->notifyLoadLogCapacity(clampToInt(size));
        notify->notifyLoadLogProgress(0, 0);
    }
    // The room the file's own bytes can fill, no more.
    if (stream.device() && !stream.device()->isSequential())
        N_Logging::reserveFrames(record.frames, (stream.device()->size() - stream.device()->pos()) / RecordSize);
    qint64 count = 0;
    QString result;
    std::vector<uchar> block(size_t(RecordsPerBlock) * RecordSize);
    NS_Pandrel::TBscanRawpack frame;
    // One frame object is reused for every record. Its data always holds eight bytes, and the DLC
    // says how many of them count.
    frame.data.resize(8);
    for (;;) {
        int const read = stream.readRawData(reinterpret_cast<char*>(block.data()), int(block.size()));
        // A negative read, which is an error, counts as no records and ends the loop below without
        // marking a cut.
        int const records = read > 0 ? read / RecordSize : 0;
        for (int r = 0; r < records; ++r) {
            uchar const* p = block.data() + size_t(r) * RecordSize;
            unsigned sum = 0;
            for (int i = 0; i < 17; ++i)
                sum += p[i];
            // A record whose sum fails is skipped whole, and its gap is not added to the running
            // time.
            if (uchar(sum) != p[17])
                continue;
            time += qFromLittleEndian<quint32>(p);
            frame.timestamp = qint64(time);
            frame.channel = (p[4] & 0x80) ? 1 : 0;
            frame.direction = (p[4] & 0x40) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
            frame.extended = (p[4] & 0x10) != 0;
            // A DLC nibble above 8 is capped at 8.
            frame.dlc = qMin(p[4] & 0x0F, 8);
            frame.id = qFromLittleEndian<quint32>(p + 5);
            std::memcpy(frame.data.data(), p + 9, 8);
            if (!record.appendFrame(frame)) {
                result = NS_Pandrel::RBscanRawrecord::tooManyFramesText();
                // This leaves only the inner loop; the outer loop then stops on the non-empty
                // result.
                break;
            }
            ++count;
            if (notify && step > 0 && count % step == 0)
                notify->notifyLoadLogProgress(clampToInt(count * RecordSize + qint64(sizeof head)), clampToInt(count));
        }
        if (!result.isEmpty())
            break;
        // A short read means the stream has ended. Bytes that do not fill a whole record are the
        // only sign of a cut.
        if (read < int(block.size())) {
            // The end; a trailing fragment shorter than a record is a cut.
            if (read > 0 && read % RecordSize != 0)
                result = N_Logging::markCutShort(record);
            break;
        }
    }
    if (notify) {
        notify->notifyLoadLogProgress(clampToInt(count * RecordSize + qint64(sizeof head)), clampToInt(count));
        notify->notifyLoadLogFinsihed();
    }
    return result;
}

QString TLogQZHFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    QFile file(path);
    // The file opens without text mode, so no bytes are translated.
    if (!file.open(QIODevice::ReadOnly))
        return N_Logging::openFailureText(path);
    QDataStream stream(&file);
    // Running out of memory while loading returns the out-of-memory text, and the frames read up
    // to that point stay in the record.
    return N_Logging::loadWithinMemory([&] { return load(record, filter, stream, notify); });
}

} // namespace NS_CANDriver
