// The physical-value view at bus rate, over a generated database of 500
// messages (Intel and Motorola, signed, scaled, multiplexed, enumerations),
// one key per message on four channels.
// BM_RetvRecvKnownKey: one message of a key that has its row, through the
// view's observer call, in ns, with the heap allocations per message.
// BM_RowDecode: one row's refresh of its signals' texts on a new payload,
// in ns, beside canmatrix's Frame.decode of the same frames (Debian's
// python3-canmatrix, timed in the same run): canmatrix_ns and the ratio,
// both in CPU time of the thread or process, so that a loaded machine
// weighs on both alike.
// BM_RowTexts: the same texts without writing them into the tree.
// BM_LiveView: the whole road for 10 s on a shown (offscreen) view that
// refreshes on its timer: a feeder thread pushes the 500 keys' frames into a
// virtual adapter at a fixed rate, the communication manager hands each to
// the view in the GUI thread. It checks that every frame was counted and
// reports the GUI thread's own CPU time per second of traffic; the same
// road with a counting observer in place of the view gives the road's own
// share.

#include "shell/devcontrol.h"
#include "views/phyvalitems.h"
#include "views/phyvaloption.h"
#include "views/phyvalview.h"

#include <bexwall/canidkey.h>
#include <bexwall/poolphyval.h>
#include <pandrel/appcanrawpack.h>
#include <pandrel/bscanrawpack.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "alloccount.h"
#include "benchdbc.h"
#include "benchmain.h"
#include "countingobserver.h"
#include "debianpython.h"
#include "liveroad.h"
#include <benchmark/benchmark.h>

using namespace NS_Brastel;
using namespace NS_Brastel::N_PhyvalDetail;

