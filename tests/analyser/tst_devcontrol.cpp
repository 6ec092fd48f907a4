// The device control on the simulated adapter: start and stop through the
// manager in their order, a start without an adapter, the project's
// "config" element, late observers, and the top docking and log control
// bound through it while traffic and bus statistics flow.

#include "shell/devcontrol.h"
#include "shell/topdocking.h"
#include "views/logging.h"

#include <bexwall/brval.h>
#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/logwriter.h>
#include <bexwall/recvobserver.h>

#include <gvxclass/display.h>
#include <gvxclass/tskarray.h>
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <quillon/xmlio.h>
#include <wiskett/harddriver.h>
#include <wiskettsim/simboard.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "msgcatcher.h"
#include "recordingobserver.h"
#include "simframes.h"

using namespace NS_CANDriver;
using NS_Brastel::TDevControl;
using NS_HardDriver::TSimBoard;
using NS_UsbSim::TSimAdapter;

namespace {

constexpr std::uint16_t kProductId = 0x0002; // the adapter of hardware type 2
// The hardware type that boardCfg writes into the configuration and that startAndStop reads back
// after config(); per the comment above, it belongs to the adapter of product id 2 that init()
// creates.
constexpr int kType = 2;
// The link name that deviceFree opens; in tst_dockings.cpp the same text is the link list's second
// entry, whose item data is 2.
const QString kLink = QStringLiteral("Merlask");

// Configures both channels so the board has something to start with: channel 0 at 500000 and
// channel 1 at 250000 bit/s, on hardware type kType.
RCfgData boardCfg()
{
    RCfgData cfg(RAppProfile{6, 0});
    cfg.hardParameter.type = kType;
    cfg.bscanConfigs[0].baudrate = 500000;
    cfg.bscanConfigs[1].baudrate = 250000;
    return cfg;
}

bool deviceFree()
{
    // A new driver object that only probes; startAndStop retries it under QTRY_VERIFY until the
    // stopped session has let go of the adapter.
    NS_HardDriver::TUsbDriver probe;
    return probe.open(kLink, true);
}

// Records the lifecycle calls of a J1939 observer as strings in call order; received packets are
// ignored, so only the init, join and tmnt sequence is compared.
class TJ1939Observer : public TRecvObserver_j1939
{
public:
    void initRecv() override { log.append("init"); }
    void joinRecv() override { log.append("join"); }
    void tmntRecv(NS_GvxClass::TTskArray*) override { log.append("tmnt"); }
    void retvRecv(NS_Pandrel::TAppcanRawpack const&) override {}

    // QCOMPARE compares the whole list, so a missing, duplicated or reordered call makes the
    // comparison fail.
    QStringList log;
};

// Supplies the log directory to TLogging in bindingCycles; the bit-rate value is a default TBrVal.
class TProvider : public TLoginfProvider
{
public:
    QString getLogDir() const override { return dir; }
    TBrVal getBrVal() const override { return TBrVal(); }

    // Set by bindingCycles to a path inside a temporary directory, so recording writes nowhere
    // else.
    QString dir;
};

// A bus-statistics record as the adapter sends it, for the simulated bus.
TSimBoard::RFrame statisticsFrame(int channel, int srx, int stx, int load)
{
    // Only channel, srx, stx and load are set. The record is packed in the packed bus-info format
    // and sent under the packed record's id. For example, statisticsFrame(0, 10, 5, 12) makes the
    // docking show load "12" and count "15", which is 10 + 5.
    NS_Pandrel::RBscanBusinfoChannel info;
    info.channel = channel;
    info.srx = srx;
    info.stx = stx;
    info.load = load;
    const NS_Pandrel::TBscanRawpack packed(info, NS_Pandrel::BUSINFO_FORMAT_PACKED);
    const QByteArray bytes = packed.getData().toByteArray();
    TSimBoard::Bytes data(bytes.begin(), bytes.end());
    // The payload is brought to exactly eight bytes, whatever length the packed data had.
    data.resize(8);
    return simFrame(packed.id, channel, data);
}

// Counts seven controls: the link combo plus the bit rate, termination and listen-only controls of
// both rows. The tests expect 7 while the device is idle and 0 while it runs.
int enabledHardware(NS_Brastel::TTopToolDocking const& docking)
{
    int enabled = docking.m_pCBHardlink->isEnabled() ? 1 : 0;
    for (int ch = 0; ch < 2; ++ch) {
        auto const& row = docking.channelRow(ch);
        enabled += int(row.brval->isEnabled()) + int(row.tres->isEnabled()) + int(row.listenOnly->isEnabled());
    }
    return enabled;
}

} // namespace

