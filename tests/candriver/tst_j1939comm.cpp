// J1939 transport through the communication manager and the virtual
// adapter, whose two channels form one loop: what the manager sends on one
// channel it receives on the other. The manager's own sender and receive
// manager talk to each other, and raw frames stand in for a foreign node.

#include "j1939peer.h"
#include "j1939testutil.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <pandrel/appcanrawpack.h>

#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::TAppcanProperty_j1939tx;
using NS_Pandrel::TAppcanRawpack;
using NS_Pandrel::TBscanRawpack;

namespace {

constexpr int Wait = 10000;
// Priority 6, PGN 0xFECA, source address 0x10.
constexpr unsigned MsgId = 0x18FECA10;

TAppcanRawpack message(int size)
{
    TAppcanRawpack m;
    m.id = MsgId;
    m.extended = true;
    m.channel = 0;
    m.data = pattern(size);
    return m;
}

struct TMessages : TRecvObserver_j1939
{
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(TAppcanRawpack const& message) override { received.append(message); }
    QList<TAppcanRawpack> received;
};

struct TFrames : TRecvObserver
{
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(TBscanRawpack const& frame) override { received.append(frame); }
    using TRecvObserver::retvRecv;

    // Frames on `channel` with this PF and, when given, control byte.
    int count(int channel, unsigned pf, int control = -1) const
    {
        int n = 0;
        for (TBscanRawpack const& f : received) {
            if (f.channel == channel && ((f.id >> 16) & 0xFF) == pf && (control < 0 || f.data.at(0) == control))
                ++n;
        }
        return n;
    }
    QList<TBscanRawpack> received;
};

struct TBus
{
    TBus()
    {
        RCfgData cfg(RAppProfile{});
        cfg.bscanConfigs.resize(2);
        for (RBscanConfig& ch : cfg.bscanConfigs) {
            ch.valid = true;
            ch.roll_back = false;
        }
        mng.config(cfg);
        mng.setJ1939RecvEnabled(true);
        mng.setJ1939TrmtMode(true);
        mng.insertRecvObserver_j1939(&messages);
        mng.insertRecvObserver(&frames);
        started = mng.devactv(nullptr);
    }
    ~TBus()
    {
        mng.devinav();
        mng.removeRecvObserver(&frames);
        mng.removeRecvObserver_j1939(&messages);
    }

    // A raw frame from a foreign node.
    void raw(int channel, unsigned id, QByteArray const& hex)
    {
        QByteArray const b = QByteArray::fromHex(hex);
        mng.transmit(RTrsMsg(true, id, quint8(channel), QVector<unsigned char>(b.begin(), b.end())));
    }

    TComMng mng;
    TMessages messages;
    TFrames frames;
    NS_Pandrel::TAppcan_j1939rx receiver;
    bool started = false;
};

} // namespace

