// One acquisition step of the oscilloscope's curve data: every curve takes
// a new value and TOscData::forward stores the step, for 1, 16 and 64
// curves ("ns_per_curve"). The peer is the least a step can cost: one
// double written per curve into a plain ring of the same capacity. Heap
// allocations are counted per step ("allocs"); storing a step should make
// none.

#include <gvxclass/oscdata.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "alloccount.h"

using NS_GvxClass::TOscData;

namespace {

constexpr int kCapacity = 65530;

void BM_OscForward(benchmark::State& state)
{
    int const n = int(state.range(0));
    TOscData data(kCapacity, false);
    for (int i = 0; i < n; ++i)
        data.append(QStringLiteral("c%1").arg(i), 0, 100);
    QList<NS_GvxClass::N_OscilloView::RMntdata*> const curves = data.curves();
    data.start();
    unsigned long long ts = 0;
    double v = 0;
    long long const before = allocCount();
    for (auto _ : state) {
        v += 0.5;
        for (auto* curve : curves)
            curve->setMntVal(v);
        data.forward(ts += 1000);
    }
    state.counters["allocs"] = benchmark::Counter(double(allocCount() - before) / double(state.iterations()));
    // Rate of (curves stepped / 1e9), inverted: nanoseconds per curve.
    state.counters["ns_per_curve"] = benchmark::Counter(double(state.iterations()) * n / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OscForward)->Arg(1)->Arg(16)->Arg(64);

// The peer: a ring of doubles per curve and one of time stamps.
void BM_PlainRing(benchmark::State& state)
{
    int const n = int(state.range(0));
    std::vector<std::vector<double>> rings(static_cast<size_t>(n), std::vector<double>(kCapacity));
    std::vector<unsigned long long> stamps(kCapacity);
    long long total = 0;
    unsigned long long ts = 0;
    double v = 0;
    for (auto _ : state) {
        v += 0.5;
        size_t const slot = size_t(total % kCapacity);
        stamps[slot] = ts += 1000;
        for (auto& ring : rings)
            ring[slot] = v;
        ++total;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainRing)->Arg(1)->Arg(16)->Arg(64);

} // namespace

BENCHMARK_MAIN();
