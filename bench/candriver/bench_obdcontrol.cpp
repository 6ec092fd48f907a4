// The diagnostic request controller sees every received data frame. Measured:
// traffic that is not for it, with no request held and with busy device
// groups, and a whole multi-frame response taken in.

#include <bexwall/obdcontrol.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/kwpobd.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace NS_CANDriver;
using NS_Pandrel::RObdApppack;
using NS_Pandrel::TBscanRawpack;

namespace {

class TSink : public TCANTransmitter
{
public:
    void transmit(RTrsMsg const& message) override { last = message; }
    RTrsMsg last;
};

class TQuiet : public NS_Pandrel::TObdListener
{
public:
    void notifyObdFinished(qint32, RObdApppack const*) override { ++finished; }
    void notifyObdMessage(QString const&) override {}
    int finished = 0;
};

TBscanRawpack frame(unsigned int id, std::initializer_list<unsigned char> bytes,
                    NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX)
{
    TBscanRawpack f;
    f.id = id;
    f.direction = direction;
    f.data = NS_Pandrel::TCANBytes(bytes);
    f.data.resize(8);
    f.dlc = 8;
    return f;
}

TBscanRawpack echoOf(RTrsMsg const& m)
{
    TBscanRawpack f;
    f.id = m.getID();
    f.extended = m.isExtended();
    f.channel = m.getChannel();
    f.direction = NS_Pandrel::CANMSG_DRCT_TX;
    f.data = NS_Pandrel::TCANBytes(m.rawDataConst(), m.getLength());
    f.dlc = m.getLength();
    return f;
}

// Background traffic while `groups` devices wait for their answers.
void BM_ForeignFrames(benchmark::State& state)
{
    TSink sink;
    TObdControl control(&sink);
    TQuiet listener;
    for (int g = 0; g < state.range(0); ++g) {
        RObdApppack pack;
        pack.reqId = 0x7E0 + unsigned(g);
        pack.rspId = 0x7E8 + unsigned(g);
        control.append(pack, &listener);
        control.dataArrived(echoOf(sink.last));
    }
    TBscanRawpack traffic = frame(0x18FEF100, {1, 2, 3, 4, 5, 6, 7, 8});
    traffic.extended = true;
    for (auto _ : state)
        control.dataArrived(traffic);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForeignFrames)->Arg(0)->Arg(1)->Arg(8);

// A request answered with a 4095-byte response: first frame, the own flow
// control and 585 consecutive frames.
void BM_LongResponse(benchmark::State& state)
{
    TSink sink;
    TObdControl control(&sink);
    TQuiet listener;
    QVector<TBscanRawpack> consecutive;
    for (int i = 0; i < 585; ++i)
        consecutive.append(frame(0x7E8, {static_cast<unsigned char>(0x20 | ((i + 1) & 0x0F)), 1, 2, 3, 4, 5, 6, 7}));
    TBscanRawpack const first = frame(0x7E8, {0x1F, 0xFF, 0x62, 0xF1, 0x90, 0, 0, 0});
    RObdApppack pack;
    pack.sid = 0x22;
    pack.data = QByteArray("\xF1\x90", 2);
    for (auto _ : state) {
        control.append(pack, &listener);
        control.dataArrived(echoOf(sink.last));
        control.dataArrived(first);
        control.dataArrived(echoOf(sink.last));
        for (TBscanRawpack const& cf : consecutive)
            control.dataArrived(cf);
    }
    if (listener.finished != int(state.iterations()))
        state.SkipWithError("response not taken");
    state.SetItemsProcessed(state.iterations() * 588);
}
BENCHMARK(BM_LongResponse);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the controller's timer wants an event dispatcher
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
