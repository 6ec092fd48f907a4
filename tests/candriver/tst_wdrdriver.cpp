// The USB board drivers end to end: a simulated adapter on the bus, the
// kernel driver, the device protocol library, the driver's receive threads
// (or its polling), the communication manager and observers in this thread.

#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>
#include <bexwall/wdrdriver.h>

#include <gvxclass/tskarray.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/usartpack.h>
#include <pandrel/uxtsk.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskett/harddriver.h>
#include <wiskettsim/simboard.h>

#include <QElapsedTimer>
#include <QtTest>

#include "msgcatcher.h"
#include "recordingobserver.h"
#include "simframes.h"

using namespace NS_CANDriver;
using NS_HardDriver::TSimBoard;
using NS_Pandrel::TBscanRawpack;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimBoard::Bytes;

namespace {

constexpr std::uint16_t kProductId = 0x0002; // the adapter the codes below name
constexpr int kEventType = 2;                // event-driven, two CAN channels
constexpr int kPolledType = 242;
const QString kLink = QStringLiteral("Merlask");
constexpr std::uint64_t kIdentity = 0x1122334455667788ull;

using TObserver = TRecordingObserver;

RCfgData boardCfg(int type)
{
    RCfgData cfg(RAppProfile{});
    cfg.hardParameter.type = type;
    cfg.bscanConfigs.resize(2);
    cfg.bscanConfigs[0].baudrate = 500000;
    cfg.bscanConfigs[1].baudrate = 250000;
    return cfg;
}

// Counts the removal notices that reach the manager.
struct TRemovalCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Type(NS_Pandrel::EVT_DEVICE_REMOVED))
            ++count;
        return false;
    }
};

// Whether nobody holds the adapter's device open: it admits one handle.
bool deviceFree()
{
    NS_HardDriver::TUsbDriver probe;
    return probe.open(kLink, true);
}

} // namespace

class TstWdrDriver : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    std::unique_ptr<TSimBoard> m_board;
    TMsgCatcher m_msg;

    static void addDriverKinds()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("event-driven") << kEventType;
        QTest::newRow("polled") << kPolledType;
    }

    // A manager with the observer in place, configured for `type`.
    void setUp(TComMng& mng, TObserver& observer, int type)
    {
        mng.insertRecvObserver(&observer);
        mng.insertBscanBusinfoListening(&observer);
        mng.config(boardCfg(type));
    }

