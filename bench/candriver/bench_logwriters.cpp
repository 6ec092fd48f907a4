// Logging speed: each live writer alone; the receive road of the virtual
// adapter through the communication manager to an observer that hands every
// frame to a live writer, as CPU share at the full rate of four channels
// (36,000 eight-byte or 72,000 short frames/s), with every frame checked in
// the file afterwards; and whole-file saves of 1,000,000 frames beside
// python-can's ASCWriter and CSVWriter in the same run (skipped when
// /usr/bin/python3 has no python-can).

#include "benchmain.h"
#include <bexwall/brval.h>
#include <bexwall/commng.h>
#include <bexwall/logascformat.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logqztformat.h>
#include <bexwall/logwriter.h>
#include <bexwall/recvobject.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>
#include <bexwall/virtualdriver.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;

namespace {

// Frame count for the whole-file saves; the same number goes to the python-can script as its n, so
// both sides write identical frames.
constexpr int SavedFrames = 1000000;
QString const python = QStringLiteral("/usr/bin/python3");

// One temporary directory shared by every benchmark in the process, made on the first call and
// kept until the static is destroyed at exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Reads the calling thread's CPU clock, so only the work done on the benchmark thread counts; for
// example 2 s and 500000000 ns give 2.5.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Hands a log writer its directory and bit rates from two plain fields, which must be set before
// the provider reaches makeLogWriter.
class TProvider : public TLoginfProvider
{
public:
    QString getLogDir() const override { return dir; }
    TBrVal getBrVal() const override { return brval; }
    QString dir;
    TBrVal brval;
};

// Builds the frames with the same formulas the python script uses. For example, i = 3 gives an
// extended id of 23757, channel 1, RX, dlc 3 and timestamp 1000300. All eight data bytes are
// filled; the python side only builds the first dlc of them.
TBscanRawpack sample(int i)
{
    TBscanRawpack f;
    f.extended = i % 3 == 0;
    f.id = quint32(i * 7919) & (f.extended ? 0x1FFFFFFFu : 0x7FFu);
    f.channel = quint8(i % 2);
    f.timestamp = 1000000 + qint64(i) * 100;
    f.direction = i % 4 ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
    f.dlc = i % 9;
    for (int k = 0; k < 8; ++k)
        f.data[k] = quint8(i + k);
    return f;
}

// Picks the loader by suffix, and any path that is neither .qzb nor .asc goes to the QZT loader.
// The record is cleared first so that it holds only this file's frames.
QString loadAny(NS_Pandrel::RBscanRawrecord& record, QString const& path)
{
    record.clear();
    if (path.endsWith(QLatin1String(".qzb")))
        return TLogBINFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
    if (path.endsWith(QLatin1String(".asc")))
        return TLogASCFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
    return TLogQZTFormat::load(record, PASS_LOGFILTER_ALL, path, nullptr);
}

// ---------------------------------------------------------------- live writers alone

void BM_LiveWriter(benchmark::State& state)
{
    TProvider provider;
    // Each run's writer gets its own subfolder of the shared temporary directory.
    provider.dir = folder().filePath(QStringLiteral("live"));
    provider.brval.insert(0, 500000);
    std::unique_ptr<TLogWriter> writer(TLogWriter::makeLogWriter(EGantrel(state.range(0)), &provider));
    // The batch is built before timing, so only retvRecv is measured.
    constexpr int Batch = 100000;
    QVector<TBscanRawpack> frames;
    for (int i = 0; i < Batch; ++i)
        frames.append(sample(i));
    long long written = 0;
    for (auto _ : state) {
        for (TBscanRawpack const& f : frames)
            writer->retvRecv(f);
        // The count is taken before dispose; the check after the loop expects exactly Batch
        // records per iteration.
        written += writer->recordCount();
        // Closing the file and deleting it are untimed, and each iteration then starts on a fresh
        // file.
        state.PauseTiming();
        QString const path = writer->currentPath();
        writer->dispose();
        QFile::remove(path);
        state.ResumeTiming();
    }
    if (written != state.iterations() * Batch)
        state.SkipWithError("records not written");
    state.SetItemsProcessed(written);
    state.counters["frames_per_s"] = benchmark::Counter(double(written), benchmark::Counter::kIsRate);
    // Marking the rate as inverted turns frames per second into seconds per frame.
    state.counters["cpu_per_frame"] =
        benchmark::Counter(double(written), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiveWriter)->ArgName("format")->Arg(GANTREL_QZT)->Arg(GANTREL_QZB)->Arg(GANTREL_ASC);

// ------------------------------------------------ the road to a live writer

class TLoggingObserver : public TRecvObserver
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    // Every frame is counted, whether or not a writer is attached; the format -1 rows attach none
    // and measure the road alone.
    void retvRecv(TBscanRawpack const& frame) override
    {
        ++frames;
        if (writer)
            writer->retvRecv(frame);
    }
    TLogWriter* writer = nullptr;
    long long frames = 0;
};

RCfgData loopCfg()
{
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = true; // two records per transmit
    cfg.bscanConfigs[1].roll_back = false;
    return cfg;
}

// Arguments: live format (-1: no writer, the road alone), data length, the
// bus rate in frames/s at which the CPU share is given. Ten seconds of bus.
void BM_LiveRoad(benchmark::State& state)
{
    int const format = int(state.range(0));
    int const length = int(state.range(1));
    double const rate = double(state.range(2));
    TProvider provider;
    provider.dir = folder().filePath(QStringLiteral("road"));
    RCfgData const cfg = loopCfg();
    // The writer's bit rates come from the same configuration the manager and driver use.
    provider.brval = TBrVal(&cfg);
    std::unique_ptr<TLogWriter> writer(format >= 0 ? TLogWriter::makeLogWriter(EGantrel(format), &provider) : nullptr);
    TComMng mng;
    mng.config(cfg);
    TLoggingObserver observer;
    observer.writer = writer.get();
    mng.insertRecvObserver(&observer);
    if (!mng.devactv(nullptr)) {
        state.SkipWithError("virtual adapter did not start");
        return;
    }
    // A driver on this thread feeds the manager, so the whole road runs where threadCpuSeconds
    // measures it.
    TCANVirtualDriver_virtual driver;
    driver.setCfgParameter(loopCfg());
    driver.openDriver();
    driver.devstart(1);
    TROVirtual recv(&mng, &driver);
    // The driver's ticks go to the receive object, which posts them as an event to mng.
    driver.setCANdataRecvCallBack(&TROVirtual::recv_can_data_callback, &recv);

    QVector<unsigned char> data(length, 0x5A);
    // With two records per transmit, each iteration yields 2 × perTick frames; the check after the
    // loop relies on this count.
    int const perTick = TCANVirtualDriver_virtual::RingCapacity / 2;
    QVector<RTrsMsg> messages;
    for (int i = 0; i < perTick; ++i)
        messages.append(RTrsMsg(i % 2 == 0, 0x100u + unsigned(i), 0, data));

    // CPU time is read once around the whole loop rather than per iteration, so the loop
    // bookkeeping is included and spread over all frames.
    double const cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        for (RTrsMsg const& m : messages)
            driver.transmit(m);
        driver.slotRecved();
        // Delivering the posted event here means the observer has every frame of this tick before
        // the next transmit.
        QCoreApplication::sendPostedEvents();
    }
    double const cpu = threadCpuSeconds() - cpuStart;
    long long const frames = observer.frames;
    // The manager is stopped before the count is checked.
    mng.devinav();
    if (frames != state.iterations() * 2 * perTick) {
        state.SkipWithError("frames lost on the road");
        return;
    }
    if (writer) {
        QString const path = writer->currentPath();
        // Disposing closes the file so it can be loaded back; each frame the observer saw must
        // then be in it.
        writer->dispose();
        NS_Pandrel::RBscanRawrecord record;
        if (!loadAny(record, path).isEmpty() || record.frames.size() != frames) {
            state.SkipWithError("not every frame is in the file");
            return;
        }
        QFile::remove(path);
    }
    state.SetItemsProcessed(frames);
    // For example, 0.36 s of CPU over 360000 frames gives 1 µs per frame; at 36000 frames/s that
    // is 1e-6 × 36000 × 100 = 3.6 % of a core.
    state.counters["cpu_us_per_frame"] = cpu / double(frames) * 1e6;
    state.counters["core_pct_at_rate"] = cpu / double(frames) * rate * 100.0;
}
// 100 frames per iteration: 3600 iterations are ten seconds of bus at
// 36,000 frames/s, 7200 at 72,000.
BENCHMARK(BM_LiveRoad)
    ->ArgNames({"format", "len", "rate"})
    ->Args({-1, 8, 36000})
    ->Args({GANTREL_QZT, 8, 36000})
    ->Args({GANTREL_QZB, 8, 36000})
    ->Args({GANTREL_ASC, 8, 36000})
    ->Iterations(3600);
