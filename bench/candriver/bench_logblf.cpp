// Whole-file binary logs of 1,000,000 frames, BLF, adapter-logger (.qzh) and
// own binary (.qzb): our save and load beside python-can's BLFWriter and
// BLFReader on the same frames at the same zlib level (6) in the same run
// (skipped when /usr/bin/python3 has no python-can). python-can reads the
// BLF file our save wrote; our BLF load also reads a copy of it without a
// count of objects in its head. CANSUITE_BENCH_FRAMES=10000000 runs the large
// rows; every row reports the peak memory of one load or save (peak_MB,
// benchscale.h), the frames are built before any row is timed. On a busy
// machine compare CPU times: our rows' CPU column counts every thread of the
// process (the BLF layer packs and unpacks on worker threads), python-can's
// rows give its process CPU time as their time.

#include "benchmain.h"
#include "benchscale.h"
#include <bexwall/brval.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logblfformat.h>
#include <bexwall/logqzhformat.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;

namespace {

int const Frames = NS_BenchScale::frames();
QString const python = QStringLiteral("/usr/bin/python3");

QDir const& folder()
{
    static QTemporaryDir dir;
    static QDir const d(dir.path());
    return d;
}

// The frames python-can's script builds too.
NS_Pandrel::RBscanRawrecord const& record()
{
    static NS_Pandrel::RBscanRawrecord const r = [] {
        NS_Pandrel::RBscanRawrecord rec;
        rec.frames.reserve(Frames);
        for (int i = 0; i < Frames; ++i) {
            bool const ext = i % 3 == 0;
            TBscanRawpack f;
            f.id = (quint32(i) * 7919u) & (ext ? 0x1FFFFFFFu : 0x7FFu);
            f.extended = ext;
            f.channel = quint8(i % 2);
            f.direction = i % 4 != 0 ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
            f.timestamp = 1000000 + qint64(i) * 100;
            f.dlc = i % 9;
            for (int k = 0; k < 8; ++k)
                f.data[k] = k < f.dlc ? quint8(i + k) : 0;
            rec.frames.append(f);
        }
        return rec;
    }();
    return r;
}

QString ourBlf()
{
    return folder().filePath(QStringLiteral("ours.blf"));
}

void BM_SaveBlf(benchmark::State& state)
{
    NS_Pandrel::RBscanRawrecord const& frames = record();
    qint64 memory = 0;
    for (auto _ : state) {
        NS_BenchScale::TPeakMemory const rise;
        if (!TLogBLFFormat::save(frames, ourBlf(), nullptr).isEmpty()) {
            state.SkipWithError("save failed");
            return;
        }
        memory = qMax(memory, rise.rise());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations() * Frames), benchmark::Counter::kIsRate);
    NS_BenchScale::reportPeak(state, memory);
}

// The file our save wrote; `withoutCount`: a copy with no count of objects
// in its head, as a logger stopped before it closed its file leaves it.
QString savedBlf(bool withoutCount)
{
    if (!QFile::exists(ourBlf()))
        TLogBLFFormat::save(record(), ourBlf(), nullptr);
    if (!withoutCount)
        return ourBlf();
    QString const path = folder().filePath(QStringLiteral("ours-nocount.blf"));
    if (!QFile::exists(path)) {
        QFile::copy(ourBlf(), path);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(32) || file.write(QByteArray(4, '\0')) != 4)
            file.remove();
    }
    return path;
}

void loadBlf(benchmark::State& state, bool withoutCount)
{
    QString const path = savedBlf(withoutCount);
    qint64 memory = 0;
    for (auto _ : state) {
        NS_BenchScale::TPeakMemory const rise;
        NS_Pandrel::RBscanRawrecord back;
        if (!TLogBLFFormat::load(back, path, nullptr).isEmpty() || back.frames.size() != Frames) {
            state.SkipWithError("load failed");
            return;
        }
        memory = qMax(memory, rise.rise());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations() * Frames), benchmark::Counter::kIsRate);
    NS_BenchScale::reportPeak(state, memory, qint64(Frames) * qint64(sizeof(TBscanRawpack)));
}

void BM_LoadBlf(benchmark::State& state)
{
    loadBlf(state, false);
}
void BM_LoadBlfWithoutCount(benchmark::State& state)
{
    loadBlf(state, true);
}

using SaveFunction = QString (*)(NS_Pandrel::RBscanRawrecord const&, TBrVal const&, QString const&,
                                 NS_Gantrel::TCsavNotifyForward*);
using LoadFunction = QString (*)(NS_Pandrel::RBscanRawrecord&, EPassLogfilter, QString const&,
                                 NS_Gantrel::TLoadNotifyForward*);

