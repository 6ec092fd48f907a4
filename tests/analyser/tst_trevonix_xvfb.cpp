// The analyser as a user meets it, on a real X server (Xvfb): started on the
// simulated board with a default project of its own, the device run, the
// trace closed and brought back through the launcher, a damaged project
// opened, the program left, and the default project read again. The test
// runs this program once more under `xvfb-run` in its scenario mode and
// skips when Xvfb is missing. Pictures of the launcher, the filled panel and
// the smallest window land in the folder named by SHOTS_DIR (default: the
// test's own folder under the build tree).
//
// A second session runs on a laptop's screen of 1366 x 768: the window of
// 1366 x 728 (the room beside a desktop panel) reaches every launcher button,
// the status bar and every control of each view, and the long note of a
// database import stays on the screen. Its pictures are named with the
// prefix SHOTS_PREFIX (default "laptop-").

#include "shell/commandids.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/topdocking.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"
#include "views/phyvalview.h"

#include <gvxclass/dispatch.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "laptopfit.h"
#include "mainwndfixture.h"
#include "xvfbscenario.h"

using namespace NS_Brastel;
using NS_GvxClass::gvx_dispatch_message;

namespace {

QString shotsDir()
{
    return qEnvironmentVariable("SHOTS_DIR", QCoreApplication::applicationDirPath() + "/shots-trevonix");
}

void shoot(QString const& name)
{
    QDir().mkpath(shotsDir());
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shotsDir() + "/" + name));
}

QString shotName(QString const& name)
{
    return qEnvironmentVariable("SHOTS_PREFIX", QStringLiteral("laptop-")) + name;
}

// A public DBC with one message and many signals that do not lie in the
// frame: the import takes the message and names every skipped signal.
QByteArray dbcWithSkippedSignals(int count)
{
    QByteArray text = "VERSION \"\"\n\nBS_:\n\nBU_: ECU\n\nBO_ 256 Engine: 8 ECU\n"
                      " SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] \"km/h\" Vector__XXX\n";
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" SG_ Spare_signal_%1 : %2|8@1+ (1,0) [0|255] \"\" Vector__XXX\n")
                    .arg(i)
                    .arg(600 + i)
                    .toLatin1();
    return text;
}

bool closeWindow(TMainWnd& window)
{
    return window.close();
}

} // namespace

// Runs under Xvfb, in the child.
class TstScenario : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        resetTestApp();
    }

    void session()
    {
        TSimBench bench(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(bench.isPlugged());
        {
            // A first run leaves its settings in the default project.
            auto window = readyWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
            gvx_dispatch_message(TDataFlowViewdisplay::CMD_ABS_TIME, true);
            QVERIFY(window->dataFlowOption()->ts_abs);
            QVERIFY(closeWindow(*window));
        }
        QCOMPARE(testApp()->option("Brastel", "default").toInt(), 1);

        auto window = readyWindow();
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->dataFlowOption()->ts_abs);

        // The device runs: the trace fills, and so does the panel.
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(window->isDevStarted());
        QVERIFY(window->phyvalDetailView());
        gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
        TDataFlowViewdisplay* view = window->dataFlowView();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->lineCounter() >= 20, 5000);
        QLineEdit* frames = window->topToolDocking()->channelRow(0).rawpackCount;
        QTRY_VERIFY_WITH_TIMEOUT(frames->text().toInt() > 0, 5000);
        QTest::qWait(300);
        shoot("panel.png");

        // The trace closed and brought back through its visible button.
        window->closeChildFrame(view);
        QTRY_VERIFY(!window->dataFlowView());
        TLeftToolDocking* launcher = window->leftToolDocking();
        QVERIFY(launcher->m_pBNFlwView->isVisible());
        QTest::mouseClick(launcher->m_pBNFlwView, Qt::LeftButton);
        view = window->dataFlowView();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->lineCounter() >= 10, 5000);
        QTest::qWait(300);
        shoot("launcher.png");
        gvx_dispatch_message(CMD_DEV_STOP, true);

        // The smallest window still shows every label of the panel whole.
        window->resize(640, 420);
        QTest::qWait(300);
        shoot("small.png");
        for (QLabel const* label : window->topToolDocking()->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        for (int channel = 0; channel < 2; ++channel) {
            QComboBox* brval = window->topToolDocking()->channelRow(channel).brval;
            QVERIFY(brval->minimumSizeHint().width() > brval->fontMetrics().horizontalAdvance("1000 Kbps"));
            QVERIFY(brval->width() >= brval->minimumSizeHint().width());
        }

        // A damaged project is refused and costs nothing.
        const QString damaged = m_dir.filePath("damaged/damaged.vqz");
        writeAll(damaged, QByteArray::fromHex("00000002"));
        chooseInDialog(damaged);
        gvx_dispatch_message(CMD_OPEN_CONFIG, true);
        QCOMPARE(testApp()->errors, QStringList("File version unmatch: " + QDir::toNativeSeparators(damaged)));
        QVERIFY(window->projectPath().isEmpty());
        QVERIFY(window->dataFlowOption()->ts_abs);
        QVERIFY(closeWindow(*window));
        window.reset();

        // The next start finds the default project as it was.
        auto again = readyWindow();
        QVERIFY(again->projectPath().isEmpty());
        QVERIFY(again->dataFlowOption()->ts_abs);
        QVERIFY(again->phyvalDetailView());
    }
};

