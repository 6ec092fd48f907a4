// Per-frame look-ups of the CAN database document on a 2,000-message
// database: the message of a frame by identifier, the message of a J1939
// frame (a TP.CM announcement and a plain frame) and the cached parameter
// group of a reassembled transfer. None of them allocates.

#include <bexwall/poolphyval.h>

#include <benchmark/benchmark.h>

using namespace NS_CANDriver;
using N_j1939::TPDUnit;

namespace {

constexpr int kMessages = 2000;

// 1,000 standard messages and 1,000 J1939 messages (PDU2 PGNs 0xF000 up,
// priority 6, source 0), each with four signals.
TPoolPhyvalDetail* build()
{
    auto* db = new TPoolPhyvalDetail;
    for (int i = 0; i < kMessages / 2; ++i) {
        auto* plain = new TCANdataID(unsigned(i), false, QStringLiteral("std%1").arg(i));
        auto* j1939 = new TCANdataID(TPDUnit::formatToCANid(6, 0xF000u + unsigned(i), 0xFF, 0), true,
                                     QStringLiteral("pgn%1").arg(i));
        j1939->setIDType(CANID_J1939);
        for (TCANdataID* m : {plain, j1939})
            for (int s = 0; s < 4; ++s) {
                auto* signal = new TCANdataDetail;
                signal->setBytePos(s * 2);
                signal->setLen(16);
                m->insert(signal);
            }
        db->insert(plain);
        db->insert(j1939);
    }
    return db;
}

TPoolPhyvalDetail const& db()
{
    static TPoolPhyvalDetail const* const instance = build();
    return *instance;
}

void BM_FindByCANid(benchmark::State& state)
{
    TPoolPhyvalDetail const& d = db();
    unsigned id = 0;
    for (auto _ : state) {
        id = (id + 7) % (kMessages / 2);
        benchmark::DoNotOptimize(d.findByCANid(id, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindByCANid);

void BM_FindJ1939Announcement(benchmark::State& state)
{
    TPoolPhyvalDetail const& d = db();
    QVector<unsigned char> data{0x20, 14, 0, 2, 0xFF, 0x00, 0xF0, 0x00};
    unsigned const id = TPDUnit::formatToCANid(6, 0xEC00, 0xFF, 0);
    unsigned n = 0;
    for (auto _ : state) {
        n = (n + 7) % (kMessages / 2);
        data[5] = static_cast<unsigned char>(n);
        data[6] = static_cast<unsigned char>(0xF0 + (n >> 8));
        benchmark::DoNotOptimize(d.findJ1939MulByCANid(id, data));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindJ1939Announcement);

void BM_FindJ1939Plain(benchmark::State& state)
{
    TPoolPhyvalDetail const& d = db();
    QVector<unsigned char> const data(8, 0);
    unsigned n = 0;
    for (auto _ : state) {
        n = (n + 7) % (kMessages / 2);
        benchmark::DoNotOptimize(d.findJ1939MulByCANid(TPDUnit::formatToCANid(6, 0xF000u + n, 0xFF, 0), data));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindJ1939Plain);

void BM_UnitCached(benchmark::State& state)
{
    TPoolPhyvalDetail const& d = db();
    unsigned const transport = TPDUnit::formatToCANid(6, 0xEB00, 0xFF, 0);
    for (unsigned n = 0; n < kMessages / 2; ++n)
        d.unifyFindPDUnitByPGNAndMulpackID(0xF000u + n, transport); // fill the cache
    unsigned n = 0;
    for (auto _ : state) {
        n = (n + 7) % (kMessages / 2);
        benchmark::DoNotOptimize(d.unifyFindPDUnitByPGNAndMulpackID(0xF000u + n, transport));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnitCached);

} // namespace

BENCHMARK_MAIN();
