// The J1939 sender: announcement and packet layouts read back by an
// independent J1939-21 receiver, packet timing on the 10 ms tick, flow
// control over several clear-to-send grants, aborts, time-outs and the
// queue of three messages per announcement identifier.

#include "j1939peer.h"
#include "j1939testutil.h"

#include <bexwall/trsmsg.h>
#include <bexwall/txj1939.h>

#include <QtTest>

#include <algorithm>

using namespace NS_CANDriver;
using NS_Pandrel::TAppcanProperty_j1939tx;
using NS_Pandrel::TAppcanRawpack;
using NS_Pandrel::TBscanRawpack;

namespace {

// Priority 6, PGN 0xFECA, source address 0x10.
constexpr unsigned MsgId = 0x18FECA10;
// Source address every received message must report; it matches the low byte of MsgId.
constexpr unsigned Own = 0x10;

// Extended application message of the given size with its payload from pattern(size); the channel
// is stored as quint32.
TAppcanRawpack message(int size, unsigned id = MsgId, int channel = 0)
{
    TAppcanRawpack m;
    m.id = id;
    m.extended = true;
    m.channel = quint32(channel);
    m.data = pattern(size);
    return m;
}

// Wraps a peer reply as a raw frame with receive direction on the given channel, the form
// dataArrived takes.
TBscanRawpack received(J1939_21::Frame const& f, int channel = 0)
{
    return frameOf(f.id, f.data, NS_Pandrel::CANMSG_DRCT_RX, channel);
}

// A sender wired to a recorder, and the standard receiver answering it.
struct TBus
{
    // window is how many packets the peer grants per clear-to-send; 255 by default.
    explicit TBus(unsigned peerAddress = 0x20, int window = 255)
        : tx(&out)
        , peer(peerAddress, window)
    {
    }

    // Fires count timer expiries by calling timerEvent with the sender's own timer id, so timing
    // is counted in ticks without an event loop; after each tick the peer sees the new frames.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            QTimerEvent event(tx.getTimerId());
            tx.timerEvent(&event);
            deliver();
        }
    }

    // Shows every frame sent so far to the peer and hands its answers back.
    void deliver()
    {
        // Replies handed to dataArrived can make the sender transmit more, which grows out.sent
        // and keeps this loop going until the exchange settles.
        while (seen < out.sent.size()) {
            RTrsMsg const msg = out.sent.at(seen++);
            QVERIFY(msg.isExtended());
            QCOMPARE(msg.getLength(), 8);
            for (J1939_21::Frame const& reply : peer.see(msg.getID(), bytesOf(msg), msg.getChannel())) {
                // With answering off the peer still sees and checks every frame, but its replies
                // are dropped so a test can feed control frames by hand.
                if (answering)
                    tx.dataArrived(received(reply, msg.getChannel()));
            }
        }
    }

    // Every frame the sender transmits, in order.
    TRecorder out;
    TTxj1939 tx;
    J1939_21::Peer peer;
    // How many recorded frames the peer has already been shown.
    int seen = 0;
    bool answering = true;
};

} // namespace

class TstTxj1939 : public QObject
{
    Q_OBJECT

private slots:
    void shortMessageIsOneFrame()
    {
        // Eight bytes fit one frame, so it goes out at once under the message's own id and no
        // timer is started (id -1).
        TBus bus;
        QVERIFY(bus.tx.append(message(8), TAppcanProperty_j1939tx(0x20, false, 50)));
        QCOMPARE(bus.out.sent.size(), 1);
        QCOMPARE(bus.out.sent[0].getID(), MsgId);
        QCOMPARE(bytesOf(bus.out.sent[0]), pattern(8));
        QCOMPARE(bus.tx.getTimerId(), -1);
    }

