// The playback and automatic-run drivers: recorded frames played through the
// communication manager at their recorded distances, restart, frames out of
// order, hours of playback on a driven clock; the automatic run without
// frames.

#include <bexwall/commng.h>
#include <bexwall/demodriver.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>
#include <pandrel/recordevents.h>

#include <QElapsedTimer>
#include <QtTest>

#include "recordingobserver.h"

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;

namespace {

constexpr qint64 kHour = 3600LL * 1000 * 1000;

TBscanRawpack recorded(quint32 id, qint64 timestamp)
{
    TBscanRawpack f;
    f.id = id;
    f.channel = 0;
    f.timestamp = timestamp;
    f.direction = NS_Pandrel::CANMSG_DRCT_RX;
    f.extended = false;
    f.dlc = 0;
    return f;
}

using TObserver = TRecordingObserver;

// Catches what a receive object posts.
class TTarget : public QObject
{
public:
    void customEvent(QEvent* event) override
    {
        if (event->type() == QEvent::Type(NS_Pandrel::EVT_CAN_DATA))
            frames << static_cast<NS_Pandrel::TEvtCANdata*>(event)->record;
    }
    QList<TBscanRawpack> frames;
};

// The playback driver on a clock the test moves.
class TDrivenDemoshow : public TCANDriver_demoshow
{
public:
    using TCANDriver_demoshow::TCANDriver_demoshow;
    qint64 now = 0;

protected:
    qint64 elapsedMicros() const override { return now; }
};

} // namespace

class TstDemoDriver : public QObject
{
    Q_OBJECT

    static RCfgData cfgOf(int type)
    {
        RCfgData cfg(RAppProfile{});
        cfg.hardParameter.type = type;
        return cfg;
    }

private slots:
    // Frames recorded at 0, 0.5 and 2 s come at the start, after 0.5 s and
    // after 2 s, with their recorded timestamps.
    void playback()
    {
        TComMng mng;
        TObserver observer;
        mng.insertRecvObserver(&observer);
        mng.recordedFrames().frames = {recorded(1, 7000000), recorded(2, 7500000), recorded(3, 9000000)};
        mng.config(cfgOf(225));
        observer.clock.restart();
        QVERIFY(mng.devactv(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(observer.frames.size(), 3, 10000);
        QCOMPARE(observer.ids(), QList<quint32>({1, 2, 3}));
        QCOMPARE(observer.frames[1].timestamp, 7500000);
        QVERIFY2(observer.at[0] < 500, qPrintable(QString::number(observer.at[0])));
        QVERIFY2(observer.at[1] >= 500 && observer.at[1] < 2000, qPrintable(QString::number(observer.at[1])));
        QVERIFY2(observer.at[2] >= 2000, qPrintable(QString::number(observer.at[2])));
        mng.devinav();
        mng.removeRecvObserver(&observer);
    }

    // Stop during playback and start again: from the first frame.
    void restart()
    {
        TComMng mng;
        TObserver observer;
        mng.insertRecvObserver(&observer);
        mng.recordedFrames().frames = {recorded(1, 0), recorded(2, 600000)};
        mng.config(cfgOf(225));
        QVERIFY(mng.devactv(nullptr));
        QTRY_COMPARE(observer.frames.size(), 1);
        mng.devinav();
        mng.discnnt();
        QVERIFY(mng.devactv(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(observer.frames.size(), 3, 10000);
        QCOMPARE(observer.ids(), QList<quint32>({1, 1, 2}));
        mng.devinav();
        mng.removeRecvObserver(&observer);
    }

    // A frame earlier than its predecessor comes right after it, not at its
    // own time.
    void unordered()
    {
        TComMng mng;
        TObserver observer;
        mng.insertRecvObserver(&observer);
        mng.recordedFrames().frames = {recorded(1, 0), recorded(2, 400000), recorded(3, 100000)};
        mng.config(cfgOf(225));
        observer.clock.restart();
        QVERIFY(mng.devactv(nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(observer.frames.size(), 3, 10000);
        QCOMPARE(observer.ids(), QList<quint32>({1, 2, 3}));
        QVERIFY(observer.at[2] >= 400);
        mng.devinav();
        mng.removeRecvObserver(&observer);
    }

    // Hours into a playback every frame still comes when its offset is
    // reached, not before.
    void hoursOfPlayback()
    {
        NS_Pandrel::RBscanRawrecord record;
        record.frames = {recorded(1, 5), recorded(2, 5 + 3 * kHour), recorded(3, 5 + 25 * kHour)};
        TDrivenDemoshow driver(&record);
        TTarget target;
        std::unique_ptr<TRecvObject> recv(driver.makeRecvObject(&target));
        QVERIFY(driver.devstart(1));
        driver.slotForward();
        QCoreApplication::sendPostedEvents(&target);
        QCOMPARE(target.frames.size(), 1);
        driver.now = 3 * kHour - 1;
        driver.slotForward();
        QCoreApplication::sendPostedEvents(&target);
        QCOMPARE(target.frames.size(), 1);
        driver.now = 3 * kHour;
        driver.slotForward();
        QCoreApplication::sendPostedEvents(&target);
        QCOMPARE(target.frames.size(), 2);
        QVERIFY(driver.isPlaying());
        // A day later, past any midnight.
        driver.now = 25 * kHour;
        driver.slotForward();
        QCoreApplication::sendPostedEvents(&target);
        QCOMPARE(target.frames.size(), 3);
        QCOMPARE(target.frames[2].timestamp, 5 + 25 * kHour);
        QVERIFY(!driver.isPlaying());
    }

    // After a stop nothing more is delivered; an empty record stops at the
    // first tick.
    void stopAndEmpty()
    {
        NS_Pandrel::RBscanRawrecord record;
        record.frames = {recorded(1, 0), recorded(2, 10)};
        TDrivenDemoshow driver(&record);
        TTarget target;
        std::unique_ptr<TRecvObject> recv(driver.makeRecvObject(&target));
        QVERIFY(driver.devstart(1));
        driver.devstop();
        QVERIFY(!driver.isPlaying());
        driver.now = 1000;
        driver.slotForward();
        QCoreApplication::sendPostedEvents(&target);
        QVERIFY(target.frames.isEmpty());

        NS_Pandrel::RBscanRawrecord empty;
        TDrivenDemoshow idle(&empty);
        std::unique_ptr<TRecvObject> idleRecv(idle.makeRecvObject(&target));
        QVERIFY(idle.devstart(1));
        QVERIFY(idle.isPlaying());
        QTRY_VERIFY(!idle.isPlaying());
    }

    // The automatic run starts, stops and transmits without any frame.
    void autorun()
    {
        TComMng mng;
        TObserver observer;
        mng.insertRecvObserver(&observer);
        mng.recordedFrames().frames = {recorded(1, 0)};
        mng.config(cfgOf(226));
        QVERIFY(mng.devactv(nullptr));
        mng.transmit(RTrsMsg(false, 0x123, 0, QVector<unsigned char>{1, 2}));
        QTest::qWait(100);
        mng.devinav();
        QCOMPARE(observer.log, QStringList({"init", "join", "tmnt"}));
        QVERIFY(observer.frames.isEmpty());
        mng.removeRecvObserver(&observer);
    }
};

QTEST_MAIN(TstDemoDriver)
#include "tst_demodriver.moc"
