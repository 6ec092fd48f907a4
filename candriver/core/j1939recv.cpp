/*
 * Reassembles J1939 transport-protocol messages that span several packets. TMulPackRecv matches
 * frames by composed keys for the announcement and the data. TMulPackRecv_pgn matches them by
 * source address, channel, direction and the TP.CM or TP.DT PGN. Both share RMulPackRecvSteps: an
 * announcement for the receiver's PGN resets the buffer, each data packet is stored at the place
 * its sequence number gives, and the last packet makes retvData return true. After that, total()
 * yields the message cut to the announced size. For a received, non-global announcement with a
 * transmitter given, the receiver answers with CTS grants and an end-of-message acknowledgement.
 */
#include <bexwall/j1939transport.h>

#include <bexwall/canidkey.h>
#include <bexwall/pdunit.h>

#include <algorithm>
#include <cstring>

namespace NS_CANDriver {
namespace N_j1939 {

namespace {

// The frame's data bytes when there are exactly 8 of them, else null.
unsigned char const* eightBytes(NS_Pandrel::TBscanRawpack const& frame)
{
    // The dlc is clamped to 0 and to the stored byte count; anything but exactly 8 is ignored.
    int const n = std::min(std::max(frame.dlc, 0), frame.data.size());
    return n == 8 ? frame.data.constData() : nullptr;
}

unsigned int pgnOf(unsigned char const* d)
{
    // The PGN occupies bytes 5–7, least significant first.
    return d[5] | unsigned(d[6]) << 8 | unsigned(d[7]) << 16;
}

void sendControl(TCANTransmitter* tx, NS_Pandrel::TBscanRawpack const& frame, unsigned char control, unsigned char b1,
                 unsigned char b2, unsigned char b3, unsigned char b4, unsigned int pgn)
{
    QVector<unsigned char> const bytes{control,
                                       b1,
                                       b2,
                                       b3,
                                       b4,
                                       static_cast<unsigned char>(pgn),
                                       static_cast<unsigned char>(pgn >> 8),
                                       static_cast<unsigned char>(pgn >> 16)};
    // Control frames are sent extended on the frame's own channel, to the id tpReplyId derives
    // from the frame's id.
    tx->transmit(RTrsMsg(true, tpReplyId(frame.id), frame.channel, bytes));
}

void appendPacket(QByteArray& buffer, int keep, unsigned char const* bytes)
{
    // Everything past keep is dropped first, so a repeated packet takes its old place and discards
    // the ones after it.
    buffer.truncate(keep);
    buffer.append(reinterpret_cast<char const*>(bytes), TP_BYTES_PER_PACKET);
}

void appendPacket(QVector<unsigned char>& buffer, int keep, unsigned char const* bytes)
{
    buffer.resize(keep);
    buffer.append(bytes[0]);
    for (int i = 1; i < TP_BYTES_PER_PACKET; ++i)
        buffer.append(bytes[i]);
}

} // namespace

// The reassembly both receivers share; they differ only in how they pick
// their frames.
template <class TRecv>
struct RMulPackRecvSteps
{
    // An announcement (request to send or broadcast) for the receiver's PGN.
    // Checked whole before anything is stored, so a bad one in the middle of
    // a transfer leaves that transfer alone. Returns whether it was taken.
    static bool declaration(TRecv& r, NS_Pandrel::TBscanRawpack const& frame, unsigned char const* d,
                            TCANTransmitter* tx)
    {
        unsigned int announced = 0;
        if (!TPDUnit::numOfMulPDUnit(d, 8, announced) || announced != r.pgn)
            return false;
        // The size is in bytes 1–2, least significant first. The packet count in byte 3 must equal
        // tpPacketCount(size).
        int const size = d[1] | d[2] << 8;
        int const count = d[3];
        if (count != tpPacketCount(size) || size < TP_MIN_SIZE || size > TP_MAX_SIZE)
            return false;

        r.packetCount = count;
        r.totalSize = size;
        r.nextSeq = 1;
        r.buffer.clear();
        r.buffer.reserve(count * TP_BYTES_PER_PACKET);
        // A PS byte of 0xFF is a global destination, so no CTS is sent and the packets are just
        // collected.
        bool const psGlobal = ((frame.id >> 8) & 0xFFu) == 0xFFu;
        if (frame.direction == NS_Pandrel::CANMSG_DRCT_RX && !psGlobal && tx) {
            r.ctsSent = true;
            r.maxPerCts = d[4];
            // The first grant is min(count, byte 4). For example, 10 packets with byte 4 at 4
            // grants packets 1–4.
            r.windowEnd = std::min(count, r.maxPerCts);
            sendControl(tx, frame, TPCM_CTS, static_cast<unsigned char>(r.windowEnd), 1, 0xFF, 0xFF, announced);
        } else {
            r.ctsSent = false;
        }
        return true;
    }

