// Decoding and encoding one signal: every physical value a view shows passes
// through here, per signal per frame. Each benchmark also counts heap
// allocations inside its loop (the "allocs" counter must stay 0).

#include "testsignal_p.h"

#include <quillon/bitfield.h>
#include <quillon/datadetail.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>

// Every allocation of the process goes through malloc; count them.
extern "C" void* __libc_malloc(std::size_t size);
namespace {
std::atomic<long long> g_allocations{0};
}
extern "C" void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

using namespace NS_UTLib;

namespace {

// Arguments: byte order, number type, length. Fields start at bit 3 (bit 0
// for 64-bit floats) so that they cross byte boundaries.
TDataDetail signalFor(benchmark::State const& state)
{
    const EByteOrder order = static_cast<EByteOrder>(state.range(0));
    const EBsNumType type = static_cast<EBsNumType>(state.range(1));
    const int len = int(state.range(2));
    const int bitPos = type == BS_FLOAT64 ? 0 : 3;
    const int lenBytes = len_byte(bitPos, len);
    const int bytePos = order == EBO_LSB ? 0 : lenBytes - 1;
    const bool isFloat = type == BS_FLOAT32 || type == BS_FLOAT64;
    return makeDetail(order, type, bytePos, bitPos, len, isFloat ? 1.0 : 0.25, isFloat ? 0.0 : -40.0);
}

void reportAllocations(benchmark::State& state, long long before)
{
    state.counters["allocs"] =
        benchmark::Counter(double(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_Decode(benchmark::State& state)
{
    const TDataDetail signal = signalFor(state);
    const QByteArray payload = QByteArray::fromHex("A15C37E9026BF43D");
    const long long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(payload.constData());
        benchmark::DoNotOptimize(signal.value(payload));
    }
    reportAllocations(state, before);
}

void BM_Encode(benchmark::State& state)
{
    const TDataDetail signal = signalFor(state);
    QByteArray payload = QByteArray::fromHex("A15C37E9026BF43D");
    double value = 12.75;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        signal.fill(payload, value);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}

void BM_DecodeVector(benchmark::State& state)
{
    const TDataDetail signal = signalFor(state);
    const QVector<unsigned char> payload{0xA1, 0x5C, 0x37, 0xE9, 0x02, 0x6B, 0xF4, 0x3D};
    const long long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(payload.constData());
        benchmark::DoNotOptimize(signal.value(payload));
    }
    reportAllocations(state, before);
}

// The free function alone, without the signal's virtual getters.
void BM_DecodeFree(benchmark::State& state)
{
    const unsigned char payload[8] = {0xA1, 0x5C, 0x37, 0xE9, 0x02, 0x6B, 0xF4, 0x3D};
    const int len = int(state.range(2));
    const bool msb = state.range(0) == EBO_MSB;
    const EBsNumType type = static_cast<EBsNumType>(state.range(1));
    const int bytePos = msb ? len_byte(3, len) - 1 : 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(payload);
        benchmark::DoNotOptimize(msb ? byte_array_value_msb(bytePos, 3, len, 0.25, -40.0, type, payload, 8)
                                     : byte_array_value_lsb(bytePos, 3, len, 0.25, -40.0, type, payload, 8));
    }
}

void BM_EncodeFree(benchmark::State& state)
{
    unsigned char payload[8] = {0xA1, 0x5C, 0x37, 0xE9, 0x02, 0x6B, 0xF4, 0x3D};
    const int len = int(state.range(2));
    const bool msb = state.range(0) == EBO_MSB;
    const EBsNumType type = static_cast<EBsNumType>(state.range(1));
    const int bytePos = msb ? len_byte(3, len) - 1 : 0;
    double value = 12.75;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        if (msb)
            byte_array_fill_msb(value, bytePos, 3, len, 0.25, -40.0, type, payload, 8);
        else
            byte_array_fill_lsb(value, bytePos, 3, len, 0.25, -40.0, type, payload, 8);
        benchmark::ClobberMemory();
    }
}

// A multiplexed target as the views read it: the switch is decoded and
// tested against the target's conditions before the target itself.
// Argument: whether the payload's switch value selects the target.
void BM_GatedValue(benchmark::State& state)
{
    TDataDetail target = makeDetail(EBO_LSB, BS_UINT, 2, 3, 12, 0.25, -40.0);
    target.setDataDetailType(DDT_TARGET);
    target.setMswCondition(QList<QPair<int, int>>{{0, 3}, {8, 10}, {20, 20}});
    target.freshMultiplexerNswitchValueCalInformation(makeDetail(EBO_LSB, BS_UINT, 0, 0, 8));
    QByteArray payload = QByteArray::fromHex("A15C37E9026BF43D");
    payload[0] = state.range(0) ? char(20) : char(15);
    const long long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(payload.constData());
        benchmark::DoNotOptimize(target.value(payload, -1.0));
    }
    reportAllocations(state, before);
}

