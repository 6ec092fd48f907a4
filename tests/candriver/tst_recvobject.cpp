// Receive objects of real adapters: records posted only between the start
// and the stop notification, from any thread; the polled one's timer.

#include <bexwall/recvobject.h>
#include <bexwall/wdrdriver.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/flagdisplay.h>
#include <pandrel/recordevents.h>
#include <pandrel/usartpack.h>
#include <pandrel/uxtsk.h>
#include <wiskett/harddriver.h>

#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace NS_CANDriver;

namespace {

// A device protocol object whose queries hand one record of each kind to
// the registered callbacks.
class TFakeDevice : public NS_HardDriver::THardDriver
{
public:
    // Sends go through sendNothing, which always returns false.
    TFakeDevice()
        : THardDriver(&sendNothing)
    {
    }

    static bool sendNothing(unsigned char const*, int, void*) { return false; }
    bool open(QString const&, bool) override { return true; }
    void close() override {}
    bool isValid() const override { return true; }
    // Each CAN drain counts itself, hands framesPerQuery frames with identifiers continuing from
    // lastId to the registered callback, then runs beforeDrainEnds while the drain is still in
    // progress.
    void doQueryBscanRawpack() override
    {
        ++bscanQueries;
        for (int i = 0; i < framesPerQuery; ++i) {
            NS_Pandrel::TBscanRawpack frame;
            frame.id = ++lastId;
            if (m_bscanRawpackCBack)
                m_bscanRawpackCBack(frame, m_bscanRawpackContext);
        }
        if (beforeDrainEnds)
            beforeDrainEnds();
    }
    // Each auxiliary query hands one flag-display, one USART and one bus-tracing record to
    // whichever callbacks are registered.
    void doQueryAuxRawpack() override
    {
        ++auxQueries;
        if (m_flagDisplayCBack)
            m_flagDisplayCBack(RFlagDisplay(), m_flagDisplayContext);
        if (m_usartRawpackCBack)
            m_usartRawpackCBack(NS_Pandrel::RUsartRxpack(), m_usartRawpackContext);
        if (m_bscanBustracingCBack)
            m_bscanBustracingCBack(NS_Pandrel::RBscanBustracingAll(), m_bscanBustracingContext);
    }
    // Returning -1 means no device response is ever read.
    int doRxDevResp(unsigned char*, int) override { return -1; }
    bool doDevstart() override { return true; }
    bool doDevstop() override { return true; }
    void setDevRespWaitElpased(int) override {}
    void setDevRespWaitMsec(int) override {}

    // The counters are atomic because queries run on std::thread readers and on the polling timer
    // while the test thread reads them.
    std::atomic<int> bscanQueries{0};
    std::atomic<int> auxQueries{0};
    // Frames each CAN drain brings, numbered on from 1.
    int framesPerQuery = 1;
    quint32 lastId = 0;
    // Lets a test act after a drain's frames are handed over but before the drain returns.
    std::function<void()> beforeDrainEnds;
};

class TFakeBoard : public TCANWdrDriver
{
public:
    // getHardDriver is const yet returns a non-const pointer, which is why device is mutable.
    NS_HardDriver::THardDriver* getHardDriver() const override { return &device; }
    TRecvObject* makeRecvObject(QObject* target) override { return new TROVykBoard(target, this); }
    bool isDrvValid() const override { return true; }
    bool openDriver() override { return true; }
    bool closeDriver() override { return true; }
    bool devcnnt() override { return true; }
    bool devcfg(RCfgData const*) override { return true; }
    bool devstart(unsigned char) override { return true; }
    void devstop() override {}
    bool transmit(RTrsMsg const&) override { return true; }
    bool transmit(RUsrVariant const&) override { return true; }
    bool transmit(NS_Pandrel::RUsartTxpack const&) override { return true; }
    bool handleUxTsk(NS_Pandrel::TUxTsk*) override { return false; }

    mutable TFakeDevice device;
};

// Records the type of each custom event in delivery order, and the identifiers of each CAN data
// event.
class TTarget : public QObject
{
public:
    QList<int> types;
    // The identifiers of each frame event: the first record, then the rest.
    QList<QList<quint32>> frameEvents;

protected:
    void customEvent(QEvent* event) override
    {
        types.append(int(event->type()));
        // Only CAN data events carry frames. Every other event type is recorded by type alone.
        if (event->type() != QEvent::Type(NS_Pandrel::EVT_CAN_DATA))
            return;
        auto const* frames = static_cast<NS_Pandrel::TEvtCANdata*>(event);
        QList<quint32> ids{frames->record.id};
        for (NS_Pandrel::TBscanRawpack const& frame : frames->following)
            ids.append(frame.id);
        frameEvents.append(ids);
    }
};

// This is the order expected from one CAN query followed by one auxiliary query while the receive
// object is started.
QList<int> const allKinds{NS_Pandrel::EVT_CAN_DATA, NS_Pandrel::EVT_RST_DATA, NS_Pandrel::EVT_USART_RXPACK,
                          NS_Pandrel::EVT_BSCAN_BUSTRACING};

} // namespace

