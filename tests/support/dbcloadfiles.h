#pragma once

// The DBC files the load benchmarks read, and canmatrix loading one of them
// as the peer. Files: three of the shared corpus (69 KB, 275 KB, 485 KB);
// renumbered copies of the largest until 0.8 MB and 7.5 MB; and files of
// 0.7 MB and 7 MB heavy in the lines that name a signal (every signal with
// a comment, a value table, two attributes and a multiplexer range, in four
// messages whose signal count grows with the file: 500 and 5,000 signals
// each), for the scaling from one size to ten times it. The generated
// files live in a temporary folder as long as the object.

#include "benchscale.h"
#include "corpus.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

struct RDbcLoadFile
{
    QString name;
    QString path;
    QByteArray bytes;
};

// Copies of a DBC text until it holds at least `size` bytes: the first copy
// whole, the others with their message statements only, every identifier
// renumbered per copy (extended identifiers, unique across copies).
inline QByteArray dbcRenumberedCopies(QByteArray const& source, int size)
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

// Four 64-byte messages of `perMessage` signals each: a switch and signals
// behind it, each named by a comment, a value table, two attributes (one
// the fill applies, one it does not) and a multiplexer range.
inline QByteArray dbcHeavyText(int perMessage)
{
    QByteArray out = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tSG_MUL_VAL_\n\nBS_:\n\nBU_: ECU\n\n";
    QByteArray lines;
    for (int m = 0; m < 4; ++m) {
        QByteArray const id = QByteArray::number(0x80000000u | (0x18FE0000u + quint32(m)));
        out += "BO_ " + id + " Heavy" + QByteArray::number(m) + ": 64 ECU\n SG_ Sw M : 0|8@1+ (1,0) [0|255] \"\" ECU\n";
        for (int i = 0; i < perMessage; ++i) {
            QByteArray const name = "Sig" + QByteArray::number(m) + "_" + QByteArray::number(i);
            QByteArray const value = QByteArray::number(i % 16);
            out += " SG_ " + name + " m" + value + " : " + QByteArray::number(8 + (i % 63) * 8) + "|8@1" +
                   (i % 2 ? "+" : "-") + " (0.5,-" + QByteArray::number(i % 100) + ") [-50|77.5] \"km/h\" ECU\n";
            lines += "CM_ SG_ " + id + " " + name + " \"signal " + QByteArray::number(i) + " of message " +
                     QByteArray::number(m) + "\";\n";
            lines += "VAL_ " + id + " " + name + " 0 \"off\" 1 \"on\" 2 \"error\" 3 \"not available\" ;\n";
            lines += "BA_ \"GenSigStartValue\" SG_ " + id + " " + name + " 0;\n";
            lines += "BA_ \"SPN\" SG_ " + id + " " + name + " " + QByteArray::number(m * perMessage + i) + ";\n";
            lines += "SG_MUL_VAL_ " + id + " " + name + " Sw " + value + "-" + value + ";\n";
        }
        out += '\n';
    }
    out += "\nBA_DEF_ SG_ \"SPN\" INT 0 524287;\nBA_DEF_ SG_ \"GenSigStartValue\" INT 0 100000;\n\n";
    return out + lines;
}

class TDbcLoadFiles
{
public:
    explicit TDbcLoadFiles(QString const& sourceDir)
    {
        QString const corpus = sharedCorpusDir(QStringLiteral("dbc"), sourceDir);
        if (corpus.isEmpty())
            return;
        for (QString const& name :
             {QStringLiteral("opendbc/FORD_CADS_64.dbc"), QStringLiteral("savvycan/ThinkCity.dbc"),
              QStringLiteral("opendbc/ford_cgea1_2_ptcan_2011.dbc")}) {
            QFile file(corpus + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly))
                m_files.append({name, file.fileName(), file.readAll()});
        }
        if (m_files.isEmpty())
            return;
        QByteArray const source = m_files.first().bytes;
        for (int kilobytes : {800, 7500})
            add(QStringLiteral("generated_%1KB").arg(kilobytes), dbcRenumberedCopies(source, kilobytes << 10));
        for (int perMessage : {500, 5000})
            add(QStringLiteral("heavy_%1_signals").arg(perMessage * 4), dbcHeavyText(perMessage));
    }

    QVector<RDbcLoadFile> const& files() const { return m_files; }

private:
    void add(QString const& name, QByteArray const& bytes)
    {
        QString const path = m_dir.filePath(name + QStringLiteral(".dbc"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            m_files.append({name, path, bytes});
    }

    QTemporaryDir m_dir;
    QVector<RDbcLoadFile> m_files;
};

// canmatrix loading the file in a fresh interpreter (python3-canmatrix from
// Debian), timed inside it: its seconds, its message count, its peak
// memory's rise in bytes (its peak cannot be reset: read before and after)
// and its processor seconds. False when it did not run.
inline bool canmatrixDbcLoad(QString const& path, double& seconds, int& messages, qint64& peak, double& cpuSeconds)
{
    static char const script[] = R"(
import sys, time, logging, contextlib, resource
logging.disable(logging.CRITICAL)
import canmatrix.formats
with contextlib.redirect_stdout(sys.stderr):
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    cpu = time.process_time()
    db = canmatrix.formats.loadp_flat(sys.argv[1], import_type="dbc", dbcImportEncoding="utf-8")
    cpu = time.process_time() - cpu
    seconds = time.perf_counter() - start
print(seconds, len(db.frames), (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) * 1024, cpu)
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return false;
    QStringList const out = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char(' '));
    seconds = out.value(0).toDouble();
    messages = out.value(1).toInt();
    peak = out.value(2).toLongLong();
    cpuSeconds = out.value(3).trimmed().toDouble();
    return true;
}

// The benchmark of canmatrix loading one file: its time inside the
// interpreter as the iteration's, its peak and its processor time (cpu_ms,
// the figure to compare on a loaded machine) beside it.
inline void canmatrixDbcLoadBenchmark(benchmark::State& state, QString const& name, QString const& path, qint64 bytes)
{
    state.SetLabel(name.toStdString());
    qint64 peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        double seconds = 0;
        int messages = 0;
        qint64 rise = 0;
        double cpuSeconds = 0;
        if (!canmatrixDbcLoad(path, seconds, messages, rise, cpuSeconds)) {
            state.SkipWithError("canmatrix (python3-canmatrix) did not run");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["messages"] = messages;
        peak = qMax(peak, rise);
        cpu += cpuSeconds;
    }
    NS_BenchScale::reportPeak(state, peak);
    state.counters["cpu_ms"] = cpu * 1000 / qMax<qint64>(1, state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
}
