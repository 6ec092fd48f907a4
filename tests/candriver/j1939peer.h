/*
 * Peer reads J1939-21 transport traffic as a test-side receiver. Each bus frame is handed to
 * Peer::see, which keeps one connection state per channel, source and destination. It answers an
 * RTS with clear-to-send frames of at most `window` packets each, and answers the last packet of
 * an RTS transfer with an end-of-message acknowledgement. Finished messages collect in `messages`
 * and every check that fails adds a line to `violations`, so a test reads both lists after a run.
 * The static cts and abort builders let a test make those frames without a connection.
 */
#pragma once

// An independent reading of J1939-21 transport traffic, for tests: a
// receiving node that decodes connection-management (PGN 0xEC00) and data
// transfer (PGN 0xEB00) frames straight from the standard's layouts, grants
// packets with clear-to-send frames, acknowledges complete messages and
// records every departure from the standard it sees. It shares no code with
// the library on purpose.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace J1939_21 {

// These are the control values found in byte 0 of a connection-management frame.
constexpr unsigned char CM_RTS = 16;
constexpr unsigned char CM_CTS = 17;
constexpr unsigned char CM_EOMA = 19;
constexpr unsigned char CM_BAM = 32;
constexpr unsigned char CM_ABORT = 255;

inline unsigned priorityOf(unsigned id)
{
    return (id >> 26) & 7;
}
inline unsigned pfOf(unsigned id)
{
    return (id >> 16) & 0xFF;
}
inline unsigned psOf(unsigned id)
{
    return (id >> 8) & 0xFF;
}
inline unsigned saOf(unsigned id)
{
    return id & 0xFF;
}
inline unsigned pgnOf(unsigned id)
{
    // For pf below 240 (PDU1), PS is the destination and is left out of the PGN. For pf of 240 or
    // more (PDU2), PS is part of the PGN. For example, id 0x18FEF100 has dp 0, pf 0xFE and ps
    // 0xF1, giving PGN 0xFEF1. Id 0x18EC2180 gives PGN 0xEC00.
    unsigned const dp = (id >> 24) & 3;
    unsigned const pf = pfOf(id);
    return dp << 16 | pf << 8 | (pf >= 240 ? psOf(id) : 0);
}
inline unsigned makeId(unsigned priority, unsigned pgn, unsigned da, unsigned sa)
{
    unsigned const pf = (pgn >> 8) & 0xFF;
    // This reverses pgnOf. PGN bits 16 to 17 go to identifier bits 24 to 25, and da is used only
    // when pf is below 240. For example, makeId(6, 0xEC00, 0x21, 0x80) is 0x18000000 | 0xEC0000 |
    // 0x2100 | 0x80, which is 0x18EC2180.
    return priority << 26 | (pgn & 0x30000) << 8 | pf << 16 | (pf >= 240 ? (pgn & 0xFF) : da) << 8 | sa;
}

struct Frame
{
    unsigned id;
    QByteArray data; // 8 bytes
};

struct Message
{
    unsigned pgn = 0;
    unsigned sa = 0;
    unsigned da = 0;
    bool broadcast = false;
    QByteArray data;
};

class Peer
{
public:
    // `address`: the node's own address; `window`: packets granted per
    // clear-to-send (1 to 255).
    Peer(unsigned address, int window)
        : m_address(address)
        , m_window(window)
    {
    }

