// The communication manager with its manager and driver threads: device
// control, the road of frames from the virtual adapter to the observers in
// this thread, the receive sorter, late observers, driver replacement and
// device tasks.

#include <bexwall/busload.h>
#include <bexwall/candriver.h>
#include <bexwall/commng.h>
#include <bexwall/drvimpl.h>
#include <bexwall/recvobject.h>
#include <bexwall/recvobserver.h>
#include <bexwall/virtualdriver.h>
#include <bexwall/vykinitdata.h>

#include <gvxclass/tskarray.h>
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/recordevents.h>
#include <pandrel/usartpack.h>
#include <pandrel/uxtsk.h>
#include <quillon/xmlio.h>

#include <QBuffer>
#include <QMutex>
#include <QtTest>

#include "msgcatcher.h"
#include "recordingobserver.h"

#include <atomic>

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;
using Bytes = QVector<unsigned char>;

namespace {

using TObserver = TRecordingObserver;

// Records the J1939 receive callbacks: lifecycle calls as words in log, received application
// messages in messages.
class TJ1939Observer : public TRecvObserver_j1939
{
public:
    void initRecv() override { log.append("init"); }
    void joinRecv() override { log.append("join"); }
    void tmntRecv(NS_GvxClass::TTskArray*) override { log.append("tmnt"); }
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message) override { messages.append(message); }

    QStringList log;
    QList<NS_Pandrel::TAppcanRawpack> messages;
};

// Collects the ids of bus-statistics frames and counts tracing notices.
class TListener : public TBscanBusinfoListening
{
public:
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const&, TBscanRawpack const& frame,
                            TBscanRawpack const&) override
    {
        infos.append(frame.id);
    }
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const&) override { ++tracings; }

    QList<quint32> infos;
    int tracings = 0;
};

// What the fake drivers saw, written from the manager and driver threads.
struct TFakeLog
{
    // Clears every field under the mutex, so a reset never interleaves with a fake appending from
    // another thread.
    void reset()
    {
        QMutexLocker lock(&mutex);
        made.clear();
        makeThreads.clear();
        recvThreads.clear();
        startThreads.clear();
        modes.clear();
        cfgAddresses.clear();
        cfgCount = 0;
        tasks.clear();
        sent.clear();
        liveRecvObjects = 0;
        recvObjectsMade = 0;
        failOpen = false;
    }

    // Guards the lists and cfgCount, which the manager and driver threads append to while the test
    // thread reads them.
    QMutex mutex;
    QList<int> made; // hardware types, in order
    QList<QThread*> makeThreads;
    QList<QThread*> recvThreads;
    QList<QThread*> startThreads;
    QList<int> modes;
    QList<void const*> cfgAddresses;
    int cfgCount = 0;
    QList<NS_Pandrel::TUxTsk> tasks;
    QList<unsigned int> sent;
    // These are atomics because TFakeRecv's constructor changes the counters before taking the
    // lock and its destructor never takes it; failOpen is read by openDriver on another thread.
    std::atomic<int> liveRecvObjects{0};
    std::atomic<int> recvObjectsMade{0};
    std::atomic<bool> failOpen{false};
};

// One log shared by all fakes; init resets it before each test.
TFakeLog g_log;

class TFakeRecv : public TRecvObject
{
public:
    // Notes the thread that builds it; driverReplacedInSameThread compares this with the start
    // thread and the maker's thread.
    explicit TFakeRecv(QObject* target)
        : TRecvObject(target)
    {
        ++g_log.liveRecvObjects;
        ++g_log.recvObjectsMade;
        QMutexLocker lock(&g_log.mutex);
        g_log.recvThreads.append(QThread::currentThread());
    }
    ~TFakeRecv() override { --g_log.liveRecvObjects; }
    // Only a start is logged; stop calls return at once.
    void devstart(bool start, bool*) override
    {
        if (!start)
            return;
        QMutexLocker lock(&g_log.mutex);
        g_log.startThreads.append(QThread::currentThread());
    }
};

