// The log tools on long recordings: the adjust dialog's pick and remap over
// a million frames, beside a plain copy of the same frames (the least any
// filter pays), and the building of its offered list.

#include <bexwall/canidkey.h>
#include <bexwall/canlogadjustdialog.h>

#include <pandrel/bscanrawrecord.h>

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace NS_CANDriver;

namespace {

constexpr int kFrames = 1000000;

QVector<NS_Pandrel::TBscanRawpack> const& longLog()
{
    static QVector<NS_Pandrel::TBscanRawpack> const frames = [] {
        QVector<NS_Pandrel::TBscanRawpack> result;
        result.reserve(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            NS_Pandrel::TBscanRawpack f;
            f.id = 0x100 + quint32(i % 64);
            f.channel = quint8(i % 2);
            f.timestamp = 100LL * i;
            f.dlc = 8;
            if (i % 1000 == 999)
                f.id = NS_Pandrel::BSCAN_ID_BUSINFO;
            result << f;
        }
        return result;
    }();
    return frames;
}

// Half of the messages kept, a quarter of those remapped.
QHash<unsigned long long, unsigned long long> halfKept()
{
    QHash<unsigned long long, unsigned long long> mapping;
    for (quint32 id = 0x100; id < 0x140; ++id) {
        unsigned long long const key = formatCANidWithDrctAndChannelAndType(id, false, 0, NS_Pandrel::CANMSG_DRCT_RX);
        mapping.insert(key, id % 4 == 0
                                ? formatCANidWithDrctAndChannelAndType(id + 0x400, false, 1, NS_Pandrel::CANMSG_DRCT_TX)
                                : key);
    }
    return mapping;
}

void BM_AdjustPickAndRemap(benchmark::State& state)
{
    auto const& frames = longLog();
    auto const mapping = halfKept();
    for (auto _ : state)
        benchmark::DoNotOptimize(TCANLogAdjustDialog::adjustedFrames(frames, mapping, true, false));
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_AdjustPickAndRemap)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state)
{
    auto const& frames = longLog();
    for (auto _ : state) {
        QVector<NS_Pandrel::TBscanRawpack> copy;
        copy.reserve(frames.size());
        for (NS_Pandrel::TBscanRawpack const& frame : frames)
            copy.append(frame);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_AdjustDialogOpens(benchmark::State& state)
{
    NS_Pandrel::RBscanRawrecord record;
    record.frames = longLog();
    for (auto _ : state) {
        TCANLogAdjustDialog dialog(record);
        benchmark::DoNotOptimize(dialog.m_pTWAvail->topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * record.frames.size());
}
BENCHMARK(BM_AdjustDialogOpens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
