// The analyser's main window with its dockings and device control on the
// simulated board: start and stop through the commands and their enabled
// rules, the bit-rate check before a start, the board's traffic reaching an
// observer, the manager's switches in the project file, the database
// import, projects opened and closed while the device runs, and the adapter
// pulled out while it runs.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/topdocking.h"
#include "views/logging.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/logqztformat.h>
#include <bexwall/logwriter.h>
#include <bexwall/poolphyval.h>

#include <pandrel/appcanrawpack.h>
#include <platformusbsim/simadapter.h>

#include <gvxclass/dispatch.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "debianpython.h"
#include "mainwndfixture.h"
#include "recordingobserver.h"

using namespace NS_Brastel;
using NS_GvxClass::gvx_dispatch_message;
using NS_UTLib::TMsgBox;

class TstMainWndDevice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TSimBench> m_bench;

private slots:
    void initTestCase()
    {
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
    }

    void cleanupTestCase() { m_bench.reset(); }

    void init() { resetTestApp(); }

    void startAndStop_data()
    {
        QTest::addColumn<unsigned int>("hardware");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("channels");
        QTest::newRow("fresh configuration: the one-channel Brastel-C1") << 0u << 16 << 1;
        QTest::newRow("two-channel Merlask") << 2u << 2 << 2;
    }

    // "dev start" on the board: the standard and extended frames of each
    // channel the adapter has reach an observer; the commands follow the
    // device's state.
    void startAndStop()
    {
        QFETCH(unsigned int, hardware);
        QFETCH(int, type);
        QFETCH(int, channels);
        auto window = readyWindow();
        if (hardware)
            setHardware(*window, hardware);
        TRecordingObserver observer;
        window->devControl()->insertRecvObserver(&observer);
        // Removed again however the test ends, before the observer goes.
        struct RRemove
        {
            TMainWnd* window;
            TRecordingObserver* observer;
            ~RRemove() { window->devControl()->removeRecvObserver(observer); }
        } remove{window.get(), &observer};
        QVERIFY(enabled(*window, CMD_DEV_START));
        QVERIFY(!enabled(*window, CMD_DEV_STOP));

        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(testApp()->errors.isEmpty());
        QVERIFY(window->isDevStarted());
        QCOMPARE(window->cfgData()->hardParameter.type, type);
        QVERIFY(!enabled(*window, CMD_DEV_START));
        QVERIFY(enabled(*window, CMD_DEV_STOP));
        QVERIFY(!enabled(*window, CMD_IMPORT_CANDB));
        QVERIFY(!enabled(*window, CMD_INSTALL_DRIVER));

        const auto seen = [&observer](int channel, bool extended) {
            for (NS_Pandrel::TBscanRawpack const& frame : observer.frames) {
                if (frame.channel == channel && bool(frame.extended) == extended)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(seen(0, false) && seen(0, true) && (channels < 2 || (seen(1, false) && seen(1, true))),
                                 5000);

        gvx_dispatch_message(CMD_DEV_STOP, true);
        QVERIFY(!window->isDevStarted());
        QVERIFY(enabled(*window, CMD_DEV_START));
        QVERIFY(enabled(*window, CMD_IMPORT_CANDB));
    }

    // A used channel without timing for its bit rate stops the start.
    void invalidBitRate()
    {
        auto window = readyWindow();
        window->cfgData()->hardParameter.type = 16;
        window->cfgData()->bscanConfigs[0].baudrate = 1000;
        window->cfgData()->bscanConfigs[0].valid = 1;
        window->topToolDocking()->syncFromConfig();
        gvx_dispatch_message(CMD_DEV_START, true);
        QCOMPARE(testApp()->errors, QStringList("brval 1000 is not valid!"));
        QVERIFY(!window->isDevStarted());
    }

    void sectionsAndSwitches()
    {
        const QString path = m_dir.filePath("sw/sw.vqz");
        {
            TMainWnd window(testApp());
            window.devControl()->comMng()->setJ1939TrmtMode(true);
            window.devControl()->comMng()->setJ1939RecvEnabled(false);
            QVERIFY(window.saveConfig(path, false));
        }
        TMainWnd window(testApp());
        QCOMPARE(window.loadConfig(path), TMainWnd::LOAD_OK);
        QVERIFY(window.devControl()->comMng()->isJ1939TrmtMode());
        QVERIFY(!window.devControl()->comMng()->isJ1939RecvEnabled());

        const QString interpreter = python();
        if (interpreter.isEmpty())
            QSKIP("no python3");
        QProcess reader;
        reader.start(interpreter, {QFINDTESTDATA("vqzreader.py"), path});
        QVERIFY(reader.waitForFinished(20000));
        const QJsonObject seen = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        QCOMPARE(seen["sections"].toArray(),
                 QJsonArray({"config", "vq_hwopt", "data_tx", "phyvaldetail", "dataflow", "lumacet", "logging"}));
        const QJsonArray config = seen["attributes"].toObject()["config"].toArray();
        QCOMPARE(config.last().toObject()["tx"].toString(), QStringLiteral("1"));
        QCOMPARE(config.last().toObject()["rx"].toString(), QStringLiteral("0"));
    }

    // An imported database replaces the project's database file at once.
    void importWritesProjectDatabase()
    {
        const QString dbc = m_dir.filePath("import.dbc");
        {
            QFile file(dbc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("VERSION \"\"\n\nBU_: ECU\n\nBO_ 291 Speed: 8 ECU\n"
                       " SG_ VehicleSpeed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" Vector__XXX\n");
        }
        auto window = readyWindow();
        // The database goes beside the default project file.
        const QString folder = QFileInfo(TMainWnd::defaultConfigPath()).absolutePath();
        chooseInDialog(dbc);
        gvx_dispatch_message(CMD_IMPORT_CANDB, true);
        const QString written = folder + "/db.kdq";
        QVERIFY(QFile::exists(written));
        QVERIFY(testApp()->errors.isEmpty());
        TMainWnd other(testApp());
        QVERIFY(other.devControl()->loadAsEncrypt(written, &other));
        QCOMPARE(other.devControl()->poolPhyvalDetail()->count(), 1);
    }

    // Projects opened and closed while the device runs, twenty times.
    void openCloseWhileRunning()
    {
        const QString path = m_dir.filePath("cycle/cycle.vqz");
        {
            // Its panel shows the fresh configuration: both channels in use.
            TMainWnd maker(testApp());
            maker.topToolDocking()->syncFromConfig();
            QVERIFY(maker.saveConfig(path, false));
        }
        auto window = readyWindow();
        testApp()->answer = TMsgBox::CFM_NO;
        for (int i = 0; i < 20; ++i) {
            gvx_dispatch_message(CMD_DEV_START, true);
            QVERIFY(window->isDevStarted());
            QTest::qWait(20);
            chooseInDialog(path);
            gvx_dispatch_message(CMD_OPEN_CONFIG, true);
            QCOMPARE(window->projectPath(), QDir::toNativeSeparators(path));
            QVERIFY(!window->isDevStarted());
            gvx_dispatch_message(CMD_DEV_START, true);
            QVERIFY(window->isDevStarted());
            gvx_dispatch_message(CMD_CLOSE_CONFIG, true);
            QVERIFY(window->projectPath().isEmpty());
            QVERIFY(!window->isDevStarted());
        }
        QVERIFY(testApp()->errors.isEmpty());
    }

    // The adapter pulled out while traffic runs and recording is on: the
    // window ends reception as "dev stop" does (commands, panel, the
    // recording closed with every frame received before), says that the
    // adapter was removed, and "dev start" works once it is back. Quitting
    // after another removal is prompt. The removal is found by the ring
    // read-outs it wakes, or by a frame sent before the system reports it.
    void adapterRemovedWhileRecording_data()
    {
        QTest::addColumn<bool>("taskFirst");
        QTest::newRow("ring first") << false;
        QTest::newRow("task first") << true;
    }

    void adapterRemovedWhileRecording()
    {
        QFETCH(bool, taskFirst);
        NS_UsbSim::TSimAdapter* adapter = m_bench->adapter();
        auto window = readyWindow();
        TRecordingObserver observer;
        window->devControl()->insertRecvObserver(&observer);
        struct RRemove
        {
            TMainWnd* window;
            TRecordingObserver* observer;
            ~RRemove()
            {
                if (window)
                    window->devControl()->removeRecvObserver(observer);
            }
        } remove{window.get(), &observer};
        auto* hardware = window->topToolDocking()->findChild<QComboBox*>(QStringLiteral("m_pCBHardlink"));
        QVERIFY(hardware);
        window->logging()->setActv(true);
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(window->isDevStarted());
        QVERIFY(!hardware->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(observer.frames.size() >= 20, 5000);
        NS_CANDriver::TLogWriter const* writer = window->logging()->writer();
        QVERIFY(writer && writer->isDevValid());
        const QString path = writer->currentPath();

        if (taskFirst) {
            // Off the bus, the removal not yet reported: only the frame's
            // task finds the adapter gone.
            adapter->disconnect();
            NS_Pandrel::TAppcanRawpack frame;
            frame.id = 0x7E0;
            frame.data = QByteArray("\x02\x01\x00", 3);
            window->devControl()->transmit(frame, NS_Pandrel::TAppcanProperty_j1939tx());
        } else {
            adapter->unplug();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->isDevStarted(), 3000);
        adapter->unplug();
        QCOMPARE(observer.log, QStringList({"init", "join", "tmnt"}));
        QVERIFY(enabled(*window, CMD_DEV_START));
        QVERIFY(!enabled(*window, CMD_DEV_STOP));
        QVERIFY(hardware->isEnabled());
        QVERIFY(!writer->isDevValid());
        QTRY_COMPARE(testApp()->errors, QStringList{"The adapter was removed: communication stopped."});
        NS_Pandrel::RBscanRawrecord recorded;
        QCOMPARE(NS_CANDriver::TLogQZTFormat::load(recorded, NS_CANDriver::PASS_LOGFILTER_ALL, path, nullptr),
                 QString());
        int data = 0;
        for (NS_Pandrel::TBscanRawpack const& frame : recorded.frames)
            data += frame.kind() == NS_Pandrel::RAWPACK_DATA ? 1 : 0;
        QCOMPARE(data, observer.frames.size());

        // Back in: a start brings traffic again.
        QVERIFY(adapter->plug());
        const int before = observer.frames.size();
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(window->isDevStarted());
        QTRY_VERIFY_WITH_TIMEOUT(observer.frames.size() >= before + 20, 5000);
        QCOMPARE(testApp()->errors.size(), 1);

        // Pulled out again, then the program quits after a moment, in which
        // the board's traffic goes on towards the pulled adapter.
        adapter->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isDevStarted(), 3000);
        QTest::qWait(200);
        QElapsedTimer quitting;
        quitting.start();
        window->devControl()->removeRecvObserver(&observer);
        remove.window = nullptr;
        window.reset();
        m_bench.reset();
        QVERIFY2(quitting.elapsed() < 2500, "quitting waited on the pulled adapter");
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
    }
};

MAINWND_TEST_MAIN(TstMainWndDevice, "tst_mainwnd_device")

#include "tst_mainwnd_device.moc"