// Decoding and encoding through a signal against the bare codec on the same
// field, timed in alternating batches of one run, so that the ratio does not
// depend on the machine's speed. Each path's figure is its fastest batch:
// a batch that the scheduler interrupted says nothing about the code, and on
// a busy machine many are. Counters: nanoseconds per call of each path,
// their ratio, and heap allocations per call of the signal path.
template <typename FSignal, typename FCodec>
void compareWithCodec(benchmark::State& state, FSignal throughSignal, FCodec bareCodec)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 256;
    auto signalBest = Clock::duration::max();
    auto codecBest = Clock::duration::max();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            throughSignal();
        const auto t1 = Clock::now();
        allocations += g_allocations.load() - before;
        for (int i = 0; i < kBatch; ++i)
            bareCodec();
        const auto t2 = Clock::now();
        signalBest = std::min(signalBest, t1 - t0);
        codecBest = std::min(codecBest, t2 - t1);
    }
    const double signalNs = std::chrono::duration<double, std::nano>(signalBest).count() / kBatch;
    const double codecNs = std::chrono::duration<double, std::nano>(codecBest).count() / kBatch;
    state.counters["signal_ns"] = signalNs;
    state.counters["codec_ns"] = codecNs;
    state.counters["ratio"] = codecNs > 0 ? signalNs / codecNs : 0.0;
    state.counters["allocs"] = double(allocations) / (double(state.iterations()) * kBatch);
}

void BM_DecodeRatio(benchmark::State& state)
{
    const TDataDetail signal = signalFor(state);
    const QByteArray payload = QByteArray::fromHex("A15C37E9026BF43D");
    const auto* bytes = reinterpret_cast<unsigned char const*>(payload.constData());
    const bool msb = signal.getByteOrder() == EBO_MSB;
    const int bytePos = signal.getBytePos();
    const int bitPos = signal.getBitPos();
    const int len = signal.getLen();
    const double factor = signal.getLsb();
    const double offset = signal.getOffset();
    const EBsNumType type = signal.getBsNumType();
    compareWithCodec(
        state,
        [&] {
            benchmark::DoNotOptimize(payload.constData());
            benchmark::DoNotOptimize(signal.value(payload));
        },
        [&] {
            benchmark::DoNotOptimize(bytes);
            benchmark::DoNotOptimize(msb ? byte_array_value_msb(bytePos, bitPos, len, factor, offset, type, bytes, 8)
                                         : byte_array_value_lsb(bytePos, bitPos, len, factor, offset, type, bytes, 8));
        });
}

void BM_EncodeRatio(benchmark::State& state)
{
    const TDataDetail signal = signalFor(state);
    QByteArray payload = QByteArray::fromHex("A15C37E9026BF43D");
    unsigned char bytes[8] = {0xA1, 0x5C, 0x37, 0xE9, 0x02, 0x6B, 0xF4, 0x3D};
    const bool msb = signal.getByteOrder() == EBO_MSB;
    const int bytePos = signal.getBytePos();
    const int bitPos = signal.getBitPos();
    const int len = signal.getLen();
    const double factor = signal.getLsb();
    const double offset = signal.getOffset();
    const EBsNumType type = signal.getBsNumType();
    double value = 12.75;
    compareWithCodec(
        state,
        [&] {
            benchmark::DoNotOptimize(value);
            signal.fill(payload, value);
            benchmark::ClobberMemory();
        },
        [&] {
            benchmark::DoNotOptimize(value);
            if (msb)
                byte_array_fill_msb(value, bytePos, bitPos, len, factor, offset, type, bytes, 8);
            else
                byte_array_fill_lsb(value, bytePos, bitPos, len, factor, offset, type, bytes, 8);
            benchmark::ClobberMemory();
        });
}

void fieldArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"order", "type", "len"});
    for (int order : {EBO_LSB, EBO_MSB}) {
        for (int len : {1, 8, 12, 16, 32})
            b->Args({order, BS_UINT, len});
        for (int len : {4, 16, 32})
            b->Args({order, BS_SINT, len});
        b->Args({order, BS_FLOAT32, 32});
        b->Args({order, BS_FLOAT64, 64});
    }
}

BENCHMARK(BM_Decode)->Apply(fieldArgs);
BENCHMARK(BM_Encode)->Apply(fieldArgs);
BENCHMARK(BM_DecodeRatio)->Apply(fieldArgs);
BENCHMARK(BM_EncodeRatio)->Apply(fieldArgs);
BENCHMARK(BM_GatedValue)->ArgName("present")->Arg(1)->Arg(0);
BENCHMARK(BM_DecodeVector)->Args({EBO_LSB, BS_UINT, 16})->Args({EBO_MSB, BS_SINT, 16});
BENCHMARK(BM_DecodeFree)->Args({EBO_LSB, BS_UINT, 16})->Args({EBO_MSB, BS_UINT, 16});
BENCHMARK(BM_EncodeFree)->Args({EBO_LSB, BS_UINT, 16})->Args({EBO_MSB, BS_UINT, 16});

} // namespace

BENCHMARK_MAIN();
