// The market engine on the markets a bettor meets: a matched bet, a back
// and lay arbitrage of one selection, a three-way market with a lay, and
// and the slowest markets the hunt (market_hunt) has found.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "market/lines.h"
#include "market/market_split.h"
#include "market/whole_stakes.h"

namespace {

using namespace calc;

struct BetText {
    int outcome;
    bool lay;
    const char* price;
    const char* comm;
    bool kept;
    BetKind kind;
    int64_t stake;
};

Market market(int outcomes, const std::vector<BetText>& texts)
{
    Market m{outcomes, {}};
    for (const BetText& t : texts) {
        Bet bet;
        bet.outcome = t.outcome;
        bet.side = t.lay ? BetSide::Lay : BetSide::Back;
        bet.price = exactDecimal(t.price);
        bet.commPercent = exactDecimal(t.comm);
        bet.kept = t.kept;
        bet.kind = t.kind;
        bet.stakeCents = t.stake;
        m.bets.push_back(bet);
    }
    return m;
}

const Market kMatchedBet = market(2, {{0, false, "6.0", "0", true, BetKind::FreeBet, 1000}, {0, true, "6.2", "2", false, BetKind::Money, 0}});
const Market kBackLay = market(2, {{0, false, "3.4", "0", false, BetKind::Money, 0}, {0, true, "3.2", "2", false, BetKind::Money, 0}});
const Market kThreeWayLay = market(3, {{0, false, "2.60", "0", false, BetKind::Money, 0}, {1, false, "3.60", "0", false, BetKind::Money, 0},
                                          {2, false, "3.40", "0", false, BetKind::Money, 0}, {0, true, "2.30", "2", false, BetKind::Money, 0}});
// market_hunt 30 1: the depth-first search looked at its whole budget of
// splits; the lattice search takes it.
const Market kHuntedMixed = market(6, {{0, false, "14.21", "0", false, BetKind::Money, 0}, {1, false, "11.20", "1", false, BetKind::Money, 0},
                                          {2, false, "4.79", "2", false, BetKind::Money, 0}, {3, false, "9.99", "0", false, BetKind::Money, 0},
                                          {4, false, "4.09", "0", false, BetKind::Money, 0}, {5, false, "3.57", "0", false, BetKind::Money, 0},
                                          {4, true, "4.07", "5", false, BetKind::Money, 0}, {2, false, "4.74", "1", false, BetKind::Money, 0},
                                          {4, true, "4.07", "0", false, BetKind::Money, 0}, {3, false, "10.03", "0", false, BetKind::Money, 0},
                                          {5, true, "3.52", "0", false, BetKind::Money, 0}});

// market_hunt 30 3: the slowest after the lattice search, a back and lay
// arbitrage of both selections, and one where bets alike made equal splits.
const Market kHuntedTwoWay = market(2, {{0, false, "2.00", "0", false, BetKind::Money, 0}, {1, false, "2.04", "4", false, BetKind::Money, 0},
                                           {0, true, "1.96", "4", false, BetKind::Money, 0}, {1, true, "1.98", "0", false, BetKind::Money, 0},
                                           {0, false, "2.03", "0", false, BetKind::Money, 0}, {0, true, "2.00", "0", false, BetKind::Money, 0},
                                           {1, false, "2.02", "4", false, BetKind::Money, 0}});
const Market kHuntedAlike = market(2, {{0, false, "1.80", "0", false, BetKind::Money, 0}, {1, false, "2.33", "0", false, BetKind::Money, 0},
                                         {0, false, "1.78", "0", false, BetKind::Money, 0}, {1, false, "2.29", "0", false, BetKind::Money, 0},
                                         {1, true, "2.25", "0", false, BetKind::Money, 0}, {1, true, "2.28", "0", false, BetKind::Money, 0},
                                         {1, true, "2.25", "0", false, BetKind::Money, 0}, {0, true, "1.76", "0", false, BetKind::Money, 0},
                                         {0, true, "1.77", "3", false, BetKind::Money, 0}, {0, true, "1.76", "0", false, BetKind::Money, 0},
                                         {1, false, "2.30", "0", false, BetKind::Money, 0}, {1, true, "2.29", "0", false, BetKind::Money, 0}});

// market_hunt 30 3: two back and lay arbitrages beside backs of every
// outcome; the lattice search holds too many points and the depth-first
// search gives up at $999,999.
const Market kHuntedPairs = market(6, {{0, false, "6.04", "3", false, BetKind::Money, 0}, {1, false, "5.73", "1", false, BetKind::Money, 0},
                                         {2, false, "16.03", "0", false, BetKind::Money, 0}, {3, false, "12.49", "4", false, BetKind::Money, 0},
                                         {4, false, "2.34", "4", false, BetKind::Money, 0}, {5, false, "12.02", "0", false, BetKind::Money, 0},
                                         {3, true, "12.41", "0", false, BetKind::Money, 0}, {1, true, "5.62", "0", false, BetKind::Money, 0},
                                         {5, false, "12.13", "0", false, BetKind::Money, 0}, {3, false, "12.72", "0", false, BetKind::Money, 0},
                                         {0, false, "6.06", "5", false, BetKind::Money, 0}});

// market_hunt 30 3 and 30 7: two or three back and lay arbitrages beside
// backs of every outcome, where the search gave up at $10M.
const Market kHuntedArbitrages = market(5, {{0, false, "4.02", "3", false, BetKind::Money, 0}, {1, false, "7.61", "0", false, BetKind::Money, 0},
                                               {2, false, "4.88", "0", false, BetKind::Money, 0}, {3, false, "4.68", "3", false, BetKind::Money, 0},
                                               {4, false, "5.22", "0", false, BetKind::Money, 0}, {3, true, "4.62", "0", false, BetKind::Money, 0},
                                               {2, true, "4.88", "0", false, BetKind::Money, 0}, {0, false, "3.94", "0", false, BetKind::Money, 0},
                                               {1, true, "7.37", "0", false, BetKind::Money, 0}, {0, true, "3.92", "0", false, BetKind::Money, 0},
                                               {3, false, "4.64", "0", false, BetKind::Money, 0}, {2, true, "4.78", "0", false, BetKind::Money, 0}});
const Market kHuntedThreeWay = market(3, {{0, false, "3.44", "1", false, BetKind::Money, 0}, {1, false, "2.40", "0", false, BetKind::Money, 0},
                                             {2, false, "3.44", "0", false, BetKind::Money, 0}, {1, true, "2.40", "0", false, BetKind::Money, 0},
                                             {1, false, "2.41", "5", false, BetKind::Money, 0}, {1, true, "2.40", "0", false, BetKind::Money, 0},
                                             {2, false, "3.43", "0", false, BetKind::Money, 0}, {0, false, "3.50", "0", false, BetKind::Money, 0},
                                             {2, true, "3.36", "0", false, BetKind::Money, 0}, {2, false, "3.43", "0", false, BetKind::Money, 0},
                                             {0, true, "3.44", "0", false, BetKind::Money, 0}});
// market_hunt 30 7, after: four back and lay pairs that together make
// nothing beside backs of every outcome, each way of them searched.
const Market kHuntedWasteful = market(6, {{0, false, "4.99", "2", false, BetKind::Money, 0}, {1, false, "23.11", "0", false, BetKind::Money, 0},
                                             {2, false, "5.12", "0", false, BetKind::Money, 0}, {3, false, "5.59", "5", false, BetKind::Money, 0},
                                             {4, false, "6.24", "0", false, BetKind::Money, 0}, {5, false, "4.56", "5", false, BetKind::Money, 0},
                                             {4, true, "6.15", "0", false, BetKind::Money, 0}, {2, true, "5.12", "0", false, BetKind::Money, 0},
                                             {3, true, "5.43", "0", false, BetKind::Money, 0}, {5, true, "4.56", "0", false, BetKind::Money, 0},
                                             {0, true, "4.98", "1", false, BetKind::Money, 0}, {3, true, "5.53", "5", false, BetKind::Money, 0}});

// Rows of lines on one match, priced in hundredths, over their score classes.
Market lineMarket(const std::vector<const char*>& texts, const std::vector<long>& prices)
{
    std::vector<Line> lines;
    for (const char* text : texts)
        lines.push_back(readLine(text));
    const ScoreClasses classes = classifyScores(lines);
    Market m{static_cast<int>(classes.names.size()), {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        Bet bet;
        bet.price = Exact(prices[i], 100);
        bet.price.canonicalize();
        bet.settlements = classes.settlements[i];
        m.bets.push_back(bet);
    }
    return m;
}

// market_hunt 30 6 lines: the slowest line market at $10M.
const Market kHuntedLines = lineMarket({"away", "home -0.25", "home 0", "away +1.5", "home 0", "under 2.25", "home 0", "home -0.75", "home 0",
                                           "over 2.25", "away +0.75"},
    {402, 190, 341, 200, 236, 425, 410, 194, 228, 330, 424});
// market_hunt 30 6 lines: long runs of splits of one level and one money
// (the search gave up at $10M); and both sides of a draw no bet, where the
// draw makes nothing whatever the stakes.
const Market kHuntedLineRuns = lineMarket({"away +0.25", "home -1.5", "12", "under 2.5", "over 2.75", "X2"}, {152, 222, 148, 399, 196, 346});
const Market kHuntedDrawNoBet = lineMarket({"away 0", "home 0"}, {166, 413});

const Market* const kMarkets[] = {&kMatchedBet, &kBackLay, &kThreeWayLay, &kHuntedMixed, &kHuntedTwoWay, &kHuntedAlike, &kHuntedLines,
    &kHuntedPairs, &kHuntedArbitrages, &kHuntedThreeWay, &kHuntedLineRuns, &kHuntedDrawNoBet, &kHuntedWasteful};
const char* const kNames[] = {"matched bet", "back and lay", "three-way and lay", "hunted mixed", "hunted two-way", "hunted alike",
    "hunted lines", "hunted pairs", "hunted arbitrages", "hunted three-way", "hunted line runs", "hunted draw no bet",
    "hunted wasteful pairs"};

void split(benchmark::State& state)
{
    const Market& m = *kMarkets[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(splitBets(m, Exact(99'999'900)));
}
BENCHMARK(split)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Investment $999,999 or $10,000,000, in $1 steps.
void wholeStakes(benchmark::State& state)
{
    const Market& m = *kMarkets[state.range(0)];
    const int64_t investment = state.range(1);
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(bestWholeStakes({&m, investment, 100}));
}
BENCHMARK(wholeStakes)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {99'999'900, 1'000'000'000}})->Unit(benchmark::kMillisecond);

// Twelve back bets, one on each outcome, an arbitrage of about 2 %.
Market twelveWay()
{
    const char* prices[] = {"9.5", "12", "13", "17", "20", "25", "28", "33", "42", "50", "70", "105"};
    std::vector<BetText> bets;
    for (int i = 0; i < 12; ++i)
        bets.push_back({i, false, prices[i], "0", false, BetKind::Money, 0});
    return market(12, bets);
}
const Market kTwelveWay = twelveWay();

// The best five, at $999,999 in $1 steps.
void alternatives(benchmark::State& state)
{
    const Market* markets[] = {&kMatchedBet, &kBackLay, &kThreeWayLay, &kTwelveWay};
    const char* names[] = {"matched bet", "back and lay", "three-way and lay", "twelve-way"};
    const Market& m = *markets[state.range(0)];
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(bestWholeAlternatives({&m, 99'999'900, 100}, 5));
}
BENCHMARK(alternatives)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The least stakes for a target of $500, in cents.
void target(benchmark::State& state)
{
    const Market& m = state.range(0) ? kThreeWayLay : kTwelveWay;
    state.SetLabel(state.range(0) ? "three-way and lay" : "twelve-way");
    for (auto _ : state)
        benchmark::DoNotOptimize(stakesForTarget(m, 50000, 1));
}
BENCHMARK(target)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Twelve rows of lines, as the window reads them on every keystroke.
void classifyTwelveLines(benchmark::State& state)
{
    std::vector<Line> lines;
    for (const char* text : {"home -0.25", "away +0.25", "home -1.75", "away +2.5", "over 2.75", "under 2.75", "over 4.5", "under 0.5",
             "1X", "X2", "draw (home -1)", "home -3 (3-way)"})
        lines.push_back(readLine(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(classifyScores(lines));
}
BENCHMARK(classifyTwelveLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
