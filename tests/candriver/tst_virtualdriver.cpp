// The virtual adapter: loop-back between its two channels, the ring of 100
// records, the monotonic time base.

#include <bexwall/trsmsg.h>
#include <bexwall/virtualdriver.h>

#include <pandrel/uxtsk.h>

#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;
using Bytes = QVector<unsigned char>;

namespace {

// (channel, direction) of each record a transmit brought back.
using Echo = QVector<QPair<int, int>>;

// Turns roll-back off on every channel, then sets it on channel 0 and sets channel 1's valid flag
// when that channel exists.
RCfgData twoChannels(bool rollBack0, bool valid1, int count = 2)
{
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs.resize(count);
    for (RBscanConfig& ch : cfg.bscanConfigs)
        ch.roll_back = false;
    cfg.bscanConfigs[0].roll_back = rollBack0;
    if (count > 1)
        cfg.bscanConfigs[1].valid = valid1;
    return cfg;
}

// An opened, started driver.
struct TDriverFixture
{
    // Opens and starts the driver, so each test begins with an empty ring.
    explicit TDriverFixture(RCfgData const& cfg)
    {
        driver.setCfgParameter(cfg);
        driver.openDriver();
        driver.devstart(1);
    }

    // Takes the records handed out on one time tick; they leave the ring, as the counts after a
    // drain show.
    QVector<TBscanRawpack> drain()
    {
        RDbgCANdata data;
        driver.timeTickElapsed(&data);
        return data.frames;
    }

    TCANVirtualDriver_virtual driver;
};

// Standard id, three bytes {1, 2, 3}, on the given channel.
RTrsMsg message(int channel, unsigned int id = 0x123)
{
    return RTrsMsg(false, id, static_cast<unsigned char>(channel), Bytes{1, 2, 3});
}

// Keeps only channel and direction of each record, the parts the loop-back rows compare.
Echo echoOf(QVector<TBscanRawpack> const& frames)
{
    Echo echo;
    for (TBscanRawpack const& f : frames)
        echo.append(qMakePair(int(f.channel), int(f.direction)));
    return echo;
}

// Millisecond reading for fakeClock; tests move time by plain assignment.
qint64 g_fakeMs = 0;
qint64 fakeClock()
{
    return g_fakeMs;
}

// Records handed to the receive callback, in delivery order.
QList<TBscanRawpack> g_delivered;
void collect(TBscanRawpack const& frame, TROVirtual*)
{
    g_delivered.append(frame);
}

} // namespace

Q_DECLARE_METATYPE(Echo)

class TstVirtualDriver : public QObject
{
    Q_OBJECT

private slots:
    void loopBack_data()
    {
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<bool>("rollBack0");
        QTest::addColumn<bool>("valid1");
        QTest::addColumn<int>("sendOn");
        QTest::addColumn<Echo>("expected");
        // A transmit reappears with direction 0 on the other channel; with roll-back the sending
        // channel first gets a direction-1 copy; an invalid or missing second channel gets
        // nothing.
        Echo const rx1{{1, 0}};
        QTest::newRow("ch0 to ch1") << 2 << false << true << 0 << rx1;
        QTest::newRow("ch0 rolled back, then ch1") << 2 << true << true << 0 << Echo{{0, 1}, {1, 0}};
        QTest::newRow("ch1 to ch0") << 2 << false << true << 1 << Echo{{0, 0}};
        QTest::newRow("ch1 not in use") << 2 << false << false << 0 << Echo{};
        QTest::newRow("one channel, rolled back") << 1 << true << true << 0 << Echo{{0, 1}};
        QTest::newRow("one channel") << 1 << false << true << 0 << Echo{};
    }