// A driver that accepts everything and answers device tasks with the
// request's first bytes.
class TFakeDriver : public TCANDriver
{
public:
    TRecvObject* makeRecvObject(QObject* target) override { return new TFakeRecv(target); }
    // isDrvValid, devcnnt, devcfg and devstart all report whether the last openDriver succeeded,
    // so failOpen makes the whole chain fail.
    bool isDrvValid() const override { return m_open; }
    // Passes the configuration to the base class, then logs the address of the object it was
    // handed; configurationHandedAsCopy compares that address with the caller's record.
    void setCfgParameter(RCfgData const& cfg) override
    {
        TCANDriver::setCfgParameter(cfg);
        QMutexLocker lock(&g_log.mutex);
        ++g_log.cfgCount;
        g_log.cfgAddresses.append(&cfg);
    }
    // Stores and returns the open result in one step.
    bool openDriver() override { return m_open = !g_log.failOpen; }
    bool closeDriver() override
    {
        m_open = false;
        return true;
    }
    bool devcnnt() override { return m_open; }
    bool devcfg(RCfgData const*) override { return m_open; }
    bool devstart(unsigned char mode) override
    {
        QMutexLocker lock(&g_log.mutex);
        g_log.modes.append(mode);
        return m_open;
    }
    void devstop() override {}
    bool transmit(RTrsMsg const& message) override
    {
        QMutexLocker lock(&g_log.mutex);
        g_log.sent.append(message.getID());
        return true;
    }
    bool transmit(RUsrVariant const&) override { return true; }
    bool transmit(NS_Pandrel::RUsartTxpack const&) override { return true; }
    // Code 0xEE fails. Any other task is answered with up to its first four request bytes, which
    // for the memory tasks are the address bytes.
    bool handleUxTsk(NS_Pandrel::TUxTsk* task) override
    {
        QMutexLocker lock(&g_log.mutex);
        g_log.tasks.append(*task);
        if (task->code == 0xEE)
            return false;
        task->response = task->request.mid(0, 4);
        return true;
    }

private:
    bool m_open = false;
};

// Registered through setDriverMaker for a hardware type. Logs that type and the calling thread,
// then returns a fresh fake driver.
TCANDriver* makeFake(RCfgData const& cfg, NS_Pandrel::RBscanRawrecord const*)
{
    QMutexLocker lock(&g_log.mutex);
    g_log.made.append(cfg.hardParameter.type);
    g_log.makeThreads.append(QThread::currentThread());
    return new TFakeDriver;
}

// Uses the default profile and the default hardware type 224. Roll-back is on for channel 0 only
// when asked and always off for channel 1, so at most channel 0 echoes sent frames.
RCfgData virtualCfg(bool rollBack)
{
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = rollBack;
    cfg.bscanConfigs[1].roll_back = false;
    return cfg;
}

// Same default record with another hardware type; 230 has a driver only while a test registers a
// maker for it.
RCfgData typedCfg(int type)
{
    RCfgData cfg(RAppProfile{});
    cfg.hardParameter.type = type;
    return cfg;
}

TBscanRawpack frameWithId(quint32 id)
{
    TBscanRawpack frame;
    frame.id = id;
    return frame;
}

} // namespace

class TstComMng : public QObject
{
    Q_OBJECT

private:
    // Collects the error messages shown to the user; init clears it.
    TMsgCatcher m_msg;

private slots:
    // Runs before each test so counts and messages from earlier tests do not leak in.
    void init()
    {
        m_msg.errors.clear();
        g_log.reset();
    }

    // Removes every fake maker after each test, so later tests see no driver for 230 and the
    // virtual adapter for 224.
    void cleanup()
    {
        TDrvImpl::setDriverMaker(224, nullptr);
        TDrvImpl::setDriverMaker(230, nullptr);
        TDrvImpl::setDefaultDriverMaker(nullptr);
    }

    void roadThroughVirtualAdapter_data()
    {
        QTest::addColumn<bool>("rollBack");
        QTest::newRow("without roll-back") << false;
        QTest::newRow("with roll-back") << true;
    }

