// The J1939 receive manager under hostile traffic, fed through the
// communication manager's receive sorter: what a flood of announcements can
// make it hold, and how transfers end (completion, abort, stall).

#include "j1939testutil.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>
#include <bexwall/rxj1939.h>

#include <pandrel/appcanrawpack.h>

#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::TAppcanRawpack;
using NS_Pandrel::TBscanRawpack;

namespace {

struct TMessages : TRecvObserver_j1939
{
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(TAppcanRawpack const& message) override { received.append(message); }
    QList<TAppcanRawpack> received;
};

// Priority 6; PF 0xEC / 0xEB; destination and source as given.
unsigned cmId(unsigned da, unsigned sa)
{
    return 0x18EC0000u | da << 8 | sa;
}
unsigned dtId(unsigned da, unsigned sa)
{
    return 0x18EB0000u | da << 8 | sa;
}

QByteArray announce(unsigned char control, int size)
{
    QByteArray d(8, char(0xFF));
    d[0] = char(control);
    d[1] = char(size & 0xFF);
    d[2] = char(size >> 8);
    d[3] = char((size + 6) / 7);
    d[5] = char(0xCA);
    d[6] = char(0xFE);
    d[7] = 0;
    return d;
}

QByteArray packet(int n, QByteArray const& message)
{
    QByteArray d(8, char(0xFF));
    d[0] = char(n);
    QByteArray const part = message.mid((n - 1) * 7, 7);
    d.replace(1, part.size(), part);
    return d;
}

struct TRig
{
    TRig()
    {
        // The virtual adapter, started: the sorter passes frames on only then.
        RCfgData cfg(RAppProfile{});
        cfg.bscanConfigs.resize(2);
        mng.config(cfg);
        mng.setJ1939RecvEnabled(true);
        mng.insertRecvObserver_j1939(&messages);
        started = mng.devactv(nullptr);
    }
    ~TRig()
    {
        mng.devinav();
        mng.removeRecvObserver_j1939(&messages);
    }

    void feed(unsigned id, QByteArray const& data, qint64 timeUs, int channel = 0)
    {
        TBscanRawpack frame = frameOf(id, data, NS_Pandrel::CANMSG_DRCT_RX, channel);
        frame.timestamp = timeUs;
        mng.retvRecv(frame);
    }

    // A broadcast transfer of `message` from `sa`, its frames `gapUs` apart.
    void bam(unsigned sa, QByteArray const& message, qint64 startUs, qint64 gapUs)
    {
        feed(cmId(0xFF, sa), announce(0x20, message.size()), startUs);
        for (int n = 1; n <= (message.size() + 6) / 7; ++n)
            feed(dtId(0xFF, sa), packet(n, message), startUs + n * gapUs);
    }

    int active() const { return mng.rxj1939()->activeTransfers(); }

    TComMng mng;
    TMessages messages;
    bool started = false;
};

} // namespace

class TstRxj1939 : public QObject
{
    Q_OBJECT

private slots:
    // Sixteen times as many senders announcing as the bound: the manager
    // holds a bounded number of transfers, not one per identifier ever seen.
    void floodOfAnnouncementsIsBounded()
    {
        TRig rig;
        QVERIFY(rig.started);
        qint64 time = 0;
        for (unsigned sa = 0; sa < 64; ++sa) {
            for (unsigned da = 0; da < 64; ++da)
                rig.feed(cmId(da, sa), announce(0x10, 1785), time += 10);
        }
        QVERIFY(rig.active() <= TRxj1939::MaxActiveTransfers);
        QVERIFY(rig.messages.received.isEmpty());
        // A transfer that starts after the flood still goes through.
        rig.bam(0x42, pattern(20), time + 10, 10);
        QCOMPARE(rig.messages.received.size(), 1);
        QCOMPARE(rig.messages.received.first().data, pattern(20));
    }

    // A finished, aborted or refused transfer keeps nothing.
    void endedTransfersAreFreed()
    {
        TRig rig;
        QVERIFY(rig.started);
        rig.bam(0x10, pattern(20), 0, 1000);
        QCOMPARE(rig.messages.received.size(), 1);
        QCOMPARE(rig.active(), 0);

        rig.feed(cmId(0xFF, 0x11), announce(0x20, 100), 10000);
        QCOMPARE(rig.active(), 1);
        QByteArray abort(8, char(0xFF));
        abort[5] = char(0xCA);
        abort[6] = char(0xFE);
        abort[7] = 0;
        rig.feed(cmId(0xFF, 0x11), abort, 11000);
        QCOMPARE(rig.active(), 0);

        // A declaration whose count does not match its size starts nothing.
        QByteArray bad = announce(0x20, 100);
        bad[3] = 3;
        rig.feed(cmId(0xFF, 0x12), bad, 12000);
        QCOMPARE(rig.active(), 0);
        // Nor does a frame of another kind on an unknown identifier.
        rig.feed(cmId(0x20, 0x13), abort, 13000);
        QCOMPARE(rig.active(), 0);
    }

    // A sender that goes quiet for longer than J1939-21's T1 ends its
    // transfer: the late packets belong to nothing.
    void stalledTransferEnds_data()
    {
        QTest::addColumn<qint64>("gapUs");
        QTest::addColumn<bool>("completes");
        QTest::newRow("within T1") << qint64(700000) << true;
        QTest::newRow("past T1") << qint64(800000) << false;
    }
    void stalledTransferEnds()
    {
        QFETCH(qint64, gapUs);
        QFETCH(bool, completes);
        TRig rig;
        QVERIFY(rig.started);
        rig.bam(0x10, pattern(20), 1000000, gapUs);
        QCOMPARE(rig.messages.received.size(), completes ? 1 : 0);
        QCOMPARE(rig.active(), 0);
    }

    // Stalled transfers make room for new ones before a live one goes.
    void stalledGoBeforeLive()
    {
        TRig rig;
        QVERIFY(rig.started);
        for (unsigned sa = 0; sa < unsigned(TRxj1939::MaxActiveTransfers); ++sa)
            rig.feed(cmId(0xFF, sa), announce(0x20, 20), 0);
        QCOMPARE(rig.active(), TRxj1939::MaxActiveTransfers);
        // Full: the live transfer on channel 1 displaces the oldest.
        QByteArray const msg = pattern(20);
        rig.feed(cmId(0xFF, 0x10), announce(0x20, 20), 10, 1);
        QCOMPARE(rig.active(), TRxj1939::MaxActiveTransfers);
        rig.feed(dtId(0xFF, 0x10), packet(1, msg), 500000, 1);
        // Later the first lot has stalled and goes, the live one stays.
        rig.feed(cmId(0xFF, 0x11), announce(0x20, 20), 900000, 1);
        QCOMPARE(rig.active(), 2);
        rig.feed(dtId(0xFF, 0x10), packet(2, msg), 1000000, 1);
        rig.feed(dtId(0xFF, 0x10), packet(3, msg), 1100000, 1);
        QCOMPARE(rig.messages.received.size(), 1);
        QCOMPARE(rig.messages.received.first().data, msg);
        QCOMPARE(rig.active(), 1);
    }
};

QTEST_GUILESS_MAIN(TstRxj1939)
#include "tst_rxj1939.moc"
