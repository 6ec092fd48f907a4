// Whole frames of the curve canvas painted offscreen on a 1920x1080 ARGB32
// image from 25,001 samples: 1 curve at 5000 points per grid, 5 curves at
// 1000, skip 1; the same with new-value and packet-loss markers, with
// delayed drawing, as the min-max envelope and through the pixmap phase.
// Baseline in the same run: QPainter::drawPolyline of the same points with
// the same pens on the same image. Aim: a frame at most twice the baseline
// and under 25 ms.

#include <gvxclass/mntsgnlview.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <cmath>
#include <memory>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

constexpr int kSamples = 25001;

enum EVariant { PLAIN, MARKERS, DELAYED, ENVELOPE, PIXMAP };

struct RScene
{
    RScene(int curves, int pointsPerGrid, EVariant variant)
        : data(kSamples, true)
        , image(1920, 1080, QImage::Format_ARGB32)
    {
        for (int c = 0; c < curves; ++c) {
            RMntdata* curve = data.append(QStringLiteral("curve %1").arg(c), -1.5, 1.5);
            curve->color = QColor::fromHsv(c * 60, 255, 200);
            curve->markLost = variant == MARKERS;
        }
        data.option()->vslNewvalMark = variant == MARKERS;
        view.init(&data);
        view.resize(image.size());
        view.setMntdataCRT(data.curve(0));
        data.start();
        view.start();
        for (int i = 0; i < kSamples; ++i) {
            for (int c = 0; c < curves; ++c) {
                // New values on every third step, a gap now and then.
                if (i % 3 == 0 && (i / 500) % 7 != 6)
                    data.curve(c)->update(std::sin(i * 0.002 + c));
            }
            data.forward(quint64(i) * 1000);
            view.forward();
        }
        data.stop();
        view.stop();
        view.setPointCountOfEachGrid(pointsPerGrid);
        view.stepMoveDisplay(0);
        if (variant == ENVELOPE) {
            data.option()->skipAlways = true;
            view.setPointCountOfEachGrid(2 * 5000 / curves + 1);
            view.setViewEnvelope(true);
        }
        frame();
        if (variant == PIXMAP) {
            view.setDrwPhsing(TDP_pixmap_initial::instance());
            frame();
        }
        delayed = variant == DELAYED;
    }
    void frame()
    {
        if (delayed)
            view.startDelayDrawing();
        view.render(&image);
    }

    TOscData data;
    TMntsgnlView view;
    QImage image;
    bool delayed = false;
};

void BM_CanvasFrame(benchmark::State& state)
{
    int const curves = int(state.range(0));
    RScene scene(curves, curves == 1 ? 5000 : 1000, EVariant(state.range(1)));
    for (auto _ : state)
        scene.frame();
    state.counters["frame_ms"] =
        benchmark::Counter(double(state.iterations()) / 1e3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasFrame)
    ->ArgNames({"curves", "variant"})
    ->Args({1, PLAIN})
    ->Args({5, PLAIN})
    ->Args({1, MARKERS})
    ->Args({5, MARKERS})
    ->Args({1, DELAYED})
    ->Args({5, ENVELOPE})
    ->Args({5, PIXMAP})
    ->Unit(benchmark::kMillisecond);

// The baseline: the same points as polylines with the same pens.
void BM_DrawPolyline(benchmark::State& state)
{
    int const curves = int(state.range(0));
    int const points = curves == 1 ? kSamples : 5001;
    QImage image(1920, 1080, QImage::Format_ARGB32);
    QVector<QPolygonF> lines(curves);
    for (int c = 0; c < curves; ++c) {
        for (int i = 0; i < points; ++i)
            lines[c].append(QPointF(60 + i * 1800.0 / (points - 1), 540 - 400 * std::sin(i * 0.002 + c)));
    }
    for (auto _ : state) {
        QPainter painter(&image);
        for (int c = 0; c < curves; ++c) {
            painter.setPen(QPen(QBrush(QColor::fromHsv(c * 60, 255, 200)), c == 0 ? 2 : 1, Qt::SolidLine, Qt::SquareCap,
                                Qt::BevelJoin));
            painter.drawPolyline(lines.at(c));
        }
    }
    state.counters["frame_ms"] =
        benchmark::Counter(double(state.iterations()) / 1e3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawPolyline)->ArgName("curves")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace

CANSUITE_BENCHMARK_WIDGETS_MAIN()