class TstRecvObject : public QObject
{
    Q_OBJECT

private slots:
    // Nothing is delivered before start, all four kinds arrive once started, and the count stays
    // at 4 after stop.
    void deliversOnlyWhileStarted()
    {
        TFakeBoard board;
        TTarget target;
        TROVykBoard recv(&target, &board);
        board.device.queryBscanRawpack();
        board.device.queryAuxRawpack();
        // Delivers the target's queued posted events right away; event type 0 means all types.
        QCoreApplication::sendPostedEvents(&target, 0);
        QVERIFY(target.types.isEmpty());

        bool result = true;
        // Starts reception; result reports whether starting succeeded.
        recv.devstart(true, &result);
        QVERIFY(result);
        board.device.queryBscanRawpack();
        board.device.queryAuxRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QCOMPARE(target.types, allKinds);

        recv.devstart(false, &result);
        board.device.queryBscanRawpack();
        board.device.queryAuxRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QCOMPARE(target.types.size(), 4);
    }

    // The receive threads call back while the driver thread switches the
    // flag; every record handed over while started arrives.
    void callbacksFromReceiveThread()
    {
        TFakeBoard board;
        TTarget target;
        TROVykBoard recv(&target, &board);
        bool result = true;
        recv.devstart(true, &result);
        // A thousand one-frame drains from another thread give a thousand CAN events. QTRY_COMPARE
        // spins the event loop until all are delivered.
        std::thread reader([&board] {
            for (int i = 0; i < 1000; ++i)
                board.device.queryBscanRawpack();
        });
        reader.join();
        QTRY_COMPARE(target.types.size(), 1000);
        // Keeps draining until isStarted turns false, racing the stop that the test thread issues
        // next.
        std::thread late([&board, &recv] {
            while (recv.isStarted())
                board.device.queryBscanRawpack();
        });
        recv.devstart(false, &result);
        late.join();
        QCoreApplication::sendPostedEvents(&target, 0);
        // After the racing thread has joined and the queue is flushed, a further drain must add
        // nothing.
        int const settled = target.types.size();
        board.device.queryBscanRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QCOMPARE(target.types.size(), settled);
    }

    // The frames of one drain travel in one event, in the order drained;
    // those of a drain that a stop overtook are dropped with it.
    void oneEventPerDrain()
    {
        TFakeBoard board;
        TTarget target;
        TROVykBoard recv(&target, &board);
        bool result = true;
        recv.devstart(true, &result);
        // With five frames per drain, two drains give two events: identifiers 1 to 5 and 6 to 10.
        board.device.framesPerQuery = 5;
        board.device.queryBscanRawpack();
        board.device.queryBscanRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QCOMPARE(target.frameEvents, (QList<QList<quint32>>{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));

        // Stops reception after frames 11 to 15 are handed over but before their drain ends. No
        // third event is expected, so the whole drain is dropped.
        board.device.beforeDrainEnds = [&recv] {
            bool stopped = false;
            recv.devstart(false, &stopped);
        };
        board.device.queryBscanRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QCOMPARE(target.frameEvents.size(), 2);

        board.device.beforeDrainEnds = nullptr;
        // After restarting with one frame per drain, the next identifier is 16, because lastId
        // kept counting through the dropped drain.
        recv.devstart(true, &result);
        board.device.framesPerQuery = 1;
        board.device.queryBscanRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QCOMPARE(target.frameEvents.last(), QList<quint32>{16});
    }

    void deletedReceiveObjectNotCalled()
    {
        TFakeBoard board;
        TTarget target;
        // After the started receive object is deleted, further queries must post nothing to the
        // target.
        auto* recv = new TROVykBoard(&target, &board);
        bool result = true;
        recv->devstart(true, &result);
        delete recv;
        board.device.queryBscanRawpack();
        board.device.queryAuxRawpack();
        QCoreApplication::sendPostedEvents(&target, 0);
        QVERIFY(target.types.isEmpty());
    }

    void pollingTimer()
    {
        TFakeBoard board;
        TTarget target;
        // pollTimerId is -1 whenever no polling timer runs.
        TROVykBoard_cycle recv(&target, &board);
        QCOMPARE(recv.pollTimerId(), -1);
        bool result = true;
        recv.devstart(true, &result);
        int const id = recv.pollTimerId();
        QVERIFY(id > 0);
        // A second start keeps the same timer id, so only one timer exists.
        recv.devstart(true, &result); // no second timer
        QCOMPARE(recv.pollTimerId(), id);
        // QTRY_VERIFY spins the event loop so the timer can fire and query both the CAN and
        // auxiliary drains.
        QTRY_VERIFY(board.device.bscanQueries > 0 && board.device.auxQueries > 0);
        QTRY_VERIFY(target.types.contains(NS_Pandrel::EVT_CAN_DATA));

        recv.devstart(false, &result);
        QCOMPARE(recv.pollTimerId(), -1);
        // Stopping twice leaves no timer either time.
        recv.devstart(false, &result);
        QCOMPARE(recv.pollTimerId(), -1);
        int const queries = board.device.bscanQueries;
        // Waiting three poll intervals without any new CAN query shows the timer really stopped.
        QTest::qWait(3 * TROVykBoard_cycle::PollIntervalMs);
        QCOMPARE(board.device.bscanQueries.load(), queries);
    }
};

QTEST_GUILESS_MAIN(TstRecvObject)

#include "tst_recvobject.moc"
