// The log tools on long recordings: the adjust dialog's pick and remap over
// a million frames, beside a plain copy of the same frames (the least any
// filter pays), and the building of its offered list; the merge of two
// own binary logs of half a million frames each, beside loading both and
// saving their frames as they are through the same dispatcher (what any
// merge pays for its files).

#include <bexwall/canidkey.h>
#include <bexwall/canlogadjustdialog.h>
#include <bexwall/canlogmergedialog.h>
#include <bexwall/logunifycontrol.h>

#include <pandrel/bscanrawrecord.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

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

// Two halves of the long log as own binary files, written once.
struct RMergeFiles
{
    RMergeFiles()
    {
        NS_Pandrel::RBscanRawrecord half;
        half.frames = longLog().mid(0, kFrames / 2);
        first = dir.filePath(QStringLiteral("first.qzb"));
        second = dir.filePath(QStringLiteral("second.qzb"));
        TLogUnifyControl::save(half, TBrVal(), first, nullptr);
        TLogUnifyControl::save(half, TBrVal(), second, nullptr);
        out = dir.filePath(QStringLiteral("out.qzb"));
    }
    QTemporaryDir dir;
    QString first;
    QString second;
    QString out;
};

RMergeFiles const& mergeFiles()
{
    static RMergeFiles const files;
    return files;
}

void BM_MergeTwoFiles(benchmark::State& state)
{
    RMergeFiles const& files = mergeFiles();
    TCANLogMergeDialog dialog;
    for (QString const& path : {files.first, files.second})
        (new QTreeWidgetItem(dialog.m_pTWDisplay))->setText(0, path);
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog.doCsavDoucment(files.out));
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MergeTwoFiles)->Unit(benchmark::kMillisecond);

void BM_LoadTwoSaveOne(benchmark::State& state)
{
    RMergeFiles const& files = mergeFiles();
    for (auto _ : state) {
        NS_Pandrel::RBscanRawrecord output;
        for (QString const& path : {files.first, files.second}) {
            NS_Pandrel::RBscanRawrecord loaded;
            TLogUnifyControl::load(loaded, PASS_LOGFILTER_ALL, path, nullptr);
            output.frames += loaded.frames;
        }
        benchmark::DoNotOptimize(TLogUnifyControl::save(output, TBrVal(), files.out, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_LoadTwoSaveOne)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
