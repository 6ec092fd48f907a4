// The analyser's main window with its dockings and device control on the
// simulated board: start and stop through the commands and their enabled
// rules, the bit-rate check before a start, the board's traffic reaching an
// observer, the manager's switches in the project file, the database
// import, and projects opened and closed while the device runs.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/topdocking.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/poolphyval.h>

#include <gvxclass/dispatch.h>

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

    // "dev start" on the board: both channels' standard and extended
    // frames reach an observer; the commands follow the device's state.
    void startAndStop()
    {
        auto window = readyWindow();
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
        QCOMPARE(window->cfgData()->hardParameter.type, 16);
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
        QTRY_VERIFY_WITH_TIMEOUT(seen(0, false) && seen(0, true) && seen(1, false) && seen(1, true), 5000);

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
        // The database goes beside the default project file; its folder is
        // not made here.
        const QString folder = QFileInfo(TMainWnd::defaultConfigPath()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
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
};

MAINWND_TEST_MAIN(TstMainWndDevice, "tst_mainwnd_device")

#include "tst_mainwnd_device.moc"
