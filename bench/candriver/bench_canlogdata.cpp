// Per-identifier log speed: text and binary save and load of 200,000 frames,
// the text load side by side with the CSV log's reader on the same file (the
// two forms share their columns).

#include <bexwall/brval.h>
#include <bexwall/candataid.h>
#include <bexwall/canlogdata.h>
#include <bexwall/logascformat.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;

namespace {

// Every benchmark reports this many items per iteration, and each load counts as failed unless it
// returns exactly this many frames.
constexpr int Frames = 200000;

// One temporary directory for the whole run, made on first use; every log file of the benchmarks
// is written into it and removed with it when the program ends.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

RCANLogData const& sampleLog()
{
    // Built once, on first use, outside any timing. All frames share one extended identifier. The
    // channels alternate 0 and 1, and timestamps rise by 100 per frame. Every fourth frame (i = 0,
    // 4, 8, …) is transmitted and the rest are received. Data byte k is (i + k) cut to 8 bits:
    // frame 300 has byte 0 = 300 mod 256 = 44.
    static RCANLogData const log = [] {
        RCANLogData data;
        data.bitRate0 = 500000;
        data.bitRate1 = 250000;
        data.frames.reserve(Frames);
        for (int i = 0; i < Frames; ++i) {
            TBscanRawpack f;
            f.id = 0x18FEF100;
            f.extended = true;
            f.channel = quint8(i % 2);
            f.timestamp = 1000000 + qint64(i) * 100;
            f.direction = i % 4 ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
            f.dlc = 8;
            for (int k = 0; k < 8; ++k)
                f.data[k] = quint8(i + k);
            data.frames.append(f);
        }
        return data;
    }();
    return log;
}

QString pathOf(char const* name)
{
    return folder().filePath(QString::fromLatin1(name));
}

void BM_SaveText(benchmark::State& state)
{
    for (auto _ : state)
        TCANdataID::saveAsText(sampleLog(), pathOf("log.csv"));
    state.SetItemsProcessed(state.iterations() * Frames);
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond);

void BM_SaveBinary(benchmark::State& state)
{
    for (auto _ : state)
        TCANdataID::saveAsBin(sampleLog(), pathOf("log.bin"));
    state.SetItemsProcessed(state.iterations() * Frames);
}
BENCHMARK(BM_SaveBinary)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State& state)
{
    // The file is written before the timed loop, so only the load is measured; a non-empty
    // returned message or a short frame count marks the run as failed.
    TCANdataID::saveAsText(sampleLog(), pathOf("load.csv"));
    for (auto _ : state) {
        RCANLogData log;
        if (!TCANdataID::loadText(log, pathOf("load.csv")).isEmpty() || log.frames.size() != Frames)
            state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

// The peer: the CSV log's reader on the very same file.
void BM_LoadTextByCsvReader(benchmark::State& state)
{
    // Written again from the same log, so the CSV reader reads exactly the bytes BM_LoadText
    // reads, whichever runs first.
    TCANdataID::saveAsText(sampleLog(), pathOf("load.csv"));
    for (auto _ : state) {
        NS_Pandrel::RBscanRawrecord record;
        if (!TLogCSVFormat::load(record, PASS_LOGFILTER_ALL, pathOf("load.csv"), nullptr).isEmpty() ||
            record.frames.size() != Frames)
            state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}
BENCHMARK(BM_LoadTextByCsvReader)->Unit(benchmark::kMillisecond);

void BM_LoadBinary(benchmark::State& state)
{
    // Saved once before timing, as for the text load.
    TCANdataID::saveAsBin(sampleLog(), pathOf("load.bin"));
    for (auto _ : state) {
        RCANLogData log;
        if (!TCANdataID::loadBinary(log, pathOf("load.bin")).isEmpty() || log.frames.size() != Frames)
            state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Created before the benchmark library starts, so it exists for every benchmark and outlives
    // them all.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