    void deliveredToStandardReceiver_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bam");
        QTest::addColumn<int>("window");
        QTest::newRow("9 bytes RTS") << 9 << false << 255;
        QTest::newRow("20 bytes BAM") << 20 << true << 255;
        QTest::newRow("20 bytes, one packet per CTS") << 20 << false << 1;
        QTest::newRow("100 bytes, 4 per CTS") << 100 << false << 4;
        QTest::newRow("1785 bytes RTS") << 1785 << false << 255;
        QTest::newRow("1785 bytes, 16 per CTS") << 1785 << false << 16;
        QTest::newRow("1785 bytes BAM") << 1785 << true << 255;
    }
    void deliveredToStandardReceiver()
    {
        QFETCH(int, size);
        QFETCH(bool, bam);
        QFETCH(int, window);
        TBus bus(0x20, window);
        // Destination 255 makes the transfer a broadcast announcement, checked as m.broadcast
        // below; any other address uses RTS/CTS.
        quint32 const da = bam ? 255 : 0x20;
        QVERIFY(bus.tx.append(message(size), TAppcanProperty_j1939tx(da, false, 0)));
        // Shows the peer the announcement that append sent, so it can answer before ticking
        // starts.
        bus.deliver();
        // Interval 0 lets a packet go each tick, and 600 ticks cover the longest row.
        bus.tick(300 * 2);
        QCOMPARE(bus.peer.violations, QStringList());
        QCOMPARE(bus.peer.messages.size(), 1);
        J1939_21::Message const m = bus.peer.messages[0];
        QCOMPARE(m.pgn, 0xFECAu);
        QCOMPARE(m.sa, Own);
        QCOMPARE(m.da, da);
        QCOMPARE(m.broadcast, bam);
        // Packets carry 7 bytes each: 20 bytes need 3 packets plus the announcement, 4 frames in
        // all, and 1785 bytes need 255 packets.
        QCOMPARE(m.data, pattern(size));
        // Each packet went out once.
        QCOMPARE(bus.out.sent.size(), 1 + (size + 6) / 7);
    }

    // The 20-byte transfer in detail, with the packet timing.
    void rtsCtsLayoutAndTiming()
    {
        TBus bus;
        // Answering off, so the clear-to-send arrives by hand at a chosen tick.
        bus.answering = false;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x22, false, 50)));
        QCOMPARE(bus.out.sent.size(), 1);
        RTrsMsg const rts = bus.out.sent[0];
        QCOMPARE(rts.getID(), 0x18EC2210u);
        // RTS layout: control byte 0x10, size 20 low byte first, 3 packets, 0xFF per-grant limit,
        // then PGN 0x00FECA low byte first.
        QCOMPARE(bytesOf(rts), QByteArray::fromHex("10140003ffcafe00"));
        bus.tick(20);
        QCOMPARE(bus.out.sent.size(), 1); // nothing before the clear-to-send
        // The peer grants 3 packets starting at packet 1.
        bus.tx.dataArrived(received(J1939_21::Peer::cts(6, 0x22, Own, 0xFECA, 3, 1)));
        bus.tick(4);
        QCOMPARE(bus.out.sent.size(), 1);
        bus.tick(1); // fifth tick: 50 ms
        QCOMPARE(bus.out.sent.size(), 2);
        // With interval 50 the packets go on the 5th, 10th and 15th ticks after the grant, so ten
        // more ticks bring the other two.
        bus.tick(10);
        QCOMPARE(bus.out.sent.size(), 4);
        QCOMPARE(bus.out.sent[1].getID(), 0x18EB2210u);
        // The last packet holds sequence 3, payload bytes 14..19 and one zero byte to fill eight.
        QCOMPARE(bytesOf(bus.out.sent[3]), QByteArray::fromHex("03") + pattern(20).mid(14) + QByteArray(1, '\0'));
    }

    void bamFiveTicksApart()
    {
        TBus bus;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(255, false, 50)));
        // The broadcast announcement starts with control byte 0x20.
        QCOMPARE(bytesOf(bus.out.sent[0]).at(0), char(0x20));
        QList<int> sentAt;
        for (int t = 1; t <= 20; ++t) {
            int const before = bus.out.sent.size();
            bus.tick();
            if (bus.out.sent.size() > before)
                sentAt << t;
        }
        // An interval of 50 on the 10 ms tick puts one packet on every fifth tick.
        QCOMPARE(sentAt, (QList<int>{5, 10, 15}));
    }

    void intervalZeroSendsEveryTick()
    {
        TBus bus;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(255, true, 0)));
        bus.tick(3);
        // The announcement plus three packets in three ticks: one packet per tick at interval 0.
        QCOMPARE(bus.out.sent.size(), 4);
    }

    // A receiver that holds the transfer (grant of 0) and resumes later.
    void holdThenResume()
    {
        TBus bus;
        bus.answering = false;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 0)));
        // A grant of 0 holds the transfer; 100 ticks later only the announcement has gone, yet the
        // task stays alive for the resume below.
        bus.tx.dataArrived(received(J1939_21::Peer::cts(6, 0x20, Own, 0xFECA, 0, 1)));
        bus.tick(100);
        QCOMPARE(bus.out.sent.size(), 1);
        // Grants 2 packets starting at packet 2.
        bus.tx.dataArrived(received(J1939_21::Peer::cts(6, 0x20, Own, 0xFECA, 2, 2)));
        bus.tick(5);
        // Packets 2 and 3, as asked.
        QCOMPARE(bus.out.sent.size(), 3);
        QCOMPARE(bytesOf(bus.out.sent[1]).at(0), char(2));
        QCOMPARE(bytesOf(bus.out.sent[2]).at(0), char(3));
    }

    void abortEndsTransfer_data()
    {
        QTest::addColumn<int>("ticksBeforeAbort");
        QTest::newRow("waiting for CTS") << 0;
        QTest::newRow("sending") << 2;
        QTest::newRow("waiting for ack") << 10;
    }
    void abortEndsTransfer()
    {
        QFETCH(int, ticksBeforeAbort);
        TBus bus;
        // Both messages go to the same destination, so the second waits in the queue behind the
        // first.
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 10)));
        QVERIFY(bus.tx.append(message(30), TAppcanProperty_j1939tx(0x20, false, 10)));
        // For the 0-tick row the peer never answers the announcement, so the sender is still
        // waiting for a clear-to-send; the other rows let the peer grant first.
        bus.answering = ticksBeforeAbort > 0;
        bus.deliver();
        bus.answering = false;
        // At interval 10, 2 ticks leave the transfer mid-send, and 10 ticks send all three packets
        // and wait for the acknowledgement that is now dropped.
        bus.tick(ticksBeforeAbort);
        int const before = bus.out.sent.size();
        bus.tx.dataArrived(received(J1939_21::Peer::abort(6, 0x20, Own, 0xFECA)));
        // The aborted message is over: the next one announces itself at once.
        QCOMPARE(bus.out.sent.size(), before + 1);
        QCOMPARE(bus.out.sent.last().getID(), 0x18EC2010u);
        // 0x101e is an RTS for 30 bytes, the second message.
        QCOMPARE(bytesOf(bus.out.sent.last()).left(2), QByteArray::fromHex("101e"));
    }

    // Standard peers answer at priority 7 whatever priority the sender used.
    void peerAnsweringAtAnotherPriority()
    {
        TBus bus;
        bus.answering = false;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 0)));
        // A clear-to-send at priority 7, under a different id from the sender's, must still match;
        // at interval 0 it releases 3 packets, 1 + 3 = 4 frames.
        bus.tx.dataArrived(received(J1939_21::Peer::cts(7, 0x20, Own, 0xFECA, 3, 1)));
        bus.tick(10);
        QCOMPARE(bus.out.sent.size(), 4);
    }

    void foreignControlFramesIgnored_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<unsigned>("pgn");
        // Each row alters one thing: the PGN in the payload, the channel, or the source in the id,
        // 0x21 instead of the peer's 0x20.
        QTest::newRow("other PGN") << 0x18EC1020u << 0 << 0xFECBu;
        QTest::newRow("other channel") << 0x18EC1020u << 1 << 0xFECAu;
        QTest::newRow("from another node") << 0x18EC1021u << 0 << 0xFECAu;
    }
    void foreignControlFramesIgnored()
    {
        QFETCH(unsigned, id);
        QFETCH(int, channel);
        QFETCH(unsigned, pgn);
        TBus bus;
        bus.answering = false;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 0)));
        J1939_21::Frame cts = J1939_21::Peer::cts(6, 0x20, Own, pgn, 3, 1);
        cts.id = id;
        bus.tx.dataArrived(received(cts, channel));
        bus.tick(10);
        // Only the announcement went out; the altered clear-to-send released nothing.
        QCOMPARE(bus.out.sent.size(), 1);
    }

    void timeoutEndsTask()
    {
        TBus bus;
        bus.answering = false;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 0)));
        QVERIFY(bus.tx.append(message(21), TAppcanProperty_j1939tx(0x20, false, 0)));
        // 124 ticks is 1240 ms, still short of the time-out; the 125th tick drops the task and
        // announces the queued 21-byte message.
        bus.tick(124);
        QCOMPARE(bus.out.sent.size(), 1);
        bus.tick(1); // 1250 ms without a clear-to-send
        QCOMPARE(bus.out.sent.size(), 2);
        // Byte 1 of the announcement is the low byte of the size.
        QCOMPARE(bytesOf(bus.out.sent[1]).at(1), char(21));
    }

    void queueHoldsThree()
    {
        TBus bus;
        TAppcanProperty_j1939tx const to20(0x20, false, 0);
        QVERIFY(bus.tx.append(message(20), to20));
        QVERIFY(bus.tx.append(message(21), to20));
        QVERIFY(bus.tx.append(message(22), to20));
        QVERIFY(!bus.tx.append(message(23), to20)); // refused, not silently lost
        // Another destination, another channel: their own queues, started at once.
        QVERIFY(bus.tx.append(message(24), TAppcanProperty_j1939tx(0x21, false, 0)));
        // Same id and destination on channel 1 still counts as its own queue.
        QVERIFY(bus.tx.append(message(25, MsgId, 1), to20));
        // Three announcements at once: the first of the 0x20 queue, the one to 0x21, and the one
        // on channel 1.
        QCOMPARE(bus.out.sent.size(), 3);
        bus.deliver();
        bus.tick(200);
        QCOMPARE(bus.peer.violations, QStringList());
        QList<int> sizes;
        for (J1939_21::Message const& m : bus.peer.messages)
            sizes << m.data.size();
        std::sort(sizes.begin(), sizes.end());
        // The 24-byte message went to 0x21, not to the peer at 0x20, so it is not among them.
        QCOMPARE(sizes, (QList<int>{20, 21, 22, 25}));
        // A freed place takes a message again.
        QVERIFY(bus.tx.append(message(26), to20));
    }

    void refusedMessages_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("da");
        // Rows: a standard id, one byte over the 1785 limit (255 packets of 7), and a destination
        // beyond one byte.
        QTest::newRow("standard identifier") << false << 9 << 0x20u;
        QTest::newRow("1786 bytes") << true << 1786 << 0x20u;
        QTest::newRow("destination 256") << true << 20 << 256u;
    }
    void refusedMessages()
    {
        QFETCH(bool, extended);
        QFETCH(int, size);
        QFETCH(quint32, da);
        TBus bus;
        TAppcanRawpack m = message(size, extended ? MsgId : 0x123);
        m.extended = extended;
        QVERIFY(!bus.tx.append(m, TAppcanProperty_j1939tx(da, false, 0)));
        // A refused message sends nothing and starts no timer.
        QCOMPARE(bus.out.sent.size(), 0);
        QCOMPARE(bus.tx.getTimerId(), -1);
    }

    void stopDropsTasksAndTimer()
    {
        TBus bus;
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 0)));
        QVERIFY(bus.tx.getTimerId() != -1);
        // stop drops the task and kills the timer, so later ticks send nothing; a fresh append
        // announces at once and starts a new timer.
        bus.tx.stop();
        QCOMPARE(bus.tx.getTimerId(), -1);
        bus.tick(10);
        QCOMPARE(bus.out.sent.size(), 1);
        QVERIFY(bus.tx.append(message(20), TAppcanProperty_j1939tx(0x20, false, 0)));
        QVERIFY(bus.tx.getTimerId() != -1);
        QCOMPARE(bus.out.sent.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstTxj1939)
#include "tst_txj1939.moc"