template <SaveFunction Save>
void saveBench(benchmark::State& state, char const* name)
{
    NS_Pandrel::RBscanRawrecord const& frames = record();
    QString const path = folder().filePath(QString::fromLatin1(name));
    qint64 memory = 0;
    for (auto _ : state) {
        NS_BenchScale::TPeakMemory const rise;
        if (!Save(frames, TBrVal(), path, nullptr).isEmpty()) {
            state.SkipWithError("save failed");
            return;
        }
        memory = qMax(memory, rise.rise());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations() * Frames), benchmark::Counter::kIsRate);
    NS_BenchScale::reportPeak(state, memory);
}

template <SaveFunction Save, LoadFunction Load>
void loadBench(benchmark::State& state, char const* name)
{
    QString const path = folder().filePath(QString::fromLatin1(name));
    if (!QFile::exists(path))
        Save(record(), TBrVal(), path, nullptr);
    qint64 memory = 0;
    for (auto _ : state) {
        NS_BenchScale::TPeakMemory const rise;
        NS_Pandrel::RBscanRawrecord back;
        if (!Load(back, PASS_LOGFILTER_ALL, path, nullptr).isEmpty() || back.frames.size() != Frames) {
            state.SkipWithError("load failed");
            return;
        }
        memory = qMax(memory, rise.rise());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations() * Frames), benchmark::Counter::kIsRate);
    NS_BenchScale::reportPeak(state, memory, qint64(Frames) * qint64(sizeof(TBscanRawpack)));
}

void BM_SaveQzh(benchmark::State& state)
{
    saveBench<&TLogQZHFormat::save>(state, "ours.qzh");
}
void BM_LoadQzh(benchmark::State& state)
{
    loadBench<&TLogQZHFormat::save, &TLogQZHFormat::load>(state, "ours.qzh");
}
void BM_SaveQzb(benchmark::State& state)
{
    saveBench<static_cast<SaveFunction>(&TLogBINFormat::save)>(state, "ours.qzb");
}
void BM_LoadQzb(benchmark::State& state)
{
    loadBench<static_cast<SaveFunction>(&TLogBINFormat::save), static_cast<LoadFunction>(&TLogBINFormat::load)>(
        state, "ours.qzb");
}

BENCHMARK(BM_SaveBlf)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadBlf)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadBlfWithoutCount)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveQzh)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadQzh)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_SaveQzb)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadQzb)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();

// python-can on the same frames: the messages are built first, only the
// writing (or the reading of our file) is timed.
char const pythonScript[] = R"(
import sys, time, resource
try:
    import can
except ImportError:
    sys.exit(77)
def peak():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
kind, path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == "write":
    msgs = []
    for i in range(n):
        ext = i % 3 == 0
        msgs.append(can.Message(timestamp=1.0 + i * 0.0001,
            arbitration_id=(i * 7919) & (0x1FFFFFFF if ext else 0x7FF), is_extended_id=ext,
            channel=i % 2, is_rx=i % 4 != 0, dlc=i % 9, data=bytes((i + k) & 0xFF for k in range(i % 9))))
    before = peak()
    start = time.process_time()
    w = can.BLFWriter(path, compression_level=6)
    for m in msgs:
        w.on_message_received(m)
    w.stop()
    print(n, time.process_time() - start, peak() - before)
else:
    before = peak()
    start = time.process_time()
    count = sum(1 for _ in can.BLFReader(path))
    print(count, time.process_time() - start, peak() - before)
)";

void pythonBench(benchmark::State& state, char const* kind, QString const& path)
{
    qint64 items = 0;
    qint64 memory = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonScript), QString::fromLatin1(kind), path,
                               QString::number(Frames)});
        if (!process.waitForFinished(-1) || process.exitCode() == 77) {
            state.SkipWithError("python-can is not installed for /usr/bin/python3");
            return;
        }
        QList<QByteArray> const parts = process.readAllStandardOutput().trimmed().split(' ');
        if (process.exitCode() != 0 || parts.size() != 3 || parts[0].toLongLong() != Frames) {
            state.SkipWithError("python-can failed");
            return;
        }
        items += parts[0].toLongLong();
        state.SetIterationTime(parts[1].toDouble());
        memory = qMax(memory, parts[2].toLongLong());
    }
    state.counters["frames/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
    NS_BenchScale::reportPeak(state, memory);
}

void BM_PythonCanBlfWriter(benchmark::State& state)
{
    pythonBench(state, "write", folder().filePath(QStringLiteral("python.blf")));
}
void BM_PythonCanBlfReader(benchmark::State& state)
{
    pythonBench(state, "read", savedBlf(false));
}
BENCHMARK(BM_PythonCanBlfWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PythonCanBlfReader)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

CANSUITE_BENCHMARK_MAIN()
