// The three whole-amount searches at everyday and six-figure stakes, for
// each rounding step, including inputs where every outer stake is looked
// at because no early answer exists.
#include <benchmark/benchmark.h>

#include <string>

#include "best_bet_search.h"
#include "maximise_search.h"
#include "optimise_search.h"
#include "stakes.h"
#include "text_format.h"

namespace {

struct Split {
    double cents1, cents2, whole1, whole2;
};

// The stakes as the window holds them after splitting the investment.
Split split(double o1, double o2, double investment, calc::CommissionLeg leg, double commPercent)
{
    const calc::StakePair p = calc::splitInvestment(o1, o2, investment, leg, commPercent);
    const std::string t1 = calc::formatMoney(p.s1);
    const std::string t2 = calc::formatMoney(p.s2);
    return {std::stod(t1.substr(1)), std::stod(t2.substr(1)), std::stod(calc::stripToWhole(t1)),
        std::stod(calc::stripToWhole(t2))};
}

void stepsAndSizes(benchmark::internal::Benchmark* b)
{
    for (int investment : {100, 10000, 100000, 999999})
        for (int step : {1, 5, 10})
            b->Args({investment, step});
    b->Unit(benchmark::kMicrosecond);
}

void BM_Optimise(benchmark::State& state)
{
    const Split s = split(2.10, 2.05, static_cast<double>(state.range(0)), calc::CommissionLeg::None, 0);
    const calc::OptimiseQuery q{2.10, 2.05, s.cents2, 0, 0, static_cast<double>(state.range(1))};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::optimiseLegStake(q));
}
BENCHMARK(BM_Optimise)->Apply(stepsAndSizes);

void BM_Maximise(benchmark::State& state)
{
    const Split s = split(2.10, 2.05, static_cast<double>(state.range(0)), calc::CommissionLeg::None, 0);
    const calc::MaximiseQuery q{2.05, s.whole1, s.whole2, 0, static_cast<double>(state.range(1))};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::maximiseLegStakes(q));
}
BENCHMARK(BM_Maximise)->Apply(stepsAndSizes);

// Break-even odds of 1.5 against a maximised stake a quarter larger: every
// pair loses more than the last level allows, so every break-even stake is
// visited and the answer is the message.
void BM_MaximiseEveryStake(benchmark::State& state)
{
    const Split s = split(2.10, 2.05, static_cast<double>(state.range(0)), calc::CommissionLeg::None, 0);
    const calc::MaximiseQuery q{1.5, s.whole2 * 1.25, s.whole2, 0, static_cast<double>(state.range(1))};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::maximiseLegStakes(q));
}
BENCHMARK(BM_MaximiseEveryStake)->Apply(stepsAndSizes);

void BM_BestBet(benchmark::State& state)
{
    const Split s = split(2.10, 2.05, static_cast<double>(state.range(0)), calc::CommissionLeg::None, 0);
    const calc::BestBetQuery q{2.10, 2.05, s.whole1, s.whole2, 0, 0, static_cast<double>(state.range(1))};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::findBestWholeStakes(q));
}
BENCHMARK(BM_BestBet)->Apply(stepsAndSizes);

// An arbitrage before commission only: no pair has both profits
// positive, so every leg-1 stake is looked at and the answer is the
// message.
void BM_BestBetNoPair(benchmark::State& state)
{
    const Split s = split(2.05, 2.05, static_cast<double>(state.range(0)), calc::CommissionLeg::Leg1, 10);
    const calc::BestBetQuery q{2.05, 2.05, s.whole1, s.whole2, 0.10, 0, static_cast<double>(state.range(1))};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::findBestWholeStakes(q));
}
BENCHMARK(BM_BestBetNoPair)->Apply(stepsAndSizes);

// A thin margin: valid pairs exist, but none within the first level, so
// the first scan visits every leg-1 stake.
void BM_BestBetThinMargin(benchmark::State& state)
{
    const Split s = split(2.10, 1.95, static_cast<double>(state.range(0)), calc::CommissionLeg::None, 0);
    const calc::BestBetQuery q{2.10, 1.95, s.whole1, s.whole2, 0, 0, static_cast<double>(state.range(1))};
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::findBestWholeStakes(q));
}
BENCHMARK(BM_BestBetThinMargin)->Apply(stepsAndSizes);

} // namespace

BENCHMARK_MAIN();