    // Connect, configure, start, transmit, stop and close; the frames reach
    // both observers in this thread, in order.
    void roadThroughVirtualAdapter()
    {
        QFETCH(bool, rollBack);
        TComMng mng;
        TObserver a, b;
        mng.insertRecvObserver(&a);
        mng.insertRecvObserver(&b);
        mng.config(virtualCfg(rollBack));
        // devactv has already told both observers init and then join by the time it returns.
        QVERIFY(mng.devactv(nullptr));
        QVERIFY(mng.isStarted());
        QCOMPARE(a.log, (QStringList{"init", "join"}));

        for (unsigned int id = 1; id <= 3; ++id)
            mng.transmit(RTrsMsg(false, id, 0, Bytes{quint8(id)}));
        // With roll-back, each of the three frames arrives twice: first echoed on channel 0 as
        // direction 1, then received on channel 1 as direction 0, giving 6; without it only the 3
        // receptions arrive.
        int const expected = rollBack ? 6 : 3;
        QTRY_COMPARE(a.frames.size(), expected);
        QTRY_COMPARE(b.frames.size(), expected);
        // k walks both observers' lists together, since b must see the same sequence as a.
        int k = 0;
        for (unsigned int id = 1; id <= 3; ++id) {
            if (rollBack) {
                QCOMPARE(a.frames[k].id, id);
                QCOMPARE(int(a.frames[k].channel), 0);
                QCOMPARE(int(a.frames[k].direction), 1);
                ++k;
            }
            QCOMPARE(a.frames[k].id, id);
            QCOMPARE(int(a.frames[k].channel), 1);
            QCOMPARE(int(a.frames[k].direction), 0);
            QCOMPARE(b.frames[k].id, id);
            ++k;
        }
        // Timestamps never go backwards across the whole sequence.
        for (int i = 1; i < a.frames.size(); ++i)
            QVERIFY(a.frames[i - 1].timestamp <= a.frames[i].timestamp);
        QVERIFY(!a.wrongThread && !b.wrongThread);

        // Stopping tells the observers tmnt with the receive-end task id.
        mng.devinav();
        QVERIFY(!mng.isStarted());
        QCOMPARE(a.log.last(), QString("tmnt"));
        QCOMPARE(a.taskId, int(NS_GvxClass::TSK_ID_RECV_END));

        // Closed: connecting still works on the virtual adapter, starting not.
        mng.discnnt();
        // After discnnt the start fails: observers get init then failed, one message appears, and
        // no new frames arrive.
        QVERIFY(!mng.devactv(nullptr));
        QCOMPARE(a.log.mid(a.log.size() - 2), (QStringList{"init", "failed"}));
        QCOMPARE(m_msg.errors, QStringList{"Failed to start communication!"});
        QCOMPARE(a.frames.size(), expected);
    }

    // A flood of transmits on the virtual adapter overruns its ring between
    // two ticks: every frame is either delivered or counted as refused, and
    // the user is told once per start.
    void floodCountsEveryRefusal()
    {
        // It is static because a message handler is a plain function pointer, so the lambda may
        // capture nothing.
        static QStringList told;
        told.clear();
        QtMessageHandler const previous =
            qInstallMessageHandler([](QtMsgType type, QMessageLogContext const&, QString const& text) {
                if (type == QtWarningMsg && text.contains(QLatin1String("refused")))
                    told.append(text);
            });
        TComMng mng;
        TObserver a;
        mng.insertRecvObserver(&a);
        mng.config(virtualCfg(false));
        // Two starts show that the refusal count restarts at 0 and that the warning comes again
        // once per start.
        for (int start = 0; start < 2; ++start) {
            QVERIFY(mng.devactv(nullptr));
            QCOMPARE(mng.refusedTransmits(0), quint64(0));
            a.frames.clear();
            constexpr int sent = 3000;
            // Each frame carries its index as a 16-bit counter, low byte first, in its first two
            // bytes; 3000 stays below 65536, so the order check cannot wrap.
            for (int i = 0; i < sent; ++i)
                mng.transmit(RTrsMsg(false, 0x100, 0, Bytes{quint8(i), quint8(i >> 8)}));
            // A blocking request returns once the queued transmits have run.
            NS_Pandrel::TUxTsk task(1, false);
            mng.newUxTskDoblocked(&task);
            // The QTRY then waits until the delivered frames and the refusals together account for
            // all 3000.
            quint64 const refused = mng.refusedTransmits(0);
            QVERIFY(refused > 0);
            QTRY_COMPARE(quint64(a.frames.size()) + refused, quint64(sent));
            // Three more ticks must not change the sum, and channel 1 must show no refusals.
            QTest::qWait(3 * TCANVirtualDriver_virtual::TickIntervalMs);
            QCOMPARE(quint64(a.frames.size()) + mng.refusedTransmits(0), quint64(sent));
            QCOMPARE(mng.refusedTransmits(1), quint64(0));
            // What arrived came in the order it was sent.
            for (int i = 1; i < a.frames.size(); ++i)
                QVERIFY(quint16(a.frames[i].data[0] | a.frames[i].data[1] << 8) >
                        quint16(a.frames[i - 1].data[0] | a.frames[i - 1].data[1] << 8));
            mng.devinav();
            // Exactly one warning per start, however many frames were refused.
            QCOMPARE(told.size(), start + 1);
        }
        // Restores the previous handler so that later output goes where it did before.
        qInstallMessageHandler(previous);
        QCOMPARE(told.first(),
                 QStringLiteral("A frame to send on CAN1 was refused; refused frames are counted per channel."));
    }

