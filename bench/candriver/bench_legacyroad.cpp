// The receive road of the legacy driver in one thread: our legacy library
// holds a full buffer of frame records (and one status record per buffer),
// the driver's poll turns them into frames and bus statistics, counts the
// traffic and posts one event each to the communication manager, whose
// event handler sorts them to a counting observer. Beside it, the same road
// from the virtual adapter (its frames built by the driver itself).

#include "benchmain.h"
#include <bexwall/commng.h>
#include <bexwall/deprecateddriver.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>
#include <bexwall/virtualdriver.h>

#include <platformlegacy/verifiedlibrary.h>

#include <legacydigest.h>
#include <tzsim.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "countingobserver.h"
#include <array>

using namespace NS_CANDriver;

namespace {

RCfgData legacyCfg()
{
    RCfgData cfg(RAppProfile{});
    cfg.hardParameter.type = 240;
    cfg.bscanConfigs.resize(2);
    return cfg;
}

void BM_LegacyRoad(benchmark::State& state)
{
    const QString path = TCANDriver_deprecated::defaultLibraryPath();
    NS_Legacy::RLoadedLibrary lib =
        NS_Legacy::loadVerifiedLibrary(path.toStdString(), NS_Legacy::ExpectedLibraryDigest);
    if (lib.status != NS_Legacy::LOAD_OK) {
        state.SkipWithError("legacy library not found beside the program");
        return;
    }
    auto inject = reinterpret_cast<FTzsimInjectRecord>(NS_Legacy::resolveSymbol(lib.handle, "tzsimInjectRecord"));
    auto period = reinterpret_cast<FTzsimSetStatusPeriod>(NS_Legacy::resolveSymbol(lib.handle, "tzsimSetStatusPeriod"));
    period(0);

    // The manager started on the virtual adapter takes the events; the
    // legacy driver of this thread feeds it.
    TComMng mng;
    TCountingObserver observer;
    mng.insertRecvObserver(&observer);
    if (!mng.devactv(nullptr)) {
        state.SkipWithError("manager did not start");
        return;
    }
    TCANDriver_deprecated driver;
    driver.setCfgParameter(legacyCfg());
    std::unique_ptr<TRecvObject> recv(driver.makeRecvObject(&mng));
    if (!driver.devcfg(nullptr) || !driver.devstart(1)) {
        state.SkipWithError("legacy driver did not start");
        return;
    }
    std::array<unsigned char, 40> frame{};
    frame[20] = 8;
    frame[25] = 1;
    frame[26] = 1;
    frame[16] = 0x23;
    std::array<unsigned char, 40> status{};
    status[0] = 1;
    status[8] = 1;
    const int perPoll = TCANDriver_deprecated::RecordCapacity;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < perPoll - 1; ++i)
            inject(frame.data());
        inject(status.data());
        state.ResumeTiming();
        driver.slotForward();
        QCoreApplication::sendPostedEvents();
    }
    if (observer.frames != state.iterations() * (perPoll - 1))
        state.SkipWithError("frames lost on the road");
    state.SetItemsProcessed(observer.frames);
    state.counters["frames_per_s"] = benchmark::Counter(double(observer.frames), benchmark::Counter::kIsRate);
    driver.devstop();
    mng.devinav();
    mng.removeRecvObserver(&observer);
}
BENCHMARK(BM_LegacyRoad);

// The peer: the virtual adapter's road, the same number of frames per turn.
void BM_VirtualRoad(benchmark::State& state)
{
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = false;
    TComMng mng;
    TCountingObserver observer;
    mng.insertRecvObserver(&observer);
    mng.config(cfg);
    if (!mng.devactv(nullptr)) {
        state.SkipWithError("manager did not start");
        return;
    }
    TCANVirtualDriver_virtual driver;
    driver.setCfgParameter(cfg);
    driver.openDriver();
    driver.devstart(1);
    TROVirtual recv(&mng, &driver);
    driver.setCANdataRecvCallBack(&TROVirtual::recv_can_data_callback, &recv);
    const RTrsMsg message(false, 0x123, 0, QVector<unsigned char>(8, 0x5A));
    const int perTick = TCANVirtualDriver_virtual::RingCapacity - 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < perTick; ++i)
            driver.transmit(message);
        state.ResumeTiming();
        driver.slotRecved();
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(observer.frames);
    state.counters["frames_per_s"] = benchmark::Counter(double(observer.frames), benchmark::Counter::kIsRate);
    mng.devinav();
    mng.removeRecvObserver(&observer);
}
BENCHMARK(BM_VirtualRoad);

} // namespace

CANSUITE_BENCHMARK_MAIN()
