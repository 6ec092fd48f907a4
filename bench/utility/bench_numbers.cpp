// Reading and writing typed numbers: the numeric types sit under signal
// decoding, formatted numbers under every typed value a view shows.

#include <quillon/fmtval.h>
#include <quillon/numtype.h>

#include <benchmark/benchmark.h>

using namespace NS_GvxClass;

namespace {

// Each argument is one ENumType; the type's instance is looked up once outside the loop, so only
// value() on the raw bytes is timed, and DoNotOptimize on the constant array keeps the read from
// being folded away.
void BM_NumTypeValueFromRaw(benchmark::State& state)
{
    TNumType const* type = TNumType::inst(static_cast<ENumType>(state.range(0)));
    const unsigned char bytes[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x7F};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(type->value(static_cast<void const*>(bytes)));
    }
}
// The eight bytes are as wide as the widest type here, so every listed type reads within the
// array.
BENCHMARK(BM_NumTypeValueFromRaw)->Arg(I8)->Arg(N32)->Arg(I64)->Arg(F32)->Arg(F64);

void BM_NumTypeFill(benchmark::State& state)
{
    TNumType const* type = TNumType::inst(static_cast<ENumType>(state.range(0)));
    unsigned char bytes[8] = {};
    long double x = 123456.75L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        // fill writes into the same buffer on each pass; DoNotOptimize right after keeps the store
        // from being dropped as dead.
        type->fill(bytes, x);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_NumTypeFill)->Arg(I8)->Arg(N32)->Arg(I64)->Arg(F32)->Arg(F64);

void BM_FmtValValue(benchmark::State& state)
{
    // 9007199254740993 is 2^53 + 1, one past the integers a double holds exactly, given as a long
    // double so the I64 value keeps it.
    const TFmtVal value(I64, 9007199254740993.0L);
    for (auto _ : state)
        benchmark::DoNotOptimize(value.value());
}
BENCHMARK(BM_FmtValValue);

void BM_FmtValParse(benchmark::State& state)
{
    // The argument picks the text: a decimal past the 32-bit signed range, a hex literal, or a
    // decimal fraction.
    const QString texts[] = {QStringLiteral("3000000000"), QStringLiteral("0x1A"), QStringLiteral("12.8")};
    const QString& text = texts[state.range(0)];
    TFmtVal value;
    for (auto _ : state)
        benchmark::DoNotOptimize(value.retvInfoFrmText(text));
}
BENCHMARK(BM_FmtValParse)->Arg(0)->Arg(1)->Arg(2);

void BM_FmtValHexText(benchmark::State& state)
{
    // The hex text is parsed once before the loop, so the loop times only formatting the value
    // back to text.
    TFmtVal value(I32, 0);
    value.retvInfoFrmText(QStringLiteral("0x7FFFFFFF"));
    for (auto _ : state)
        benchmark::DoNotOptimize(value.getValText());
}
BENCHMARK(BM_FmtValHexText);

} // namespace

BENCHMARK_MAIN();
