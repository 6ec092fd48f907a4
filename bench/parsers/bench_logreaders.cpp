// Lines per second of the three log readers on one million lines each, and
// our ASC reader beside python-can's ASCReader on the same 1,000,000-frame
// file written by python-can, in the same run. python-can's CSVReader reads
// a file its CSVWriter wrote of the same frames; its layout (base64 data, no
// channel) is not ours, so our CSV row reads our own CSV of those frames.
// The python-can figures are skipped when /usr/bin/python3 has no
// python-can. Every rate is per second of CPU time of the reading process.
// CANSUITE_BENCH_FRAMES=10000000 runs the large rows (benchscale.h).
//
// Counters: frames/s (ASC) or lines/s, the most syntax-tree nodes alive at
// once during the run, and the peak memory of one read (peak_MB).

#include <gantrel/ascformat.h>
#include <gantrel/csvformat.h>
#include <gantrel/qztformat.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include "benchscale.h"

#include <memory>

using namespace NS_Gantrel;
using namespace NS_Pandrel;

namespace {

int const Lines = NS_BenchScale::frames();
QString const python = QStringLiteral("/usr/bin/python3");

char const writerScript[] = R"(
import sys
import can
n = int(sys.argv[2])
with (can.ASCWriter if sys.argv[3] == "asc" else can.CSVWriter)(sys.argv[1]) as w:
    for i in range(n):
        ext = i % 3 == 0
        w.on_message_received(can.Message(timestamp=1000.0 + i * 0.0001,
            arbitration_id=(i * 7919) & (0x1FFFFFFF if ext else 0x7FF), is_extended_id=ext,
            channel=i % 2, is_rx=i % 4 != 0, data=bytes((i + k) & 0xFF for k in range(i % 9))))
)";

// argv[2] "keep": the messages are kept in a list, as a loader keeps its
// record; otherwise each is dropped once read. argv[3]: "asc" or "csv".
char const readerScript[] = R"(
import sys, time, resource
import can
reader = can.ASCReader if sys.argv[3] == "asc" else can.CSVReader
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.process_time()
if sys.argv[2] == "keep":
    n = len(list(reader(sys.argv[1])))
else:
    n = sum(1 for m in reader(sys.argv[1]))
seconds = time.process_time() - start
print(n, seconds, (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024)
)";

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

TBscanRawpack sample(int i)
{
    TBscanRawpack f;
    f.extended = i % 3 == 0;
    f.id = quint32(i * 7919) & (f.extended ? 0x1FFFFFFFu : 0x7FFu);
    f.channel = quint8(i % 2);
    f.timestamp = 1000000 + qint64(i) * 100;
    f.direction = i % 4 ? CANMSG_DRCT_RX : CANMSG_DRCT_TX;
    f.dlc = i % 9;
    for (int k = 0; k < 8; ++k)
        f.data[k] = quint8(i + k);
    return f;
}

