// The real-time oscilloscope on the receive path: one application message
// with 8 plotted signals through TOscControl::retvRecv in arrival mode (key
// lookup, the group's evaluation, one stored step), and one period tick over
// 64 groups. The peer is the monitored items' path for the same message: a
// group of 8 monitored items computing from the same bytes. Heap
// allocations are counted per message or tick ("allocs"); none should be
// made.

#include <bexwall/candataid.h>
#include <bexwall/mntdetail.h>
#include <bexwall/osccontrol.h>

#include <gvxclass/oscdata.h>
#include <quillon/xmlio.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloccount.h"
#include "benchmain.h"
#include "valuelog.h"

using namespace NS_CANDriver;

namespace {

constexpr unsigned int kMsgId = 0x0CF00400u;

class TBenchControl : public N_OscRTVal::TOscControl
{
public:
    TPoolPhyvalDetail const* getPoolPhyvalDetail() const override { return nullptr; }
    bool isDevStarted() const override { return true; }
};

// Byte i of the message, factor 0.5, offset -10.
TCANdataDetail signalAt(int i)
{
    TCANdataDetail signal;
    signal.setName(QStringLiteral("S%1").arg(i));
    signal.setBytePos(i);
    signal.setLen(8);
    signal.setLsb(0.5);
    signal.setOffset(-10.0);
    return signal;
}

NS_Pandrel::TAppcanRawpack messageOf(unsigned int id)
{
    NS_Pandrel::TAppcanRawpack message;
    message.id = id;
    message.extended = true;
    message.data = QByteArray::fromHex("1122334455667788");
    message.timestamp = 1;
    return message;
}

void BM_OscArrival(benchmark::State& state)
{
    TBenchControl control;
    TCANdataID message(kMsgId, true, QStringLiteral("EEC1"));
    for (int i = 0; i < 8; ++i) {
        TCANdataDetail const signal = signalAt(i);
        control.appendApvDetail(new TApvDetail(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
    }
    control.initRecv();
    // Two messages in turn, as new ones arrive: the group keeps a shared
    // copy of the last, which writing into it would detach.
    NS_Pandrel::TAppcanRawpack frames[2] = {messageOf(kMsgId), messageOf(kMsgId)};
    frames[1].data[0] = char(0x99);
    control.retvRecv(frames[0]);
    quint64 n = 0;
    long long const before = allocCount();
    for (auto _ : state) {
        NS_Pandrel::TAppcanRawpack& frame = frames[++n & 1];
        frame.timestamp = n * 1000;
        control.retvRecv(frame);
    }
    state.counters["allocs"] = benchmark::Counter(double(allocCount() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
    control.tmntRecv();
}
BENCHMARK(BM_OscArrival);

// The peer: 8 monitored items of the same message computing from a frame.
void BM_MntGroupPeer(benchmark::State& state)
{
    TCANdataID message(kMsgId, true, QStringLiteral("EEC1"));
    TValueSink sinks[8];
    std::vector<std::unique_ptr<TMntDetail>> items;
    TMntGroupHash groups;
    for (int i = 0; i < 8; ++i) {
        TCANdataDetail const signal = signalAt(i);
        items.emplace_back(new TMntDetail_normal(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
        items.back()->setMntVal(&sinks[i]);
        items.back()->setupMntGroup(groups, true);
    }
    NS_Pandrel::TAppcanRawpack frames[2] = {messageOf(kMsgId), messageOf(kMsgId)};
    frames[1].data[0] = char(0x99);
    groups.value(formatCANidWithDrctAndChannelAndType(frames[0]))
        ->notifyFullpackArrived(frames[0], TMntGroup::DOCAL_ALL);
    quint64 n = 0;
    for (auto _ : state) {
        NS_Pandrel::TAppcanRawpack& frame = frames[++n & 1];
        frame.timestamp = n * 1000;
        groups.value(formatCANidWithDrctAndChannelAndType(frame))->notifyFullpackArrived(frame, TMntGroup::DOCAL_ALL);
    }
    state.SetItemsProcessed(state.iterations());
    TMntGroup::clearMntGroup(groups);
}
BENCHMARK(BM_MntGroupPeer);

// One period tick: 64 groups of one item each evaluate their last message.
void BM_OscPeriodTick(benchmark::State& state)
{
    TBenchControl control;
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><option frsh=\"1\" interval=\"5000\"/></doc>"));
    control.load(loader);
    for (int g = 0; g < 64; ++g) {
        TCANdataDetail const signal = signalAt(g % 8);
        control.appendApvDetail(
            new TApvDetail(&signal, kMsgId + g, true, QString(), 0, NS_Pandrel::CANMSG_DRCT_RX, true));
    }
    control.initRecv();
    for (int g = 0; g < 64; ++g)
        control.retvRecv(messageOf(kMsgId + g));
    control.slotTimeout();
    long long const before = allocCount();
    for (auto _ : state)
        control.slotTimeout();
    state.counters["allocs"] = benchmark::Counter(double(allocCount() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 64);
    control.tmntRecv();
}
BENCHMARK(BM_OscPeriodTick);

} // namespace

CANSUITE_BENCHMARK_MAIN()
