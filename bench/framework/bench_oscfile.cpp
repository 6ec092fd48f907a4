// The oscilloscope's files at full size: 16 curves of 655,300 steps (an
// .osc of about 110 MB) saved and loaded, and the same steps as CSV text
// loaded; the peer of the CSV load is Python's csv module reading the same
// file into floats, timed inside the interpreter in the same run (skipped
// without /usr/bin/python3).

#include <gvxclass/oscdata.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// 16 curves of 655,300 steps each. Both files are written once and reused by every benchmark.
constexpr int kSteps = 655300;
constexpr int kCurves = 16;

// The constructor fills the data and writes both files. The temporary directory is declared before
// the other members, so it is created first and its files are removed when it is destroyed.
struct RInput
{
    RInput()
        : data(kSteps, true)
    {
        for (int c = 0; c < kCurves; ++c)
            data.append(QStringLiteral("curve %1").arg(c), -1000, 1000);
        data.start();
        for (int k = 0; k < kSteps; ++k) {
            // Curve c gets a new value on every third step, shifted by c. Values range from 0/4 −
            // 250 = −250 to 1999/4 − 250 = 249.75.
            for (int c = 0; c < kCurves; ++c)
                if ((k + c) % 3 == 0)
                    data.curve(c)->update(double((k * 7 + c * 13) % 2000) / 4.0 - 250.0);
            // Time stamps are 1000·k + 250, so step 2 is at 2250.
            data.silentForward(1000ULL * k + 250);
        }
        data.stop();
        osc = dir.filePath(QStringLiteral("big.osc"));
        csv = dir.filePath(QStringLiteral("big.csv"));
        QFile o(osc);
        o.open(QIODevice::WriteOnly);
        data.saveAsBin(o, 0, kSteps);
        QFile c(csv);
        c.open(QIODevice::WriteOnly | QIODevice::Text);
        data.saveAsCsv(c, 0, kSteps);
    }
    QTemporaryDir dir;
    NS_GvxClass::TOscData data;
    QString osc;
    QString csv;
};

RInput& input()
{
    // As a function-local static, the input is built on the first call only, and every later call
    // shares the same object.
    static RInput in;
    return in;
}

void BM_OscSave(benchmark::State& state)
{
    // Each iteration truncates and rewrites save.osc. Bytes per iteration come from the size of
    // the file after the last write.
    QString const path = input().dir.filePath(QStringLiteral("save.osc"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        input().data.saveAsBin(file, 0, kSteps);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_OscLoad(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(input().osc);
        file.open(QIODevice::ReadOnly);
        NS_GvxClass::TOscData data(1, true);
        data.loadAsBin(file);
        // Any count other than the 655,300 written steps marks the run as failed.
        if (data.count() != kSteps)
            state.SkipWithError("the file was not read");
    }
    state.SetBytesProcessed(state.iterations() * QFile(input().osc).size());
}

void BM_CsvLoad(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(input().csv);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        NS_GvxClass::TOscData data(65530, false);
        if (!data.loadAsCsv(file) || data.count() != kSteps)
            state.SkipWithError("the file was not read");
    }
    state.SetBytesProcessed(state.iterations() * QFile(input().csv).size());
}

// The script times only the parsing. It skips the header row, converts every field to float and
// prints the elapsed seconds.
char const pythonCsv[] = R"(
import csv, sys, time
start = time.perf_counter()
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = csv.reader(f)
    next(rows)
    data = [[float(x) for x in row] for row in rows]
print(time.perf_counter() - start)
)";

void BM_PythonCsvLoad(benchmark::State& state)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        state.SkipWithError("/usr/bin/python3 is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(pythonCsv), input().csv});
        // waitForFinished(-1) waits with no time limit, and a non-zero exit code marks the run as
        // failed.
        if (!python.waitForFinished(-1) || python.exitCode() != 0) {
            state.SkipWithError("python3 did not run");
            return;
        }
        // Each iteration takes the seconds Python printed, so interpreter start-up and file
        // opening are left out.
        state.SetIterationTime(QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble());
    }
    state.SetBytesProcessed(state.iterations() * QFile(input().csv).size());
}

} // namespace

BENCHMARK(BM_OscSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OscLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLoad)->Unit(benchmark::kMillisecond);
// With manual time and a single iteration, the one Python run is the whole measurement.
BENCHMARK(BM_PythonCsvLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