    // A peer's abort for the receiver's PGN ends the transfer in progress.
    static void abort(TRecv& r, unsigned char const* d)
    {
        if (d[0] == TPCM_ABORT && pgnOf(d) == r.pgn) {
            r.nextSeq = -1;
            r.ctsSent = false;
        }
    }

    // A data packet; true when it completed the message.
    static bool data(TRecv& r, NS_Pandrel::TBscanRawpack const& frame, unsigned char const* d, TCANTransmitter* tx)
    {
        int const n = d[0];
        // Nothing is taken with no transfer under way (nextSeq -1), for sequence 0, or for a skip
        // ahead. For example, with nextSeq 3, packet 5 is dropped, while packet 2 rewrites from
        // the second packet on.
        if (r.nextSeq < 1 || n == 0 || n > r.nextSeq)
            return false;
        // A number below the expected one repeats an earlier packet: what
        // followed it is received again.
        appendPacket(r.buffer, (n - 1) * TP_BYTES_PER_PACKET, d + 1);
        r.nextSeq = n + 1;
        bool const answer =
            ((frame.id >> 8) & 0xFFu) != 0xFFu && r.ctsSent && frame.direction == NS_Pandrel::CANMSG_DRCT_RX && tx;
        if (r.nextSeq <= r.packetCount) {
            // The sender's grant is used up: ask for the next packets, or
            // the rest of the message would never come.
            if (answer && n == r.windowEnd && r.maxPerCts > 0) {
                // For example, with 10 packets and 4 per CTS, packet 4 grants min(4, 6) = 4 more
                // from 5, and packet 8 grants min(4, 2) = 2 more from 9.
                int const grant = std::min(r.maxPerCts, r.packetCount - n);
                r.windowEnd = n + grant;
                sendControl(tx, frame, TPCM_CTS, static_cast<unsigned char>(grant), static_cast<unsigned char>(n + 1),
                            0xFF, 0xFF, r.pgn);
            }
            return false;
        }
        // The transfer is over, so further data packets are dropped until the next announcement.
        r.nextSeq = -1;
        if (answer) {
            // The acknowledgement repeats the total size over two bytes, the packet count and the
            // PGN.
            sendControl(tx, frame, TPCM_ENDACK, static_cast<unsigned char>(r.totalSize),
                        static_cast<unsigned char>(r.totalSize >> 8), static_cast<unsigned char>(r.packetCount), 0xFF,
                        r.pgn);
            r.ctsSent = false;
        }
        return true;
    }
};

// --- TMulPackRecv ----------------------------------------------------------

TMulPackRecv::TMulPackRecv()
    : declKey(0)
    , dataKey(0)
    , nextSeq(-1)
    , packetCount(0)
    , totalSize(0)
    , pgn(0)
    , ctsSent(false)
    , maxPerCts(0)
    , windowEnd(0)
{
}

TMulPackRecv::TMulPackRecv(unsigned int pgn, unsigned int declId, unsigned char channel,
                           NS_Pandrel::ECANMsgDrct direction)
    : TMulPackRecv()
{
    setProperty(pgn, declId, channel, direction);
}

void TMulPackRecv::setProperty(unsigned int newPgn, unsigned int declId, unsigned char channel,
                               NS_Pandrel::ECANMsgDrct direction)
{
    pgn = newPgn;
    declKey = formatCANidWithDrctAndChannelAndType(declId, true, channel, direction);
    // The data key is the announcement key with bits 16–23 set to 0xEB, so data frames must match
    // it in every other field.
    dataKey = (declKey & ~0xFF0000ULL) | 0xEB0000ULL;
    // Any transfer under way is dropped when the receiver is re-targeted.
    nextSeq = -1;
}

QByteArray TMulPackRecv::total() const
{
    // The last packet can be padded past the announced size, and that padding is cut off here.
    return buffer.left(totalSize);
}

bool TMulPackRecv::retvData(NS_Pandrel::TBscanRawpack const& frame, TCANTransmitter* tx)
{
    unsigned char const* d = eightBytes(frame);
    if (!d)
        return false;
    unsigned long long const key = formatCANidWithDrctAndChannelAndType(frame);
    if (key == declKey) {
        // A frame on the announcement key that is not a valid announcement is tried as an abort.
        if (!RMulPackRecvSteps<TMulPackRecv>::declaration(*this, frame, d, tx))
            RMulPackRecvSteps<TMulPackRecv>::abort(*this, d);
        return false;
    }
    if (key == dataKey)
        return RMulPackRecvSteps<TMulPackRecv>::data(*this, frame, d, tx);
    return false;
}

// --- TMulPackRecv_pgn ------------------------------------------------------

TMulPackRecv_pgn::TMulPackRecv_pgn()
    : nextSeq(-1)
    , packetCount(0)
    , totalSize(0)
    , pgn(0)
    , sa(0)
    , destAddr(0)
    , direction(NS_Pandrel::CANMSG_DRCT_RX)
    , channel(0)
    , ctsSent(false)
    , maxPerCts(0)
    , windowEnd(0)
{
}

TMulPackRecv_pgn::TMulPackRecv_pgn(unsigned int pgn, int sa, int channel, NS_Pandrel::ECANMsgDrct direction)
    : TMulPackRecv_pgn()
{
    setProperty(pgn, sa, channel, direction);
}

void TMulPackRecv_pgn::setProperty(unsigned int newPgn, int newSa, int newChannel, NS_Pandrel::ECANMsgDrct newDirection)
{
    pgn = newPgn;
    sa = newSa;
    channel = newChannel;
    direction = newDirection;
    nextSeq = -1;
}

QVector<unsigned char> TMulPackRecv_pgn::total() const
{
    return buffer.mid(0, totalSize);
}

bool TMulPackRecv_pgn::retvData(NS_Pandrel::TBscanRawpack const& frame, TCANTransmitter* tx)
{
    unsigned char const* d = eightBytes(frame);
    // Frames are taken only if extended, on this channel, from this source address, in this
    // direction, and with 8 data bytes.
    if (!d || !frame.extended || frame.channel != channel || int(frame.id & 0xFFu) != sa ||
        frame.direction != direction)
        return false;
    unsigned int const framePgn = TPDUnit::getPGNByCANid(frame.id);
    int const ps = int((frame.id >> 8) & 0xFFu);
    if (framePgn == TPDUnit::PGN_TP_CM) {
        if (RMulPackRecvSteps<TMulPackRecv_pgn>::declaration(*this, frame, d, tx))
            destAddr = ps;
        else if (ps == destAddr)
            RMulPackRecvSteps<TMulPackRecv_pgn>::abort(*this, d);
        // A control frame never completes a message, so it always reports false.
        return false;
    }
    if (framePgn == TPDUnit::PGN_TP_DT && ps == destAddr) {
        return RMulPackRecvSteps<TMulPackRecv_pgn>::data(*this, frame, d, tx);
    }
    return false;
}

} // namespace N_j1939
} // namespace NS_CANDriver
