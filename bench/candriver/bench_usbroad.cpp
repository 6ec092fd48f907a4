// The whole receive road of real adapters at a chosen frame rate: two
// simulated two-channel adapters (four CAN channels) send frames as 64-byte
// records; the kernel driver fills each handle's ring, the event-driven
// driver's CAN receive thread drains it through the device protocol library,
// the receive object posts every frame to its communication manager, and the
// manager's sorter hands it to one observer in this thread.
//
// Each run offers the rate for a fixed time, then waits for the road to
// empty. Counters: frames per second offered and delivered; the process CPU
// in three shares, each per delivered frame and as the fraction of one core
// it took while offered: the simulated adapters (the threads that build and
// queue their records, as the adapter's firmware would), the USB host (the
// driver framework's continuous readers, which stand in for the host
// controller and run the kernel driver's completion routine), and our own
// code (all the rest: the kernel driver's ring read-out, the receive threads
// with the device protocol library, the managers and the observer), with
// own_host_core the last two together; records the kernel driver's rings
// lost, frames missing or out of order at the observer, and transfers the
// simulated adapters refused.
// A second benchmark sends single frames, alone or as a slow steady stream,
// and reports how long each took from the adapter to the observer.

#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>

#include <pandrel/bscanrawpack.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

using namespace NS_CANDriver;
using NS_HardDriver::TSimBoard;
using NS_UsbSim::TSimAdapter;

namespace {

constexpr int kAdapters = 2;
constexpr int kChannels = 2; // per adapter
constexpr std::uint16_t kProducts[kAdapters] = {0x0002, 0x0003};
constexpr int kTypes[kAdapters] = {2, 1};
constexpr int kOfferMs = 1000;
constexpr int kTickMs = 1;
constexpr int kDrainIdleMs = 300;
constexpr int kWakeMs = 10;

std::atomic<long long> g_lostRecords{0};

// The device protocol library reports ring overflow on the debug log.
void countLostRecords(QtMsgType, QMessageLogContext const&, QString const& message)
{
    static QString const prefix = QStringLiteral("USB driver CAN lost:");
    if (message.startsWith(prefix))
        g_lostRecords += message.mid(prefix.size()).trimmed().toLongLong();
}

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuSeconds()
{
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// CPU time of the framework's USB readers, which name their threads.
double usbHostCpuSeconds()
{
    double total = 0;
    QDir const tasks(QStringLiteral("/proc/self/task"));
    for (QString const& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "usb reader")
            continue;
        // The first field is the time the thread ran, in nanoseconds.
        QFile stat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() * 1e-9;
    }
    return total;
}

std::uint32_t frameId(int adapter, int channel)
{
    return 0x100u + std::uint32_t(adapter * kChannels + channel);
}

// Counts frames and checks that each stream's running number follows on.
class TCheckingObserver : public TRecvObserver
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override
    {
        ++frames;
        unsigned const stream = frame.id - 0x100u;
        if (stream >= unsigned(kAdapters * kChannels) || frame.channel != stream % kChannels) {
            ++wrong;
            return;
        }
        std::uint32_t const count = std::uint32_t(frame.data[0]) | (std::uint32_t(frame.data[1]) << 8) |
                                    (std::uint32_t(frame.data[2]) << 16) | (std::uint32_t(frame.data[3]) << 24);
        if (count != next[stream])
            ++wrong;
        next[stream] = count + 1;
    }

    long long frames = 0;
    long long wrong = 0; // gaps, repeats and strays
    std::uint32_t next[kAdapters * kChannels] = {};
};

// Offers `perChannel` frames per second on both channels of one adapter for
// kOfferMs, paced in ticks; each injection returns once the kernel driver
// has taken the records.
void feed(TSimBoard& board, int adapter, long long perChannel, int length, std::atomic<long long>& offered,
          std::atomic<long long>& refused)
{
    using Clock = std::chrono::steady_clock;
    std::vector<TSimBoard::RFrame> batch;
    std::uint32_t counts[kChannels] = {};
    long long sent = 0;
    auto const begin = Clock::now();
    auto tick = begin;
    for (;;) {
        tick += std::chrono::milliseconds(kTickMs);
        std::this_thread::sleep_until(tick);
        long long const elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count();
        long long const due = std::min(elapsedUs, kOfferMs * 1000LL) * perChannel / 1000000;
        batch.clear();
        for (; sent < due; ++sent) {
            for (int c = 0; c < kChannels; ++c) {
                TSimBoard::RFrame f;
                f.id = frameId(adapter, c);
                f.channel = c;
                f.data.assign(size_t(length), 0);
                for (int b = 0; b < 4 && b < length; ++b)
                    f.data[size_t(b)] = std::uint8_t(counts[c] >> (8 * b));
                ++counts[c];
                batch.push_back(f);
            }
        }
        if (!batch.empty()) {
            if (board.injectFrames(batch))
                offered += static_cast<long long>(batch.size());
            else
                refused += static_cast<long long>(batch.size());
        }
        if (elapsedUs >= kOfferMs * 1000LL)
            return;
    }
}

