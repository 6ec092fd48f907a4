// Monitored items on the receive path: a frame through the key lookup, the
// group's retvData and tryCalResult for 1, 8 and 32 items of one message, a
// multiplexed message of one switch and 16 targets beside the same fields as
// plain signals, and a 1785-byte J1939 transport message through the
// reassembly. The peer is python3-canmatrix decoding the same messages and
// frames from DBCs made for them, timed inside its own interpreter. Heap
// allocations are counted per frame ("allocs" counter); the receive path
// should make none.

#include <bexwall/candataid.h>
#include <bexwall/mntdetail.h>
#include <bexwall/pdunit.h>

#include <gvxclass/mntval.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "alloccount.h"
#include "valuelog.h"

using namespace NS_CANDriver;

namespace {

constexpr unsigned int MsgId = 0x0CF00400u;

// Signal i of n: 8 signals fill the 8 bytes; 32 signals are 2 bits each.
void placeSignal(TCANdataDetail& signal, int i, int n)
{
    int const len = n <= 8 ? 8 : 2;
    int const bit = i * len;
    signal.setName(QStringLiteral("S%1").arg(i));
    signal.setBytePos(bit / 8);
    signal.setBitPos(bit % 8);
    signal.setLen(len);
    signal.setLsb(0.5);
    signal.setOffset(-10.0);
}

struct RSetup
{
    explicit RSetup(int n)
    {
        TCANdataID message(MsgId, true, QStringLiteral("EEC1"));
        for (int i = 0; i < n; ++i) {
            TCANdataDetail signal;
            placeSignal(signal, i, n);
            items.emplace_back(new TMntDetail_normal(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
            items.back()->setMntVal(&sinks[i]);
            items.back()->setupMntGroup(groups, true);
        }
    }
    ~RSetup() { TMntGroup::clearMntGroup(groups); }

    TValueSink sinks[32];
    std::vector<std::unique_ptr<TMntDetail>> items;
    TMntGroupHash groups;
};

NS_Pandrel::TBscanRawpack frameOf(unsigned int id, unsigned char const* data)
{
    NS_Pandrel::TBscanRawpack frame;
    frame.id = id;
    frame.extended = true;
    frame.channel = 0;
    frame.direction = NS_Pandrel::CANMSG_DRCT_RX;
    frame.timestamp = 1;
    frame.data = NS_Pandrel::TCANBytes(data, 8);
    frame.dlc = 8;
    return frame;
}

void BM_MntFrame(benchmark::State& state)
{
    int const n = int(state.range(0));
    RSetup setup(n);
    unsigned char const bytes[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    NS_Pandrel::TBscanRawpack frame = frameOf(MsgId, bytes);
    // The first frame settles the codecs' cached coding.
    setup.groups.value(formatCANidWithDrctAndChannelAndType(frame))->retvData(frame);
    setup.groups.value(formatCANidWithDrctAndChannelAndType(frame))->tryCalResult(TMntGroup::DOCAL_ALL);
    long long const before = allocCount();
    for (auto _ : state) {
        frame.data[0] = static_cast<unsigned char>(frame.data[0] + 1);
        TMntGroup* group = setup.groups.value(formatCANidWithDrctAndChannelAndType(frame), nullptr);
        group->retvData(frame);
        group->tryCalResult(TMntGroup::DOCAL_ALL);
    }
    state.counters["allocs"] = benchmark::Counter(double(allocCount() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MntFrame)->Arg(1)->Arg(8)->Arg(32);

// One switch (byte 0) and 16 targets, four per switch value 0..3, each an
// 8-bit field of bytes 1..4; the frame's switch runs through 0..3. Arg 0: the
// same 16 fields as plain signals (the bare codec); arg 1: multiplexed.
constexpr int MuxTargets = 16;

void placeTarget(TCANdataDetail& signal, int i)
{
    signal.setName(QStringLiteral("T%1").arg(i));
    signal.setBytePos(1 + i % 4);
    signal.setLen(8);
    signal.setLsb(0.5);
    signal.setOffset(-10.0);
}

void BM_MntMultiplexed(benchmark::State& state)
{
    bool const multiplexed = state.range(0) != 0;
    TCANdataID message(MsgId, true, QStringLiteral("MUX"));
    TCANdataDetail switchSignal;
    switchSignal.setName(QStringLiteral("SW"));
    switchSignal.setLen(8);
    TValueSink sinks[MuxTargets];
    std::vector<std::unique_ptr<TMntDetail>> items;
    TMntGroupHash groups;
    for (int i = 0; i < MuxTargets; ++i) {
        TCANdataDetail signal;
        placeTarget(signal, i);
        if (multiplexed) {
            signal.setDataDetailType(NS_UTLib::DDT_TARGET);
            signal.freshMultiplexerNswitchValueCalInformation(switchSignal);
            signal.setMswCondition(QList<QPair<int, int>>{{i / 4, i / 4}});
        }
        items.emplace_back(new TMntDetail_normal(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
        items.back()->setMntVal(&sinks[i]);
        items.back()->setupMntGroup(groups, true);
    }
    unsigned char const bytes[8] = {0, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    NS_Pandrel::TBscanRawpack frame = frameOf(MsgId, bytes);
    TMntGroup* group = groups.value(formatCANidWithDrctAndChannelAndType(frame));
    group->retvData(frame);
    group->tryCalResult(TMntGroup::DOCAL_ALL);
    long long const before = allocCount();
    for (auto _ : state) {
        frame.data[0] = static_cast<unsigned char>((frame.data[0] + 1) & 3);
        group->retvData(frame);
        group->tryCalResult(TMntGroup::DOCAL_ALL);
    }
    state.counters["allocs"] = benchmark::Counter(double(allocCount() - before) / double(state.iterations()));
    state.counters["ns_per_target"] = benchmark::Counter(double(state.iterations()) * MuxTargets,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations());
    TMntGroup::clearMntGroup(groups);
}
BENCHMARK(BM_MntMultiplexed)->ArgName("multiplexed")->Arg(0)->Arg(1);

// One 1785-byte message: announcement and 255 data packets, 8 items.
void BM_MntReassembly(benchmark::State& state)
{
    unsigned int const cm = 0x18ECFF00u;
    unsigned int const dt = 0x18EBFF00u;
    unsigned int const pgn = 0xFEE3u;
    TCANdataID message(N_j1939::TPDUnit::formatToCANid(6, pgn, 0xFF, 0), true, QStringLiteral("Long"));
    TValueSink sinks[8];
    std::vector<std::unique_ptr<TMntDetail>> items;
    TMntGroupHash groups;
    for (int i = 0; i < 8; ++i) {
        TCANdataDetail signal;
        signal.setBytePos(i * 200);
        signal.setLen(16);
        items.emplace_back(new TMntDetail_j1939_mul(&signal, &message, cm, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
        items.back()->setMntVal(&sinks[i]);
        items.back()->setupMntGroup(groups, true);
    }
    unsigned char const announce[8] = {0x20, 1785 & 0xFF, 1785 >> 8, 255, 0xFF, pgn & 0xFF, pgn >> 8, 0};
    std::vector<NS_Pandrel::TBscanRawpack> frames;
    frames.push_back(frameOf(cm, announce));
    for (int seq = 1; seq <= 255; ++seq) {
        unsigned char data[8] = {static_cast<unsigned char>(seq), 1, 2, 3, 4, 5, 6, 7};
        frames.push_back(frameOf(dt, data));
    }
    auto run = [&] {
        for (NS_Pandrel::TBscanRawpack const& frame : frames)
            groups.value(formatCANidWithDrctAndChannelAndType(frame), nullptr)->retvData(frame);
    };
    run();
    long long const before = allocCount();
    for (auto _ : state)
        run();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocCount() - before) / double(state.iterations() * frames.size()));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 1785);
    TMntGroup::clearMntGroup(groups);
}
BENCHMARK(BM_MntReassembly);

// canmatrix decoding a frame of the DBC's one message, timed inside its own
// interpreter: argv[3] is the frame's first byte, which runs on masked by
// argv[4] from decode to decode.
char const* const canmatrixScript = R"PY(
import sys, time
import canmatrix.formats
db = canmatrix.formats.loadp_flat(sys.argv[1])
frame = db.frames[0]
data = bytearray([int(sys.argv[3]), 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88])
mask = int(sys.argv[4])
n = int(sys.argv[2])
frame.decode(data)
t = time.perf_counter()
for i in range(n):
    data[0] = (data[0] + 1) & mask
    frame.decode(data)
print((time.perf_counter() - t) / n)
)PY";

void canmatrixDecode(benchmark::State& state, QByteArray const& dbc, int firstByte, int mask)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("bench.dbc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(dbc) != dbc.size()) {
        state.SkipWithError("cannot write the DBC");
        return;
    }
    file.close();
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(canmatrixScript), path, QStringLiteral("20000"),
                      QString::number(firstByte), QString::number(mask)});
        if (!python.waitForFinished(-1) || python.exitCode() != 0) {
            state.SkipWithError("canmatrix (python3-canmatrix) did not run");
            return;
        }
        state.SetIterationTime(QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble());
    }
    state.SetItemsProcessed(state.iterations());
}

// The same message and frame as BM_MntFrame.
void BM_CanmatrixDecode(benchmark::State& state)
{
    int const n = int(state.range(0));
    QByteArray dbc = "VERSION \"\"\n\nBU_: ECU\n\nBO_ " + QByteArray::number(MsgId | 0x80000000u) + " EEC1: 8 ECU\n";
    for (int i = 0; i < n; ++i) {
        TCANdataDetail signal;
        placeSignal(signal, i, n);
        dbc += " SG_ S" + QByteArray::number(i) + " : " +
               QByteArray::number(signal.getBytePos() * 8 + signal.getBitPos()) + "|" +
               QByteArray::number(signal.getLen()) + "@1+ (0.5,-10) [0|0] \"\" ECU\n";
    }
    canmatrixDecode(state, dbc, 0x11, 0xFF);
}
BENCHMARK(BM_CanmatrixDecode)->Arg(1)->Arg(8)->Arg(32)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// The multiplexed message of BM_MntMultiplexed, its switch running through
// 0..3 the same way.
void BM_CanmatrixDecodeMultiplexed(benchmark::State& state)
{
    QByteArray dbc = "VERSION \"\"\n\nBU_: ECU\n\nBO_ " + QByteArray::number(MsgId | 0x80000000u) +
                     " MUX: 8 ECU\n SG_ SW M : 0|8@1+ (1,0) [0|0] \"\" ECU\n";
    for (int i = 0; i < MuxTargets; ++i)
        dbc += " SG_ T" + QByteArray::number(i) + " m" + QByteArray::number(i / 4) + " : " +
               QByteArray::number(8 * (1 + i % 4)) + "|8@1+ (0.5,-10) [0|0] \"\" ECU\n";
    canmatrixDecode(state, dbc, 0, 3);
}
BENCHMARK(BM_CanmatrixDecodeMultiplexed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
