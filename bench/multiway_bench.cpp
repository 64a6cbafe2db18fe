// The best whole split of a twelve-way market at an investment of
// 999,999 in steps of $1: a typical margin, a thin one where the walk
// runs long, none at all, and kept rows.
#include <benchmark/benchmark.h>

#include <vector>

#include "multiway_best.h"

namespace {

// Twelve prices from weights, with the margin taken off: a negative
// margin is an arbitrage of that size.
std::vector<calc::MarketRow> market(double margin, int decimals)
{
    const double weights[] = {9, 7, 6.5, 5, 4.2, 3.3, 3, 2.6, 2, 1.7, 1.2, 0.8};
    double sum = 0;
    for (double w : weights)
        sum += w;
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    std::vector<calc::MarketRow> rows;
    for (double w : weights) {
        calc::MarketRow row;
        row.odds = static_cast<double>(static_cast<long long>(scale / (w / sum * (1 + margin)) + 0.5)) / scale;
        rows.push_back(row);
    }
    return rows;
}

void run(benchmark::State& state, const std::vector<calc::MarketRow>& rows)
{
    const calc::WholeSplitQuery query{rows, 999999, 100};
    calc::WholeSplit result;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = calc::bestWholeSplit(query));
    state.counters["found"] = result.status == calc::WholeSplitStatus::Found ? 1 : 0;
    state.counters["guaranteed"] = result.guaranteed;
}

void BM_TwelveWayTypical(benchmark::State& state) { run(state, market(-0.03, 2)); }
BENCHMARK(BM_TwelveWayTypical)->Unit(benchmark::kMicrosecond);

void BM_TwelveWayThin(benchmark::State& state) { run(state, market(-0.0005, 4)); }
BENCHMARK(BM_TwelveWayThin)->Unit(benchmark::kMicrosecond);

// So thin that rounding to whole dollars eats most of the margin: the
// walk goes through a large share of every level.
void BM_TwelveWayThinnest(benchmark::State& state) { run(state, market(-0.00002, 4)); }
BENCHMARK(BM_TwelveWayThinnest)->Unit(benchmark::kMicrosecond);

void BM_TwelveWayNoArbitrage(benchmark::State& state) { run(state, market(0.02, 2)); }
BENCHMARK(BM_TwelveWayNoArbitrage)->Unit(benchmark::kMicrosecond);

void BM_TwelveWayKeptRows(benchmark::State& state)
{
    std::vector<calc::MarketRow> rows = market(-0.03, 2);
    rows[0].fixed = true;
    rows[0].stake = 200000;
    rows[7].commPercent = 5;
    run(state, rows);
}
BENCHMARK(BM_TwelveWayKeptRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