QString writeFile(QString const& name, QByteArray const& head, QString (*line)(int, qint64&))
{
    QString const path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(head);
    QByteArray chunk;
    qint64 previous = 1000000;
    for (int i = 0; i < Lines; ++i) {
        chunk += line(i, previous).toLatin1();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

QString qztFile()
{
    static QString const path =
        writeFile("bench.qzt", "###PELWIN\n# version = 1.0\n# app = Trevonix,1.1\n# bsts = 1000000\n",
                  [](int i, qint64& previous) {
                      TBscanRawpack const f = sample(i);
                      QString const text = f.formatToQZTFormat(previous) + '\n';
                      previous = f.timestamp;
                      return text;
                  });
    return path;
}

QString csvFile()
{
    static QString const path = writeFile("bench.csv", TBscanRawpack::headText().toLatin1(), [](int i, qint64&) {
        QString text;
        QTextStream stream(&text);
        sample(i) >> stream;
        stream.flush();
        return text;
    });
    return path;
}

bool pythonCan()
{
    static bool const present = [] {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import can")});
        return probe.waitForFinished(60000) && probe.exitCode() == 0;
    }();
    return present;
}

// A file of the frames written by python-can's writer of the kind ("asc",
// "csv"); empty without python-can or when the writer fails.
QString pythonCanFile(char const* kind)
{
    QString const file = folder().filePath(QStringLiteral("python.") + QLatin1String(kind));
    if (!pythonCan())
        return QString();
    QProcess writer;
    writer.start(python, {QStringLiteral("-c"), QString::fromLatin1(writerScript), file, QString::number(Lines),
                          QLatin1String(kind)});
    return writer.waitForFinished(-1) && writer.exitCode() == 0 ? file : QString();
}

// The ASC file: python-can's own writer when it is there, else ours.
QString ascFile()
{
    static QString const path = [] {
        QString const file = pythonCanFile("asc");
        if (!file.isEmpty())
            return file;
        return writeFile("bench.asc", "date x\nbase hex  timestamps absolute\n",
                         [](int i, qint64&) { return sample(i).formatToASCFormat() + '\n'; });
    }();
    return path;
}

template <class Reader>
void runReader(benchmark::State& state, QString const& path, char const* rate)
{
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the log");
        return;
    }
    qint64 items = 0;
    int peak = 0;
    qint64 memory = 0;
    for (auto _ : state) {
        NS_BenchScale::TPeakMemory const rise;
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        RBscanRawrecord record;
        Reader reader;
        try {
            reader.process(&record, true, &file, nullptr);
        } catch (QString const& error) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        items += record.frames.size();
        peak = reader.peakAstCount();
        memory = qMax(memory, rise.rise());
        benchmark::DoNotOptimize(record.frames.constData());
    }
    state.counters[rate] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
    state.counters["peak_nodes"] = peak;
    NS_BenchScale::reportPeak(state, memory, qint64(Lines) * qint64(sizeof(TBscanRawpack)));
}

void BM_QztReader(benchmark::State& state)
{
    runReader<TQZTFormat>(state, qztFile(), "lines/s");
}
BENCHMARK(BM_QztReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CsvReader(benchmark::State& state)
{
    runReader<TCSVFormat>(state, csvFile(), "lines/s");
}
BENCHMARK(BM_CsvReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AscReader(benchmark::State& state)
{
    runReader<TASCFormat>(state, ascFile(), "frames/s");
}
BENCHMARK(BM_AscReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// python-can's reader of the kind on its file, one pass, timed by its own CPU
// clock (the readers above report CPU time too, so a busy machine skews
// neither).
void pythonCanReader(benchmark::State& state, char const* kind, char const* mode)
{
    if (!pythonCan()) {
        state.SkipWithError("python-can is not installed for /usr/bin/python3");
        return;
    }
    static QString const csv = pythonCanFile("csv");
    QString const path = qstrcmp(kind, "asc") == 0 ? ascFile() : csv;
    if (path.isEmpty()) {
        state.SkipWithError("python-can's writer failed");
        return;
    }
    qint64 items = 0;
    qint64 memory = 0;
    for (auto _ : state) {
        QProcess reader;
        reader.start(python, {QStringLiteral("-c"), QString::fromLatin1(readerScript), path, QLatin1String(mode),
                              QLatin1String(kind)});
        if (!reader.waitForFinished(-1) || reader.exitCode() != 0) {
            state.SkipWithError("python-can's reader failed");
            return;
        }
        QList<QByteArray> const parts = reader.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 3) {
            state.SkipWithError("unexpected output of python-can's reader");
            return;
        }
        items += parts[0].toLongLong();
        state.SetIterationTime(parts[1].toDouble());
        memory = qMax(memory, parts[2].toLongLong());
    }
    state.counters["frames/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
    NS_BenchScale::reportPeak(state, memory);
}

void BM_PythonCanAscReader(benchmark::State& state)
{
    pythonCanReader(state, "asc", "drop");
}
BENCHMARK(BM_PythonCanAscReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_PythonCanAscReader_kept(benchmark::State& state)
{
    pythonCanReader(state, "asc", "keep");
}
BENCHMARK(BM_PythonCanAscReader_kept)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_PythonCanCsvReader(benchmark::State& state)
{
    pythonCanReader(state, "csv", "drop");
}
BENCHMARK(BM_PythonCanCsvReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_PythonCanCsvReader_kept(benchmark::State& state)
{
    pythonCanReader(state, "csv", "keep");
}
BENCHMARK(BM_PythonCanCsvReader_kept)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
