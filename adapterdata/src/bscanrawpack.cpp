/*
 * Converts CAN frame records between a binary QDataStream form, the text lines of the CSV, ASC and
 * QZT logs, and the lighter TCANFlyData form. Text lines are assembled in a TLineBuf and printed
 * with at most min(dlc, 8, data size) payload bytes. A byte vector is written as a 32-bit count
 * followed by its raw bytes, and it is always read back as exactly 8 bytes. Both loaders read
 * every field into locals first. They assign to the object only after all reads and the 0..8
 * length check succeed, so on failure the object is unchanged and the stream status says why.
 */
#include <pandrel/bscanrawpack.h>

#include "linebuf_p.h"

#include <QDataStream>
#include <QTextStream>

namespace NS_Pandrel {

using N_LineText::TLineBuf;

namespace {

constexpr int FrameBytes = 8;

// How many data bytes the line forms print: the length code, kept inside
// the 8 slots of a classic frame and inside the bytes the record holds.
int printedCount(TBscanRawpack const& frame)
{
    // A negative length code prints no bytes. A code above 8 is cut to 8, so a code of 12 prints 8
    // bytes.
    int n = frame.dlc < 0 ? 0 : frame.dlc;
    if (n > FrameBytes)
        n = FrameBytes;
    // The data may hold fewer bytes than the code claims, so this cap keeps csvLine and byteField
    // from reading past the vector: 3 stored bytes with dlc 8 print 3.
    if (n > frame.data.size())
        n = frame.data.size();
    return n;
}

void writeBytes(QDataStream& stream, TCANBytes const& bytes)
{
    // readBytes expects this exact layout: the count first, then the raw bytes with no padding.
    stream << quint32(bytes.size());
    stream.writeRawData(reinterpret_cast<char const*>(bytes.constData()), bytes.size());
}

// Reads a counted byte vector into exactly 8 bytes: extra bytes are skipped,
// missing ones are 0. The count is never trusted for an allocation; a count
// that runs past the end of the input leaves the stream at ReadPastEnd.
bool readBytes(QDataStream& stream, TCANBytes& bytes)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (count == 0xFFFFFFFFu) // a null byte array
        count = 0;
    bytes = TCANBytes(FrameBytes);
    // Only the first 8 bytes are stored. With a count of 12, kept is 8 and the loop below skips
    // the other 4.
    int const kept = count < quint32(FrameBytes) ? int(count) : FrameBytes;
    if (stream.readRawData(reinterpret_cast<char*>(bytes.data()), kept) != kept) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    // The result is never negative because kept is never larger than count.
    quint64 rest = count - quint32(kept);
    while (rest > 0) {
        // skipRawData takes an int, so a count near 4 GiB is skipped in pieces of at most 2^30
        // bytes.
        int const chunk = rest > (1u << 30) ? int(1u << 30) : int(rest);
        if (stream.skipRawData(chunk) != chunk) {
            stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        rest -= quint64(chunk);
    }
    return true;
}

// A length code outside 0..8 never comes from a writer of the suite; taking
// it would make every later reader of the record overrun its data.
bool checkDlc(QDataStream& stream, qint32 dlc)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    if (dlc < 0 || dlc > FrameBytes) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- TCANFlyData

TCANFlyData::TCANFlyData()
    : id(0)
    , extended(false)
    , channel(0)
    , data(FrameBytes, 0xFF)
    , dlc(FrameBytes)
{
}

TCANFlyData::TCANFlyData(TBscanRawpack const& frame)
    : id(frame.id)
    , extended(frame.extended)
    , channel(frame.channel)
    , data(frame.data)
    , dlc(frame.dlc)
{
}

TCANFlyData& TCANFlyData::operator=(TBscanRawpack const& frame)
{
    id = frame.id;
    extended = frame.extended;
    channel = frame.channel;
    data = frame.data;
    dlc = frame.dlc;
    return *this;
}

void TCANFlyData::save(QDataStream& stream) const
{
    // load reads the fields back in this order: id, extended, channel, bytes, dlc. The order is
    // not the same as the full record's binary layout.
    stream << qint32(id) << extended << qint8(channel);
    writeBytes(stream, data);
    stream << dlc;
}

void TCANFlyData::load(QDataStream& stream)
{
    qint32 rid = 0;
    bool rext = false;
    qint8 rch = 0;
    TCANBytes rdata;
    qint32 rdlc = 0;
    stream >> rid >> rext >> rch;
    // On a short or corrupt stream the method returns here, before any member has been touched.
    if (stream.status() != QDataStream::Ok || !readBytes(stream, rdata))
        return;
    stream >> rdlc;
    if (!checkDlc(stream, rdlc))
        return;
    id = quint32(rid);
    extended = rext;
    channel = quint8(rch);
    data = rdata;
    dlc = rdlc;
}

// -------------------------------------------------------------- TBscanRawpack

TBscanRawpack::TBscanRawpack()
    : id(0)
    , channel(0)
    , timestamp(0)
    , direction(CANMSG_DRCT_RX)
    , extended(false)
    , data(FrameBytes)
    , dlc(FrameBytes)
    , opt1(0)
    , opt2(0)
{
}

TBscanRawpack::TBscanRawpack(ECANMsgDrct drct, TCANFlyData const& fly)
    : id(fly.id)
    , channel(fly.channel)
    , timestamp(0)
    , direction(drct)
    , extended(fly.extended)
    , data(fly.data)
    , dlc(fly.dlc)
    , opt1(0)
    , opt2(0)
{
}

TCANBytes TBscanRawpack::getData() const
{
    // Data records return their payload cut to dlc; records of any other kind return all stored
    // bytes. left clamps the count to 0..size, so a data vector shorter than dlc comes back whole.
    if (kind() == RAWPACK_DATA)
        return data.left(dlc);
    return data;
}

QString TBscanRawpack::headText()
{
    // The header is built once, on the first call. It has the fixed columns, one column for each
    // of byte slots 0..7, then OPT1 and OPT2, and it matches csvLine's column count.
    static QString const head = [] {
        QString text = QStringLiteral("ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,");
        for (int i = 0; i < FrameBytes; ++i)
            text += QString::number(i) + QLatin1Char(',');
        text += QStringLiteral("OPT1,OPT2\n");
        return text;
    }();
    return head;
}

QString TBscanRawpack::logBitRateText(unsigned a, unsigned b)
{
    TLineBuf line;
    line.udec(a);
    line.put(',');
    line.udec(b);
    line.put('\n');
    return line.toString();
}

namespace {

// The comma-separated line, line feed included.
void csvLine(TLineBuf& line, TBscanRawpack const& f)
{
    line.text("0x");
    // The id is printed in upper-case hex with at least 8 digits when extended and 3 when
    // standard, so standard id 0x7E0 prints as 0x7E0 and extended id 0x1 as 0x00000001.
    line.number(f.id, 16, true, f.extended ? 8 : 3);
    line.text(f.extended ? ",ex," : ",st,");
    line.udec(quint64(f.timestamp));
    line.put(',');
    // Channels are stored 0-based and printed 1-based, so channel 0 appears as 1.
    line.udec(f.channel + 1u);
    line.text(f.direction != CANMSG_DRCT_RX ? ",Tx," : ",Rx,");
    line.sdec(f.dlc);
    line.put(',');
    int const n = printedCount(f);
    for (int i = 0; i < n; ++i) {
        line.hex2(f.data[i], true);
        line.put(',');
    }
    // Unused byte slots still get their commas, which keeps every line at the header's column
    // count: 3 printed bytes are followed by 5 empty columns.
    line.repeat(',', FrameBytes - n);
    line.udec(f.opt1);
    line.put(',');
    line.udec(f.opt2);
    line.put('\n');
}

// The ASC line without line end.
void ascLine(TLineBuf& line, TBscanRawpack const& f)
{
    line.ascLead(f.timestamp, f.channel + 1);
    line.put(' ');
    line.number(f.id, 16, true);
    if (f.extended)
        line.put('x');
    line.text(f.direction != CANMSG_DRCT_RX ? " Tx d " : " Rx d ");
    line.sdec(f.dlc);
    line.put(' ');
    line.byteField(f.data.constData(), printedCount(f));
}

void appendLine(QByteArray& out, TLineBuf const& line)
{
    QLatin1String const text = line.view();
    out.append(text.data(), text.size());
}

} // namespace

QTextStream& TBscanRawpack::operator>>(QTextStream& stream) const
{
    TLineBuf line;
    csvLine(line, *this);
    // The buffer's view is streamed directly, so no QString is built for the line.
    stream << line.view();
    return stream;
}

void TBscanRawpack::appendCSVLine(QByteArray& out) const
{
    TLineBuf line;
    csvLine(line, *this);
    appendLine(out, line);
}

QString TBscanRawpack::formatToQZTFormat(qint64 start) const
{
    TLineBuf line;
    line.qztLead(timestamp, start, channel + 1);
    line.put(' ');
    int const at = line.mark();
    line.number(id, 16, false);
    // The lower-case hex id is right-aligned in 8 columns, so 7e0 becomes five blanks followed by
    // 7e0.
    line.pad(at, 8, TLineBuf::AlignRight);
    line.text(extended ? "x " : "s ");
    line.text(direction != CANMSG_DRCT_RX ? "tx " : "rx ");
    line.sdec(dlc);
    line.text(", ");
    line.byteField(data.constData(), printedCount(*this));
    line.text(" ,");
    line.hex2(opt1, false);
    line.put(' ');
    // Only the low byte of opt2 appears in this format.
    line.hex2(quint8(opt2 & 0xFF), false);
    return line.toString();
}

QString TBscanRawpack::formatToASCFormat() const
{
    TLineBuf line;
    ascLine(line, *this);
    return line.toString();
}

void TBscanRawpack::appendASCLine(QByteArray& out) const
{
    TLineBuf line;
    ascLine(line, *this);
    line.put('\n');
    appendLine(out, line);
}

QDataStream& TBscanRawpack::operator>>(QDataStream& stream) const
{
    // operator<< reads the fields back in this order. Here dlc comes before the byte vector, so a
    // corrupt length code is caught before any bytes are read.
    stream << qint32(id) << qint8(channel) << timestamp << qint32(direction) << extended << dlc;
    writeBytes(stream, data);
    stream << qint8(opt1) << qint16(opt2);
    return stream;
}

QDataStream& TBscanRawpack::operator<<(QDataStream& stream)
{
    qint32 rid = 0;
    qint8 rch = 0;
    qint64 rts = 0;
    qint32 rdir = 0;
    bool rext = false;
    qint32 rdlc = 0;
    TCANBytes rdata;
    qint8 ro1 = 0;
    qint16 ro2 = 0;
    stream >> rid >> rch >> rts >> rdir >> rext >> rdlc;
    // If the length code fails its check, the byte vector is never read and the record is left
    // unchanged.
    if (!checkDlc(stream, rdlc) || !readBytes(stream, rdata))
        return stream;
    stream >> ro1 >> ro2;
    if (stream.status() != QDataStream::Ok)
        return stream;
    id = quint32(rid);
    channel = quint8(rch);
    timestamp = rts;
    // Any nonzero direction value is read back as transmit.
    direction = rdir != 0 ? CANMSG_DRCT_TX : CANMSG_DRCT_RX;
    extended = rext;
    dlc = rdlc;
    data = rdata;
    opt1 = quint8(ro1);
    opt2 = quint16(ro2);
    return stream;
}

bool TBscanRawpack::operator==(TBscanRawpack const& other) const
{
    // The data vectors are compared in full, including stored bytes beyond dlc.
    return id == other.id && channel == other.channel && timestamp == other.timestamp && direction == other.direction &&
           extended == other.extended && data == other.data && dlc == other.dlc && opt1 == other.opt1 &&
           opt2 == other.opt2;
}

} // namespace NS_Pandrel
