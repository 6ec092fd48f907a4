// Writes pictures of the oscilloscope view into the folder given as the
// first argument (default: the current folder), to look at by eye:
//   xvfb-run -a oscview_shots /tmp/shots
// The read-only flavour with a recording, and the real-time flavour while
// acquisition runs.

#include <gvxclass/application.h>
#include <gvxclass/oscilloview.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cmath>

using namespace NS_GvxClass;

namespace {

void feed(TOscData& data, int steps)
{
    for (int i = 0; i < steps; ++i) {
        for (int c = 0; c < data.getCurveCount(); ++c)
            data.curve(c)->update(40 * std::sin(i * 0.02 + c) + c * 15);
        data.forward(quint64(data.total() + 1) * 10000);
    }
}

// The curves of the names, coloured apart, acquiring.
void startCurves(TOscData& data, QStringList const& names)
{
    for (QString const& name : names)
        data.append(name, -60, 60);
    data.setAutoColor();
    data.start();
}

void shoot(QWidget& view, QString const& folder, QString const& name)
{
    view.resize(1100, 620);
    view.show();
    QTest::qWait(200);
    view.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv, 0, QStringLiteral("oscview_shots"));
    QString const folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    QStringList const names = {QStringLiteral("engine speed"), QStringLiteral("coolant temp"),
                               QStringLiteral("throttle")};
    {
        TOscilloViewReadOnly view;
        TOscData* data = view.getOscData();
        data->setCapacity(4000);
        for (QString const& name : names)
            data->append(name, -60, 60);
        data->start();
        feed(*data, 1500);
        data->stop();
        view.autoColorAdjust();
        view.diffAxisY();
        shoot(view, folder, QStringLiteral("oscview_readonly"));
    }
    {
        TOscData data(65530, false);
        startCurves(data, names);
        TOscilloViewRTWorking view;
        view.initOscData(&data);
        feed(data, 800);
        shoot(view, folder, QStringLiteral("oscview_realtime"));
        view.handleClosing();
    }
    {
        // A run on a laptop's screen as the screen shows it after the
        // refreshes' strips: stamps of a long recording, the cursors moved
        // by index and by time stamp while running, then a narrow canvas,
        // then stopped.
        TOscData data(65530, false);
        startCurves(data, names);
        TOscilloViewRTWorking view;
        view.initOscData(&data);
        view.resize(1366, 768);
        view.show();
        QTest::qWaitForWindowExposed(&view);
        unsigned long long us = 12345ULL * 1000 * 1000;
        auto const run = [&](int steps) {
            for (int i = 0; i < steps; ++i) {
                for (int c = 0; c < data.getCurveCount(); ++c)
                    data.curve(c)->update(40 * std::sin(data.total() * 0.02 + c) + c * 15);
                us += 10000;
                data.forward(us);
                if (i % 20 == 19)
                    QTest::qWait(20);
            }
            QTest::qWait(200);
        };
        auto const screen = [&](QString const& name) {
            QGuiApplication::primaryScreen()
                ->grabWindow(view.winId())
                .save(QDir(folder).filePath(name + QStringLiteral(".png")));
        };
        N_OscilloView::TMntsgnlView* canvas = view.m_pMntsgnlView;
        canvas->setPointCountOfEachGrid(200);
        run(600);
        canvas->setCursorIndexA(150);
        run(100);
        canvas->setCursorTimestampB(data.getAxisFlag(canvas->axisX().firstIndex + 500));
        run(150);
        screen(QStringLiteral("oscview_run_cursors_1366x768"));
        view.resize(view.width() - (canvas->width() - 360), 768);
        QTest::qWait(200);
        run(150);
        screen(QStringLiteral("oscview_run_narrow"));
        data.stop();
        QTest::qWait(200);
        screen(QStringLiteral("oscview_stopped_narrow"));
        view.handleClosing();
    }
    return 0;
}
