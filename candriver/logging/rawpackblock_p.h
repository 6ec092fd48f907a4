#pragma once

// The frame records of the own binary logs (.qzb and the per-identifier
// binary log) in blocks: the same bytes as TBscanRawpack's data-stream form,
// written and read a block at a time instead of field by field.
//
// A record, big-endian: identifier word 4, channel 1, time stamp 8,
// direction 4, extended 1, length code 4, byte count 4, the bytes, OPT1 1,
// OPT2 2 (37 bytes with the usual 8 data bytes).

#include <QDataStream>

#include <vector>

namespace NS_Pandrel {
class TBscanRawpack;
}

namespace NS_CANDriver {
namespace N_Logging {

// Collects records and hands them to the stream a block at a time; the
// stream's status tells a failed write. flush() before the stream is checked.
class TRawpackWriter
{
public:
    explicit TRawpackWriter(QDataStream& stream);
    ~TRawpackWriter();

    void write(NS_Pandrel::TBscanRawpack const& frame);
    void flush();

    // One record straight to the stream, without a block.
    static void writeOne(QDataStream& stream, NS_Pandrel::TBscanRawpack const& frame);

private:
    QDataStream& m_stream;
    std::vector<char> m_block;
    size_t m_used = 0;
};

// Reads records from where the stream stands to its end, a block at a time.
// Each record is checked as TBscanRawpack's stream form checks it: a length
// code outside 0..8 is damage, input that ends inside a record is a cut.
// No byte count sizes an allocation; a frame always gets 8 data bytes (more
// are passed over, missing ones are 0). `frame` changes only with Record.
class TRawpackReader
{
public:
    enum EResult {
        Record,   // `frame` holds the next record
        End,      // the input ended after a whole record
        CutShort, // the input ended inside a record
        Damaged,  // a record is damaged; nothing after it is read
    };

    // The smallest record: one without data bytes.
    static constexpr qint64 MinRecordBytes = 29;

    explicit TRawpackReader(QDataStream& stream);
    ~TRawpackReader();

    EResult next(NS_Pandrel::TBscanRawpack& frame);
    // The bytes of the records read so far, the last one included.
    qint64 consumed() const { return m_consumed; }

private:
    // Makes at least `count` bytes available at m_at; false when the input
    // ends first.
    bool ensure(size_t count);
    // Passes over `count` bytes; false when the input ends first.
    bool skip(quint64 count);

    QDataStream& m_stream;
    std::vector<char> m_block;
    size_t m_at = 0;
    size_t m_end = 0;
    bool m_inputEnded = false;
    qint64 m_consumed = 0;
};

} // namespace N_Logging
} // namespace NS_CANDriver