    void connectFailureTellsUser()
    {
        // A hardware type that no driver serves in this build.
        TComMng mng;
        TObserver a;
        mng.insertRecvObserver(&a);
        mng.config(typedCfg(230));
        // Type 230 has no maker after cleanup, so the forced connect and the start both fail, one
        // message each; the first message names the missing adapter.
        QVERIFY(!mng.forceDevcnnt(nullptr));
        QVERIFY(!mng.devactv(nullptr));
        QCOMPARE(m_msg.errors.size(), 2);
        QCOMPARE(m_msg.errors.first(), QString("Failed to start communication!\nno such adapter found"));
        QVERIFY(a.log.isEmpty()); // nobody is told of a failed connect
    }

    void sorter_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("route");
        QTest::newRow("status") << NS_Pandrel::BSCAN_ID_CSTS << "status";
        // Channel bits added to the status id still route to status.
        QTest::newRow("status with channel bits") << (NS_Pandrel::BSCAN_ID_CSTS | 5u) << "status";
        QTest::newRow("statistics") << NS_Pandrel::BSCAN_ID_BUSINFO << "statistics";
        QTest::newRow("error") << NS_Pandrel::BSCAN_ID_ERROR << "error";
        // Identifiers whose top three bits are 101 or 001 count as ordinary data.
        QTest::newRow("top bits 101") << 0xA0000000u << "data";
        QTest::newRow("top bits 001") << 0x20000000u << "data";
        QTest::newRow("plain identifier") << 0x18FEF100u << "data";
    }

    void sorter()
    {
        QFETCH(quint32, id);
        QFETCH(QString, route);
        TComMng mng;
        TObserver a;
        TListener listener;
        TJ1939Observer j;
        mng.insertRecvObserver(&a);
        mng.insertBscanBusinfoListening(&listener);
        mng.insertRecvObserver_j1939(&j);
        mng.config(virtualCfg(false));
        QVERIFY(mng.devactv(nullptr));

        // Through the event, as the receive objects hand frames over.
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtCANdata(frameWithId(id)));
        // Delivers the manager's pending CAN data events synchronously, so the checks below run
        // after sorting.
        QCoreApplication::sendPostedEvents(&mng, NS_Pandrel::EVT_CAN_DATA);

        // Each id must land on exactly one path: status and error to the observer's lists,
        // statistics to the listener, data to both frame observers.
        QCOMPARE(a.statuses.size(), route == "status" ? 1 : 0);
        QCOMPARE(listener.infos.size(), route == "statistics" ? 1 : 0);
        QCOMPARE(a.errors.size(), route == "error" ? 1 : 0);
        QCOMPARE(a.frames.size(), route == "data" ? 1 : 0);
        // The J1939 receive manager is a frame observer too.
        QCOMPARE(j.messages.size(), route == "data" ? 1 : 0);
        if (route == "data")
            QCOMPARE(j.messages[0].id, id);
        mng.devinav();
    }

    // The frames of one drain come in one event: each goes down its own
    // path, in the order drained.
    void batchSortedFrameByFrame()
    {
        TComMng mng;
        TObserver a;
        mng.insertRecvObserver(&a);
        mng.config(virtualCfg(false));
        QVERIFY(mng.devactv(nullptr));
        // 0xE0000002 is an error frame in the middle of the batch; the data frames on either side
        // keep their order.
        QVector<TBscanRawpack> const frames{frameWithId(1), frameWithId(0xE0000002), frameWithId(3), frameWithId(4)};
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtCANdata(frames));
        QCoreApplication::sendPostedEvents(&mng, NS_Pandrel::EVT_CAN_DATA);
        QCOMPARE(a.frames.size(), 3);
        QCOMPARE(a.frames[0].id, 1u);
        QCOMPARE(a.frames[1].id, 3u);
        QCOMPARE(a.frames[2].id, 4u);
        QCOMPARE(a.errors, QList<quint32>{0xE0000002});
        mng.devinav();
    }

    void notStartedDropsAllButTracing()
    {
        TComMng mng;
        TObserver a;
        TListener listener;
        mng.insertRecvObserver(&a);
        mng.insertBscanBusinfoListening(&listener);
        // Before any start, frames of every kind and serial packs handed straight to retvRecv are
        // dropped.
        for (quint32 id : {0x100u, NS_Pandrel::BSCAN_ID_CSTS, NS_Pandrel::BSCAN_ID_BUSINFO, NS_Pandrel::BSCAN_ID_ERROR})
            mng.retvRecv(frameWithId(id));
        mng.retvRecv(NS_Pandrel::RUsartRxpack());
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtBscanBustracing(NS_Pandrel::RBscanBustracingAll()));
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtUsartRxpack(NS_Pandrel::RUsartRxpack()));
        // Event type 0 delivers every event posted to the manager; of these, only the tracing
        // event reaches its listener.
        QCoreApplication::sendPostedEvents(&mng, 0);
        QVERIFY(a.frames.isEmpty() && a.statuses.isEmpty() && a.errors.isEmpty());
        QCOMPARE(a.packs.size(), 0);
        QVERIFY(listener.infos.isEmpty());
        QCOMPARE(listener.tracings, 1);

        mng.config(virtualCfg(false));
        QVERIFY(mng.devactv(nullptr));
        // After the start, the same serial pack event reaches the observer.
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtUsartRxpack(NS_Pandrel::RUsartRxpack()));
        QCoreApplication::sendPostedEvents(&mng, 0);
        QCOMPARE(a.packs.size(), 1);
        mng.devinav();
    }

    void framesQueuedBeforeStopDiscarded()
    {
        TComMng mng;
        TObserver a;
        mng.insertRecvObserver(&a);
        mng.config(virtualCfg(false));
        QVERIFY(mng.devactv(nullptr));
        for (quint32 id = 1; id <= 5; ++id)
            QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtCANdata(frameWithId(id)));
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtBscanBustracing(NS_Pandrel::RBscanBustracingAll()));
        mng.devinav();
        // Posted after the stop: dropped on arrival.
        QCoreApplication::postEvent(&mng, new NS_Pandrel::TEvtCANdata(frameWithId(6)));
        // Inserted after the stop, this listener still receives the queued tracing event, which
        // shows the stop kept that event while dropping the CAN data.
        TListener listener;
        mng.insertBscanBusinfoListening(&listener);
        QCoreApplication::sendPostedEvents(&mng, 0);
        QVERIFY(a.frames.isEmpty());
        QCOMPARE(listener.tracings, 1); // other events stay queued
    }

    void lateObserver()
    {
        TComMng mng;
        mng.config(virtualCfg(false));
        TObserver early;
        mng.insertRecvObserver(&early);
        QVERIFY(mng.devactv(nullptr));

        TObserver late;
        // While started, insertion schedules init and join for a later turn of the event loop.
        mng.insertRecvObserver(&late);
        QVERIFY(late.log.isEmpty()); // never inside the insertion
        QTRY_COMPARE(late.log, (QStringList{"init", "join"}));

        TObserver twice;
        // Inserting the same observer twice schedules two init and join pairs.
        mng.insertRecvObserver(&twice);
        mng.insertRecvObserver(&twice);
        QTRY_COMPARE(twice.log, (QStringList{"init", "join", "init", "join"}));

        // Destroyed (and so removed) before the event loop turns: never
        // called. The sanitizer build would report a call into freed memory.
        auto* gone = new TObserver;
        mng.insertRecvObserver(gone);
        mng.removeRecvObserver(gone);
        delete gone;
        TObserver removed;
        mng.insertRecvObserver(&removed);
        mng.removeRecvObserver(&removed);
        TObserver probe; // scheduled last: once it has run, so have the others
        mng.insertRecvObserver(&probe);
        QTRY_COMPARE(probe.log.size(), 2);
        QVERIFY(removed.log.isEmpty());

        TJ1939Observer j;
        // J1939 observers are scheduled the same way, and removal before the loop turns cancels
        // their calls as well.
        mng.insertRecvObserver_j1939(&j);
        QVERIFY(j.log.isEmpty());
        QTRY_COMPARE(j.log, (QStringList{"init", "join"}));
        auto* goneJ = new TJ1939Observer;
        mng.insertRecvObserver_j1939(goneJ);
        mng.removeRecvObserver_j1939(goneJ);
        delete goneJ;
        TObserver probe2;
        // probe2 again marks the point where goneJ's scheduled calls would have run.
        mng.insertRecvObserver(&probe2);
        QTRY_COMPARE(probe2.log.size(), 2);
        mng.devinav();
    }

    void observerWhileStoppedWaitsForStart()
    {
        TComMng mng;
        mng.config(virtualCfg(false));
        TObserver a;
        mng.insertRecvObserver(&a);
        // Inserted while stopped, nothing is scheduled even after the loop runs; the start itself
        // gives init and join before devactv returns.
        QCoreApplication::processEvents();
        QVERIFY(a.log.isEmpty());
        QVERIFY(mng.devactv(nullptr));
        QCOMPARE(a.log, (QStringList{"init", "join"}));
        mng.devinav();
    }

    // A driver of another hardware type replaces the first in the same
    // manager thread; the driver thread gets a fresh receive object.
    void driverReplacedInSameThread()
    {
        TDrvImpl::setDriverMaker(224, &makeFake);
        TDrvImpl::setDriverMaker(230, &makeFake);
        {
            TComMng mng;
            mng.config(virtualCfg(false)); // same type: no new driver
            mng.config(virtualCfg(true));
            // Two configurations of type 224 build one driver and one receive object.
            // setCfgParameter ran three times: twice for the first configuration and once for the
            // second.
            QCOMPARE(g_log.made, QList<int>{224});
            QCOMPARE(g_log.recvObjectsMade.load(), 1);
            QCOMPARE(g_log.cfgCount, 3);

            // Type 230 builds a second driver in the same manager thread, not the test thread; the
            // old receive object is destroyed, leaving one alive.
            mng.config(typedCfg(230));
            QCOMPARE(g_log.made, (QList<int>{224, 230}));
            QCOMPARE(g_log.makeThreads[0], g_log.makeThreads[1]);
            QVERIFY(g_log.makeThreads[0] != QThread::currentThread());
            QCOMPARE(g_log.recvObjectsMade.load(), 2);
            QCOMPARE(g_log.liveRecvObjects.load(), 1);

            QVERIFY(mng.devactv(nullptr));
            // The default program type starts the driver in mode 1, as startMode shows for types 0
            // and 1.
            QCOMPARE(g_log.modes, QList<int>{1});
            // The receive object runs in the driver thread, neither here nor
            // in the manager thread.
            QCOMPARE(g_log.startThreads.size(), 1);
            QCOMPARE(g_log.startThreads[0], g_log.recvThreads[1]);
            QVERIFY(g_log.startThreads[0] != g_log.makeThreads[0]);
            QVERIFY(g_log.startThreads[0] != QThread::currentThread());

            mng.transmit(RTrsMsg(true, 0x42, 0, Bytes{1}));
            // The transmit runs on another thread, so QTRY waits for it to appear in the log.
            QTRY_COMPARE(g_log.sent, QList<unsigned int>{0x42});
            mng.devinav();
        }
        // Destroying the manager destroys the last receive object.
        QCOMPARE(g_log.liveRecvObjects.load(), 0);
    }

    // The driver thread gets its own copy of each configuration.
    void configurationHandedAsCopy()
    {
        TDrvImpl::setDriverMaker(224, &makeFake);
        TComMng mng;
        RCfgData cfg = virtualCfg(false);
        cfg.bscanConfigs[0].baudrate = 500000;
        mng.config(cfg);
        // One configuration logs two addresses. The second differs from both the caller's record
        // and the manager's own, while the manager keeps the changed bit rate.
        QCOMPARE(g_log.cfgAddresses.size(), 2);
        QVERIFY(g_log.cfgAddresses[1] != &cfg);
        QVERIFY(g_log.cfgAddresses[1] != &mng.cfgData());
        QCOMPARE(mng.cfgData().bscanConfigs[0].baudrate, 500000u);
    }

    void startMode_data()
    {
        QTest::addColumn<int>("progType");
        QTest::addColumn<int>("mode");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
    }

    void startMode()
    {
        QFETCH(int, progType);
        QFETCH(int, mode);
        TDrvImpl::setDriverMaker(230, &makeFake);
        NS_Pandrel::RBscanRawrecord recorded;
        QObject target;
        // The driver implementation is built directly, with a recorded-frame store and a target
        // object, outside any manager.
        TDrvImpl impl(typedCfg(230), recorded, &target);
        TVykInitData init(EVykProgType(progType), nullptr);
        impl.devstart(&init);
        QVERIFY(init.started);
        // Program types 0 and 1 start the driver in mode 1, type 2 in mode 2.
        QCOMPARE(g_log.modes, QList<int>{mode});
    }

    void failedOpenKeepsDriverThread()
    {
        TDrvImpl::setDriverMaker(230, &makeFake);
        g_log.failOpen = true;
        NS_Pandrel::RBscanRawrecord recorded;
        QObject target;
        TDrvImpl impl(typedCfg(230), recorded, &target);
        // Even though the open fails, the driver thread runs and one receive object exists.
        QVERIFY(impl.isRunning());
        QCOMPARE(g_log.liveRecvObjects.load(), 1);
        TVykInitData init(VYK_PROG_NORMAL, nullptr);
        impl.devstart(&init);
        QVERIFY(!init.started);
        QVERIFY(g_log.startThreads.isEmpty()); // the receive object is not told
    }

    void deviceTasks()
    {
        TDrvImpl::setDriverMaker(230, &makeFake);
        TComMng mng;
        mng.config(typedCfg(230));

        QByteArray data(33, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i);
        // The 33 bytes go as two code-7 tasks. The first writes 32 bytes at 0x1000: the address
        // bytes 00 10 00 00 follow two leading bytes, so the request is 6 + 32 = 38 bytes. The
        // second writes the last byte, whose value is 32, at 0x1020.
        QVERIFY(mng.fillOnchipMemoryA(data, 0x101, 0x1000));
        QCOMPARE(g_log.tasks.size(), 2);
        QCOMPARE(int(g_log.tasks[0].code), 7);
        QCOMPARE(g_log.tasks[0].request.size(), 38);
        QCOMPARE(g_log.tasks[0].request.mid(0, 6), (Bytes{0x01, 0, 0x00, 0x10, 0, 0}));
        QCOMPARE(g_log.tasks[1].request, (Bytes{0x01, 0, 0x20, 0x10, 0, 0, 32}));
        // Empty data sends no task and still succeeds.
        QVERIFY(mng.fillOnchipMemoryA(QByteArray(), 1, 0));
        QCOMPARE(g_log.tasks.size(), 2);

        g_log.reset();
        // A zero length sends nothing and returns an empty result.
        QVERIFY(mng.uploadOnchipMemory(0x2000, 0).isEmpty());
        QVERIFY(g_log.tasks.isEmpty());
        // The fake answers with the request's address bytes.
        Bytes const upload = mng.uploadOnchipMemory(0x2000, 6);
        // Two code-11 tasks ask 4 bytes each, at 0x2000 and at 0x2004. The answers 00 20 00 00 and
        // 04 20 00 00 are joined and cut to the six bytes requested.
        QCOMPARE(upload, (Bytes{0x00, 0x20, 0, 0, 0x04, 0x20}));
        QCOMPARE(g_log.tasks.size(), 2);
        QCOMPARE(int(g_log.tasks[1].code), 11);
        QCOMPARE(g_log.tasks[1].request, (Bytes{0x04, 0x20, 0, 0, 4}));

        NS_Pandrel::TUxTsk failing(0xEE, true);
        // A task the driver refuses makes the blocking call return false.
        QVERIFY(!mng.newUxTskDoblocked(&failing));

        g_log.reset();
        // Code 14 is queued with no response awaited. The value follows the action byte low byte
        // first, so 0x11223344 becomes 44 33 22 11.
        mng.simpleAction(3, 0x11223344);
        QTRY_COMPARE(g_log.tasks.size(), 1);
        QCOMPARE(int(g_log.tasks[0].code), 14);
        QVERIFY(!g_log.tasks[0].needResponse);
        QCOMPARE(g_log.tasks[0].request, (Bytes{3, 0x44, 0x33, 0x22, 0x11}));
    }

    void applicationMessagesPassThrough_data()
    {
        QTest::addColumn<bool>("j1939Mode");
        QTest::addColumn<QList<unsigned int>>("frames");
        QTest::newRow("plain") << false << QList<unsigned int>{0x18FEF100};
        // A broadcast announcement and two data packets.
        QTest::newRow("J1939 mode") << true << QList<unsigned int>{0x18ECFF00, 0x18EBFF00, 0x18EBFF00};
    }

    void applicationMessagesPassThrough()
    {
        QFETCH(bool, j1939Mode);
        QFETCH(QList<unsigned int>, frames);
        TDrvImpl::setDriverMaker(230, &makeFake);
        TComMng mng;
        mng.config(typedCfg(230));
        mng.setJ1939TrmtMode(j1939Mode);
        NS_Pandrel::TAppcanRawpack message;
        message.id = 0x18FEF100;
        message.data = QByteArray(12, '\x5A');
        // The twelve bytes go out as one frame in plain mode; in J1939 mode they go as the
        // announcement followed by the two packets listed in the row.
        mng.transmit(message, NS_Pandrel::TAppcanProperty_j1939tx());
        QTRY_COMPARE(g_log.sent, frames);
    }

    void j1939Settings()
    {
        TComMng mng;
        // Only rx is set; tx stays false.
        mng.setJ1939RecvEnabled(true);
        NS_UTLib::TXmlWriter writer(QStringLiteral("root"));
        mng.save(writer, QStringLiteral("commng"));
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        writer.save(&buffer);
        // Attribute order is not fixed.
        QVERIFY(buffer.data().contains("tx=\"0\""));
        QVERIFY(buffer.data().contains("rx=\"1\""));

        auto loaded = [](QByteArray const& xml, bool tx, bool rx) {
            QBuffer in;
            in.setData(xml);
            in.open(QIODevice::ReadOnly);
            NS_UTLib::TXmlLoader loader(&in);
            TComMng other;
            other.setJ1939TrmtMode(tx);
            other.setJ1939RecvEnabled(rx);
            other.load(loader, QStringLiteral("commng"));
            return qMakePair(other.isJ1939TrmtMode(), other.isJ1939RecvEnabled());
        };
        // The saved flags replace the loaded manager's opposite ones.
        QCOMPARE(loaded(buffer.data(), true, false), qMakePair(false, true));
        // Without the element both flags stay.
        QCOMPARE(loaded("<root><commng/></root>", true, true), qMakePair(true, true));
        // tx="2" reads as true, and rx missing from a j1939 element that is present reads as
        // false.
        QCOMPARE(loaded("<root><commng><j1939 tx=\"2\"/></commng></root>", false, true), qMakePair(true, false));
    }
};

QTEST_GUILESS_MAIN(TstComMng)

#include "tst_commng.moc"
