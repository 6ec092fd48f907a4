// Frames per second for the per-frame work on the frame record: building one
// on the receive path (and copying it once, as into its event) and writing
// it in each log-line form.

#include <pandrel/bscanrawpack.h>

#include <QString>
#include <QTextStream>

#include <benchmark/benchmark.h>

using namespace NS_Pandrel;

namespace {

// A fixed extended frame whose eight data bytes run 0x00, 0x11, … 0x77 (0x11 × i for i = 0..7).
TBscanRawpack sample()
{
    TBscanRawpack f;
    f.id = 0x18FEF100;
    f.extended = true;
    f.channel = 1;
    f.timestamp = 1234567890;
    f.dlc = 8;
    for (int i = 0; i < 8; ++i)
        f.data[i] = quint8(0x11 * i);
    return f;
}

// A fresh record is built every iteration, with a time stamp one higher than the last, so no two
// records are equal.
void BM_BuildRecord(benchmark::State& state)
{
    unsigned char const payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    qint64 time = 0;
    for (auto _ : state) {
        TBscanRawpack f;
        f.id = 0x123;
        f.channel = 1;
        f.timestamp = ++time;
        f.direction = CANMSG_DRCT_RX;
        f.dlc = 8;
        for (int i = 0; i < 8; ++i)
            f.data[i] = payload[i];
        // The single copy stands for the hand-over into an event; passing it to DoNotOptimize
        // keeps the build and the copy from being optimised away.
        TBscanRawpack copy = f;
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildRecord);

void BM_FormatCSV(benchmark::State& state)
{
    TBscanRawpack f = sample();
    QString text;
    QTextStream stream(&text);
    int lines = 0;
    for (auto _ : state) {
        ++f.timestamp;
        f >> stream;
        // Every 4096 lines the stream is flushed into the string, then the string is emptied and
        // the stream rewound, so the buffer stays bounded across iterations.
        if (++lines == 4096) {
            stream.flush();
            text.clear();
            stream.seek(0);
            lines = 0;
        }
    }
    stream.flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatCSV);

void BM_FormatQZT(benchmark::State& state)
{
    TBscanRawpack f = sample();
    qint64 previous = f.timestamp;
    for (auto _ : state) {
        f.timestamp += 250;
        // Each line is formatted against the previous record's time stamp, always 250 earlier
        // here.
        QString line = f.formatToQZTFormat(previous);
        previous = f.timestamp;
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatQZT);

void BM_FormatASC(benchmark::State& state)
{
    TBscanRawpack f = sample();
    for (auto _ : state) {
        f.timestamp += 250;
        QString line = f.formatToASCFormat();
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatASC);

} // namespace

BENCHMARK_MAIN();
