// The trace's text display at bus rate, offscreen: appending one coloured
// 80-character line (heap allocations counted: "allocs" must stay 0 once
// the buffer is full), one relayout and paint of a full viewport, and the
// whole: 10,000 lines a second for 10 seconds with the 50 ms relayout
// running, as a share of one core ("cpu_pct").

#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"

#include "benchmain.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <cstddef>
#include <ctime>

// Every allocation of the process goes through malloc or realloc; count them.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);
namespace {
std::atomic<long long> g_allocations{0};
}
extern "C" void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* realloc(void* pointer, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

using NS_GvxClass::TTextDisplay;

namespace {

constexpr int Capacity = 10000;
constexpr int LineCount = 1024;

// Lines as the trace formats them: time, channel, identifier, data; each
// 80 characters, with a colour of its own.
struct RLines
{
    RLines()
    {
        const QColor palette[] = {Qt::black, Qt::darkBlue, Qt::darkGreen, Qt::darkRed, Qt::darkMagenta};
        for (int i = 0; i < LineCount; ++i) {
            QString line = QStringLiteral("%1.%2 CH%3 Rx 0x%4 d 8 ")
                               .arg(i / 1000, 6, 10, QLatin1Char('0'))
                               .arg(i % 1000, 6, 10, QLatin1Char('0'))
                               .arg(i % 2 + 1)
                               .arg(0x18FF0000 + i, 8, 16, QLatin1Char('0'));
            for (int b = 0; line.size() < 80; ++b)
                line += QStringLiteral("%1 ").arg((i * 7 + b) & 0xFF, 2, 16, QLatin1Char('0'));
            texts.append(line.left(80));
            colors.append(palette[i % 5]);
        }
    }
    QVector<QString> texts;
    QVector<QColor> colors;
};

RLines const& lines()
{
    static const RLines instance;
    return instance;
}

// A shown display, full, the size of a trace view.
std::unique_ptr<TTextDisplay> fullDisplay()
{
    auto display = std::make_unique<TTextDisplay>();
    display->resize(900, 700);
    display->setLineCapacity(Capacity);
    display->show();
    QApplication::processEvents();
    for (int i = 0; i < Capacity; ++i)
        display->appendLine(lines().texts[i % LineCount], lines().colors[i % LineCount], quint64(i));
    display->drwDisplay()->relayout();
    QApplication::processEvents();
    return display;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_AppendLine(benchmark::State& state)
{
    auto display = fullDisplay();
    RLines const& pool = lines();
    int i = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        display->appendLine(pool.texts[i], pool.colors[i], quint64(i));
        i = (i + 1) & (LineCount - 1);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AppendLine);

// One tick's work on a full viewport: relayout, then the paint, with a
// selection across part of it.
void BM_RelayoutAndPaint(benchmark::State& state)
{
    auto display = fullDisplay();
    NS_GvxClass::N_TextDisplay::TDrwDisplay* drw = display->drwDisplay();
    drw->slotCselAll();
    RLines const& pool = lines();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 0; n < 500; ++n, i = (i + 1) & (LineCount - 1))
            display->appendLine(pool.texts[i], pool.colors[i], 0);
        state.ResumeTiming();
        drw->relayout();
        drw->repaint();
    }
    state.counters["lines_drawn"] = drw->lastDrawn() - drw->firstVisible() + 1;
}
BENCHMARK(BM_RelayoutAndPaint)->Unit(benchmark::kMicrosecond);

// 10,000 lines a second for 10 seconds, 100 lines every 10 ms, with the
// display's own 50 ms relayout and the paints it asks for.
void BM_TraceRate(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    auto display = fullDisplay();
    display->clear();
    RLines const& pool = lines();
    NS_GvxClass::N_TextDisplay::TDrwDisplay* drw = display->drwDisplay();
    for (auto _ : state) {
        int i = 0;
        int fed = 0;
        const int relayoutsBefore = drw->relayoutCount();
        QEventLoop loop;
        QTimer feeder;
        feeder.setTimerType(Qt::PreciseTimer);
        QElapsedTimer clock;
        const double cpuBefore = cpuSeconds();
        clock.start();
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            // Catch up with the clock: 10 lines per elapsed millisecond.
            const qint64 due = qMin<qint64>(clock.elapsed(), seconds * 1000) * 10;
            for (; fed < due; ++fed, i = (i + 1) & (LineCount - 1))
                display->appendLine(pool.texts[i], pool.colors[i], quint64(fed));
            if (clock.elapsed() >= seconds * 1000)
                loop.quit();
        });
        feeder.start(10);
        loop.exec();
        const double cpu = cpuSeconds() - cpuBefore;
        const double wall = clock.elapsed() / 1000.0;
        state.SetIterationTime(wall);
        state.counters["lines"] = fed;
        state.counters["relayouts"] = drw->relayoutCount() - relayoutsBefore;
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
    }
}
BENCHMARK(BM_TraceRate)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

CANSUITE_BENCHMARK_WIDGETS_MAIN()
