// Per-frame work of the communication core's small records: the message key
// of a received frame (looked up for every frame by monitored items and
// views) and the transmit record built from an application message (every
// frame of a multi-frame transfer).

#include <bexwall/canid.h>
#include <bexwall/canidkey.h>
#include <bexwall/trsmsg.h>

#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

#include <benchmark/benchmark.h>

using namespace NS_CANDriver;

namespace {

NS_Pandrel::TBscanRawpack sampleFrame()
{
    NS_Pandrel::TBscanRawpack f;
    f.id = 0x18FEF100;
    f.extended = true;
    f.channel = 1;
    f.dlc = 8;
    return f;
}

void BM_KeyOfFrame(benchmark::State& state)
{
    NS_Pandrel::TBscanRawpack frame = sampleFrame();
    for (auto _ : state) {
        frame.id = (frame.id + 1) & 0x1FFFFFFF;
        benchmark::DoNotOptimize(formatCANidWithDrctAndChannelAndType(frame));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyOfFrame);

void BM_KeySplit(benchmark::State& state)
{
    unsigned long long key = formatCANidWithDrctAndChannelAndType(sampleFrame());
    RCANidAndChannel id;
    NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX;
    for (auto _ : state) {
        retvCANidWithDrctAndChannelAndType(id, direction, ++key);
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(direction);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeySplit);

void BM_TrsMsgFromAppMessage(benchmark::State& state)
{
    NS_Pandrel::TAppcanRawpack app(sampleFrame());
    app.data = QByteArray::fromHex("0102030405060708");
    for (auto _ : state) {
        RTrsMsg msg(app);
        benchmark::DoNotOptimize(msg.rawDataConst());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrsMsgFromAppMessage);

// The manager queues a copy to the driver thread.
void BM_TrsMsgCopy(benchmark::State& state)
{
    RTrsMsg const msg(true, 0x18DA00F1, 0, QVector<unsigned char>{2, 0x10, 3});
    for (auto _ : state) {
        RTrsMsg copy(msg);
        benchmark::DoNotOptimize(copy.rawDataConst());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrsMsgCopy);

} // namespace

BENCHMARK_MAIN();