class TstJ1939Comm : public QObject
{
    Q_OBJECT

private slots:
    void sendAndReassemble_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bam");
        QTest::newRow("9 bytes RTS/CTS") << 9 << false;
        QTest::newRow("9 bytes BAM") << 9 << true;
        QTest::newRow("100 bytes RTS/CTS") << 100 << false;
        QTest::newRow("1785 bytes RTS/CTS") << 1785 << false;
        QTest::newRow("1785 bytes BAM") << 1785 << true;
    }
    void sendAndReassemble()
    {
        QFETCH(int, size);
        QFETCH(bool, bam);
        TBus bus;
        QVERIFY(bus.started);
        bus.mng.insertAppcan_j1939rx(MsgId, 1, &bus.receiver);
        bus.mng.transmit(message(size), TAppcanProperty_j1939tx(bam ? 255 : 0x20, false, 0));
        QTRY_COMPARE_WITH_TIMEOUT(bus.messages.received.size(), 1, Wait);
        TAppcanRawpack const got = bus.messages.received[0];
        QCOMPARE(got.id, MsgId);
        QCOMPARE(got.channel, 1u);
        QCOMPARE(got.data, pattern(size));
        unsigned const ps = bam ? 0xFF00 : 0x2000;
        QCOMPARE(got.srcIds, (QList<quint32>{0x18EC0010u | ps, 0x18EB0010u | ps}));
        if (!bam) {
            // The receive manager granted the packets and acknowledged them.
            QTRY_COMPARE_WITH_TIMEOUT(bus.frames.count(0, 0xEC, 0x13), 1, Wait);
            QCOMPARE(bus.frames.count(0, 0xEC, 0x11), 1);
        } else {
            QCOMPARE(bus.frames.count(0, 0xEC), 0);
        }
        // What the sender put on the bus, read by the standard's rules.
        J1939_21::Peer reader(0x20, 255);
        for (TBscanRawpack const& f : bus.frames.received) {
            if (f.channel == 1)
                reader.see(f.id, f.data.toByteArray(), 1);
        }
        QCOMPARE(reader.violations, QStringList());
        QCOMPARE(reader.messages.size(), 1);
        QCOMPARE(reader.messages[0].pgn, 0xFECAu);
        QCOMPARE(reader.messages[0].data, pattern(size));
    }

    // Nobody asked for the message: no clear-to-send, the transfer stalls;
    // a broadcast is reassembled all the same.
    void unregisteredGetsNoCts()
    {
        TBus bus;
        QVERIFY(bus.started);
        bus.mng.transmit(message(20), TAppcanProperty_j1939tx(0x20, false, 0));
        bus.mng.transmit(message(30), TAppcanProperty_j1939tx(255, false, 0));
        QTRY_COMPARE_WITH_TIMEOUT(bus.messages.received.size(), 1, Wait);
        QCOMPARE(bus.messages.received[0].data, pattern(30));
        QTest::qWait(100);
        QCOMPARE(bus.frames.count(0, 0xEC), 0);
        QCOMPARE(bus.frames.count(1, 0xEB), 5); // the broadcast's packets only
        QCOMPARE(bus.messages.received.size(), 1);
    }

    void receptionOffPassesFrames()
    {
        TBus bus;
        QVERIFY(bus.started);
        bus.mng.setJ1939RecvEnabled(false);
        bus.raw(0, 0x18EC2010, "10140003ffcafe00");
        QTRY_COMPARE_WITH_TIMEOUT(bus.messages.received.size(), 1, Wait);
        QCOMPARE(bus.messages.received[0].id, 0x18EC2010u);
        QCOMPARE(bus.messages.received[0].data, QByteArray::fromHex("10140003ffcafe00"));
    }

    // At most three messages wait per announcement identifier; the fourth
    // is refused, the others go one after another.
    void queueOfThree()
    {
        TBus bus;
        QVERIFY(bus.started);
        bus.mng.insertAppcan_j1939rx(MsgId, 1, &bus.receiver);
        for (int size : {20, 21, 22})
            QVERIFY(bus.mng.transmit(message(size), TAppcanProperty_j1939tx(0x20, false, 0)));
        QVERIFY(!bus.mng.transmit(message(23), TAppcanProperty_j1939tx(0x20, false, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(bus.messages.received.size(), 3, Wait);
        QTest::qWait(100);
        QCOMPARE(bus.messages.received.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bus.messages.received[i].data, pattern(20 + i));
    }

    // A foreign receiver aborts: the transfer ends and the next message
    // announces itself at once.
    void peerAbort()
    {
        TBus bus;
        QVERIFY(bus.started);
        bus.mng.transmit(message(20), TAppcanProperty_j1939tx(0x20, false, 0));
        bus.mng.transmit(message(21), TAppcanProperty_j1939tx(0x20, false, 0));
        QTRY_COMPARE_WITH_TIMEOUT(bus.frames.count(1, 0xEC, 0x10), 1, Wait);
        bus.raw(1, 0x18EC1020, "ff03ffffffcafe00");
        QTRY_COMPARE_WITH_TIMEOUT(bus.frames.count(1, 0xEC, 0x10), 2, 500);
        QCOMPARE(bus.frames.count(1, 0xEB), 0);
    }

    // A foreign sender's announcements: malformed ones are not taken, and
    // one in the middle of a transfer does not disturb it. A foreign
    // sender's abort ends its transfer.
    void foreignSender()
    {
        TBus bus;
        QVERIFY(bus.started);
        bus.mng.insertAppcan_j1939rx(MsgId, 1, &bus.receiver);
        QByteArray const m = pattern(14);
        QByteArray const p1 = "01" + m.mid(0, 7).toHex();
        QByteArray const p2 = "02" + m.mid(7, 7).toHex();
        bus.raw(0, 0x18EC2010, "10080002ffcafe00"); // 8 bytes
        bus.raw(0, 0x18EC2010, "100e0003ffcafe00"); // 14 bytes in 3 packets
        bus.raw(0, 0x18EB2010, p1);
        bus.raw(0, 0x18EB2010, p2);
        QTest::qWait(100);
        QCOMPARE(bus.messages.received.size(), 0);
        QCOMPARE(bus.frames.count(0, 0xEC, 0x11), 0);

        bus.raw(0, 0x18EC2010, "100e0002ffcafe00");
        bus.raw(0, 0x18EC2010, "ff03ffffffcafe00");
        bus.raw(0, 0x18EB2010, p1);
        bus.raw(0, 0x18EB2010, p2);
        QTRY_COMPARE_WITH_TIMEOUT(bus.frames.count(0, 0xEC, 0x11), 1, Wait);
        QTest::qWait(100);
        QCOMPARE(bus.messages.received.size(), 0);

        bus.raw(0, 0x18EC2010, "100e0002ffcafe00");
        bus.raw(0, 0x18EB2010, p1);
        bus.raw(0, 0x1CEB2010, "01aaaaaaaaaaaaaa"); // another priority: not this transfer's
        bus.raw(0, 0x18EB2010, p2);
        QTRY_COMPARE_WITH_TIMEOUT(bus.messages.received.size(), 1, Wait);
        QCOMPARE(bus.messages.received[0].data, m);
        QTRY_COMPARE_WITH_TIMEOUT(bus.frames.count(0, 0xEC, 0x13), 1, Wait);
    }
};

QTEST_MAIN(TstJ1939Comm)
#include "tst_j1939comm.moc"