// The short-frame rows use twice the rate, and so twice the iterations, to cover the same ten
// seconds of bus.
BENCHMARK(BM_LiveRoad)
    ->ArgNames({"format", "len", "rate"})
    ->Args({-1, 2, 72000})
    ->Args({GANTREL_QZT, 2, 72000})
    ->Args({GANTREL_QZB, 2, 72000})
    ->Args({GANTREL_ASC, 2, 72000})
    ->Iterations(7200);

// ------------------------------------------------------ whole-file saves

NS_Pandrel::RBscanRawrecord const& savedRecord()
{
    // Built once on first use and shared by every save row, with bit rates for channels 0 and 1.
    static NS_Pandrel::RBscanRawrecord const record = [] {
        NS_Pandrel::RBscanRawrecord r;
        r.frames.reserve(SavedFrames);
        for (int i = 0; i < SavedFrames; ++i)
            r.frames.append(sample(i));
        r.bitRates.insert(0, 500000);
        r.bitRates.insert(1, 250000);
        return r;
    }();
    return record;
}

// The save function is a template argument. Every iteration overwrites the same path, and the file
// is deleted only after the loop.
template <QString (*Save)(NS_Pandrel::RBscanRawrecord const&, TBrVal const&, QString const&,
                          NS_Gantrel::TCsavNotifyForward*)>
