// DBC parsing speed: `process` with its model and its tree, and
// `processUtf8` of the file's bytes without the tree (as the database's
// import reads), on the load benchmarks' files
// (tests/support/dbcloadfiles.h: three corpus files, renumbered copies of
// 0.8 MB and 7.5 MB, files of 0.7 MB and 7 MB heavy in comments, value
// tables, attributes and multiplexer ranges), with canmatrix loading the
// same files in the same run as the peer. canmatrix's time is measured
// inside its own interpreter (the file load only). Beside the time: the
// peak memory of one load above what was resident before it (peak_MB) and
// what the model keeps once the parser is done (model_MB), the first load
// of a new parser on a trimmed heap (its time as first_ms: the pages it
// touches are new to the process, as in a program that loads one file).
// The timed loads run on a parser that has loaded the file once before;
// canmatrix's peak is its getrusage() rise. Needs ../shared/corpus/dbc
// beside the source tree; canmatrix runs when Debian's python3-canmatrix is
// installed.

#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include "benchscale.h"
#include "dbcloadfiles.h"

#include <cstdio>
#include <memory>

namespace {

struct RInput
{
    QString name;
    QString path;
    QString text;
    QByteArray bytes;
};

QVector<RInput> const& inputs()
{
    // The files stay on disk for canmatrix as long as the program runs.
    static TDbcLoadFiles const files{QStringLiteral(CANSUITE_SOURCE_DIR)};
    static QVector<RInput> const all = [] {
        QVector<RInput> list;
        for (RDbcLoadFile const& file : files.files())
            list.append({file.name, file.path, QString::fromUtf8(file.bytes), file.bytes});
        return list;
    }();
    return all;
}

// One parser's run on the input: with the tree, from the decoded text; or
// without, from the file's bytes.
NS_Nuvarix::TDBCTotal* run(NS_Nuvarix::TDBCParser& parser, RInput const& input, bool tree)
{
    return tree ? parser.process(input.text) : parser.processUtf8(NS_Nuvarix::dbcBytesAsUtf8(input.bytes), false);
}

void nuvarix(benchmark::State& state, bool tree)
{
    RInput const& input = inputs().at(int(state.range(0)));
    state.SetLabel(input.name.toStdString());
    // One untimed run first, from a trimmed heap, for the memory: its peak
    // and what the model keeps once the parser and its tree are gone.
    qint64 peak = 0;
    qint64 model = 0;
    double first = 0;
    {
        NS_BenchScale::TPeakMemory const rise;
        std::unique_ptr<NS_Nuvarix::TDBCTotal> total;
        {
            QElapsedTimer timer;
            timer.start();
            NS_Nuvarix::TDBCParser parser;
            total.reset(run(parser, input, tree));
            first = timer.nsecsElapsed() / 1e6;
        }
        peak = rise.rise();
        model = rise.resident();
    }
    NS_Nuvarix::TDBCParser parser;
    delete run(parser, input, tree);
    int messages = 0;
    for (auto _ : state) {
        std::unique_ptr<NS_Nuvarix::TDBCTotal> total(run(parser, input, tree));
        messages = total->messages.size();
        benchmark::DoNotOptimize(total.get());
    }
    state.counters["messages"] = messages;
    state.counters["first_ms"] = first;
    NS_BenchScale::reportPeak(state, peak);
    state.counters["model_MB"] = double(model) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * input.bytes.size());
}

void BM_NuvarixProcess(benchmark::State& state)
{
    nuvarix(state, true);
}

void BM_NuvarixModel(benchmark::State& state)
{
    nuvarix(state, false);
}

void BM_CanmatrixLoad(benchmark::State& state)
{
    RInput const& input = inputs().at(int(state.range(0)));
    canmatrixDbcLoadBenchmark(state, input.name, input.path, input.bytes.size());
}

void registerAll()
{
    int const count = inputs().size();
    for (int i = 0; i < count; ++i) {
        bool const big = inputs().at(i).bytes.size() > (4 << 20);
        auto* ours =
            benchmark::RegisterBenchmark("BM_NuvarixProcess", BM_NuvarixProcess)->Arg(i)->Unit(benchmark::kMillisecond);
        auto* model =
            benchmark::RegisterBenchmark("BM_NuvarixModel", BM_NuvarixModel)->Arg(i)->Unit(benchmark::kMillisecond);
        auto* peer = benchmark::RegisterBenchmark("BM_CanmatrixLoad", BM_CanmatrixLoad)
                         ->Arg(i)
                         ->UseManualTime()
                         ->Unit(benchmark::kMillisecond);
        // canmatrix runs in a fresh interpreter each time.
        if (big) {
            ours->Iterations(3);
            model->Iterations(3);
        }
        peer->Iterations(big ? 1 : 3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    if (inputs().isEmpty())
        std::fprintf(stderr, "no DBC corpus found beside the source tree\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