// Runs under Xvfb on a 1366 x 768 screen, in the child.
class TstLaptopScenario : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
        resetTestApp();
    }

    void session()
    {
        TSimBench bench(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(bench.isPlugged());
        auto window = readyWindow();
        window->resize(laptopRoom());
        window->move(0, 0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // Pictures first, so that they show a window that does not fit too.
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(window->isDevStarted());
        gvx_dispatch_message(CMD_VIEW_DATAFLOW, true);
        QTRY_VERIFY_WITH_TIMEOUT(window->dataFlowView()->lineCounter() >= 60, 5000);
        QTest::qWait(300);
        shoot(shotName("main-trace.png"));
        gvx_dispatch_message(CMD_VIEW_OSCRTVAL, true);
        QTest::qWait(300);
        shoot(shotName("oscilloscope.png"));
        gvx_dispatch_message(CMD_DEV_STOP, true);
        gvx_dispatch_message(CMD_VIEW_CONFIG, true);
        QTest::qWait(300);
        shoot(shotName("config.png"));

        // The import of a DBC with many skipped signals tells them all in
        // one box, which keeps to the screen with its button in sight.
        const QString dbc = m_dir.filePath("skipped_signals.dbc");
        writeAll(dbc, dbcWithSkippedSignals(300));
        testApp()->showInfoBoxes = true;
        bool boxSeen = false;
        QString boxPlace;
        bool okInSight = false;
        onEachModal(
            {[dbc](QWidget* dialog) { chooseFile(dialog, dbc); },
             [&](QWidget* box) {
                 boxSeen = true;
                 QTest::qWait(300);
                 shoot(shotName("long-note.png"));
                 const QRect room = box->screen()->availableGeometry();
                 if (!room.contains(box->frameGeometry()))
                     boxPlace =
                         QString("box %1x%2 at %3,%4").arg(box->width()).arg(box->height()).arg(box->x()).arg(box->y());
                 auto* ok = box->findChild<QPushButton*>("m_pBNOK");
                 okInSight = ok && ok->isVisible() && room.contains(globalRect(ok)) && sightOf(ok) == globalRect(ok);
                 // The box goes whatever it looked like.
                 if (ok)
                     QTest::mouseClick(ok, Qt::LeftButton);
                 else
                     box->close();
             }});
        gvx_dispatch_message(CMD_IMPORT_CANDB, true);
        QTRY_VERIFY(boxSeen);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(boxPlace.isEmpty(), qPrintable(boxPlace));
        QVERIFY(okInSight);
        QCOMPARE(testApp()->infos.size(), 1);
        QVERIFY(testApp()->infos.first().count('\n') > 300);
        testApp()->showInfoBoxes = false;

        // Every view through its button, on the screen's room.
        QVERIFY(window->frameGeometry().height() <= 768);
        reachEveryView(*window, QGuiApplication::primaryScreen()->availableGeometry(), [](QString const& button) {
            // The launcher scrolled down to its last button.
            if (button == QLatin1String("m_pBNOptVal"))
                shoot(shotName("launcher-scrolled.png"));
        });
        QVERIFY(closeWindow(*window));
    }
};

// Runs the scenario under Xvfb.
class TstTrevonixXvfb : public QObject
{
    Q_OBJECT

private slots:
    void underXvfb()
    {
        if (xvfbRunPath().isEmpty())
            QSKIP("xvfb-run is missing (Debian package xvfb): the session on a real X server is not run");
        QString output;
        QVERIFY2(runScenarioUnderXvfb(&output), qPrintable(output));
        for (char const* shot : {"panel.png", "launcher.png", "small.png"})
            QVERIFY(QFileInfo::exists(shotsDir() + "/" + shot));
    }

    void onLaptopScreen()
    {
        if (xvfbRunPath().isEmpty())
            QSKIP("xvfb-run is missing (Debian package xvfb): the session on a laptop's screen is not run");
        QString output;
        QVERIFY2(runScenarioUnderXvfb(&output, "--laptop", "1366x768x24"), qPrintable(output));
        for (char const* shot :
             {"main-trace.png", "oscilloscope.png", "config.png", "long-note.png", "launcher-scrolled.png"})
            QVERIFY(QFileInfo::exists(shotsDir() + "/" + shotName(shot)));
    }
};

int main(int argc, char** argv)
{
    const bool scenario = argc > 1 && qstrcmp(argv[1], "--scenario") == 0;
    const bool laptop = argc > 1 && qstrcmp(argv[1], "--laptop") == 0;
    TTestApp app(argc, argv, 6, QStringLiteral("Trevonix"));
    app.setApplicationName(QStringLiteral("Trevonix"));
    app.setVersion(1, 1, 0, 0);
    // The scenario closes main windows and opens new ones.
    app.setQuitOnLastWindowClosed(false);
    if (scenario) {
        TstScenario test;
        return QTest::qExec(&test, 1, argv);
    }
    if (laptop) {
        TstLaptopScenario test;
        return QTest::qExec(&test, 1, argv);
    }
    TstTrevonixXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trevonix_xvfb.moc"
