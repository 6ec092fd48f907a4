// Bus load from bus-tracing counters, and bus statistics handed to the
// listeners.

#include <bexwall/busload.h>
#include <bexwall/recvobserver.h>

#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::RBscanBustracingAll;

namespace {

// Records the arguments of every call, so tests can check what each listener was handed and how
// often.
struct TListener : TBscanBusinfoListening
{
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const& summary) override
    {
        infos.append(info.channel);
        receivedIds.append(received.id);
        summaries.append(summary);
    }
    void notifyBscanBustracing(RBscanBustracingAll const& counters) override { tracings.append(counters); }

    QList<int> infos;
    QList<quint32> receivedIds;
    QList<NS_Pandrel::TBscanRawpack> summaries;
    QList<RBscanBustracingAll> tracings;
};

// One channel config per entry, holding only the bit rate.
QVector<RBscanConfig> channelsAt(QVector<quint32> const& rates)
{
    QVector<RBscanConfig> channels(rates.size());
    for (int i = 0; i < rates.size(); ++i)
        channels[i].baudrate = rates[i];
    return channels;
}

} // namespace

class TstBusload : public QObject
{
    Q_OBJECT

private slots:
    void bitCounts()
    {
        // The numbers fit (34 bits per frame + 8 per data byte) × 1.1 + 10 per frame. For example,
        // (34000 + 64000) × 1.1 + 10000 = 117800. Extended frames take 54 bits per frame, giving
        // 139800.
        QCOMPARE(TBscanBusinfoAssist::totalBitCount_st(1000, 8000), 117800);
        QCOMPARE(TBscanBusinfoAssist::totalBitCount_ex(1000, 8000), 139800);
        QCOMPARE(TBscanBusinfoAssist::totalBitCount_st(0, 0), 0);
        // Truncated toward zero: (34 + 8) x 1.1 + 10 = 56.2.
        QCOMPARE(TBscanBusinfoAssist::totalBitCount_st(1, 1), 56);
    }

    void load_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("expected");
        // 117800 bits in 1 s at 500 kbit/s is 23.56 percent.
        QTest::newRow("23.56 rounds to 24") << 117800 << 500000 << 1000 << 24;
        // 139800 bits at 125 kbit/s is 111.84 percent, capped at 100.
        QTest::newRow("over 100 is 100") << 139800 << 125000 << 1000 << 100;
        QTest::newRow("no frames") << 0 << 500000 << 1000 << 0;
        QTest::newRow("half rounds up") << 125 << 1000 << 1000 << 13; // 12.5
        // A zero or negative interval, or a zero bit rate, gives 0 instead of a quotient.
        QTest::newRow("no interval") << 1000 << 500000 << 0 << 0;
        QTest::newRow("negative interval") << 1000 << 500000 << -10 << 0;
        QTest::newRow("no bit rate") << 1000 << 0 << 1000 << 0;
    }

    void load()
    {
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, ms);
        QFETCH(int, expected);
        QCOMPARE(TBscanBusinfoAssist::busload(bits, rate, ms), expected);
    }

    void tracingLoadsPerChannel()
    {
        TBscanBusinfoAssist assist;
        TListener listener;
        QSet<TBscanBusinfoListening*> const listeners{&listener};
        // initRecv sets the stored tick to 0, so the first interval is 1000 ms.
        assist.initRecv();
        RBscanBustracingAll counters;
        counters.tick = 1000;
        counters.channels[0].stdCount1 = 1000; // received standard frames
        counters.channels[0].stdBytes1 = 8000;
        counters.channels[1].extCount2 = 1000; // transmitted extended frames
        counters.channels[1].extBytes2 = 8000;
        // Channel 0's standard frames load a 500 kbit/s bus to 24 percent and channel 1's extended
        // frames load a 125 kbit/s bus to 100. The loads are written into the counters handed to
        // the listener.
        assist.retvRecv(counters, channelsAt({500000, 125000}), listeners);
        QCOMPARE(listener.tracings.size(), 1);
        QCOMPARE(listener.tracings[0].channels[0].load, 24);
        QCOMPARE(listener.tracings[0].channels[1].load, 100);

        // The next interval is measured from the stored tick: 2000 ms.
        counters.tick = 3000;
        // The counters are taken as counts for the interval alone. The same 117800 bits over 2000
        // ms are 11.78 percent, rounded to 12.
        assist.retvRecv(counters, channelsAt({500000, 125000}), listeners);
        QCOMPARE(listener.tracings[1].channels[0].load, 12);
    }

    void tracingWithoutUsableInterval()
    {
        TBscanBusinfoAssist assist;
        TListener listener;
        RBscanBustracingAll counters;
        counters.tick = 0; // same as after initRecv
        counters.channels[0].stdCount1 = 10;
        counters.channels[0].stdBytes1 = 80;
        // Four configured channels, counters for two: the other two are
        // left alone.
        assist.retvRecv(counters, channelsAt({500000, 0, 500000, 500000}), {&listener});
        QCOMPARE(listener.tracings.size(), 1);
        QCOMPARE(listener.tracings[0].channels.size(), 2);
        QCOMPARE(listener.tracings[0].channels[0].load, 0);
    }

    void initClearsCounters()
    {
        TBscanBusinfoAssist assist;
        RBscanBustracingAll counters;
        counters.tick = 500;
        counters.channels[0].stdCount1 = 3;
        // No configs or listeners are needed for the counters and tick to be stored.
        assist.retvRecv(counters, {}, {});
        // Resets the stored tick and every counter to zero.
        assist.initRecv();
        QCOMPARE(assist.counters().tick, 0);
        QCOMPARE(int(assist.counters().channels[0].stdCount1), 0);
    }

    void statisticsReachListenersWithoutChannels()
    {
        TBscanBusinfoAssist assist;
        TListener a, b;
        NS_Pandrel::TBscanRawpack frame;
        frame.id = NS_Pandrel::BSCAN_ID_BUSINFO;
        frame.channel = 1;
        // A bus statistics frame reaches every listener even with no channel configured.
        assist.retvRecv(frame, QVector<RBscanConfig>(), {&a, &b});
        QCOMPARE(a.receivedIds, QList<quint32>{NS_Pandrel::BSCAN_ID_BUSINFO});
        QCOMPARE(b.infos.size(), 1);
        NS_Pandrel::RBscanBusinfoChannel const decoded(frame);
        // The summary equals a rawpack built from the decoded channel information in summary
        // format.
        QCOMPARE(a.summaries[0], NS_Pandrel::TBscanRawpack(decoded, NS_Pandrel::BUSINFO_FORMAT_SUMMARY));
    }
};

// Appless main, since no widgets are used.
QTEST_APPLESS_MAIN(TstBusload)

#include "tst_busload.moc"
