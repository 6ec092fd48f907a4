// Live views after their window was minimised and restored, on a real X
// server (Xvfb) with a window manager (openbox) that minimises and restores
// windows as a user's desktop does. While minimised the real-time
// oscilloscope's canvas stops refreshing and the trace's text display parks
// its new lines; restored, the window manager shows the former pixels again
// without asking the widgets for a paint, and the views must go on by
// themselves: the canvas paints the samples that came in meanwhile and
// refreshes again, its navigator shows the newest value, and the display
// lays out the new lines. Nothing in the scenarios asks for a repaint.
//
// The test runs this program once more under `xvfb-run` in its scenario mode
// and skips when Xvfb or openbox is missing. The scenarios: the real-time
// oscilloscope view beside a text display in one window; the canvas alone
// in its window; the analyser on the simulated boards with the oscilloscope
// plotting live signals, minimised for RESTORE_MINIMISED_SECONDS (default
// 3) and restored. Pictures of the first (restored-views.png) and the last
// (restored.png) land in the folder SHOTS_DIR names (default: shots-restore
// beside the test program).

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "views/oscrtvalcontrol.h"
#include "views/oscrtvalview.h"

#include <bexwall/apvdetail.h>
#include <bexwall/candataid.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/mntsgnlnavn.h>
#include <gvxclass/mntsgnlview.h>
#include <gvxclass/oscdata.h>
#include <gvxclass/oscilloview.h>
#include <quillon/conversions.h>

#include <QHBoxLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "mainwndfixture.h"
#include "paintcounter.h"
#include "xvfbscenario.h"

using namespace NS_Brastel;
using NS_GvxClass::TOscData;
using NS_GvxClass::TOscilloViewRTWorking;
using NS_GvxClass::TTextDisplay;
using NS_GvxClass::N_OscilloView::TMntsgnlNavn;
using NS_GvxClass::N_OscilloView::TMntsgnlView;
using NS_GvxClass::N_TextDisplay::TDrwDisplay;

namespace {

void shoot(QString const& name)
{
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(xvfbShotsDir("shots-restore") + "/" + name));
}

// What the screen shows now of the part of the widget its window leaves in
// sight (a scroll area may hold it), and what a whole paint of it now gives
// there.
struct RSight
{
    QImage shown;
    QImage painted;
};
RSight inSight(QWidget* widget)
{
    QRect const part = widget->visibleRegion().boundingRect();
    QPoint const at = widget->mapTo(widget->window(), part.topLeft());
    RSight sight;
    sight.shown = widget->screen()
                      ->grabWindow(widget->window()->winId(), at.x(), at.y(), part.width(), part.height())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
    sight.painted = widget->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    return sight;
}

// Counts the pixels in which two pictures of one size differ.
int differingPixels(QImage const& a, QImage const& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differ;
}

// One running curve, fed by hand: a saw tooth, so that each new part of it
// has pixels of its own. A bare canvas is driven as the oscilloscope view
// drives it.
struct RRunningCurve
{
    TOscData data{65530, true};
    TMntsgnlView* canvas = nullptr;

    RRunningCurve() { data.append(QStringLiteral("speed"), 0, 100)->color = QColor(Qt::darkGreen); }
    void feed(int samples)
    {
        for (int i = 0; i < samples; ++i) {
            data.curve(0)->update(double(data.total() % 50) * 2.0);
            data.forward(quint64(data.total() + 1) * 1000);
            if (canvas)
                canvas->forward();
        }
    }
    // The newest value as the navigator writes it.
    QString latest() const
    {
        return NS_UTLib::double2Text(data.curve(0)->oneval(data.count() - 1).value, data.curve(0)->decimals);
    }
    // Lets the refreshes that are due be painted: one left pending when the
    // window is minimised would be made on the restore and wake the views
    // by itself.
    static void settle() { QTest::qWait(300); }
    // The pixels of the canvas on the screen that are not as the whole frame
    // of every sample paints them (-1: no picture of its part in sight).
    static int notAsWhole(TMntsgnlView* view)
    {
        RSight const sight = inSight(view);
        if (sight.shown.width() < 100 || sight.shown.size() != sight.painted.size())
            return -1;
        return differingPixels(sight.shown, sight.painted);
    }
};