    void loopBack()
    {
        QFETCH(int, channelCount);
        QFETCH(bool, rollBack0);
        QFETCH(bool, valid1);
        QFETCH(int, sendOn);
        QFETCH(Echo, expected);
        TDriverFixture f(twoChannels(rollBack0, valid1, channelCount));
        QVERIFY(f.driver.transmit(message(sendOn)));
        QVector<TBscanRawpack> const frames = f.drain();
        QCOMPARE(echoOf(frames), expected);
        // Every record keeps the message's id, its 3 bytes with dlc 3, and the standard flag.
        for (TBscanRawpack const& frame : frames) {
            QCOMPARE(frame.id, 0x123u);
            QCOMPARE(frame.dlc, 3);
            QCOMPARE(frame.data.toVector(), (Bytes{1, 2, 3}));
            QVERIFY(!frame.extended);
        }
    }

    void channelNotInUseRefused_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("not valid") << 1;
        QTest::newRow("beyond the configured channels") << 2;
        QTest::newRow("far beyond") << 7;
    }

    void channelNotInUseRefused()
    {
        QFETCH(int, channel);
        TDriverFixture f(twoChannels(true, false));
        // A channel not valid or not configured is refused with nothing queued.
        QVERIFY(!f.driver.transmit(message(channel)));
        QCOMPARE(f.driver.queuedCount(), 0);
    }

    void ringHoldsHundred()
    {
        TDriverFixture f(twoChannels(false, true));
        // RingCapacity is 100; each transmit here queues one record, for channel 1.
        for (int i = 0; i < TCANVirtualDriver_virtual::RingCapacity; ++i)
            QVERIFY(f.driver.transmit(message(0, unsigned(i))));
        // The 101st is refused, and the ring keeps the first hundred in order, ids 0 to 99.
        QVERIFY(!f.driver.transmit(message(0, 999)));
        QVector<TBscanRawpack> const frames = f.drain();
        QCOMPARE(frames.size(), 100);
        QCOMPARE(frames.first().id, 0u);
        QCOMPARE(frames.last().id, 99u);
    }

    void fullAfterRollBackRefused()
    {
        // 99 records queued: the rolled-back record and the copy for the
        // other channel do not both fit, so the transmit is refused whole
        // (and counted as refused) instead of losing the copy.
        TDriverFixture f(twoChannels(true, true));
        // dbgTrst injects records straight into the ring.
        for (int i = 0; i < 99; ++i)
            f.driver.dbgTrst(TBscanRawpack());
        QVERIFY(!f.driver.transmit(message(0)));
        QCOMPARE(f.driver.queuedCount(), 99);
        f.drain();
        // After draining, one transmit queues two: the rolled-back record and the copy for channel
        // 1.
        QVERIFY(f.driver.transmit(message(0)));
        QCOMPARE(f.driver.queuedCount(), 2);
    }

    void startEmptiesRing()
    {
        TDriverFixture f(twoChannels(false, true));
        QVERIFY(f.driver.transmit(message(0)));
        // Starting again drops whatever was queued.
        QVERIFY(f.driver.devstart(1));
        QCOMPARE(f.driver.queuedCount(), 0);
    }

    void closedDriverRefuses()
    {
        TCANVirtualDriver_virtual driver;
        driver.setCfgParameter(twoChannels(false, true));
        // Connecting works before opening, but the driver is not valid, and config, start and task
        // handling are refused until openDriver; after closeDriver start is refused again.
        QVERIFY(driver.devcnnt());
        QVERIFY(!driver.isDrvValid());
        QVERIFY(!driver.devcfg(nullptr));
        QVERIFY(!driver.devstart(1));
        QVERIFY(driver.openDriver());
        QVERIFY(driver.devstart(1));
        QVERIFY(driver.closeDriver());
        QVERIFY(!driver.devstart(1));
        NS_Pandrel::TUxTsk task;
        QVERIFY(!driver.handleUxTsk(&task));
    }

    void deliveryOldestFirst()
    {
        TDriverFixture f(twoChannels(true, true));
        g_delivered.clear();
        // slotRecved needs a callback; without one the four records stay queued.
        f.driver.slotRecved(); // nothing registered, nothing queued
        QVERIFY(f.driver.transmit(message(0, 1)));
        QVERIFY(f.driver.transmit(message(0, 2)));
        f.driver.slotRecved(); // no callback: the records stay
        QCOMPARE(f.driver.queuedCount(), 4);
        f.driver.setCANdataRecvCallBack(&collect, nullptr);
        f.driver.slotRecved();
        QCOMPARE(f.driver.queuedCount(), 0);
        QCOMPARE(g_delivered.size(), 4);
        QCOMPARE(g_delivered[0].id, 1u);
        // Oldest first: for each transmit the direction-1 copy on channel 0 comes before the
        // direction-0 copy.
        QCOMPARE(int(g_delivered[0].direction), 1);
        QCOMPARE(g_delivered[1].id, 1u);
        QCOMPARE(int(g_delivered[1].direction), 0);
        QCOMPARE(g_delivered[3].id, 2u);
        QVERIFY(g_delivered[0].timestamp <= g_delivered[3].timestamp);
    }

    void injectedRecordTakesDriverTime()
    {
        TDriverFixture f(twoChannels(false, false));
        TBscanRawpack frame;
        frame.id = 0x55;
        // A record for a channel not in use is dropped.
        frame.channel = 1; // not in use
        f.driver.dbgTrst(frame);
        QCOMPARE(f.driver.queuedCount(), 0);
        frame.channel = 0;
        // A negative timestamp is replaced by driver time, which is never negative.
        frame.timestamp = -5;
        f.driver.dbgTrst(frame);
        QVector<TBscanRawpack> const frames = f.drain();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames[0].id, 0x55u);
        QVERIFY(frames[0].timestamp >= 0);
    }

    // Timestamps run on without a jump when the time base folds its reading
    // in after 30 minutes.
    void timeBaseContinuousOverRebase()
    {
        g_fakeMs = 5000;
        TCANVirtualDriver_virtual::TTime time(&fakeClock);
        time.restart();
        qint64 last = -1;
        // The clock starts at 5000 ms; each reading ms later must give ms × 10 ticks of 100 µs,
        // e.g. 1800000 ms gives 18000000, straight across the 30-minute points.
        for (qint64 ms : {0LL, 1799999LL, 1800000LL, 1800001LL, 3600000LL, 3600010LL, 7200000LL}) {
            g_fakeMs = 5000 + ms;
            qint64 const tick = time.timeTick100US();
            QCOMPARE(tick, ms * 10);
            QVERIFY(tick > last);
            last = tick;
        }
    }

    void newSecondOncePerSecond()
    {
        g_fakeMs = 0;
        TCANVirtualDriver_virtual::TTime time(&fakeClock);
        time.restart();
        // Nothing before a whole second; at 1000 ms it fires once, and at 2500 ms, 1.5 s after it
        // last fired, once more.
        QVERIFY(!time.shouldPostCANinfo());
        g_fakeMs = 1000;
        QVERIFY(time.shouldPostCANinfo());
        QVERIFY(!time.shouldPostCANinfo());
        g_fakeMs = 2500;
        QVERIFY(time.shouldPostCANinfo());
        QVERIFY(!time.shouldPostCANinfo());
    }

    void timeTickReportsNewSecond()
    {
        TDriverFixture f(twoChannels(false, true));
        g_fakeMs = 0;
        // Puts the driver's time base on the fake clock, so the new-second flag can be driven.
        f.driver.timeBase() = TCANVirtualDriver_virtual::TTime(&fakeClock);
        f.driver.timeBase().restart();
        RDbgCANdata data;
        f.driver.timeTickElapsed(&data);
        QVERIFY(!data.newSecond);
        g_fakeMs = 1200;
        f.driver.timeTickElapsed(&data);
        QVERIFY(data.newSecond);
    }

    void defaultTimeBaseMovesForward()
    {
        TCANVirtualDriver_virtual::TTime time;
        time.restart();
        qint64 const a = time.timeTick100US();
        // Asks for at least 1 ms (10 ticks) after a 2 ms wait on the real clock.
        QTest::qWait(2);
        QVERIFY(time.timeTick100US() >= a + 10);
    }
};

// Builds main with a core application object and no widgets.
QTEST_GUILESS_MAIN(TstVirtualDriver)

#include "tst_virtualdriver.moc"
