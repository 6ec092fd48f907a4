// Records per second for the per-record hand-over into the GUI thread: one
// frame or serial-pack event built and freed, as the receive path and Qt do
// for each record; and the KWP response parse run on every K-line answer.

#include <pandrel/kwpobd.h>
#include <pandrel/recordevents.h>

#include <benchmark/benchmark.h>

using namespace NS_Pandrel;

namespace {

void BM_FrameEvent(benchmark::State& state)
{
    TBscanRawpack frame;
    frame.id = 0x18FEF100;
    frame.extended = true;
    for (auto _ : state) {
        ++frame.timestamp;
        auto* event = new TEvtCANdata(frame);
        benchmark::DoNotOptimize(event);
        delete event;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameEvent);

void BM_SerialEvent(benchmark::State& state)
{
    RUsartRxpack rx;
    rx.data = QByteArray(64, '\x55');
    for (auto _ : state) {
        auto* event = new TEvtUsartRxpack(rx);
        benchmark::DoNotOptimize(event);
        delete event;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerialEvent);

void BM_KwpResponse(benchmark::State& state)
{
    RUsartRxpack rx;
    rx.data = QByteArray::fromHex("83F110C1EF8FC3");
    RKwpApppack pack;
    for (auto _ : state)
        benchmark::DoNotOptimize(pack.fillAsResp(rx));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KwpResponse);

} // namespace

BENCHMARK_MAIN();
