// The arithmetic of one keystroke on an odds line.
#include <benchmark/benchmark.h>

#include "odds.h"
#include "text_format.h"

namespace {

void BM_ConvertEverydayDecimal(benchmark::State& state)
{
    for (auto _ : state) {
        // Parsed inside the loop, so that the step from text to number is timed together with the
        // three conversions that use x. DoNotOptimize keeps the unused results from being
        // optimised away.
        const double x = calc::parseFloat("2.05");
        benchmark::DoNotOptimize(calc::formatOdds2(calc::decimalToAmerican(x)));
        benchmark::DoNotOptimize(calc::formatFraction(calc::decimalToFraction(x)));
        benchmark::DoNotOptimize(calc::layHint(x));
    }
}
BENCHMARK(BM_ConvertEverydayDecimal);

// No fraction fits: all 100 passes of 5,050 candidates.
void BM_DecimalToFractionNoMatch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::decimalToFraction(60.5));
}
BENCHMARK(BM_DecimalToFractionNoMatch)->Unit(benchmark::kMicrosecond);

void BM_FormatMoney(benchmark::State& state)
{
    // Set once, outside the loop, so that only the formatting is timed.
    double x = 49.397590361445786;
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::formatMoney(x));
}
BENCHMARK(BM_FormatMoney);

} // namespace

BENCHMARK_MAIN();