void saveBench(benchmark::State& state, char const* name)
{
    NS_Pandrel::RBscanRawrecord const& record = savedRecord();
    QString const path = folder().filePath(QString::fromLatin1(name));
    for (auto _ : state) {
        if (!Save(record, TBrVal(record), path, nullptr).isEmpty()) {
            state.SkipWithError("save failed");
            return;
        }
    }
    QFile::remove(path);
    state.SetItemsProcessed(state.iterations() * SavedFrames);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations() * SavedFrames), benchmark::Counter::kIsRate);
}

void BM_SaveAsc(benchmark::State& state)
{
    saveBench<&TLogASCFormat::save>(state, "save.asc");
}
void BM_SaveCsv(benchmark::State& state)
{
    saveBench<&TLogCSVFormat::save>(state, "save.csv");
}
void BM_SaveQzt(benchmark::State& state)
{
    saveBench<&TLogQZTFormat::save>(state, "save.qzt");
}
void BM_SaveQzb(benchmark::State& state)
{
    // The cast selects the save overload that matches the template's signature.
    saveBench<static_cast<QString (*)(NS_Pandrel::RBscanRawrecord const&, TBrVal const&, QString const&,
                                      NS_Gantrel::TCsavNotifyForward*)>(&TLogBINFormat::save)>(state, "save.qzb");
}
BENCHMARK(BM_SaveAsc)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveCsv)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveQzt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveQzb)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// python-can's writers on the same frames: the messages are built first,
// only the writing is timed, by python's own CPU clock (ours report CPU time
// too: our saves end with the file synced to disk, which python's writers
// never wait for, and a busy machine skews neither).
char const pythonWriterScript[] = R"(
import sys, time
try:
    import can
except ImportError:
    sys.exit(77)
kind, path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
msgs = []
for i in range(n):
    ext = i % 3 == 0
    msgs.append(can.Message(timestamp=1.0 + i * 0.0001,
        arbitration_id=(i * 7919) & (0x1FFFFFFF if ext else 0x7FF), is_extended_id=ext,
        channel=i % 2, is_rx=i % 4 != 0, data=bytes((i + k) & 0xFF for k in range(i % 9))))
start = time.process_time()
w = can.ASCWriter(path) if kind == "asc" else can.CSVWriter(path)
for m in msgs:
    w.on_message_received(m)
w.stop()
print(n, time.process_time() - start)
)";

void pythonWriterBench(benchmark::State& state, char const* kind)
{
    // The python writers' files sit beside ours in the shared directory.
    QString const path = folder().filePath(QStringLiteral("python.") + QLatin1String(kind));
    qint64 items = 0;
    for (auto _ : state) {
        QProcess writer;
        writer.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonWriterScript), QString::fromLatin1(kind),
                              path, QString::number(SavedFrames)});
        // A wait that returns false, including when the process never started, is reported the
        // same way as exit code 77, which the script uses when it cannot import can.
        if (!writer.waitForFinished(-1) || writer.exitCode() == 77) {
            state.SkipWithError("python-can is not installed for /usr/bin/python3");
            return;
        }
        if (writer.exitCode() != 0) {
            state.SkipWithError("python-can's writer failed");
            return;
        }
        // The script prints the frame count and its process CPU seconds, separated by a space.
        QList<QByteArray> const parts = writer.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 2) {
            state.SkipWithError("unexpected output of python-can's writer");
            return;
        }
        items += parts[0].toLongLong();
        // With manual time, python's own CPU seconds become this iteration's time, and process
        // start-up is left out.
        state.SetIterationTime(parts[1].toDouble());
    }
    QFile::remove(path);
    state.counters["frames/s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}

void BM_PythonCanAscWriter(benchmark::State& state)
{
    pythonWriterBench(state, "asc");
}
void BM_PythonCanCsvWriter(benchmark::State& state)
{
    pythonWriterBench(state, "csv");
}
// Each python row runs the script exactly once.
BENCHMARK(BM_PythonCanAscWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PythonCanCsvWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

CANSUITE_BENCHMARK_MAIN()
