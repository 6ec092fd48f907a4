// Database files: DBC import (parse and mapping) and export, XML save and
// load, on a generated database of 2,000 messages with 8 signals each; and
// canmatrix loading and writing the same DBC file in the same run as the
// peer (its time measured inside its own interpreter).

#include <bexwall/poolphyval.h>

#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <benchmark/benchmark.h>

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
                    signal->setTextDisplay(new NS_UTLib::TTextDisplay_enum({{0, &a}, {1, &b}}, false, false, "?"));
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

} // namespace

BENCHMARK(BM_DbcExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanmatrixWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbcParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbcImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanmatrixLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
