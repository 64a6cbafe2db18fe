// The arithmetic of one keystroke on an odds line.
#include <benchmark/benchmark.h>

#include "odds.h"
#include "text_format.h"

namespace {

void BM_ConvertEverydayDecimal(benchmark::State& state)
{
    for (auto _ : state) {
        const double x = calc::ParseFloat("2.05");
        benchmark::DoNotOptimize(calc::FormatOdds2(calc::DecimalToAmerican(x)));
        benchmark::DoNotOptimize(calc::FormatFraction(calc::DecimalToFraction(x)));
        benchmark::DoNotOptimize(calc::LayHint(x));
    }
}
BENCHMARK(BM_ConvertEverydayDecimal);

// No fraction fits: all 100 passes of 5,050 candidates.
void BM_DecimalToFractionNoMatch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::DecimalToFraction(60.5));
}
BENCHMARK(BM_DecimalToFractionNoMatch)->Unit(benchmark::kMicrosecond);

void BM_FormatMoney(benchmark::State& state)
{
    double x = 49.397590361445786;
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::FormatMoney(x));
}
BENCHMARK(BM_FormatMoney);

} // namespace

BENCHMARK_MAIN();