namespace {

constexpr int Keys = 500;

// The database file of the run, written once.
QString dbcPath()
{
    static QTemporaryDir dir;
    static QString const path = [] {
        QString const file = dir.filePath(QStringLiteral("bench.dbc"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(benchDbcText(Keys).toUtf8());
        return file;
    }();
    return path;
}

// Message i of the database on channel i % 4, with a random payload.
QVector<NS_Pandrel::TAppcanRawpack> benchMessages()
{
    QRandomGenerator random(500);
    QVector<NS_Pandrel::TAppcanRawpack> messages;
    for (int i = 0; i < Keys; ++i) {
        NS_Pandrel::TAppcanRawpack message;
        message.id = benchDbcId(i);
        message.extended = benchDbcExtended(i);
        message.channel = quint32(i % 4);
        message.data = benchDbcPayload(random);
        messages << message;
    }
    return messages;
}

// A view over the database with a row for every key.
struct RBenchView
{
    RBenchView()
        : devControl(nullptr)
        , view(&option, nullptr, nullptr)
    {
        devControl.loadAutoFormat(dbcPath());
        view.bind(&devControl);
        view.initRecv();
        for (NS_Pandrel::TAppcanRawpack const& message : benchMessages())
            view.retvRecv(message);
    }
    ~RBenchView() { view.bind(nullptr); }

    RDispOption option;
    TDevControl devControl;
    TPhyvalDetailViewdisplay view;
};

void BM_RetvRecvKnownKey(benchmark::State& state)
{
    RBenchView bench;
    QVector<NS_Pandrel::TAppcanRawpack> messages = benchMessages();
    int next = 0;
    long long const before = g_allocs.load();
    for (auto _ : state) {
        NS_Pandrel::TAppcanRawpack& message = messages[next];
        message.timestamp += 110;
        bench.view.retvRecv(message);
        next = next + 1 == Keys ? 0 : next + 1;
    }
    long long const allocs = g_allocs.load() - before;
    state.counters["allocs_per_msg"] = double(allocs) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetvRecvKnownKey);

// canmatrix's mean time for one Frame.decode of the bench's frames, in ns;
// 0 when it cannot be asked.
double canmatrixDecodeNs()
{
    static double const ns = [] {
        QString const interpreter = python();
        if (interpreter.isEmpty())
            return 0.0;
        QTemporaryDir dir;
        QFile frames(dir.filePath(QStringLiteral("frames.txt")));
        if (!frames.open(QIODevice::WriteOnly | QIODevice::Text))
            return 0.0;
        for (NS_Pandrel::TAppcanRawpack const& message : benchMessages())
            frames.write(QStringLiteral("%1 %2\n")
                             .arg(message.id | (message.extended ? 0x80000000u : 0u))
                             .arg(QString::fromLatin1(message.data.toHex()))
                             .toUtf8());
        frames.close();
        QProcess decoder;
        decoder.start(interpreter, {QStringLiteral(CANMATRIX_DECODE), dbcPath(), frames.fileName(),
                                    QStringLiteral("--time"), QStringLiteral("20")});
        if (!decoder.waitForFinished(600000) || decoder.exitCode() != 0)
            return 0.0;
        return 1000.0 *
               QJsonDocument::fromJson(decoder.readAllStandardOutput()).object().value("us_per_decode").toDouble();
    }();
    return ns;
}

// Times `decode(index, payload)` over the rows in turn, each on a payload
// changed in its first byte, in CPU time beside canmatrix's.
template <class Decode>
void timeRows(benchmark::State& state, QVector<NS_Pandrel::TAppcanRawpack>& messages, Decode decode)
{
    int next = 0;
    unsigned char turn = 0;
    double const cpu0 = threadCpuSeconds();
    for (auto _ : state) {
        QByteArray& payload = messages[next].data;
        payload[0] = char(++turn);
        decode(next, payload);
        next = next + 1 == Keys ? 0 : next + 1;
    }
    double const ours =
        1e9 * (threadCpuSeconds() - cpu0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    double const theirs = canmatrixDecodeNs();
    state.SetItemsProcessed(state.iterations());
    state.counters["row_ns"] = ours;
    state.counters["canmatrix_ns"] = theirs;
    state.counters["canmatrix_per_row"] = theirs / ours;
}

void BM_RowDecode(benchmark::State& state)
{
    RBenchView bench;
    QVector<NS_Pandrel::TAppcanRawpack> messages = benchMessages();
    QVector<TTWTopItem_normal*> rows;
    for (NS_Pandrel::TAppcanRawpack const& message : messages)
        rows << bench.view.items().value(NS_CANDriver::formatCANidWithDrctAndChannelAndType(message));
    timeRows(state, messages, [&](int index, QByteArray const& payload) { rows[index]->freshChildren(payload); });
}
BENCHMARK(BM_RowDecode);

// The same texts without writing them into the tree: the decoding alone.
void BM_RowTexts(benchmark::State& state)
{
    RBenchView bench;
    QVector<NS_Pandrel::TAppcanRawpack> messages = benchMessages();
    QVector<TTWTopItem_normal const*> rows;
    for (NS_Pandrel::TAppcanRawpack const& message : messages)
        rows << bench.view.items().value(NS_CANDriver::formatCANidWithDrctAndChannelAndType(message));
    QString const none;
    timeRows(state, messages, [&](int index, QByteArray const& payload) {
        TTWTopItem_normal const* row = rows[index];
        for (int i = 0; i < row->childCount(); ++i)
            benchmark::DoNotOptimize(
                static_cast<TTWChildItem_normal const*>(row->child(i))->signal().getDispText(payload, none));
    });
}
BENCHMARK(BM_RowTexts);

void BM_LiveView(benchmark::State& state)
{
    int const rate = int(state.range(0));
    bool const withView = state.range(1) != 0;
    int const seconds = 10;
    for (auto _ : state) {
        RDispOption option;
        TDevControl control(nullptr);
        control.loadAutoFormat(dbcPath());
        TPhyvalDetailViewdisplay view(&option, nullptr, nullptr);
        // Without the view, a counting observer takes the messages: the
        // road's own cost, for comparison.
        TCountingMessageObserver counter;
        view.resize(1200, 800);
        if (withView) {
            view.show();
            view.bind(&control);
        } else {
            control.insertRecvObserver_j1939(&counter);
        }
        if (!control.devactv(nullptr)) {
            state.SkipWithError("virtual adapter did not start");
            return;
        }
        QCoreApplication::processEvents();
        QVector<NS_Pandrel::TBscanRawpack> frames;
        for (NS_Pandrel::TAppcanRawpack const& message : benchMessages()) {
            NS_Pandrel::TBscanRawpack frame;
            frame.id = message.id;
            frame.extended = message.extended;
            frame.channel = quint8(message.channel);
            frame.data = NS_Pandrel::TCANBytes(reinterpret_cast<unsigned char const*>(message.data.constData()), 8);
            frame.dlc = 8;
            frames << frame;
        }
        TFeeder feeder(control.comMng(), rate, seconds, frames);
        auto const counted = [&] {
            if (!withView)
                return counter.messages;
            long long total = 0;
            for (TTWTopItem_normal const* row : view.items())
                total += row->count;
            return total;
        };
        double const cpu0 = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        feeder.start();
        QEventLoop loop;
        QObject::connect(&feeder, &QThread::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QElapsedTimer drain;
        drain.start();
        while (counted() < feeder.sent && drain.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        double const cpu = threadCpuSeconds() - cpu0;
        double const elapsed = wall.nsecsElapsed() * 1e-9;
        long long const total = counted();
        state.counters["sent"] = double(feeder.sent);
        state.counters["lost"] = double(feeder.sent - total);
        state.counters["keys"] = double(withView ? view.items().size() : Keys);
        state.counters["gui_cpu_pct"] = 100.0 * cpu / elapsed;
        state.counters["gui_us_per_frame"] = 1e6 * cpu / double(std::max<long long>(1, total));
        if (total != feeder.sent || (withView && view.items().size() != Keys))
            state.SkipWithError("frames lost on the way to the view");
        control.devinav();
        view.bind(nullptr);
        control.removeRecvObserver_j1939(&counter);
    }
}
BENCHMARK(BM_LiveView)->Args({36000, 1})->Args({36000, 0})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

CANSUITE_BENCHMARK_WIDGETS_MAIN()