    // One frame seen on the bus (of `channel`); returns what this node
    // sends in answer there.
    QList<Frame> see(unsigned id, QByteArray const& d, int channel = 0)
    {
        QList<Frame> replies;
        // A frame of the wrong length is recorded and dropped before any other check.
        if (d.size() != 8) {
            violations << QStringLiteral("frame of %1 bytes").arg(d.size());
            return replies;
        }
        auto const b = [&d](int i) { return unsigned(static_cast<unsigned char>(d[i])); };
        unsigned const pf = pfOf(id);
        // Frames outside the two transport PGNs are ignored without any record.
        if (pf != 0xEC && pf != 0xEB)
            return replies;
        // Data page bits are reported, but the frame is still processed.
        if ((id >> 24) & 3)
            violations << QStringLiteral("transport frame with data page bits");
        unsigned const da = psOf(id);
        unsigned const sa = saOf(id);
        if (da != m_address && da != 0xFF)
            return replies;
        // The key puts the channel from bit 16 up, the source in bits 8 to 15 and the destination
        // in bits 0 to 7. A BAM and an RTS from the same source therefore get separate states. A
        // key seen for the first time gets a closed default state.
        Conn& c = m_conns[unsigned(channel) << 16 | sa << 8 | da];
        if (pf == 0xEC) {
            unsigned const control = b(0);
            // Size is little-endian in bytes 1 and 2, and the PGN is in bytes 5 to 7.
            unsigned const size = b(1) | b(2) << 8;
            unsigned const pgn = b(5) | b(6) << 8 | b(7) << 16;
            if (control == CM_RTS || control == CM_BAM) {
                // 1785 is 255 packets of 7 bytes. The packet count must equal size/7 rounded up,
                // so 20 bytes needs (20+6)/7 = 3 packets.
                if (size < 9 || size > 1785)
                    violations << QStringLiteral("announced size %1").arg(size);
                if (b(3) != (size + 6) / 7)
                    violations << QStringLiteral("packet count %1 for %2 bytes").arg(b(3)).arg(size);
                if (b(4) != 0xFF)
                    violations << QStringLiteral("byte 4 of an announcement is %1").arg(b(4));
                if (control == CM_BAM && da != 0xFF)
                    violations << QStringLiteral("BAM not sent to the global address");
                if (control == CM_RTS && da == 0xFF)
                    violations << QStringLiteral("RTS sent to the global address");
                // A new announcement on the same key replaces any open transfer and discards its
                // partial data.
                c = Conn();
                c.open = true;
                c.broadcast = control == CM_BAM;
                c.size = int(size);
                c.packets = int(b(3));
                c.pgn = pgn;
                c.priority = priorityOf(id);
                // An RTS is answered with a first grant starting at packet 1. A BAM gets no
                // answer.
                if (!c.broadcast)
                    replies << grant(c, sa, 1);
            } else {
                // Any other control byte from the originator, a CTS included, is only recorded.
                violations << QStringLiteral("unexpected control byte %1 from the originator").arg(control);
            }
            return replies;
        }
        // Data transfer.
        if (!c.open) {
            violations << QStringLiteral("data packet without announcement");
            return replies;
        }
        int const seq = int(b(0));
        // A packet out of sequence is rejected without advancing `next`, so the correct packet can
        // still follow.
        if (seq != c.next) {
            violations << QStringLiteral("packet %1 where %2 was due").arg(seq).arg(c.next);
            return replies;
        }
        if (!c.broadcast && seq > c.grantedUpTo) {
            violations << QStringLiteral("packet %1 beyond the grant up to %2").arg(seq).arg(c.grantedUpTo);
            return replies;
        }
        // Each packet adds 7 bytes. The padding in the last packet is cut off by left(size) below.
        c.data.append(d.mid(1, 7));
        ++c.next;
        if (seq == c.packets) {
            Message m;
            m.pgn = c.pgn;
            m.sa = sa;
            m.da = da;
            m.broadcast = c.broadcast;
            m.data = c.data.left(c.size);
            messages << m;
            c.open = false;
            if (!c.broadcast) {
                // The acknowledgement carries the size, the packet count and the PGN, and it is
                // addressed back to the originator from this node's address.
                QByteArray ack(8, char(0xFF));
                ack[0] = char(CM_EOMA);
                ack[1] = char(c.size & 0xFF);
                ack[2] = char(c.size >> 8);
                ack[3] = char(c.packets);
                putPgn(ack, c.pgn);
                replies << Frame{makeId(c.priority, 0xEC00, sa, m_address), ack};
            }
        } else if (!c.broadcast && seq == c.grantedUpTo) {
            replies << grant(c, sa, seq + 1);
        }
        return replies;
    }

    // A clear-to-send for `count` packets from `next` to the node `sa`.
    static Frame cts(unsigned priority, unsigned own, unsigned sa, unsigned pgn, int count, int next)
    {
        // Bytes 3 and 4 stay 0xFF.
        QByteArray d(8, char(0xFF));
        d[0] = char(CM_CTS);
        d[1] = char(count);
        d[2] = char(next);
        putPgn(d, pgn);
        return Frame{makeId(priority, 0xEC00, sa, own), d};
    }

    static Frame abort(unsigned priority, unsigned own, unsigned sa, unsigned pgn)
    {
        QByteArray d(8, char(0xFF));
        d[0] = char(CM_ABORT);
        d[1] = 3; // time-out
        putPgn(d, pgn);
        return Frame{makeId(priority, 0xEC00, sa, own), d};
    }

    QList<Message> messages;
    QStringList violations;

private:
    struct Conn
    {
        bool open = false;
        bool broadcast = false;
        int size = 0;
        int packets = 0;
        unsigned pgn = 0;
        unsigned priority = 7;
        // Sequence numbers start at 1, and a grantedUpTo of 0 means nothing has been granted yet.
        int next = 1;
        int grantedUpTo = 0;
        QByteArray data;
    };

    static void putPgn(QByteArray& d, unsigned pgn)
    {
        d[5] = char(pgn & 0xFF);
        d[6] = char((pgn >> 8) & 0xFF);
        d[7] = char((pgn >> 16) & 0xFF);
    }

    Frame grant(Conn& c, unsigned sa, int next)
    {
        // The count is capped by the packets still due. With window 4, 6 packets and next 5,
        // min(4, 2) gives 2, and grantedUpTo becomes 6.
        int const count = qMin(m_window, c.packets - next + 1);
        c.grantedUpTo = next + count - 1;
        return cts(c.priority, m_address, sa, c.pgn, count, next);
    }

    unsigned m_address;
    int m_window;
    QMap<unsigned, Conn> m_conns;
};

} // namespace J1939_21
