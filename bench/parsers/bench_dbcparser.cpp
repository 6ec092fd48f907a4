// DBC parsing speed: `process` with its model on three corpus files (69 KB,
// 275 KB, 485 KB) and on generated files of 0.8 MB and 7.5 MB (renumbered
// copies of a corpus file), with canmatrix loading the same files in the
// same run as the peer. canmatrix's time is measured inside its own
// interpreter (the file load only). Beside the time: the peak memory of one
// load above what was resident before it (peak_MB) and what the model keeps
// once the parser is done (model_MB); canmatrix's peak is its getrusage()
// rise. Needs ../shared/corpus/dbc beside the source tree; canmatrix runs
// when Debian's python3-canmatrix is installed.

#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchscale.h"
#include "corpus.h"

#include <cstdio>
#include <memory>

namespace {

struct RInput
{
    QString name;
    QString path;
    QString text;
};

QString corpusFile(QString const& name)
{
    QString const dir = sharedCorpusDir(QStringLiteral("dbc"), QStringLiteral(CANSUITE_SOURCE_DIR));
    QString const path = dir + QLatin1Char('/') + name;
    return !dir.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Copies of a DBC text until it holds at least `size` bytes: the first copy
// whole, the others with their message statements only, every identifier
// renumbered per copy (extended identifiers, unique across copies).
QByteArray generate(QByteArray const& source, int size)
{
    static QRegularExpression const idStatement(QStringLiteral(
        "^(BO_|CM_ BO_|CM_ SG_|VAL_|SIG_VALTYPE_|SG_MUL_VAL_|BO_TX_BU_|BA_ \"[^\"]*\" (?:BO_|SG_)) (\\d+)(.*)$"));
    QStringList const lines = QString::fromUtf8(source).split(QLatin1Char('\n'));
    QByteArray out;
    quint32 next = 0;
    for (int copy = 0; out.size() < size; ++copy) {
        QHash<QString, quint32> ids;
        bool inMessage = false;
        for (QString const& line : lines) {
            QRegularExpressionMatch const m = idStatement.match(line.trimmed());
            if (m.hasMatch()) {
                QString const old = m.captured(2);
                if (!ids.contains(old))
                    ids.insert(old, 0x80000000u | next++);
                out += (m.captured(1) + QLatin1Char(' ') + QString::number(ids.value(old)) + m.captured(3)).toUtf8();
                out += '\n';
                inMessage = line.startsWith(QLatin1String("BO_ "));
                continue;
            }
            bool const signalLine = line.trimmed().startsWith(QLatin1String("SG_ "));
            if (copy == 0 || (inMessage && signalLine)) {
                out += line.toUtf8();
                out += '\n';
            }
            if (!signalLine)
                inMessage = false;
        }
    }
    return out;
}

struct RInputs
{
    QTemporaryDir dir;
    QVector<RInput> inputs;

    RInputs()
    {
        for (QString const& name :
             {QStringLiteral("opendbc/FORD_CADS_64.dbc"), QStringLiteral("savvycan/ThinkCity.dbc"),
              QStringLiteral("opendbc/ford_cgea1_2_ptcan_2011.dbc")}) {
            QString const path = corpusFile(name);
            QFile file(path);
            if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            QByteArray const bytes = file.readAll();
            inputs.append({name, path, QString::fromUtf8(bytes)});
        }
        if (inputs.isEmpty())
            return;
        QFile source(inputs.first().path);
        source.open(QIODevice::ReadOnly);
        QByteArray const bytes = source.readAll();
        for (int kilobytes : {800, 7500}) {
            QByteArray const big = generate(bytes, kilobytes << 10);
            QString const name = QStringLiteral("generated_%1KB").arg(kilobytes);
            QString const path = dir.filePath(name + QStringLiteral(".dbc"));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(big);
            inputs.append({name, path, QString::fromUtf8(big)});
        }
    }
};

RInputs& inputs()
{
    static RInputs all;
    return all;
}

void BM_NuvarixProcess(benchmark::State& state)
{
    RInput const& input = inputs().inputs.at(int(state.range(0)));
    state.SetLabel(input.name.toStdString());
    // One untimed run first, from a trimmed heap, for the memory: its peak
    // and what the model keeps once the parser and its tree are gone. The
    // timed runs then reuse the memory it touched.
    qint64 peak = 0;
    qint64 model = 0;
    {
        NS_BenchScale::TPeakMemory const rise;
        std::unique_ptr<NS_Nuvarix::TDBCTotal> total;
        {
            NS_Nuvarix::TDBCParser parser;
            total.reset(parser.process(input.text));
        }
        peak = rise.rise();
        model = rise.resident();
    }
    NS_Nuvarix::TDBCParser parser;
    int messages = 0;
    for (auto _ : state) {
        std::unique_ptr<NS_Nuvarix::TDBCTotal> total(parser.process(input.text));
        messages = total->messages.size();
        benchmark::DoNotOptimize(total.get());
    }
    state.counters["messages"] = messages;
    NS_BenchScale::reportPeak(state, peak);
    state.counters["model_MB"] = double(model) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * qint64(input.text.toUtf8().size()));
}

char const canmatrixScript[] = R"(
import sys, time, logging, contextlib, resource
logging.disable(logging.CRITICAL)
import canmatrix.formats
with contextlib.redirect_stdout(sys.stderr):
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    db = canmatrix.formats.loadp_flat(sys.argv[1], import_type="dbc", dbcImportEncoding="utf-8")
    seconds = time.perf_counter() - start
print(seconds, len(db.frames), (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024)
)";

void BM_CanmatrixLoad(benchmark::State& state)
{
    RInput const& input = inputs().inputs.at(int(state.range(0)));
    state.SetLabel(input.name.toStdString());
    qint64 peak = 0;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(canmatrixScript), input.path});
        if (!python.waitForFinished(-1) || python.exitCode() != 0) {
            state.SkipWithError("canmatrix (python3-canmatrix) did not run");
            return;
        }
        QStringList const out = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char(' '));
        state.SetIterationTime(out.value(0).toDouble());
        state.counters["messages"] = out.value(1).toDouble();
        peak = qMax(peak, out.value(2).trimmed().toLongLong());
    }
    NS_BenchScale::reportPeak(state, peak);
    state.SetBytesProcessed(state.iterations() * qint64(input.text.toUtf8().size()));
}

void registerAll()
{
    int const count = inputs().inputs.size();
    for (int i = 0; i < count; ++i) {
        bool const big = inputs().inputs.at(i).name.startsWith(QLatin1String("generated_7500"));
        auto* ours =
            benchmark::RegisterBenchmark("BM_NuvarixProcess", BM_NuvarixProcess)->Arg(i)->Unit(benchmark::kMillisecond);
        auto* peer = benchmark::RegisterBenchmark("BM_CanmatrixLoad", BM_CanmatrixLoad)
                         ->Arg(i)
                         ->UseManualTime()
                         ->Unit(benchmark::kMillisecond);
        // canmatrix runs in a fresh interpreter each time.
        if (big)
            ours->Iterations(3);
        peer->Iterations(big ? 1 : 3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    if (inputs().inputs.isEmpty())
        std::fprintf(stderr, "no DBC corpus found beside the source tree\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
