// The receive road of the communication core in one thread: frames sent on
// the virtual adapter loop back into its ring, its tick hands them to the
// receive object, which posts the tick's frames in one event to the
// communication manager; the manager's event handler sorts them to its observers (the
// J1939 receive manager and the counting observers here). The threads of a
// running program only add the hand-over of the queued transmit request.

#include "benchmain.h"
#include <bexwall/commng.h>
#include <bexwall/recvobject.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>
#include <bexwall/virtualdriver.h>

#include <QCoreApplication>

#include "countingobserver.h"
#include <benchmark/benchmark.h>

using namespace NS_CANDriver;

namespace {

RCfgData loopCfg()
{
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = true; // two records per transmit
    cfg.bscanConfigs[1].roll_back = false;
    return cfg;
}

void BM_FrameRoad(benchmark::State& state)
{
    int const observerCount = int(state.range(0));
    int const length = int(state.range(1));
    TComMng mng;
    mng.config(loopCfg());
    std::vector<TCountingObserver> observers(static_cast<size_t>(observerCount));
    for (TCountingObserver& o : observers)
        mng.insertRecvObserver(&o);
    if (!mng.devactv(nullptr)) {
        state.SkipWithError("virtual adapter did not start");
        return;
    }

    // A driver of this thread feeding the manager as the manager's own
    // driver does from the manager thread.
    TCANVirtualDriver_virtual driver;
    driver.setCfgParameter(loopCfg());
    driver.openDriver();
    driver.devstart(1);
    TROVirtual recv(&mng, &driver);
    driver.setCANdataRecvCallBack(&TROVirtual::recv_can_data_callback, &recv);

    QVector<unsigned char> data(length, 0x5A);
    int const perTick = TCANVirtualDriver_virtual::RingCapacity / 2;
    QVector<RTrsMsg> messages;
    for (int i = 0; i < perTick; ++i)
        messages.append(RTrsMsg(true, 0x18FEF100u + unsigned(i), 0, data));

    for (auto _ : state) {
        for (RTrsMsg const& m : messages)
            driver.transmit(m);
        driver.slotRecved();
        QCoreApplication::sendPostedEvents();
    }
    long long const frames = observers.front().frames;
    if (frames != state.iterations() * 2 * perTick)
        state.SkipWithError("frames lost on the road");
    state.SetItemsProcessed(frames);
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["cpu_per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    mng.devinav();
}
BENCHMARK(BM_FrameRoad)->Args({1, 8})->Args({1, 2})->Args({4, 8});

} // namespace

CANSUITE_BENCHMARK_MAIN()
