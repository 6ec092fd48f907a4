// J1939 reassembly on the receive path: every transport frame of a
// multi-packet message passes through the reassembler once.

#include <bexwall/j1939transport.h>

#include <pandrel/bscanrawpack.h>

#include <benchmark/benchmark.h>

#include <QVector>

using namespace NS_CANDriver::N_j1939;

namespace {

NS_Pandrel::TBscanRawpack frameOf(unsigned id, std::initializer_list<unsigned char> bytes)
{
    NS_Pandrel::TBscanRawpack f;
    f.id = id;
    f.extended = true;
    f.data = NS_Pandrel::TCANBytes(bytes);
    f.dlc = 8;
    return f;
}

// A whole broadcast of `range(0)` bytes: the announcement and its packets.
void BM_ReassembleBroadcast(benchmark::State& state)
{
    int const size = int(state.range(0));
    int const count = (size + 6) / 7;
    NS_Pandrel::TBscanRawpack const decl =
        frameOf(0x18ECFF10, {0x20, static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                             static_cast<unsigned char>(count), 0xFF, 0xCA, 0xFE, 0x00});
    QVector<NS_Pandrel::TBscanRawpack> packets;
    for (int n = 1; n <= count; ++n)
        packets.append(frameOf(0x18EBFF10, {static_cast<unsigned char>(n), 1, 2, 3, 4, 5, 6, 7}));
    TMulPackRecv recv(0xFECA, 0x18ECFF10, 0, NS_Pandrel::CANMSG_DRCT_RX);
    for (auto _ : state) {
        recv.retvData(decl, nullptr);
        bool done = false;
        for (NS_Pandrel::TBscanRawpack const& p : packets)
            done = recv.retvData(p, nullptr);
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(state.iterations() * (count + 1));
}
BENCHMARK(BM_ReassembleBroadcast)->Arg(20)->Arg(1785);

} // namespace

BENCHMARK_MAIN();
