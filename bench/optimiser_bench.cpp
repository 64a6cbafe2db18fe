// The three whole-amount searches at everyday and six-figure stakes, for
// each rounding step, including inputs where every outer stake is looked
// at because no early answer exists; then the inputs once found slow or
// refused, named, at stakes of 999,999 and 10,000,000 for each step. The
// label tells the outcome: the pair or stake found, "message" or "too
// large".
#include <benchmark/benchmark.h>

#include <cmath>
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

// ---------------------------------------------------------------------
// Named worst cases. Each takes a size (the investment split as the
// window splits it, or the stakes typed by hand) and a step.

void sizesAndSteps(benchmark::internal::Benchmark* b)
{
    for (int size : {999999, 10000000})
        for (int step : {1, 5, 10})
            b->Args({size, step});
    b->Unit(benchmark::kMicrosecond);
}

std::string outcome(calc::SearchStatus status, double a, double b = -1)
{
    if (status == calc::SearchStatus::TooLarge)
        return "too large";
    if (status == calc::SearchStatus::OddsTooLarge)
        return "odds not searched";
    if (status == calc::SearchStatus::NotFound)
        return "message";
    return b < 0 ? std::to_string(static_cast<long long>(a))
                 : std::to_string(static_cast<long long>(a)) + "," + std::to_string(static_cast<long long>(b));
}

void runBestBet(benchmark::State& state, const calc::BestBetQuery& q)
{
    calc::StakePairResult r{};
    for (auto _ : state)
        benchmark::DoNotOptimize(r = calc::findBestWholeStakes(q));
    state.SetLabel(outcome(r.status, r.first, r.second));
}

void runOptimise(benchmark::State& state, const calc::OptimiseQuery& q)
{
    calc::OptimiseResult r{};
    for (auto _ : state)
        benchmark::DoNotOptimize(r = calc::optimiseLegStake(q));
    state.SetLabel(outcome(r.status, r.stake));
}

void runMaximise(benchmark::State& state, const calc::MaximiseQuery& q)
{
    calc::StakePairResult r{};
    for (auto _ : state)
        benchmark::DoNotOptimize(r = calc::maximiseLegStakes(q));
    state.SetLabel(outcome(r.status, r.first, r.second));
}

double sizeOf(const benchmark::State& state) { return static_cast<double>(state.range(0)); }
double stepOf(const benchmark::State& state) { return static_cast<double>(state.range(1)); }

