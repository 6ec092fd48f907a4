#pragma once

// One CAN frame as it travels through the suite: from the adapter's receive
// path through the communication core to the views and the log writers, and
// back from log files. Besides data frames, the same record carries the
// adapter's bus information under reserved identifier words (see
// EBscanRawpackKind); bscaninfo.h decodes those payloads.

#include <pandrel/canbytes.h>
#include <pandrel/pandrel_global.h>

#include <QString>

class QDataStream;
class QTextStream;

namespace NS_Pandrel {

class RBscanErrpack;
class RBscanBusinfoChannel;

// Direction of a frame: 0 received, any other value transmitted.
enum ECANMsgDrct : qint32 {
    CANMSG_DRCT_RX = 0,
    CANMSG_DRCT_TX = 1,
};

// How bus statistics are packed into a frame record: the adapter's own packed
// layout, or the summary layout handed to bus-information listeners (any
// value other than 0 selects the summary).
enum EBscanBusinfoToRawpackFormat : qint32 {
    BUSINFO_FORMAT_PACKED = 0,
    BUSINFO_FORMAT_SUMMARY = 1,
};

// What a frame record carries, told by the top three bits of its identifier
// word: 100 bus statistics, 110 controller status, 111 error frame; every
// other pattern is an ordinary data frame.
enum EBscanRawpackKind {
    RAWPACK_DATA,
    RAWPACK_BUSINFO,
    RAWPACK_CSTS,
    RAWPACK_ERROR,
};

constexpr quint32 BSCAN_ID_BUSINFO = 0x80000000u;
constexpr quint32 BSCAN_ID_CSTS = 0xC0000000u;
constexpr quint32 BSCAN_ID_ERROR = 0xE0000000u;

class TBscanRawpack;

// A frame without time and direction.
class PANDREL_EXPORT TCANFlyData
{
public:
    TCANFlyData();
    explicit TCANFlyData(TBscanRawpack const& frame);
    TCANFlyData& operator=(TBscanRawpack const& frame);

    void save(QDataStream& stream) const;
    // Reads what save() wrote. On short or damaged input the stream's status
    // tells why and the fly data keeps its former content.
    void load(QDataStream& stream);

    quint32 id;
    bool extended;
    quint8 channel;
    TCANBytes data;
    qint32 dlc;
};

class PANDREL_EXPORT TBscanRawpack
{
public:
    TBscanRawpack();
    TBscanRawpack(ECANMsgDrct direction, TCANFlyData const& fly);
    explicit TBscanRawpack(RBscanErrpack const& error);
    TBscanRawpack(RBscanBusinfoChannel const& info, EBscanBusinfoToRawpackFormat format);

    static EBscanRawpackKind kindOf(quint32 id)
    {
        switch (id >> 29) {
        case 4: return RAWPACK_BUSINFO;
        case 6: return RAWPACK_CSTS;
        case 7: return RAWPACK_ERROR;
        default: return RAWPACK_DATA;
        }
    }
    EBscanRawpackKind kind() const { return kindOf(id); }

    // A data frame's first dlc bytes; the full payload of a reserved record.
    TCANBytes getData() const;

    // Column header and bit-rate line of the per-identifier text log.
    static QString headText();
    static QString logBitRateText(unsigned a, unsigned b);

    // Writes one comma-separated text line, line feed included.
    QTextStream& operator>>(QTextStream& stream) const;
    // One QZT log line without line end. The time is written relative to
    // `start`, or absolute when `start` is negative.
    QString formatToQZTFormat(qint64 start) const;
    // One ASC log line without line end.
    QString formatToASCFormat() const;
    // The comma-separated and the ASC line as bytes (ASCII) appended to
    // `out`, line feed included.
    void appendCSVLine(QByteArray& out) const;
    void appendASCLine(QByteArray& out) const;

    // Writes the record to a data stream.
    QDataStream& operator>>(QDataStream& stream) const;
    // Reads a record written by operator>>. On short or damaged input the
    // stream's status tells why (ReadPastEnd, ReadCorruptData) and the record
    // keeps its former content.
    QDataStream& operator<<(QDataStream& stream);

    bool operator==(TBscanRawpack const& other) const;
    bool operator!=(TBscanRawpack const& other) const { return !(*this == other); }

    quint32 id;
    quint8 channel;
    qint64 timestamp;
    ECANMsgDrct direction;
    bool extended;
    TCANBytes data;
    qint32 dlc;
    quint8 opt1;
    quint16 opt2;
};

} // namespace NS_Pandrel

Q_DECLARE_TYPEINFO(NS_Pandrel::TBscanRawpack, Q_MOVABLE_TYPE);