private slots:
    void initTestCase() { QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())); }

    void init()
    {
        m_msg.errors.clear();
        m_adapter = TSimAdapter::create(kProductId);
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter, kIdentity);
    }

    void cleanup()
    {
        m_board.reset();
        m_adapter->unplug();
        m_adapter.reset();
    }

    void road_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("records");
        QTest::newRow("event-driven, one endpoint") << kEventType << int(TSimBoard::RECORDS_ONE_ENDPOINT);
        QTest::newRow("event-driven, numbered, three endpoints")
            << kEventType << int(TSimBoard::RECORDS_MULTI_ENDPOINT);
        QTest::newRow("polled") << kPolledType << int(TSimBoard::RECORDS_ONE_ENDPOINT);
    }

    // Connect, configure and start through the manager; frames on both
    // channels reach the observer in this thread, in order, with their
    // times; a sent frame comes back as transmitted; stop and close.
    void road()
    {
        QFETCH(int, type);
        QFETCH(int, records);
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, type);
        QVERIFY(mng.devactv(nullptr));
        QCOMPARE(observer.log, QStringList({"init", "join"}));
        QVERIFY(m_board->isStarted());
        QCOMPARE(m_board->startMode(), 1);
        QCOMPARE(m_board->canConfig(0).size(), size_t(24));
        QCOMPARE(m_board->canConfig(1).size(), size_t(24));
        m_board->setRecordKind(TSimBoard::ERecordKind(records));
        m_board->setShuffle(true);

        std::vector<TSimBoard::RFrame> frames;
        for (std::uint32_t i = 0; i < 40; ++i)
            frames.push_back(simFrame(0x100 + i, int(i % 2), Bytes(i % 9, std::uint8_t(i)), i % 3 == 0));
        QVERIFY(m_board->injectFrames(frames));
        QVERIFY(m_board->injectFrames({simFrame(0x200, 1, {0xAA}, false)}));
        QTRY_COMPARE(observer.frames.size(), 41);
        qint64 lastTime = 0;
        for (int i = 0; i < 40; ++i) {
            TBscanRawpack const& f = observer.frames[i];
            QCOMPARE(f.id, 0x100u + unsigned(i));
            QCOMPARE(int(f.channel), i % 2);
            QCOMPARE(f.extended, i % 3 == 0);
            QCOMPARE(f.dlc, int(i % 9));
            QCOMPARE(f.direction, NS_Pandrel::CANMSG_DRCT_RX);
            QVERIFY(f.timestamp >= lastTime);
            lastTime = f.timestamp;
        }
        QVERIFY(observer.frames[40].timestamp >= lastTime);

        mng.transmit(RTrsMsg(true, 0x18DA00F1u, 1, QVector<unsigned char>{0x02, 0x10, 0x03}));
        QTRY_COMPARE(observer.frames.size(), 42);
        TBscanRawpack const& sent = observer.frames.last();
        QCOMPARE(sent.id, 0x18DA00F1u);
        QCOMPARE(int(sent.channel), 1);
        QVERIFY(sent.extended);
        QCOMPARE(sent.direction, NS_Pandrel::CANMSG_DRCT_TX);
        QCOMPARE(sent.getData(), NS_Pandrel::TCANBytes({0x02, 0x10, 0x03}));

        mng.devinav();
        QTRY_VERIFY(!m_board->isStarted());
        mng.discnnt();
        QTRY_VERIFY(deviceFree());
        QVERIFY(!observer.wrongThread);
        QCOMPARE(observer.log, QStringList({"init", "join", "tmnt"}));
        QVERIFY(m_msg.errors.isEmpty());
    }

    void listenOnlySendsNothing_data() { addDriverKinds(); }

    // A controller in listen-only mode sends nothing: the adapter refuses
    // the frame for CAN1, which listens only, so it is neither reported
    // back nor counted on the bus, the refusal is counted and told with its
    // reason; CAN2 sends as before.
    void listenOnlySendsNothing()
    {
        QFETCH(int, type);
        static QStringList told;
        told.clear();
        QtMessageHandler const previous =
            qInstallMessageHandler([](QtMsgType kind, QMessageLogContext const&, QString const& text) {
                if (kind == QtWarningMsg && text.contains(QLatin1String("refused")))
                    told.append(text);
            });
        TComMng mng;
        TObserver observer;
        RCfgData cfg = boardCfg(type);
        cfg.bscanConfigs[0].mark_ack = false;
        mng.insertRecvObserver(&observer);
        mng.insertBscanBusinfoListening(&observer);
        mng.config(cfg);
        QVERIFY(mng.devactv(nullptr));
        mng.transmit(RTrsMsg(false, 0x7E0, 0, QVector<unsigned char>{1, 2, 3}));
        mng.transmit(RTrsMsg(false, 0x7E1, 1, QVector<unsigned char>{4}));
        QTRY_COMPARE(observer.frames.size(), 1);
        QCOMPARE(observer.frames[0].id, 0x7E1u);
        QCOMPARE(observer.frames[0].direction, NS_Pandrel::CANMSG_DRCT_TX);
        QCOMPARE(m_board->transmitTasks(), 2);
        QTRY_COMPARE(mng.refusedTransmits(0), quint64(1));
        QCOMPARE(mng.refusedTransmits(1), quint64(0));
        QVERIFY(m_board->sendBustracing());
        QTRY_COMPARE(observer.tracings.size(), 1);
        QCOMPARE(observer.tracings[0].channels[0].stdCount2, quint16(0));
        QCOMPARE(observer.tracings[0].channels[1].stdCount2, quint16(1));
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.first(), QStringLiteral("A frame to send on CAN1 was refused: the channel listens only and "
                                              "sends nothing; refused frames are counted per channel."));
        QCOMPARE(observer.frames.size(), 1);
        mng.devinav();
        qInstallMessageHandler(previous);
    }

    void serialPacksAndBusTracing_data() { addDriverKinds(); }

    void serialPacksAndBusTracing()
    {
        QFETCH(int, type);
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, type);
        QVERIFY(mng.devactv(nullptr));
        m_board->setSerialFragmentSize(20);
        QVERIFY(m_board->injectSerial(2, 3, 1, Bytes(70, 0x5D), true));
        mng.transmit(NS_Pandrel::RUsartTxpack(NS_Pandrel::EUsartHardlink(1), NS_Pandrel::EUsartProtocol(2), 0,
                                              QByteArray(30, 0x3C)));
        QTRY_COMPARE(observer.packs.size(), 2);
        QCOMPARE(observer.packs[0].data, QByteArray(70, 0x5D));
        QCOMPARE(observer.packs[0].channel, 2u);
        QCOMPARE(observer.packs[0].flag, 1u);
        QCOMPARE(observer.packs[1].data, QByteArray(30, 0x3C));
        QCOMPARE(observer.packs[1].code1, 1u);
        QCOMPARE(observer.packs[1].code2, 2u);

        QVERIFY(m_board->injectFrames({simFrame(1, 0, {1, 2}, false), simFrame(2, 1, {1, 2, 3}, true)}));
        QVERIFY(m_board->sendBustracing());
        QTRY_COMPARE(observer.tracings.size(), 1);
        NS_Pandrel::RBscanBustracing const& a = observer.tracings[0].channels[0];
        NS_Pandrel::RBscanBustracing const& b = observer.tracings[0].channels[1];
        QVERIFY(a.valid && b.valid);
        QCOMPARE(a.stdCount1, quint16(1));
        QCOMPARE(a.stdBytes1, 2u);
        QCOMPARE(b.extCount1, quint16(1));
        QCOMPARE(b.extBytes1, 3u);
        mng.devinav();
        QVERIFY(!observer.wrongThread);
    }

    // Traffic running: after the stop nothing more arrives, also not after
    // a new start from what was received before it.
    void nothingAfterStop_data() { addDriverKinds(); }

    void nothingAfterStop()
    {
        QFETCH(int, type);
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, type);
        QVERIFY(mng.devactv(nullptr));
        m_board->startTraffic(0, 0x123, 1);
        m_board->startTraffic(1, 0x18FEF100, 1);
        QTRY_VERIFY(observer.frames.size() >= 20);
        mng.devinav();
        int const atStop = observer.frames.size();
        QTRY_VERIFY(!m_board->isStarted());
        QTest::qWait(50);
        QCOMPARE(observer.frames.size(), atStop);

        // Started again: the counts of the generator go on from where the
        // adapter is, none from before the stop.
        QVERIFY(mng.devactv(nullptr));
        QTRY_VERIFY(observer.frames.size() >= atStop + 20);
        mng.devinav();
        auto countOf = [](TBscanRawpack const& f) {
            return qint64(f.data[0]) | (qint64(f.data[1]) << 8) | (qint64(f.data[2]) << 16);
        };
        // Frames before each start are dropped, so each reception begins
        // anywhere; within one every count follows the one before. The first
        // after the new start skips what the generator sent meanwhile: a
        // frame from before the stop would follow on without a gap.
        qint64 next[2] = {-1, -1};
        bool restarted[2] = {false, false};
        for (int i = 0; i < observer.frames.size(); ++i) {
            TBscanRawpack const& f = observer.frames[i];
            int const c = f.channel;
            qint64 const count = countOf(f);
            if (i >= atStop && !restarted[c]) {
                restarted[c] = true;
                QVERIFY2(count > next[c],
                         qPrintable(QString("channel %1: %2 after %3").arg(c).arg(count).arg(next[c])));
            } else if (next[c] >= 0) {
                QCOMPARE(count, next[c]);
            }
            next[c] = count + 1;
        }
        QVERIFY(restarted[0] && restarted[1]);
        m_board->stopTraffic();
    }

    // The first connect answer is unusable: the device is reopened and
    // the connect tried once more.
    void connectRetriedOnReopenedDevice()
    {
        int connects = 0;
        m_board->tasks().setHandler([&connects](std::uint8_t code, Bytes const& payload) -> std::optional<Bytes> {
            if (code == 1 && ++connects == 1)
                return Bytes{1, 2, 3};
            return NS_HardDriver::TSimTaskDevice::standardAnswer(code, payload, kIdentity);
        });
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, kEventType);
        QVERIFY(mng.forceDevcnnt(nullptr));
        QCOMPARE(connects, 2);

        m_board->tasks().setHandler([&connects](std::uint8_t code, Bytes const&) -> std::optional<Bytes> {
            if (code == 1)
                ++connects;
            return Bytes{};
        });
        QVERIFY(!mng.forceDevcnnt(nullptr));
        QCOMPARE(connects, 4);
        QCOMPARE(m_msg.errors, QStringList{"Failed to start communication!"});
    }

    void configuration_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("invalidChannel");
        QTest::addColumn<int>("filterEntries");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QList<int>>("configured");
        QTest::newRow("two channels") << 2 << -1 << 0 << true << QList<int>{0, 1};
        QTest::newRow("more channels than the adapter has") << 4 << -1 << 0 << true << QList<int>{0, 1};
        QTest::newRow("first channel not in use") << 2 << 0 << 0 << true << QList<int>{1};
        QTest::newRow("one channel configured") << 1 << -1 << 0 << true << QList<int>{0};
        QTest::newRow("a filter the adapter cannot take") << 2 << -1 << 13 << false << QList<int>{};
    }

    void configuration()
    {
        QFETCH(int, channels);
        QFETCH(int, invalidChannel);
        QFETCH(int, filterEntries);
        QFETCH(bool, started);
        QFETCH(QList<int>, configured);
        RCfgData cfg = boardCfg(kEventType);
        cfg.bscanConfigs.resize(channels);
        if (invalidChannel >= 0)
            cfg.bscanConfigs[invalidChannel].valid = false;
        for (int i = 0; i < filterEntries; ++i) {
            auto* entry = new NS_Pandrel::RBscanPssID;
            entry->id = 0x100u + unsigned(i);
            entry->msk = 0x7FF;
            cfg.bscanConfigs[0].pss_property.entries.append(entry);
        }
        cfg.usartRSKLN.resize(2);
        cfg.usartRSKLN[0].valid = true;
        cfg.usartRSKLN[0].baudrate = 10400;
        cfg.usartRSKLN[1].valid = true;

        TComMng mng;
        TObserver observer;
        mng.insertRecvObserver(&observer);
        mng.config(cfg);
        QCOMPARE(mng.devactv(nullptr), started);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(m_board->canConfig(c).empty(), !configured.contains(c));
        // The adapter has one K-line port; a failed channel sends no port.
        QCOMPARE(m_board->serialConfig(5, 0).empty(), !started);
        QVERIFY(m_board->serialConfig(5, 1).empty());
        QCOMPARE(m_board->isStarted(), started);
        if (!started) {
            QCOMPARE(observer.log, QStringList({"init", "failed"}));
            QCOMPARE(m_msg.errors, QStringList{"Failed to start communication!"});
        }
        mng.devinav();
    }

    // Pulled out while started: the receive threads keep waiting, stopping
    // does not hang, a new start reports the failure; plugged in again, the
    // next start reopens the device.
    void unpluggedWhileStarted_data() { addDriverKinds(); }

    void unpluggedWhileStarted()
    {
        QFETCH(int, type);
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, type);
        QVERIFY(mng.devactv(nullptr));
        m_board->startTraffic(0, 0x10, 1);
        QTRY_VERIFY(observer.frames.size() >= 10);

        // The generator would wait out its time-out on the pulled adapter.
        m_board->stopTraffic();
        m_adapter->unplug();
        mng.transmit(RTrsMsg(false, 0x7E0, 0, QVector<unsigned char>{1, 2}));
        mng.devinav();
        QCOMPARE(observer.log.last(), QString("tmnt"));
        QVERIFY(!mng.devactv(nullptr));
        QCOMPARE(m_msg.errors, QStringList{"Failed to start communication!\nno such adapter found"});
        // Refused at the connect: reception never began.
        QCOMPARE(observer.log.last(), QString("tmnt"));

        QVERIFY(m_adapter->plug());
        int const before = observer.frames.size();
        QVERIFY(mng.devactv(nullptr));
        QVERIFY(m_board->injectFrames({simFrame(0x55, 1, {5}, false)}));
        QTRY_COMPARE(observer.frames.size(), before + 1);
        QCOMPARE(observer.frames.last().id, 0x55u);
        mng.devinav();
    }

    // Pulled out while started and frames flow: reception ends as a stop
    // ends it, without anybody stopping it, the user is told once, and the
    // board's generator does not wait on the pulled adapter. Whichever
    // operation meets the pulled adapter first tells it: the ring read-outs
    // that the removal wakes, or a task sent before the removal is reported
    // (a transmit, a query awaiting its answer). Plugged in again, the next
    // start brings frames again.
    void removalWhileStartedEndsReception_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("first");
        for (int type : {kEventType, kPolledType}) {
            char const* kind = type == kEventType ? "event-driven" : "polled";
            QTest::addRow("%s, ring first", kind) << type << "ring";
            QTest::addRow("%s, transmit first", kind) << type << "transmit";
            QTest::addRow("%s, query awaiting its answer", kind) << type << "query";
        }
    }

    void removalWhileStartedEndsReception()
    {
        QFETCH(int, type);
        QFETCH(QString, first);
        m_msg.posted.clear();
        TComMng mng;
        TRemovalCounter removals;
        mng.installEventFilter(&removals);
        TObserver observer;
        setUp(mng, observer, type);
        QVERIFY(mng.devactv(nullptr));
        m_board->startTraffic(0, 0x10, 1);
        QTRY_VERIFY(observer.frames.size() >= 10);

        if (first == "ring") {
            m_adapter->unplug();
        } else if (first == "transmit") {
            // Off the bus, the removal not yet reported: the rings are
            // silent and only the task finds the adapter gone.
            m_adapter->disconnect();
            mng.transmit(RTrsMsg(false, 0x7E0, 0, QVector<unsigned char>{1, 2}));
        } else {
            // Pulled while the adapter works on a query with its own wait.
            constexpr std::uint8_t kQuery = 0x21;
            m_board->tasks().delayNextAnswer(kQuery, 5000);
            NS_Pandrel::TUxTsk query(kQuery, QVector<unsigned char>{1}, true);
            query.aux = 8;
            mng.newUxTskUnblocked(query);
            auto const asked = [this] {
                for (Bytes const& request : m_board->tasks().requests())
                    if (request.size() >= 4 && request[3] == kQuery)
                        return true;
                return false;
            };
            QTRY_VERIFY(asked());
            m_adapter->disconnect();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!mng.isStarted(), 3000);
        // The system reports the removal now; it is not told again.
        m_adapter->unplug();
        QCOMPARE(observer.log, QStringList({"init", "join", "tmnt"}));
        QCOMPARE(m_msg.posted, QStringList{"The adapter was removed: communication stopped."});
        QVERIFY(m_msg.errors.isEmpty());
        // Meanwhile the generator goes on sending towards the pulled adapter.
        QTest::qWait(200);
        QElapsedTimer stopping;
        stopping.start();
        m_board->stopTraffic();
        QVERIFY2(stopping.elapsed() < 2500, "the generator waited on the pulled adapter");
        QCOMPARE(observer.log.size(), 3);
        QCOMPARE(m_msg.posted.size(), 1);
        QCOMPARE(removals.count, 1);

        QVERIFY(m_adapter->plug());
        QVERIFY(mng.devactv(nullptr));
        QVERIFY(m_board->injectFrames({simFrame(0x55, 1, {5}, false)}));
        QTRY_COMPARE(observer.frames.last().id, 0x55u);
        QCOMPARE(observer.log, QStringList({"init", "join", "tmnt", "init", "join"}));
        mng.devinav();
        QCOMPARE(m_msg.posted.size(), 1);
    }

    // Unplugged while started and never stopped: the manager's end closes
    // the driver without hanging.
    void unpluggedThenDestroyed()
    {
        TObserver observer;
        {
            TComMng mng;
            setUp(mng, observer, kEventType);
            QVERIFY(mng.devactv(nullptr));
            QVERIFY(m_board->injectFrames({simFrame(1, 0, {}, false)}));
            QTRY_COMPARE(observer.frames.size(), 1);
            m_adapter->unplug();
        }
        QVERIFY(m_adapter->plug());
        QVERIFY(deviceFree());
    }

    // Another hardware type while frames come in: the adapter's driver is
    // closed, its receive threads end before its receive object goes, and
    // the device is free again.
    void replacedWhileReceiving()
    {
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, kEventType);
        QVERIFY(mng.devactv(nullptr));
        m_board->startTraffic(0, 0x10, 1);
        m_board->startTraffic(1, 0x11, 1);
        QTRY_VERIFY(observer.frames.size() >= 10);
        mng.config(RCfgData(RAppProfile{}));
        QVERIFY(deviceFree());
        m_board->stopTraffic();
        mng.devinav();
    }

    // Opening twice makes one pair of threads; closing ends them and frees
    // the device; a driver that never opened closes fine.
    void openAndCloseTwice()
    {
        TCANWdrDriver_usb driver;
        driver.setCfgParameter(boardCfg(kEventType));
        QVERIFY(driver.closeDriver());
        QVERIFY(!driver.hasRecvThreads());
        QVERIFY(driver.openDriver());
        QVERIFY(driver.hasRecvThreads());
        QVERIFY(driver.openDriver());
        QVERIFY(!deviceFree());
        QVERIFY(driver.closeDriver());
        QVERIFY(!driver.hasRecvThreads());
        QVERIFY(deviceFree());
        QVERIFY(driver.forceOpenDriver());
        QVERIFY(driver.hasRecvThreads());
    }

    void openFailsWithoutAdapter()
    {
        m_adapter->unplug();
        TCANWdrDriver_usb driver;
        driver.setCfgParameter(boardCfg(kEventType));
        QVERIFY(!driver.openDriver());
        QVERIFY(!driver.hasRecvThreads());
        QVERIFY(!driver.devcnnt());
    }

    // The polled driver holds the device only from connect to stop.
    void polledHoldsDeviceFromConnectToStop()
    {
        TComMng mng;
        TObserver observer;
        setUp(mng, observer, kPolledType);
        QVERIFY(deviceFree());
        QVERIFY(mng.devactv(nullptr));
        QVERIFY(!deviceFree());
        mng.devinav();
        QTRY_VERIFY(deviceFree());
        QVERIFY(mng.devactv(nullptr));
        QVERIFY(m_board->injectFrames({simFrame(7, 0, {7}, false)}));
        QTRY_COMPARE(observer.frames.size(), 1);
        mng.devinav();
    }
};

QTEST_GUILESS_MAIN(TstWdrDriver)
#include "tst_wdrdriver.moc"