// Signals of the simulated boards' traffic whose value changes with every
// frame of their message (every frame carries a counter, least significant
// byte first), plotted as "Add to OscRTVal" does, which opens the
// oscilloscope.
void plotLiveSignals()
{
    struct RSignal
    {
        char const* name;
        unsigned int id;
        int len;
    };
    for (RSignal const& s : {RSignal{"cnt120_lo", 0x120, 8}, RSignal{"cnt120_nib", 0x120, 4}}) {
        NS_CANDriver::TCANdataDetail signal;
        signal.setName(QString::fromLatin1(s.name));
        signal.setBytePos(0);
        signal.setBitPos(0);
        signal.setLen(s.len);
        signal.setLsb(1.0);
        signal.setMinActivity(0);
        signal.setMaxActivity((1 << s.len) - 1);
        // The main window takes the item.
        auto* item = new NS_CANDriver::TApvDetail(&signal, s.id, false, QStringLiteral("sim"), 0,
                                                  NS_Pandrel::CANMSG_DRCT_RX, true);
        NS_GvxClass::gvx_dispatch_message_ext(item, CMD_ADD_TO_OSCRTVAL);
    }
}

int minimisedSeconds()
{
    bool ok = false;
    int const seconds = qEnvironmentVariableIntValue("RESTORE_MINIMISED_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 3;
}

} // namespace

// Runs under Xvfb with openbox, in the child.
class TstScenario : public QObject
{
    Q_OBJECT