void BM_UsbRoad(benchmark::State& state)
{
    long long const perChannel = state.range(0);
    int const length = int(state.range(1));
    auto const kind = TSimBoard::ERecordKind(state.range(2));
    if (length < 4) {
        state.SkipWithError("frames carry their running number in 4 data bytes");
        return;
    }

    std::shared_ptr<TSimAdapter> adapters[kAdapters];
    std::unique_ptr<TSimBoard> boards[kAdapters];
    std::unique_ptr<TComMng> managers[kAdapters];
    TCheckingObserver observer;
    for (int a = 0; a < kAdapters; ++a) {
        adapters[a] = TSimAdapter::create(kProducts[a]);
        if (!adapters[a]->plug()) {
            state.SkipWithError("simulated adapter not bound");
            return;
        }
        boards[a] = std::make_unique<TSimBoard>(adapters[a]);
        boards[a]->setRecordKind(kind);
        managers[a] = std::make_unique<TComMng>();
        RCfgData cfg(RAppProfile{});
        cfg.hardParameter.type = kTypes[a];
        managers[a]->config(cfg);
        managers[a]->insertRecvObserver(&observer);
        if (!managers[a]->devactv(nullptr)) {
            state.SkipWithError("adapter did not start");
            return;
        }
    }

    QtMessageHandler const previous = qInstallMessageHandler(&countLostRecords);
    long long offeredTotal = 0;
    long long refusedTotal = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double adapterSeconds = 0;
    double hostSeconds = 0;
    long long const lostBefore = g_lostRecords.load();
    for (auto _ : state) {
        long long const deliveredBefore = observer.frames;
        std::atomic<long long> offered{0};
        std::atomic<long long> refused{0};
        double const cpu0 = processCpuSeconds();
        double const host0 = usbHostCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> feeders;
        std::atomic<int> running{kAdapters};
        std::vector<double> feederCpu(kAdapters, 0.0);
        for (int a = 0; a < kAdapters; ++a) {
            TSimBoard* board = boards[a].get();
            double* cpu = &feederCpu[size_t(a)];
            feeders.emplace_back([board, a, perChannel, length, &offered, &refused, &running, cpu] {
                double const start = threadCpuSeconds();
                feed(*board, a, perChannel, length, offered, refused);
                *cpu = threadCpuSeconds() - start;
                --running;
            });
        }
        // This thread is the GUI thread: it runs the managers' sorters and
        // the observer while the adapters send, then until the road is empty.
        // It sleeps while nothing is posted; the timer bounds each sleep.
        QTimer wake;
        wake.start(kWakeMs);
        QElapsedTimer idle;
        idle.start();
        long long seen = observer.frames;
        while (running.load() > 0 ||
               (observer.frames - deliveredBefore < offered.load() && idle.elapsed() < kDrainIdleMs)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (observer.frames != seen) {
                seen = observer.frames;
                idle.restart();
            }
        }
        for (std::thread& t : feeders)
            t.join();
        double const elapsed = double(wall.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(elapsed);
        wallSeconds += elapsed;
        cpuSeconds += processCpuSeconds() - cpu0;
        hostSeconds += usbHostCpuSeconds() - host0;
        for (double cpu : feederCpu)
            adapterSeconds += cpu;
        offeredTotal += offered.load();
        refusedTotal += refused.load();
    }
    qInstallMessageHandler(previous);

    for (auto& mng : managers)
        mng->devinav();
    QCoreApplication::processEvents();
    long long const delivered = observer.frames;
    state.SetItemsProcessed(delivered);
    double const offerSeconds = double(state.iterations()) * kOfferMs / 1000.0;
    state.counters["offered_fps"] = double(offeredTotal) / offerSeconds;
    state.counters["delivered_fps"] = double(delivered) / wallSeconds;
    double const ownSeconds = cpuSeconds - adapterSeconds - hostSeconds;
    auto perFrame = [delivered](double seconds) { return delivered ? seconds * 1e6 / double(delivered) : 0.0; };
    state.counters["cpu_us_per_frame"] = perFrame(cpuSeconds);
    state.counters["adapter_us_per_frame"] = perFrame(adapterSeconds);
    state.counters["host_us_per_frame"] = perFrame(hostSeconds);
    state.counters["own_us_per_frame"] = perFrame(ownSeconds);
    state.counters["adapter_core"] = adapterSeconds / offerSeconds;
    state.counters["host_core"] = hostSeconds / offerSeconds;
    state.counters["own_core"] = ownSeconds / offerSeconds;
    state.counters["own_host_core"] = (ownSeconds + hostSeconds) / offerSeconds;
    state.counters["lost_records"] = double(g_lostRecords.load() - lostBefore);
    state.counters["missing_frames"] = double(offeredTotal - delivered);
    state.counters["out_of_order"] = double(observer.wrong);
    state.counters["refused_frames"] = double(refusedTotal);

    managers[0].reset();
    managers[1].reset();
    for (int a = 0; a < kAdapters; ++a) {
        boards[a].reset();
        adapters[a]->unplug();
    }
}
// One frame at a time, every `gap_ms`: the time from the adapter sending it
// to the observer having it, the worst and the mean of kLoneFrames frames.
// With a long gap each frame comes alone; with a short one they form a
// steady stream, which the receive thread drains in batches.
constexpr int kLoneFrames = 40;

class TLatencyObserver : public TRecvObserver
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(NS_Pandrel::TBscanRawpack const&) override
    {
        auto const now = std::chrono::steady_clock::now().time_since_epoch();
        latenciesNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - sentNs.load());
    }

    std::atomic<long long> sentNs{0};
    std::vector<long long> latenciesNs;
};