// Each test gets a new simulated adapter from init(), unplugged until the test calls plug();
// cleanup() tears it down again, so no test sees another test's adapter.
class TstDevControl : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    // Built on the adapter only after plug() succeeds; tests that never plug leave it null.
    std::unique_ptr<TSimBoard> m_board;
    // Collects the error messages raised during a test; init() empties it, so each test counts
    // only its own.
    TMsgCatcher m_msg;

    // QVERIFY returns from plug() itself on failure; the calling test then goes on with a null
    // board.
    void plug()
    {
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter);
    }

private slots:
    // Loads the library named by ZENDRIP_PATH once for the whole test case; if loading fails,
    // initTestCase fails.
    void initTestCase() { QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())); }

    void init()
    {
        m_msg.errors.clear();
        // A new adapter that is not plugged in; noAdapter relies on this to see its first start
        // fail.
        m_adapter = TSimAdapter::create(kProductId);
    }

    void cleanup()
    {
        // The board is released before the adapter it was built on is unplugged and dropped.
        m_board.reset();
        if (m_adapter->isPlugged())
            m_adapter->unplug();
        m_adapter.reset();
    }

    // Configuration, connect and start on devactv; stop, then disconnect
    // on devinav; the observers are told in that order.
    void startAndStop()
    {
        plug();
        TDevControl devControl(nullptr);
        TRecordingObserver observer;
        // Inserted before the start, so devactv itself delivers init and join, and the log is
        // checked without waiting.
        devControl.insertRecvObserver(&observer);
        devControl.config(boardCfg());
        QCOMPARE(devControl.comMng()->cfgData().hardParameter.type, kType);
        QVERIFY(devControl.devactv(nullptr));
        QCOMPARE(observer.log, (QStringList{"init", "join"}));
        QVERIFY(m_board->isStarted());
        QVERIFY(devControl.comMng()->isStarted());
        // After the start, the board holds a 24-byte configuration for channel 0.
        QCOMPARE(m_board->canConfig(0).size(), size_t(24));

        // Reception is asynchronous, so the frame count is awaited with QTRY instead of being read
        // at once.
        QVERIFY(m_board->injectFrames({simFrame(0x123, 0, {1, 2, 3})}));
        QTRY_COMPARE(observer.frames.size(), 1);

        devControl.devinav();
        // tmnt arrives within devinav, but the board's own stop and the release of the handle are
        // only awaited.
        QCOMPARE(observer.log, (QStringList{"init", "join", "tmnt"}));
        QVERIFY(!devControl.comMng()->isStarted());
        QTRY_VERIFY(!m_board->isStarted());
        // Disconnected: the adapter's one handle is free again.
        QTRY_VERIFY(deviceFree());
        QVERIFY(m_msg.errors.isEmpty());
        // The observer is destroyed before devControl (reverse declaration order), so it must be
        // removed while devControl is still alive.
        devControl.removeRecvObserver(&observer);
    }

    // No adapter: the message once with its reason, false, and the docking's controls
    // enabled; a second attempt after plugging it in works.
    void noAdapter()
    {
        TDevControl devControl(nullptr);
        RCfgData cfg = boardCfg();
        NS_Brastel::TTopToolDocking docking;
        // Bound before the start, so the docking observes the failed attempt; no log control is
        // given.
        docking.bind(&cfg, nullptr, &devControl);
        devControl.config(cfg);
        QWidget parent;
        // A start without an adapter returns false and raises exactly one message, which ends with
        // the reason.
        QVERIFY(!devControl.devactv(&parent));
        QCOMPARE(m_msg.errors, QStringList{"Failed to start communication!\nno such adapter found"});
        QVERIFY(!devControl.comMng()->isStarted());
        QCOMPARE(enabledHardware(docking), 7);

        plug();
        // The same control starts once the adapter is plugged in; the docking's controls follow
        // and are disabled.
        QVERIFY(devControl.devactv(&parent));
        QCOMPARE(enabledHardware(docking), 0);
        devControl.devinav();
        QCOMPARE(enabledHardware(docking), 7);
        // The successful start and the stop add no message to the one from the first attempt.
        QCOMPARE(m_msg.errors.size(), 1);
        // The docking is destroyed before devControl, so it is unbound first.
        docking.unbind();
    }

    void configElement()
    {
        TDevControl devControl(nullptr);
        // Transmit mode is set on and reception off, so save must write tx="1" and rx="0".
        devControl.comMng()->setJ1939TrmtMode(true);
        devControl.comMng()->setJ1939RecvEnabled(false);
        NS_UTLib::TXmlWriter writer(QStringLiteral("project"));
        devControl.save(writer, QStringLiteral("config"));
        QByteArray bytes;
        writer.save(bytes);
        NS_UTLib::TXmlLoader written(bytes);
        // Each entry goes one level deeper: config, then commng, then j1939, which holds the tx
        // and rx attributes.
        QVERIFY(written.entry(QStringLiteral("config"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QVERIFY(written.entry(QStringLiteral("commng"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QVERIFY(written.entry(QStringLiteral("j1939"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QCOMPARE(written.getAttr(QStringLiteral("tx"), QString()), QStringLiteral("1"));
        QCOMPARE(written.getAttr(QStringLiteral("rx"), QString()), QStringLiteral("0"));

        TDevControl other(nullptr);
        // Set opposite to the saved value, so the load must actually overwrite it.
        other.comMng()->setJ1939RecvEnabled(true);
        // A fresh loader over the same bytes, because the first one has already been moved down to
        // j1939.
        NS_UTLib::TXmlLoader loader(bytes);
        other.load(loader, QStringLiteral("config"));
        QVERIFY(other.comMng()->isJ1939TrmtMode());
        QVERIFY(!other.comMng()->isJ1939RecvEnabled());
    }

    void missingConfigChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // One document has no config element at all; the other has config but no commng inside it.
        QTest::newRow("no config") << QByteArray("<project><other/></project>");
        QTest::newRow("config without commng") << QByteArray("<project><config/></project>");
    }

    void missingConfigChangesNothing()
    {
        QFETCH(QByteArray, xml);
        TDevControl devControl(nullptr);
        // Both flags are set to true, so any reset caused by the load would show.
        devControl.comMng()->setJ1939TrmtMode(true);
        devControl.comMng()->setJ1939RecvEnabled(true);
        NS_UTLib::TXmlLoader loader(xml);
        devControl.load(loader, QStringLiteral("config"));
        QVERIFY(devControl.comMng()->isJ1939TrmtMode());
        QVERIFY(devControl.comMng()->isJ1939RecvEnabled());
        QVERIFY(m_msg.errors.isEmpty());
        // The loader is back where it was.
        QVERIFY(loader.entry(QStringLiteral("config"), NS_UTLib::TXmlLoader::HINT_SILENT) == xml.contains("<config"));
    }

    // An observer inserted while the device runs is started after the
    // insert call, on a later turn of the event loop.
    void lateObservers()
    {
        plug();
        TDevControl devControl(nullptr);
        devControl.config(boardCfg());
        // The device is already running before either observer is inserted.
        QVERIFY(devControl.devactv(nullptr));
        TRecordingObserver observer;
        TJ1939Observer j1939;
        devControl.insertRecvObserver(&observer);
        devControl.insertRecvObserver_j1939(&j1939);
        // The insert calls themselves call nothing; QTRY lets the event loop turn until both logs
        // fill.
        QVERIFY(observer.log.isEmpty());
        QVERIFY(j1939.log.isEmpty());
        QTRY_COMPARE(observer.log, (QStringList{"init", "join"}));
        QTRY_COMPARE(j1939.log, (QStringList{"init", "join"}));
        devControl.devinav();
        // A late observer is also stopped within devinav.
        QCOMPARE(observer.log.last(), QStringLiteral("tmnt"));
        devControl.removeRecvObserver(&observer);
        devControl.removeRecvObserver_j1939(&j1939);
    }

    void databaseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.kdq"));
        TDevControl devControl(nullptr);
        // A new control saves its database to an encrypted file in a temporary directory, and a
        // second control reads it back.
        QVERIFY(devControl.saveAsEncrypt(path, nullptr));
        TDevControl other(nullptr);
        QVERIFY(other.loadAsEncrypt(path, nullptr));
        QVERIFY(other.poolPhyvalDetail());
        // Loading a file that does not exist fails and raises the test's only message; the save
        // and the first load raised none.
        QVERIFY(!other.loadAsEncrypt(dir.filePath(QStringLiteral("missing.kdq")), nullptr));
        QCOMPARE(m_msg.errors.size(), 1);
    }

    // Docking and log control bound and unbound 50 times leave no
    // registration behind: destroyed afterwards, they are never called
    // while traffic, statistics, a stop and a start follow (AddressSanitizer
    // would see it). Bound, the docking shows the traffic.
    void bindingCycles()
    {
        plug();
        QTemporaryDir dir;
        TProvider provider;
        provider.dir = dir.filePath(QStringLiteral("RECORD"));
        RCfgData cfg = boardCfg();
        TDevControl devControl(nullptr);
        devControl.config(cfg);
        {
            auto docking = std::make_unique<NS_Brastel::TTopToolDocking>();
            for (int cycle = 0; cycle < 50; ++cycle) {
                auto logging = std::make_unique<NS_Brastel::TLogging>(&provider, nullptr);
                logging->bind(&devControl);
                docking->bind(&cfg, logging.get(), &devControl);
                docking->unbind();
            }
        }
        TRecordingObserver observer;
        devControl.insertRecvObserver(&observer);
        // The observer receives both the frames and the bus statistics.
        devControl.insertBscanBusinfoListening(&observer);
        QVERIFY(devControl.devactv(nullptr));

        // A fresh docking and log control, bound after the start, have to pick up the running
        // state; QTRY waits for the controls to become disabled.
        NS_Brastel::TTopToolDocking docking;
        NS_Brastel::TLogging logging(&provider, nullptr);
        logging.bind(&devControl);
        docking.bind(&cfg, &logging, &devControl);
        QTRY_COMPARE(enabledHardware(docking), 0);
        // The toggle switches recording on through the log control before the traffic arrives.
        docking.m_pBNActvLogging->setToggled(true);
        // One data frame and one statistics record for channel 0, with srx 10, stx 5 and load 12.
        QVERIFY(m_board->injectFrames({simFrame(0x100, 0, {1}), statisticsFrame(0, 10, 5, 12)}));
        QTRY_COMPARE(observer.statistics.size(), 1);
        QCOMPARE(docking.channelRow(0).busload->text(), QStringLiteral("12"));
        // The count 15 is srx + stx, that is 10 + 5.
        QCOMPARE(docking.channelRow(0).rawpackCount->text(), QStringLiteral("15"));
        QCOMPARE(docking.channelRow(0).errpackCount->text(), QStringLiteral("0"));
        QVERIFY(docking.channelRow(0).lampRx->isOn());
        QVERIFY(docking.channelRow(0).lampTx->isOn());
        QVERIFY(!docking.channelRow(0).lampErr->isOn());
        // The record only named channel 0, so the row for channel 1 stays empty.
        QVERIFY(docking.channelRow(1).busload->text().isEmpty());
        QVERIFY(logging.writer());
        // The writer exists because recording is on, and it has counted two records.
        QCOMPARE(logging.writer()->recordCount(), 2);

        devControl.devinav();
        QCOMPARE(enabledHardware(docking), 7);
        // The docking, log control and observer all die before devControl, so the docking is
        // unbound and the observer removed first.
        docking.unbind();
        devControl.removeRecvObserver(&observer);
        devControl.removeBscanBusinfoListening(&observer);
    }
};

QTEST_MAIN(TstDevControl)
#include "tst_devcontrol.moc"