    std::unique_ptr<TXvfbWindowManager> m_manager;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_manager = std::make_unique<TXvfbWindowManager>();
        QVERIFY2(m_manager->isRunning(), qPrintable(m_manager->error()));
        resetTestApp();
    }

    void cleanupTestCase() { m_manager.reset(); }

    // The real-time oscilloscope and a trace's text display side by side in
    // one window, both running.
    void liveViewsGoOnAfterRestore()
    {
        RRunningCurve run;
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* osc = new TOscilloViewRTWorking;
        osc->initOscData(&run.data);
        auto* display = new TTextDisplay;
        display->setLineCapacity(1000);
        layout->addWidget(osc, 3);
        layout->addWidget(display, 2);
        window.resize(1200, 600);
        window.show();
        QVERIFY(waitWindowMinimised(&window, false));
        TMntsgnlView* canvas = osc->m_pMntsgnlView;
        TMntsgnlNavn* navi = osc->m_pMntsgnlNavn;
        TDrwDisplay* surface = display->drwDisplay();

        int lines = 0;
        auto const feed = [&](int samples) {
            run.feed(samples);
            for (int i = 0; i < samples / 5; ++i)
                display->appendLine(QStringLiteral("line %1").arg(lines++), Qt::black, 0);
        };
        auto const newest = [&] { return navi->topLevelItem(0)->text(TMntsgnlNavn::COL_NEWEST); };
        auto const newestShown = [&] { return surface->lineText(surface->lastDrawn()); };
        auto const newestLine = [&] { return QStringLiteral("line %1").arg(lines - 1); };

        run.data.start();
        feed(200);
        QTRY_VERIFY(canvas->isRefreshing());
        QTRY_COMPARE(newest(), run.latest());
        QTRY_COMPARE(newestShown(), newestLine());
        run.settle();

        // Minimised by the window manager, fed: nothing refreshes.
        window.showMinimized();
        QVERIFY(waitWindowMinimised(&window, true));
        feed(310);
        QTRY_VERIFY(!canvas->isRefreshing());
        QTRY_VERIFY(surface->isParked());
        QVERIFY(newest() != run.latest());
        QVERIFY(newestShown() != newestLine());
        PaintCounter paints(canvas);
        QTest::qWait(300);
        QCOMPARE(paints.count, 0);

        // Restored: everything that came in is shown, by the views alone.
        window.showNormal();
        QVERIFY(waitWindowMinimised(&window, false));
        QTRY_VERIFY_WITH_TIMEOUT(canvas->isRefreshing(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(newest(), run.latest(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!surface->isParked(), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(newestShown(), newestLine(), 3000);
        run.settle();
        shoot(QStringLiteral("restored-views.png"));
        QCOMPARE(run.notAsWhole(canvas), 0);
        run.data.stop();
        osc->handleClosing();
    }

    // The canvas alone in its window, as the oscilloscope view drives it:
    // nothing else there is painted on the restore (the navigator beside it
    // is, when the window becomes active, and its paint wakes the canvas
    // too), so the canvas goes on by itself.
    void canvasGoesOnAfterRestore()
    {
        RRunningCurve run;
        TMntsgnlView canvas;
        canvas.init(&run.data);
        canvas.setMntdataCRT(run.data.curve(0));
        run.canvas = &canvas;
        canvas.resize(800, 500);
        canvas.show();
        QVERIFY(waitWindowMinimised(&canvas, false));
        run.data.start();
        canvas.start();
        run.feed(200);
        QTRY_VERIFY(canvas.isRefreshing());
        run.settle();

        canvas.showMinimized();
        QVERIFY(waitWindowMinimised(&canvas, true));
        run.feed(310);
        QTRY_VERIFY(!canvas.isRefreshing());
        PaintCounter paints(&canvas);
        QSignalSpy values(&canvas, &TMntsgnlView::sgnlFrshIndex);

        canvas.showNormal();
        QVERIFY(waitWindowMinimised(&canvas, false));
        QTRY_VERIFY_WITH_TIMEOUT(canvas.isRefreshing(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!values.isEmpty() && values.last().at(2).toInt() == run.data.count() - 1, 3000);
        run.settle();
        QCOMPARE(run.notAsWhole(&canvas), 0);
        run.data.stop();
        canvas.stop();
    }

    // The analyser on the simulated boards, the oscilloscope plotting live
    // signals, minimised for a while and restored as a user would.
    void analyserRestored()
    {
        TSimBench bench(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(bench.isPlugged());
        auto window = readyWindow();
        window->showMaximized();
        QVERIFY(waitWindowMinimised(window.get(), false));
        plotLiveSignals();
        TOscRTValViewdisplay* osc = window->oscRTValView();
        QVERIFY(osc);
        auto* canvas = osc->findChild<TMntsgnlView*>();
        QVERIFY(canvas);
        TOscData const* data = window->oscControl()->getOscData();
        QCOMPARE(data->getCurveCount(), 2);
        NS_GvxClass::gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(window->isDevStarted());
        QTRY_VERIFY_WITH_TIMEOUT(data->count() > 100, 5000);
        QTRY_VERIFY(canvas->isRefreshing());

        window->showMinimized();
        QVERIFY(waitWindowMinimised(window.get(), true));
        QTRY_VERIFY(!canvas->isRefreshing());
        int const before = data->count();
        QTest::qWait(minimisedSeconds() * 1000);
        QVERIFY(!canvas->isRefreshing());
        QVERIFY(data->count() > before);

        PaintCounter paints(canvas);
        QSignalSpy shown(canvas, &TMntsgnlView::sgnlFrshIndex);
        int const atRestore = data->count();
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        QVERIFY(waitWindowMinimised(window.get(), false));
        QVERIFY(window->isMaximized());
        QTRY_VERIFY_WITH_TIMEOUT(canvas->isRefreshing(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 3000);
        // The navigator's values reach the newest samples.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && shown.last().at(2).toInt() >= atRestore - 1, 3000);
        QTest::qWait(1000);
        shoot(QStringLiteral("restored.png"));
        closeWindow(window);
    }
};

// Runs the scenarios under Xvfb with openbox.
class TstRestoreXvfb : public QObject
{
    Q_OBJECT

private slots:
    void underWindowManager()
    {
        if (xvfbRunPath().isEmpty())
            QSKIP("xvfb-run is missing (Debian package xvfb): the views are not minimised and restored");
        if (openboxPath().isEmpty())
            QSKIP("openbox is missing (Debian package openbox): without a window manager nothing minimises or "
                  "restores a window, so the views are not minimised and restored");
        QString output;
        QVERIFY2(runScenarioUnderXvfb(&output, QStringLiteral("--scenario"), QStringLiteral("1366x768x24")),
                 qPrintable(output));
        for (char const* shot : {"restored-views.png", "restored.png"})
            QVERIFY(QFileInfo::exists(xvfbShotsDir("shots-restore") + "/" + shot));
    }
};

int main(int argc, char** argv)
{
    TTestApp app(argc, argv, 6, QStringLiteral("Trevonix"));
    app.setApplicationName(QStringLiteral("Trevonix"));
    app.setVersion(1, 1, 0, 0);
    // The scenario closes windows and opens new ones.
    app.setQuitOnLastWindowClosed(false);
    return execXvfbTest<TstScenario, TstRestoreXvfb>(argc, argv);
}

#include "tst_restore_xvfb.moc"
