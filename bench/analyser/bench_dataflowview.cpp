// The trace view at bus rate. BM_RetvRecv: one frame through the view's
// observer call (filter, line, append into a full display ring), in ns,
// with the heap allocations per frame (malloc and operator new, Qt's own
// strings included). BM_LiveTrace: the whole road for 10 s on a shown
// (offscreen) trace that relays out and repaints on its timer: a feeder
// thread pushes frames on four channels into a virtual adapter at a fixed
// rate, the adapter hands them to its receive object, which posts them to
// the communication manager, which calls the view in the GUI thread. It
// checks that no frame is lost (the line counter and the last line match
// what was sent) and reports the GUI thread's own CPU time per second of
// traffic.

#include "shell/devcontrol.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "views/dataflowline.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"

#include <pandrel/bscanrawpack.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "alloccount.h"
#include "benchmain.h"
#include "countingobserver.h"
#include "liveroad.h"
#include <benchmark/benchmark.h>

using namespace NS_Brastel;
using NS_Pandrel::TBscanRawpack;

namespace {

TBscanRawpack benchFrame(int length)
{
    TBscanRawpack frame;
    frame.id = 0x18FEF100;
    frame.extended = true;
    frame.data = NS_Pandrel::TCANBytes(length, 0x5A);
    frame.dlc = length;
    return frame;
}

// One frame through the observer call of a trace whose ring is full.
void BM_RetvRecv(benchmark::State& state)
{
    int const length = int(state.range(0));
    N_DataFlow::RDataFlowOption option;
    option.vsl_ascii = state.range(1) != 0;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    TBscanRawpack frame = benchFrame(length);
    for (int i = 0; i < option.buf; ++i)
        view.retvRecv(frame);
    long long const before = allocCount();
    for (auto _ : state) {
        frame.timestamp += 110;
        frame.channel = quint8((frame.channel + 1) & 3);
        view.retvRecv(frame);
    }
    long long const allocs = allocCount() - before;
    state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetvRecv)->Args({8, 0})->Args({8, 1})->Args({0, 0})->Args({2, 0});

void BM_LiveTrace(benchmark::State& state)
{
    int const rate = int(state.range(0));
    int const length = int(state.range(1));
    bool const withView = state.range(2) != 0;
    int const seconds = 10;
    for (auto _ : state) {
        N_DataFlow::RDataFlowOption option;
        TDevControl control(nullptr);
        TDataFlowViewdisplay view(&option, nullptr, nullptr);
        // Without the view, a counting observer takes the frames: the road's
        // own cost, for comparison.
        TCountingObserver counter;
        view.resize(1000, 700);
        if (withView) {
            view.show();
            view.bind(&control);
        } else {
            control.insertRecvObserver(&counter);
        }
        if (!control.devactv(nullptr)) {
            state.SkipWithError("virtual adapter did not start");
            return;
        }
        QCoreApplication::processEvents();
        long long const linesBefore = view.lineCounter();

        // Round-robin on four channels, 256 identifiers.
        QVector<TBscanRawpack> frames;
        for (int k = 0; k < 256; ++k) {
            TBscanRawpack frame = benchFrame(length);
            frame.id = 0x100u + unsigned(k);
            frame.extended = false;
            frame.channel = quint8(k & 3);
            frames << frame;
        }
        TFeeder feeder(control.comMng(), rate, seconds, frames);
        double const cpu0 = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        feeder.start();
        QEventLoop loop;
        QObject::connect(&feeder, &QThread::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // What is still queued reaches the view within a few ticks.
        QElapsedTimer drain;
        drain.start();
        auto const received = [&] { return withView ? view.lineCounter() - linesBefore : counter.frames; };
        while (received() < feeder.sent && drain.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        double const cpu = threadCpuSeconds() - cpu0;
        double const elapsed = wall.nsecsElapsed() * 1e-9;

        long long const shown = received();
        QString const lastLine = view.display()->drwDisplay()->lineText(view.display()->lineCount() - 1);
        // The last line is the last frame sent, with the count of all lines.
        QString const expected = N_DataFlow::frameLine(view.lineCounter(), feeder.last, 0, false);
        int const tail = expected.indexOf(QStringLiteral(" Rx [ch:"));
        bool const lastMatches =
            !withView || (lastLine.left(25) == expected.left(25) && lastLine.endsWith(expected.mid(tail)));
        state.counters["sent"] = double(feeder.sent);
        state.counters["lost"] = double(feeder.sent - shown);
        state.counters["last_line_ok"] = lastMatches ? 1 : 0;
        state.counters["gui_cpu_pct"] = 100.0 * cpu / elapsed;
        state.counters["gui_us_per_frame"] = 1e6 * cpu / double(std::max<long long>(1, shown));
        if (shown != feeder.sent || !lastMatches)
            state.SkipWithError("frames lost on the way to the trace");
        control.devinav();
        if (!withView)
            control.removeRecvObserver(&counter);
    }
}
BENCHMARK(BM_LiveTrace)
    ->Args({36000, 8, 1})
    ->Args({72000, 0, 1})
    ->Args({36000, 8, 0})
    ->Args({72000, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

CANSUITE_BENCHMARK_WIDGETS_MAIN()