void BM_UsbRoadLoneFrame(benchmark::State& state)
{
    int const gapMs = int(state.range(0));
    std::shared_ptr<TSimAdapter> adapter = TSimAdapter::create(kProducts[0]);
    if (!adapter->plug()) {
        state.SkipWithError("simulated adapter not bound");
        return;
    }
    auto board = std::make_unique<TSimBoard>(adapter);
    auto manager = std::make_unique<TComMng>();
    RCfgData cfg(RAppProfile{});
    cfg.hardParameter.type = kTypes[0];
    manager->config(cfg);
    TLatencyObserver observer;
    manager->insertRecvObserver(&observer);
    if (!manager->devactv(nullptr)) {
        state.SkipWithError("adapter did not start");
        return;
    }
    for (auto _ : state) {
        observer.latenciesNs.clear();
        std::atomic<bool> done{false};
        std::thread sender([&] {
            TSimBoard::RFrame frame;
            frame.id = 0x123;
            frame.data = {1, 2, 3, 4, 5, 6, 7, 8};
            for (int i = 0; i < kLoneFrames; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
                auto const now = std::chrono::steady_clock::now().time_since_epoch();
                observer.sentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
                board->injectFrames({frame});
            }
            done = true;
        });
        QTimer wake;
        wake.start(kWakeMs);
        QElapsedTimer waited;
        waited.start();
        while (int(observer.latenciesNs.size()) < kLoneFrames && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        sender.join();
    }
    long long worst = 0;
    long long sum = 0;
    for (long long ns : observer.latenciesNs) {
        worst = std::max(worst, ns);
        sum += ns;
    }
    std::size_t const n = observer.latenciesNs.size();
    state.counters["frames"] = double(n);
    state.counters["latency_max_ms"] = double(worst) * 1e-6;
    state.counters["latency_mean_ms"] = n ? double(sum) * 1e-6 / double(n) : 0.0;
    manager->devinav();
    QCoreApplication::processEvents();
    manager.reset();
    board.reset();
    adapter->unplug();
}
BENCHMARK(BM_UsbRoadLoneFrame)->ArgName("gap_ms")->Arg(25)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Frames per second per channel, data bytes, record kind. A channel at
// 1 Mbit/s carries about 9,000 frames of 8 bytes a second and fewer than
// 18,000 of any shorter kind; the higher rates look for where loss begins.
BENCHMARK(BM_UsbRoad)
    ->ArgNames({"fps_per_channel", "bytes", "numbered"})
    ->Args({9000, 8, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({18000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({18000, 4, TSimBoard::RECORDS_MULTI_ENDPOINT})
    ->Args({36000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({72000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({144000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({192000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({240000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Args({288000, 4, TSimBoard::RECORDS_ONE_ENDPOINT})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str()))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