// Best bet on a price in the thousands against a small one: the literal
// scan ran for 156 ms at $1.
void BM_WorstBestBet_2_5Vs9000(benchmark::State& state)
{
    const Split s = split(2.5, 9000, sizeOf(state), calc::CommissionLeg::None, 0);
    runBestBet(state, {2.5, 9000, s.whole1, s.whole2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_2_5Vs9000)->Apply(sizesAndSteps);

void BM_WorstBestBet_20000Vs101(benchmark::State& state)
{
    const Split s = split(20000, 101, sizeOf(state), calc::CommissionLeg::None, 0);
    runBestBet(state, {20000, 101, s.whole1, s.whole2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_20000Vs101)->Apply(sizesAndSteps);

void BM_WorstBestBet_500Vs20000(benchmark::State& state)
{
    const Split s = split(500, 20000, sizeOf(state), calc::CommissionLeg::None, 0);
    runBestBet(state, {500, 20000, s.whole1, s.whole2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_500Vs20000)->Apply(sizesAndSteps);

// "9000." on both lines: refused as too large, though the even pair is
// found at the first level.
void BM_WorstBestBet_9000BothLines(benchmark::State& state)
{
    const Split s = split(9000, 9000, sizeOf(state), calc::CommissionLeg::None, 0);
    runBestBet(state, {9000, 9000, s.whole1, s.whole2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_9000BothLines)->Apply(sizesAndSteps);

// Stakes typed by hand, a cent and a dollar under the size, on 3 and
// 147.5724: 116 ms at the limit.
void BM_WorstBestBet_ByHand3Vs147_5724(benchmark::State& state)
{
    const double K1 = std::trunc(sizeOf(state) - 0.01), K2 = sizeOf(state) - 1;
    runBestBet(state, {3, 147.5724, K1, K2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_ByHand3Vs147_5724)->Apply(sizesAndSteps);

// Found by the hunt: skewed prices with stakes typed near the limit.
void BM_WorstBestBet_Hunt1_000139Vs7425(benchmark::State& state)
{
    const double K1 = std::round(sizeOf(state) * 0.8663894), K2 = std::round(sizeOf(state) * 0.0001166);
    runBestBet(state, {1.000139, 7425.7395, K1, K2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_Hunt1_000139Vs7425)->Apply(sizesAndSteps);

void BM_WorstBestBet_Hunt2_8Vs3_02ByHand(benchmark::State& state)
{
    const double K1 = sizeOf(state) - 919, K2 = sizeOf(state) - 322;
    runBestBet(state, {2.8, 3.02, K1, K2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_Hunt2_8Vs3_02ByHand)->Apply(sizesAndSteps);

// Found by the hunt: prices in the tens of thousands on both legs, where
// the pairs close to even are few and far between.
void BM_WorstBestBet_Hunt89155Vs40955ByHand(benchmark::State& state)
{
    const double K1 = std::round(sizeOf(state) * 0.455936), K2 = std::round(sizeOf(state) * 0.992515);
    runBestBet(state, {89155, 40955.5788, K1, K2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_Hunt89155Vs40955ByHand)->Apply(sizesAndSteps);

// Found by the hunt: 1.8 and 2.25 break exactly even, so no pair has both
// profits positive, yet no block of stakes can be ruled out as a whole.
void BM_WorstBestBet_Hunt1_8Vs2_25ByHand(benchmark::State& state)
{
    const double K1 = std::round(sizeOf(state) * 0.3880534), K2 = std::round(sizeOf(state) * 0.3104427);
    runBestBet(state, {1.8, 2.25, K1, K2, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstBestBet_Hunt1_8Vs2_25ByHand)->Apply(sizesAndSteps);

// Searched odds "1." against kept "100.", kept stake 7 % of the size
// ($70,000 at a million): refused as too large.
void BM_WorstOptimise_1Vs100(benchmark::State& state)
{
    runOptimise(state, {1.0, 100, std::round(sizeOf(state) * 7) / 100, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_1Vs100)->Apply(sizesAndSteps);

// 1.0001 against 1000, kept stake 95 % of the size: refused.
void BM_WorstOptimise_1_0001Vs1000(benchmark::State& state)
{
    runOptimise(state, {1.0001, 1000, sizeOf(state) * 0.95, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_1_0001Vs1000)->Apply(sizesAndSteps);

// Stakes typed by hand, searched odds below 1: 12 to 32 ms.
void BM_WorstOptimise_ByHand0_5Vs6_666(benchmark::State& state)
{
    runOptimise(state, {0.5, 6.666, sizeOf(state), 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_ByHand0_5Vs6_666)->Apply(sizesAndSteps);

// Pasted prices once found slow or refused, kept stake 2.78 under the
// size. "100000000." against "1.000000004" with 150 % on
// the kept leg took 1.66 s in the window; the same prices with both
// commissions set (30 %, and 150 % on the kept leg) ran for over 55 s at
// the limit; "1.000000001" against "999999917.26" answered "too large".
// Prices beyond a million are now not searched (and 150 % is refused
// before any search), so these end at once; the same shapes within the
// million are searched.
void BM_WorstOptimise_Pasted1_000000004Vs100000000(benchmark::State& state)
{
    runOptimise(state, {1.000000004, 100000000, sizeOf(state) - 2.78, 0, 0.9999, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_Pasted1_000000004Vs100000000)->Apply(sizesAndSteps);

void BM_WorstOptimise_Pasted1_000000004Vs999999_99(benchmark::State& state)
{
    runOptimise(state, {1.000000004, 999999.99, sizeOf(state) - 2.78, 0, 0.9999, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_Pasted1_000000004Vs999999_99)->Apply(sizesAndSteps);

void BM_WorstOptimise_PastedBothCommissions(benchmark::State& state)
{
    runOptimise(state, {1.0000000040000001, 250017582.78, sizeOf(state) - 2.78, 0.3, 0.9999, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_PastedBothCommissions)->Apply(sizesAndSteps);

void BM_WorstOptimise_PastedBothCommissionsWithinAMillion(benchmark::State& state)
{
    runOptimise(state, {1.0000000040000001, 250017.58278, sizeOf(state) - 2.78, 0.3, 0.9999, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_PastedBothCommissionsWithinAMillion)->Apply(sizesAndSteps);

void BM_WorstOptimise_Pasted1_000000001Vs999999917_26(benchmark::State& state)
{
    runOptimise(state, {1.000000001, 999999917.26, sizeOf(state) - 2.78, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_Pasted1_000000001Vs999999917_26)->Apply(sizesAndSteps);

void BM_WorstOptimise_Pasted1_000000001Vs999999_26(benchmark::State& state)
{
    runOptimise(state, {1.000000001, 999999.26, sizeOf(state) - 2.78, 0, 0, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_Pasted1_000000001Vs999999_26)->Apply(sizesAndSteps);

// Found by the hunt: a pasted price far below 1 against a large kept
// return. The gap falls by about one ulp a step and never levels off, so
// the walk stepped through every stake (no end in minutes at $2,123,212).
void BM_WorstOptimise_HuntPasted0_000058Vs814723_52(benchmark::State& state)
{
    runOptimise(state, {0.000058030455306112994, 814723.52, std::round(sizeOf(state) * 21.2321232) / 100, 0, 0,
        stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_HuntPasted0_000058Vs814723_52)->Apply(sizesAndSteps);

// 99.99 % commission on the searched leg of odds 3: adjusted odds a hair
// above 1. (At 150 % this case was the adjusted odds of 0; commissions of
// 100 % or more are now refused before any search.)
void BM_WorstOptimise_Commission9999(benchmark::State& state)
{
    const Split s = split(3, 2.05, sizeOf(state), calc::CommissionLeg::None, 0);
    runOptimise(state, {3, 2.05, s.cents2, 0.9999, 0, stepOf(state)});
}
BENCHMARK(BM_WorstOptimise_Commission9999)->Apply(sizesAndSteps);

// 99.99 % commission on the break-even leg, split with it (150 % took 16
// to 19 ms).
void BM_WorstMaximise_Commission9999(benchmark::State& state)
{
    const Split s = split(2.10, 2.05, sizeOf(state), calc::CommissionLeg::Leg2, 99.99);
    runMaximise(state, {2.05, s.whole1, s.whole2, 0.9999, stepOf(state)});
}
BENCHMARK(BM_WorstMaximise_Commission9999)->Apply(sizesAndSteps);

} // namespace

BENCHMARK_MAIN();
