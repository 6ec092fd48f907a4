/*
 * Turns the adapter's raw frame records into error, controller-status and bus-statistics records,
 * and formats each record as a QZT, ASC or plain text line through TLineBuf. It also packs error
 * and statistics records back into raw frames. Every decoder reads payload bytes through byteAt,
 * so a short payload yields zeros for the missing bytes. The statistics decoder and the packed
 * encoder use one bit layout, spread over the frame id, the eight data bytes and the length code.
 * A packed record therefore decodes back to itself within its field widths. Channels are stored
 * zero-based and printed one-based.
 */
#include <pandrel/bscaninfo.h>

#include "businfo_p.h"
#include "linebuf_p.h"

namespace NS_Pandrel {

using N_LineText::TLineBuf;

namespace {

// Byte i of a record's payload; 0 past the end of a short payload.
unsigned char byteAt(TBscanRawpack const& frame, int i)
{
    // Negative indices read as 0 too.
    return i >= 0 && i < frame.data.size() ? frame.data[i] : 0;
}

quint8 bit(unsigned value, int n)
{
    return quint8((value >> n) & 1u);
}

char const* lecName(quint8 code)
{
    // Codes 1 to 6 have names. Code 0, 7 and any larger code all print as "invalid".
    switch (code) {
    case 1: return "stuff";
    case 2: return "format";
    case 3: return "noack";
    case 4: return "bit0";
    case 5: return "bit1";
    case 6: return "crc";
    default: return "invalid";
    }
}

// Error capture byte of the ASC error line for a last-error code.
unsigned char eccOf(quint8 lec, qint32 direction)
{
    unsigned char ecc;
    // Stuff maps to 0x8A, format to 0x4A, and both bit errors to 0x0A. Every other code, crc and
    // noack included, maps to 0xCA. Only direction 1 adds 0x20; for example, lec 2 on direction 1
    // gives 0x6A.
    switch (lec) {
    case 1: ecc = 0x8A; break;
    case 2: ecc = 0x4A; break;
    case 4:
    case 5: ecc = 0x0A; break;
    default: ecc = 0xCA; break;
    }
    if (direction == 1)
        ecc |= 0x20;
    return ecc;
}

// The statistics fields shared by the QZT and display lines, from " srx=".
void putStatistics(TLineBuf& line, RBscanBusinfoChannel const& info)
{
    // Both the QZT and the textual statistics lines use this text after their own prefixes, so
    // changing it changes both. The line ends with a space, the load as a plain number and a
    // percent sign.
    line.text(" srx=");
    line.sdecLeft(info.srx, 5);
    line.text(" stx=");
    line.sdecLeft(info.stx, 5);
    line.text(" erx=");
    line.sdecLeft(info.erx, 5);
    line.text(" etx=");
    line.sdecLeft(info.etx, 5);
    line.text(" err=");
    line.sdecLeft(info.err, 5);
    line.text(" rec=");
    line.sdecLeft(info.rec, 3);
    line.text(" tec=");
    line.sdecLeft(info.tec, 3);
    line.text(" ep=");
    line.udec(info.ep);
    line.text(" bo=");
    line.udec(info.bo);
    line.put(' ');
    line.sdec(info.load);
    line.put('%');
}

} // namespace

// -------------------------------------------------------------- RBscanErrpack

RBscanErrpack::RBscanErrpack()
    : direction(0)
    , channel(0)
    , bo(0)
    , ep(0)
    , lec(0)
    , tec(0)
    , rec(0)
    , extra6(0)
    , extra7(0)
    , timestamp(0)
{
}

RBscanErrpack::RBscanErrpack(TBscanRawpack const& frame)
    : RBscanErrpack()
{
    // Layout read here: byte 0 bit 7 is the direction. Byte 1 holds bo in bit 7, ep in bit 6 and
    // lec in bits 0 to 2. Bytes 2 and 3 are tec and rec, and bytes 6 and 7 are kept raw. Bytes 4
    // and 5 are not read. For example, byte 1 = 0xC3 gives bo 1, ep 1 and lec 3 ("noack").
    unsigned const b1 = byteAt(frame, 1);
    direction = bit(byteAt(frame, 0), 7);
    channel = frame.channel;
    bo = bit(b1, 7);
    ep = bit(b1, 6);
    lec = quint8(b1 & 0x07u);
    tec = byteAt(frame, 2);
    rec = byteAt(frame, 3);
    extra6 = byteAt(frame, 6);
    extra7 = byteAt(frame, 7);
    timestamp = frame.timestamp;
}

QString RBscanErrpack::getLECTextual(quint8 code)
{
    return QLatin1String(lecName(code));
}

QString RBscanErrpack::formatToQZTFormat(qint64 start) const
{
    TLineBuf line;
    // The channel is shown one-based, so channel 0 prints as 1. Any direction other than 0 prints
    // as "tx".
    line.qztLead(timestamp, start, qint64(channel) + 1);
    line.text("     error ");
    line.text(direction != 0 ? "tx " : "rx ");
    int const at = line.mark();
    line.text(lecName(lec));
    line.pad(at, 6, TLineBuf::AlignRight);
    line.text(" rec=");
    line.sdecLeft(rec, 3);
    line.text(" tec=");
    line.sdecLeft(tec, 3);
    line.text(ep ? " ep=1" : " ep=0");
    line.text(bo ? " bo=1" : " bo=0");
    return line.toString();
}

QString RBscanErrpack::formatToASCFormat() const
{
    TLineBuf line;
    line.ascLead(timestamp, qint64(channel) + 1);
    line.text(" ErrorFrame ECC: ");
    // The ECC depends on lec and on whether direction is exactly 1; the other formats test only
    // for nonzero.
    line.number(eccOf(lec, direction), 2, true, 8);
    return line.toString();
}

QString RBscanErrpack::formatToTextual() const
{
    TLineBuf line;
    line.text(direction != 0 ? "Tx [ch:" : "Rx [ch:");
    line.sdec(qint64(channel) + 1);
    line.text(",lec=");
    line.udec(lec);
    line.text(bo ? "] bo=1" : "] bo=0");
    line.text(ep ? " ep=1" : " ep=0");
    line.text(" rec=");
    line.sdecLeft(rec, 3);
    line.text(" tec=");
    line.sdecLeft(tec, 3);
    return line.toString();
}

// Writes bytes 0 to 3 in the layout the decoding constructor reads. Here only direction 1 sets bit
// 7. For example, bo 1, ep 0 and lec 6 give byte 1 = 0x86. extra6 and extra7 are not written.
TBscanRawpack::TBscanRawpack(RBscanErrpack const& error)
    : TBscanRawpack()
{
    id = BSCAN_ID_ERROR;
    channel = quint8(error.channel);
    timestamp = error.timestamp;
    data[0] = error.direction == 1 ? 0x80 : 0x00;
    data[1] = quint8((error.bo ? 0x80 : 0) | (error.ep ? 0x40 : 0) | (error.lec & 0x07));
    data[2] = error.tec;
    data[3] = error.rec;
}

// ----------------------------------------------------------------- TCANstatus

TCANstatus::TCANstatus()
    : channel(0)
    , bo(0)
    , flag2(0)
    , ep(0)
    , sy(0)
    , lec(0)
    , b1bit7(0)
    , flag7(0)
    , b1bit6(0)
    , b1low(0)
    , tec(0)
    , rec(0)
    , timestamp(0)
    , valid(false)
{
}

TCANstatus::TCANstatus(TBscanRawpack const& frame, int index)
    : TCANstatus()
{
    fresh(frame, index);
}

void TCANstatus::fresh(TBscanRawpack const& frame, int index)
{
    // Two groups of four bytes; any other index finds no valid group.
    bool const known = index == 0 || index == 1;
    // Index 0 reads bytes 0 to 3 and index 1 reads bytes 4 to 7. Any other index reads b0 as 0, so
    // the status comes out invalid, but channel still takes the index.
    int const base = known ? index * 4 : 0;
    unsigned const b0 = known ? byteAt(frame, base) : 0;
    channel = quint8(index);
    // Bit 0 of the group's first byte marks the group valid. When it is clear, no other byte of
    // the group is read.
    valid = bit(b0, 0) != 0;
    if (valid) {
        unsigned const b1 = byteAt(frame, base + 1);
        bo = bit(b0, 7);
        ep = bit(b0, 6);
        sy = bit(b0, 4);
        b1bit7 = bit(b1, 7);
        b1bit6 = bit(b1, 6);
        b1low = quint8(b1 & 0x3Fu);
        tec = byteAt(frame, base + 2);
        rec = byteAt(frame, base + 3);
    } else {
        // reset keeps the channel and valid flag that were just set, so they must be assigned
        // before this call.
        reset();
    }
    // Assigned after the reset, which would zero it, so an invalid status still carries the
    // frame's time.
    timestamp = frame.timestamp;
}

void TCANstatus::reset()
{
    // A fresh default record clears every field. Only the channel and valid flag survive, which
    // keeps an invalid slot tied to its channel.
    quint8 const keptChannel = channel;
    bool const keptValid = valid;
    *this = TCANstatus();
    channel = keptChannel;
    valid = keptValid;
}

QString TCANstatus::formatToTextual() const
{
    TLineBuf line;
    line.text("CH=");
    line.udec(channel + 1u);
    line.text(" LEC=");
    line.udec(lec);
    line.text(" BO=");
    line.udec(bo);
    line.text(" EP=");
    line.udec(ep);
    line.text(" SY=");
    line.udec(sy);
    line.text(" REC=");
    line.sdecLeft(rec, 3);
    line.text(" TEC=");
    line.sdecLeft(tec, 3);
    return line.toString();
}

// -------------------------------------------------------------- RCANCstsEvent

RCANCstsEvent::RCANCstsEvent()
    : statuses(2)
{
}

RCANCstsEvent::RCANCstsEvent(TBscanRawpack const& frame)
    : statuses(2)
{
    // Slot i is decoded from group i, so statuses[0] reads bytes 0 to 3 and statuses[1] reads
    // bytes 4 to 7.
    statuses[0].fresh(frame, 0);
    statuses[1].fresh(frame, 1);
}

// ------------------------------------------------------- RBscanBusinfoChannel

RBscanBusinfoChannel::RBscanBusinfoChannel()
    : srx(0)
    , erx(0)
    , stx(0)
    , etx(0)
    , err(0)
    , load(0)
    , channel(0)
    , bo(0)
    , ep(0)
    , rec(0)
    , tec(0)
    , timestamp(0)
{
}

RBscanBusinfoChannel::RBscanBusinfoChannel(TBscanRawpack const& frame)
    : RBscanBusinfoChannel()
{
    // The frame id carries packed fields. Bits 16 to 23 hold the load and bits 8 to 15 hold tec.
    // Bits 7 and 6 hold bo and ep. rec is split: its low nibble is in id bits 24 to 27 and its
    // high nibble in bits 0 to 3.
    quint32 const word = frame.id;
    // Each counter has 14 bits, little-endian in a byte pair. For example, bytes 0x34 and 0xC2
    // give srx = 0x34 | 0x02 << 8 = 564.
    auto counter = [&frame](int low) { return qint32(byteAt(frame, low) | ((byteAt(frame, low + 1) & 0x3Fu) << 8)); };
    // The top two bits of each pair's high byte belong to err. In the example above, 0xC2 gives 3.
    auto errPair = [&frame](int high) { return unsigned(byteAt(frame, high)) >> 6; };

    channel = frame.channel;
    timestamp = frame.timestamp;
    load = qint32((word >> 16) & 0xFFu);
    tec = quint8((word >> 8) & 0xFFu);
    bo = bit(word, 7);
    ep = bit(word, 6);
    rec = quint8(((word >> 24) & 0x0Fu) | ((word & 0x0Fu) << 4));
    srx = counter(0);
    erx = counter(2);
    stx = counter(4);
    etx = counter(6);
    // err collects bits 0 to 7 from the high bytes 1, 3, 5 and 7, two bits each. Bits 8 and 9 come
    // from id bits 4 and 5, bit 10 from id bit 28, and bits 11 to 13 from the length code.
    unsigned e = errPair(1) | (errPair(3) << 2) | (errPair(5) << 4) | (errPair(7) << 6);
    e |= ((word >> 4) & 0x03u) << 8;
    e |= ((word >> 28) & 0x01u) << 10;
    // A length code of 8 or more, or a negative one, adds nothing to err.
    if (frame.dlc >= 0 && frame.dlc < 8)
        e |= unsigned(frame.dlc) << 11;
    err = qint32(e);
}

QString RBscanBusinfoChannel::formatToQZTFormat(qint64 start) const
{
    TLineBuf line;
    line.qztLead(timestamp, start, qint64(channel) + 1);
    line.text(" statistics");
    putStatistics(line, *this);
    return line.toString();
}

QString RBscanBusinfoChannel::formatToTextual() const
{
    TLineBuf line;
    line.sdec(qint64(channel) + 1);
    line.put(' ');
    putStatistics(line, *this);
    return line.toString();
}

QString RBscanBusinfoChannel::formatToASCFormat() const
{
    TLineBuf line;
    line.ascLead(timestamp, qint64(channel) + 1);
    line.text(" Statistic: D ");
    // The sums are taken in 64 bits, so two large counters cannot overflow a 32-bit int.
    line.sdec(qint64(srx) + stx);
    line.text(" R 0 XD ");
    line.sdec(qint64(erx) + etx);
    line.text(" XR 0 E ");
    line.sdec(err);
    line.text(" O 0 B ");
    line.sdec(load);
    // The load is a whole number; ".00" is appended as text.
    line.text(".00%");
    return line.toString();
}

void encodeBusinfoSummary(RBscanBusinfoChannel const& info, unsigned char* out)
{
    unsigned const err = unsigned(info.err);
    unsigned const sum = unsigned(info.srx) + unsigned(info.erx) + unsigned(info.stx) + unsigned(info.etx);
    // Byte 0 holds err bits 0 to 5 above two state bits. bo sets 0x02 and takes precedence over
    // ep, which sets 0x01. For example, err 0x45 with only ep gives 0x15 in byte 0 and 0x01 in
    // byte 1.
    out[0] = quint8(((err << 2) & 0xFCu) | (info.bo ? 0x02u : (info.ep ? 0x01u : 0u)));
    out[1] = quint8(err >> 6);
    out[2] = info.rec;
    out[3] = info.tec;
    out[4] = quint8(info.load);
    out[5] = 0;
    // Bytes 6 and 7 hold the low 16 bits of the sum of all four counters, low byte first.
    out[6] = quint8(sum & 0xFFu);
    out[7] = quint8((sum >> 8) & 0xFFu);
}

TBscanRawpack::TBscanRawpack(RBscanBusinfoChannel const& info, EBscanBusinfoToRawpackFormat format)
    : TBscanRawpack()
{
    channel = quint8(info.channel);
    timestamp = info.timestamp;
    // Any format other than packed yields the eight-byte summary, and the id stays without the
    // packed fields.
    if (format != BUSINFO_FORMAT_PACKED) {
        id = BSCAN_ID_BUSINFO;
        encodeBusinfoSummary(info, data.data());
        return;
    }
    unsigned const err = unsigned(info.err);
    unsigned const rec = info.rec;
    // Places each field where the decoding constructor reads it. err bit 10 goes to id bit 28, and
    // err bits 8 and 9 go to id bits 4 and 5. rec's nibbles go to bits 24 to 27 and 0 to 3. The
    // load's low 8 bits go to bits 16 to 23.
    id = BSCAN_ID_BUSINFO | (((err >> 10) & 0x01u) << 28) | ((rec & 0x0Fu) << 24) |
         ((unsigned(info.load) & 0xFFu) << 16) | (unsigned(info.tec) << 8) | (info.bo ? 0x80u : 0u) |
         (info.ep ? 0x40u : 0u) | (((err >> 8) & 0x03u) << 4) | (rec >> 4);
    // Each counter keeps 14 bits, and higher bits are dropped. errShift places err bit pairs 0-1,
    // 2-3, 4-5 and 6-7 in the high bytes 1, 3, 5 and 7.
    auto counter = [this, err](int low, unsigned value, int errShift) {
        data[low] = quint8(value & 0xFFu);
        data[low + 1] = quint8(((value >> 8) & 0x3Fu) | (((err >> errShift) & 0x03u) << 6));
    };
    counter(0, unsigned(info.srx), 0);
    counter(2, unsigned(info.erx), 2);
    counter(4, unsigned(info.stx), 4);
    counter(6, unsigned(info.etx), 6);
    // err bits 11 to 13 travel in the length code, so the frame's dlc ranges from 0 to 7 here.
    dlc = qint32((err >> 11) & 0x07u);
}

// ------------------------------------------------------- RBscanBustracing(All)

RBscanBustracing::RBscanBustracing()
{
    // The constructor and clear share one reset, so a new record and a cleared one are equal and
    // invalid.
    clear();
}

void RBscanBustracing::clear()
{
    stdCount1 = 0;
    stdBytes1 = 0;
    extCount1 = 0;
    extBytes1 = 0;
    misc1a = 0;
    misc1b = 0;
    stdCount2 = 0;
    stdBytes2 = 0;
    extCount2 = 0;
    extBytes2 = 0;
    misc2a = 0;
    misc2b = 0;
    load = 0;
    valid = false;
}

// Two channel entries, each starting cleared by its own constructor.
RBscanBustracingAll::RBscanBustracingAll()
    : channels(2)
    , head(0)
    , tick(0)
{
}

void RBscanBustracingAll::clear()
{
    // The number of channel entries is kept; only their contents are reset.
    for (RBscanBustracing& entry : channels)
        entry.clear();
    head = 0;
    tick = 0;
}

} // namespace NS_Pandrel
