// Database files: DBC import (parse and mapping) and export, XML save and
// load, on a generated database of 2,000 messages with 8 signals each; and
// canmatrix loading and writing the same DBC file in the same run as the
// peer (its time measured inside its own interpreter). Then the whole DBC
// import, from the file's bytes to the database, of the DBC load files
// (tests/support/dbcloadfiles.h) beside canmatrix loading each: time, the
// peak memory of one import above what was resident before it (peak_MB)
// and what the database keeps (db_MB). Needs ../shared/corpus/dbc beside
// the source tree for those rows.

#include <bexwall/poolphyval.h>

#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <benchmark/benchmark.h>

#include "benchscale.h"
#include "dbcloadfiles.h"

#include <memory>

using namespace NS_CANDriver;

namespace {

struct RInput
{
    RInput()
    {
        for (unsigned int i = 0; i < 2000; ++i) {
            auto* message = new TCANdataID(0x10000000u + i * 7, true, QStringLiteral("message_%1").arg(i));
            message->setComment(QStringLiteral("comment of message %1").arg(i));
            for (int s = 0; s < 8; ++s) {
                auto* signal = new TCANdataDetail;
                signal->setName(QStringLiteral("signal_%1_%2").arg(i).arg(s));
                signal->setBytePos(s);
                signal->setLen(8);
                signal->setLsb(s % 2 ? 0.125 : 1.0 / 65536);
                signal->setOffset(-s * 10);
                signal->setByteOrder(s % 3 ? NS_UTLib::EBO_LSB : NS_UTLib::EBO_MSB);
                signal->setUnit(QStringLiteral("km/h"));
                if (s == 7) {
                    using NS_UTLib::N_TextDisplay::RValData;
                    RValData a(0, QStringLiteral("off")), b(1, QStringLiteral("on"));
                    // Copied: the entries stay on this stack.
                    QHash<long long, RValData*> const entries{{0, &a}, {1, &b}};
                    signal->setTextDisplay(new NS_UTLib::TTextDisplay_enum(entries, false, false, "?"));
                }
                message->insert(signal);
            }
            message->syncMultiplexerRelationship();
            db.insert(message);
        }
        text = TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL));
        xml = db.save();
        path = dir.filePath(QStringLiteral("generated.dbc"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QTextCodec::codecForName("GB18030")->fromUnicode(text));
    }
    TPoolPhyvalDetail db;
    QString text;
    QByteArray xml;
    QTemporaryDir dir;
    QString path;
};

RInput& input()
{
    static RInput one;
    return one;
}

void BM_DbcExport(benchmark::State& state)
{
    QList<TCANdataID*> const messages = input().db.values(TPoolPhyvalDetail::FND_ALL);
    for (auto _ : state)
        benchmark::DoNotOptimize(TPoolPhyvalDetail::dbcText(messages));
    state.SetBytesProcessed(state.iterations() * qint64(input().text.size()));
}

void BM_DbcParseOnly(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<NS_Nuvarix::TDBCTotal> total(NS_Nuvarix::TDBCParser().process(input().text));
        benchmark::DoNotOptimize(total.get());
    }
    state.SetBytesProcessed(state.iterations() * qint64(input().text.size()));
}

void BM_DbcImport(benchmark::State& state)
{
    for (auto _ : state) {
        TPoolPhyvalDetail db;
        db.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(input().text));
        benchmark::DoNotOptimize(db.count());
    }
    state.SetBytesProcessed(state.iterations() * qint64(input().text.size()));
}

void BM_XmlSave(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(input().db.save());
    state.SetBytesProcessed(state.iterations() * qint64(input().xml.size()));
}

void BM_XmlLoad(benchmark::State& state)
{
    for (auto _ : state) {
        TPoolPhyvalDetail db;
        db.load(input().xml);
        benchmark::DoNotOptimize(db.count());
    }
    state.SetBytesProcessed(state.iterations() * qint64(input().xml.size()));
}

char const canmatrixScript[] = R"(
import sys, time, logging, contextlib, os
logging.disable(logging.CRITICAL)
import canmatrix.formats
with contextlib.redirect_stdout(sys.stderr):
    start = time.perf_counter()
    db = canmatrix.formats.loadp_flat(sys.argv[1], import_type="dbc", dbcImportEncoding="gb18030")
    loaded = time.perf_counter()
    canmatrix.formats.dumpp({"": db}, sys.argv[1] + ".out.dbc", export_type="dbc")
    written = time.perf_counter()
print(loaded - start if sys.argv[2] == "load" else written - loaded)
)";

void canmatrix(benchmark::State& state, char const* what)
{
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(canmatrixScript),
                                                          input().path, QString::fromLatin1(what)});
        if (!python.waitForFinished(-1) || python.exitCode() != 0) {
            state.SkipWithError("canmatrix (python3-canmatrix) did not run");
            return;
        }
        state.SetIterationTime(QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble());
    }
    state.SetBytesProcessed(state.iterations() * qint64(input().text.size()));
}

void BM_CanmatrixLoad(benchmark::State& state)
{
    canmatrix(state, "load");
}

void BM_CanmatrixWrite(benchmark::State& state)
{
    canmatrix(state, "write");
}

TDbcLoadFiles const& loadFiles()
{
    static TDbcLoadFiles const files{QStringLiteral(CANSUITE_SOURCE_DIR)};
    return files;
}

// The import as the database's DBC load runs it (the file's bytes, the
// parser, the mapping); without an application it shows nothing. The
// number of messages kept.
int importFile(QString const& path, TPoolPhyvalDetail& db)
{
    db.loadAsDBCFormat(path);
    return db.count();
}

void BM_DbcFileImport(benchmark::State& state)
{
    RDbcLoadFile const& input = loadFiles().files().at(int(state.range(0)));
    state.SetLabel(input.name.toStdString());
    qint64 peak = 0;
    qint64 kept = 0;
    {
        NS_BenchScale::TPeakMemory const rise;
        TPoolPhyvalDetail db;
        importFile(input.path, db);
        peak = rise.rise();
        kept = rise.resident();
    }
    int messages = 0;
    for (auto _ : state) {
        TPoolPhyvalDetail db;
        messages = importFile(input.path, db);
        benchmark::DoNotOptimize(db.count());
    }
    state.counters["messages"] = messages;
    NS_BenchScale::reportPeak(state, peak);
    state.counters["db_MB"] = double(kept) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * qint64(input.bytes.size()));
}

void BM_CanmatrixFileLoad(benchmark::State& state)
{
    RDbcLoadFile const& input = loadFiles().files().at(int(state.range(0)));
    canmatrixDbcLoadBenchmark(state, input.name, input.path, input.bytes.size());
}

// Ours and canmatrix file by file; the large files three times, canmatrix
// once on them.
int const registered = [] {
    for (int i = 0; i < loadFiles().files().size(); ++i) {
        bool const big = loadFiles().files().at(i).bytes.size() > (4 << 20);
        auto* ours =
            benchmark::RegisterBenchmark("BM_DbcFileImport", BM_DbcFileImport)->Arg(i)->Unit(benchmark::kMillisecond);
        auto* peer = benchmark::RegisterBenchmark("BM_CanmatrixFileLoad", BM_CanmatrixFileLoad)
                         ->Arg(i)
                         ->UseManualTime()
                         ->Unit(benchmark::kMillisecond);
        if (big)
            ours->Iterations(3);
        peer->Iterations(big ? 1 : 3);
    }
    return 0;
}();

} // namespace

BENCHMARK(BM_DbcExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanmatrixWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbcParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbcImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanmatrixLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
