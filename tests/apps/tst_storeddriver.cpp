// The driver installer and the analyser together: the analyser's command
// that starts the installer, which registers
// the package the build ships in a store of the test's own; the analyser's
// simulated board is then bound to the registered driver (not the one
// beside the program) and its traffic reaches the analyser.

#include "drvinsdisplay.h"
#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/simbench.h"

#include <gvxclass/dispatch.h>
#include <pandrel/bscanrawpack.h>
#include <platformdriverstore/driverstore.h>
#include <platformkmdf/usbbus.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../analyser/mainwndfixture.h"
#include "recordingobserver.h"

using namespace NS_Brastel;

class TstStoredDriver : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // "install driver" starts the installer from the program folder; where
    // there is none (beside the tests), the user is told.
    void installCommandWithoutInstaller()
    {
        resetTestApp();
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/Feldrake"));
        auto window = readyWindow();
        QVERIFY(enabled(*window, CMD_INSTALL_DRIVER));
        NS_GvxClass::gvx_dispatch_message(CMD_INSTALL_DRIVER, true);
        QCOMPARE(testApp()->errors, QStringList("Failed to start install program!"));
    }

    void installThenBind()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        resetTestApp();
        QVERIFY(NS_Kmdf::N_Pnp::boundDriverImage().empty());

        NS_Drvinstall::TDrvinsDisplay installer(nullptr, QStringLiteral(ZENDRIP_PACKAGE));
        QTest::mouseClick(installer.m_pBNInstall, Qt::LeftButton);
        QVERIFY2(testApp()->errors.isEmpty(), qPrintable(testApp()->errors.join('\n')));
        const QString stored = NS_DrvStore::storeFolder() + "/zendrip/libzendrip.so";
        QCOMPARE(NS_DrvStore::registeredImage("zendrip"), stored);

        TSimBench bench;
        QVERIFY(bench.isPlugged());
        QCOMPARE(QString::fromStdWString(NS_Kmdf::N_Pnp::boundDriverImage()), stored);

        auto window = readyWindow();
        TRecordingObserver observer;
        window->devControl()->insertRecvObserver(&observer);
        NS_GvxClass::gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(window->isDevStarted());
        QTRY_VERIFY_WITH_TIMEOUT(observer.frames.size() >= 10, 5000);
        NS_GvxClass::gvx_dispatch_message(CMD_DEV_STOP, true);
        window->devControl()->removeRecvObserver(&observer);
    }
};

MAINWND_TEST_MAIN(TstStoredDriver, "tst_storeddriver")
#include "tst_storeddriver.moc"
