// Periodic sending of the transmit view's model on a virtual adapter that
// loops every sent frame back (roll-back): 20 periodic items (4 of 1 ms,
// 8 of 10 ms, 8 of 100 ms) for 10 s, idle and beside a shown trace view
// while a feeder loads the manager with 36,000 received frames/s. For each
// item: the intervals between hand-overs to the manager (the period timer's
// firings, GUI thread clock) and between its looped-back frames (the
// adapter's time stamps, 100 us steps), each as mean, p99 and max of
// |interval - period|, and the count of sent frames against the time
// sending ran divided by the period. The counters give the worst item of
// each period and the frames the adapter refused; the per-item table goes
// to standard output.

#include "shell/devcontrol.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>
#include <gvxclass/timer.h>
#include <pandrel/appcanrawpack.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>

#include "liveroad.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace NS_Brastel;
using NS_Brastel::N_DataTx::RTrstData;

namespace {

constexpr int kSeconds = 10;
constexpr int kPeriods[] = {1, 1, 1, 1, 10, 10, 10, 10, 10, 10, 10, 10, 100, 100, 100, 100, 100, 100, 100, 100};

// The looped-back frames of the items, by identifier, as adapter time in us.
class TLoopback : public NS_CANDriver::TRecvObserver_j1939
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message) override
    {
        if (message.direction != NS_Pandrel::CANMSG_DRCT_RX && message.id >= 0x200 && message.id < 0x200 + 20)
            times[message.id - 0x200].append(qint64(message.timestamp));
    }
    QVector<qint64> times[20];
};

struct RIntervals
{
    double mean = 0; // ms
    double p99 = 0;  // |interval - period|, ms
    double max = 0;
};

// `stamps` in units of `unitMs` milliseconds.
RIntervals intervals(QVector<qint64> const& stamps, double unitMs, int period)
{
    RIntervals result;
    if (stamps.size() < 2)
        return result;
    QVector<double> deviations;
    deviations.reserve(stamps.size() - 1);
    for (int i = 1; i < stamps.size(); ++i)
        deviations << std::abs(double(stamps[i] - stamps[i - 1]) * unitMs - period);
    result.mean = double(stamps.last() - stamps.first()) * unitMs / double(stamps.size() - 1);
    std::sort(deviations.begin(), deviations.end());
    result.p99 = deviations[std::min<int>(deviations.size() - 1, int(std::ceil(0.99 * deviations.size())) - 1)];
    result.max = deviations.last();
    return result;
}

void BM_PeriodSending(benchmark::State& state)
{
    int const rate = int(state.range(0));
    for (auto _ : state) {
        TDevControl control(nullptr);
        control.config(NS_CANDriver::RCfgData{NS_CANDriver::RAppProfile{}});
        N_DataFlow::RDataFlowOption option;
        TDataFlowViewdisplay trace(&option, nullptr, nullptr);
        if (rate > 0) {
            trace.resize(1000, 700);
            trace.show();
            trace.bind(&control);
        }
        N_DataTx::RTrstItemList list;
        for (int i = 0; i < 20; ++i) {
            auto* item = new RTrstData;
            item->id = 0x200u + unsigned(i);
            item->type = RTrstData::TRST_PERIOD;
            item->period = kPeriods[i];
            list.items << item;
        }
        NS_GvxClass::TTreeView view;
        auto* model = new N_DataTx::TTMdataDetail(&list, &control, &view);
        view.setModel(model);
        TLoopback loopback;
        control.insertRecvObserver_j1939(&loopback);

        QElapsedTimer clock;
        QVector<qint64> handed[20];
        for (int i = 0; i < 20; ++i) {
            handed[i].reserve(kSeconds * 1000 / kPeriods[i] + 100);
            loopback.times[i].reserve(kSeconds * 1000 / kPeriods[i] + 100);
            QObject::connect(model->periodTimer(list.items[i]), &QTimer::timeout,
                             [&clock, &handed, i] { handed[i].append(clock.nsecsElapsed()); });
        }
        clock.start();
        if (!control.devactv(nullptr)) {
            state.SkipWithError("virtual adapter did not start");
            return;
        }
        qint64 const startNs = clock.nsecsElapsed();
        // Round-robin on four channels, 256 identifiers, 8 bytes each.
        QVector<NS_Pandrel::TBscanRawpack> frames;
        for (int k = 0; k < 256; ++k) {
            NS_Pandrel::TBscanRawpack frame;
            frame.id = 0x100u + unsigned(k);
            frame.extended = false;
            frame.channel = quint8(k & 3);
            frame.data = NS_Pandrel::TCANBytes(8, 0x5A);
            frame.dlc = 8;
            frames << frame;
        }
        TFeeder feeder(control.comMng(), rate, kSeconds, frames);
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        if (rate > 0)
            feeder.start();
        loop.exec();
        quint64 const refused = control.comMng()->refusedTransmits(0);
        control.devinav();
        double const ranMs = double(clock.nsecsElapsed() - startNs) * 1e-6;
        feeder.wait();
        QCoreApplication::processEvents();

        std::printf("\n%s, %.0f ms of sending\n", rate > 0 ? "beside the trace at 36000 frames/s" : "idle", ranMs);
        std::printf(
            "item   period  handed  looped  expected | hand-over mean/p99/max ms | loop-back mean/p99/max ms\n");
        QHash<int, double> worstP99Hand, worstP99Loop, worstMaxHand, worstMaxLoop, worstCount;
        for (int i = 0; i < 20; ++i) {
            int const period = kPeriods[i];
            RIntervals const hand = intervals(handed[i], 1e-6, period);
            RIntervals const loop = intervals(loopback.times[i], 1e-3, period);
            double const expected = ranMs / period;
            std::printf("0x%03X  %4d ms  %6d  %6d  %8.1f | %6.3f %6.3f %7.3f | %6.3f %6.3f %7.3f\n", 0x200 + i, period,
                        int(handed[i].size()), int(loopback.times[i].size()), expected, hand.mean, hand.p99, hand.max,
                        loop.mean, loop.p99, loop.max);
            worstP99Hand[period] = std::max(worstP99Hand[period], hand.p99);
            worstP99Loop[period] = std::max(worstP99Loop[period], loop.p99);
            worstMaxHand[period] = std::max(worstMaxHand[period], hand.max);
            worstMaxLoop[period] = std::max(worstMaxLoop[period], loop.max);
            worstCount[period] = std::max(worstCount[period], std::abs(double(loopback.times[i].size()) - expected));
        }
        for (int period : {1, 10, 100}) {
            std::string const p = "p" + std::to_string(period) + "ms_";
            state.counters[p + "hand_p99_ms"] = worstP99Hand[period];
            state.counters[p + "hand_max_ms"] = worstMaxHand[period];
            state.counters[p + "loop_p99_ms"] = worstP99Loop[period];
            state.counters[p + "loop_max_ms"] = worstMaxLoop[period];
            state.counters[p + "count_off"] = worstCount[period];
        }
        state.counters["fed"] = double(feeder.sent);
        // Frames the virtual adapter refused (its ring full): handed over
        // but never looped back.
        state.counters["refused"] = double(refused);
        control.removeRecvObserver_j1939(&loopback);
    }
}
BENCHMARK(BM_PeriodSending)->Arg(0)->Arg(36000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
