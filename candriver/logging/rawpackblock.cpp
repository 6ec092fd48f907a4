/*
 * Packs frame records side by side into a 128 KiB block and moves whole blocks to and from a data
 * stream. The writer flushes the filled part of its block whenever the next record would not fit.
 * The reader decodes from m_at up to m_end and moves unread bytes to the front before each refill.
 * A record longer than a block goes through the frame's own stream operator when written; when
 * read, its head and first 8 bytes are kept and the rest is skipped.
 */
#include "rawpackblock_p.h"

#include <pandrel/bscanrawpack.h>

#include <QtEndian>

#include <cstring>

namespace NS_CANDriver {
namespace N_Logging {

namespace {

constexpr size_t BlockBytes = size_t(1) << 17;
constexpr int FrameBytes = 8;
// The fields before the bytes, up to the length code and with the count.
constexpr size_t DlcEnd = 22;
// The byte count occupies offsets 22 to 25, so the data bytes start right after it.
constexpr size_t BytesAt = 26;
// The fields of a record without its bytes.
constexpr size_t FixedBytes = BytesAt + 3;
static_assert(FixedBytes == size_t(TRawpackReader::MinRecordBytes), "the smallest record has no bytes");

// The record into `out`, which has room for it; returns its size.
size_t encode(NS_Pandrel::TBscanRawpack const& frame, char* out)
{
    size_t const bytes = size_t(frame.data.size());
    uchar* p = reinterpret_cast<uchar*>(out);
    qToBigEndian<quint32>(frame.id, p);
    p[4] = frame.channel;
    qToBigEndian<qint64>(frame.timestamp, p + 5);
    // The direction is stored as a 32-bit number; the reader takes 0 as RX and any other value as
    // TX.
    qToBigEndian<qint32>(qint32(frame.direction), p + 13);
    p[17] = frame.extended ? 1 : 0;
    qToBigEndian<qint32>(frame.dlc, p + 18);
    qToBigEndian<quint32>(quint32(bytes), p + 22);
    std::memcpy(p + BytesAt, frame.data.constData(), bytes);
    p[BytesAt + bytes] = frame.opt1;
    qToBigEndian<quint16>(frame.opt2, p + BytesAt + bytes + 1);
    return FixedBytes + bytes;
}

} // namespace

// ---------------------------------------------------------------- writer

TRawpackWriter::TRawpackWriter(QDataStream& stream)
    : m_stream(stream)
    , m_block(BlockBytes)
{
}

TRawpackWriter::~TRawpackWriter()
{
    flush();
}

void TRawpackWriter::write(NS_Pandrel::TBscanRawpack const& frame)
{
    size_t const size = FixedBytes + size_t(frame.data.size());
    // With 131060 bytes used, a 37-byte record does not fit in the 12 bytes left, so the block is
    // written out and the record starts at offset 0.
    if (size > m_block.size() - m_used)
        flush();
    // The block has just been flushed, so an overlong record still lands after every record
    // written before it.
    if (size > m_block.size()) // a record longer than a block goes alone
        frame >> m_stream;
    else
        m_used += encode(frame, m_block.data() + m_used);
}

void TRawpackWriter::writeOne(QDataStream& stream, NS_Pandrel::TBscanRawpack const& frame)
{
    char record[FixedBytes + FrameBytes];
    if (frame.data.size() > FrameBytes)
        frame >> stream;
    else
        stream.writeRawData(record, int(encode(frame, record)));
}

void TRawpackWriter::flush()
{
    if (m_used > 0)
        m_stream.writeRawData(m_block.data(), int(m_used));
    // The count is reset even when the write failed; the failure shows only in the stream's
    // status.
    m_used = 0;
}

// ---------------------------------------------------------------- reader

TRawpackReader::TRawpackReader(QDataStream& stream)
    : m_stream(stream)
    , m_block(BlockBytes)
{
}

TRawpackReader::~TRawpackReader() = default;

bool TRawpackReader::ensure(size_t count)
{
    if (m_end - m_at >= count)
        return true;
    if (m_inputEnded)
        return false;
    // Unread bytes move to the front so that a refill can use the whole rest of the block. count
    // must not exceed the block size, or readRawData gets no room, returns 0 and the input is
    // taken as ended.
    std::memmove(m_block.data(), m_block.data() + m_at, m_end - m_at);
    m_end -= m_at;
    m_at = 0;
    while (m_end < count) {
        int const got = m_stream.readRawData(m_block.data() + m_end, int(m_block.size() - m_end));
        if (got <= 0) {
            m_inputEnded = true;
            return false;
        }
        m_end += size_t(got);
    }
    return true;
}

bool TRawpackReader::skip(quint64 count)
{
    size_t const held = size_t(qMin<quint64>(count, m_end - m_at));
    m_at += held;
    count -= held;
    while (count > 0) {
        // Chunks of at most 2^30 bytes keep each length within an int.
        int const chunk = int(qMin<quint64>(count, 1u << 30));
        if (m_inputEnded || m_stream.skipRawData(chunk) != chunk) {
            m_inputEnded = true;
            return false;
        }
        count -= quint64(chunk);
    }
    return true;
}

TRawpackReader::EResult TRawpackReader::next(NS_Pandrel::TBscanRawpack& frame)
{
    // When not even one byte is left, the input ended cleanly between records.
    if (!ensure(1))
        return End;
    if (!ensure(DlcEnd))
        return CutShort;
    // The length code is checked before the count is read, so damage is found with only 22 bytes
    // at hand; m_at does not move, so later calls return Damaged again.
    qint32 const dlc = qFromBigEndian<qint32>(m_block.data() + m_at + 18);
    if (dlc < 0 || dlc > FrameBytes)
        return Damaged;
    if (!ensure(BytesAt))
        return CutShort;
    quint32 count = qFromBigEndian<quint32>(m_block.data() + m_at + 22);
    if (count == 0xFFFFFFFFu) // a null byte array
        count = 0;
    size_t const kept = qMin<size_t>(count, FrameBytes);
    // The record whole in the block, or (a count larger than a block) its
    // head and first bytes, the rest passed over.
    bool const whole = count <= m_block.size() - FixedBytes;
    if (!ensure(whole ? FixedBytes + count : BytesAt + kept))
        return CutShort;
    uchar const* p = reinterpret_cast<uchar const*>(m_block.data() + m_at);
    uchar head[BytesAt + FrameBytes];
    // The head is copied out first because skip and ensure move the block's contents, which would
    // leave p pointing at other bytes.
    if (!whole) {
        std::memcpy(head, p, BytesAt + kept);
        m_at += BytesAt + kept;
        if (!skip(count - kept) || !ensure(3))
            return CutShort;
        p = head;
    }
    uchar const* tail = whole ? p + BytesAt + count : reinterpret_cast<uchar const*>(m_block.data() + m_at);
    frame.id = qFromBigEndian<quint32>(p);
    frame.channel = p[4];
    frame.timestamp = qFromBigEndian<qint64>(p + 5);
    frame.direction = qFromBigEndian<qint32>(p + 13) != 0 ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    frame.extended = p[17] != 0;
    frame.dlc = dlc;
    // The 8-byte buffer is reused when it already has that size; with a count of 3, bytes 3 to 7
    // are set to 0.
    if (frame.data.size() != FrameBytes)
        frame.data = NS_Pandrel::TCANBytes(FrameBytes);
    std::memcpy(frame.data.data(), p + BytesAt, kept);
    std::memset(frame.data.data() + kept, 0, FrameBytes - kept);
    frame.opt1 = tail[0];
    frame.opt2 = qFromBigEndian<quint16>(tail + 1);
    m_at = size_t(tail + 3 - reinterpret_cast<uchar const*>(m_block.data()));
    // Skipped data bytes are counted as well, so the total follows the bytes passed in the input.
    m_consumed += qint64(FixedBytes) + qint64(count);
    return Record;
}

} // namespace N_Logging
} // namespace NS_CANDriver
