// The market engine on the markets a bettor meets: a matched bet, a back
// and lay arbitrage of one selection, a three-way market with a lay, and
// and the slowest markets the hunt (market_hunt) has found.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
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

// A market paid as bookmakers round, as market_hunt prints it: B or L, the
// outcome, @ the price, / the commission in percent.
Market paidMarket(const char* text)
{
    Market m;
    m.paidRounding = true;
    std::istringstream in(text);
    std::string bet;
    while (in >> bet) {
        int outcome = 0, comm = 0;
        char price[16] = {};
        std::sscanf(bet.c_str() + 1, "%d@%15[0-9.]/%d", &outcome, price, &comm);
        m.bets.push_back({});
        Bet& b = m.bets.back();
        b.outcome = outcome;
        b.side = bet[0] == 'L' ? BetSide::Lay : BetSide::Back;
        b.price = exactDecimal(price);
        b.commPercent = comm;
        m.outcomeCount = std::max(m.outcomeCount, outcome + 1);
    }
    return m;
}

// market_hunt 30 <seed> paid: the slowest paid markets the depth-first
// search met (it gave up on the first four), and the slowest since.
const struct {
    const char* name;
    Market market;
} kPaid[] = {
    {"twin backs, a lay at the back's price",
        paidMarket("B0@17.30/0 B1@8.59/4 B2@6.89/4 B3@9.57/0 B4@4.57/0 B5@4.49/1 B6@7.67/0 B1@8.59/0 B1@8.61/0 L0@17.30/0")},
    {"two lays at backs' prices", paidMarket("B0@28.32/0 B1@4.34/0 B2@3.16/3 B3@6.86/2 B4@6.43/4 B5@9.30/4 L5@9.28/0 L0@28.32/0")},
    {"twelve bets, five outcomes", paidMarket("B0@14.24/0 B1@2.47/0 B2@22.40/4 B3@3.40/0 B4@5.75/0 B4@5.82/0 B0@14.48/2 L4@5.70/0 "
                                              "L0@14.07/0 B2@22.52/4 L1@2.42/0 L3@3.36/3")},
    {"two-way, backs and lays with commission", paidMarket("B0@2.37/3 B1@1.76/0 L1@1.73/3 L0@2.33/4 B0@2.38/5 B0@2.40/0 L0@2.35/0 "
                                                           "B1@1.74/0 B1@1.73/0 B0@2.37/4 L1@1.70/2 L0@2.33/0")},
    {"backs alike with and without commission", paidMarket("B0@30.72/0 B1@2.20/0 B2@1.96/0 B0@30.80/0 L0@29.93/0 L1@2.18/5 "
                                                           "L0@29.99/0 B2@1.99/0 B1@2.18/4 B2@2.00/1 B2@1.96/0 L2@1.93/0")},
    {"thin margin, many splits at the best level", paidMarket("B0@5.83/5 B1@23.32/0 B2@5.51/0 B3@5.10/4 B4@7.86/0 B5@9.71/0 B6@5.76/3 "
                                                             "B5@9.90/2 L4@7.83/0 L2@5.48/0 L5@9.62/0")},
    {"three lays against twelve bets", paidMarket("B0@11.79/4 B1@4.13/3 B2@4.39/0 B3@10.62/3 B4@9.60/0 B5@4.08/0 B2@4.44/4 B4@9.76/1 "
                                                  "L2@4.32/0 B3@10.78/0 B4@9.79/0 L3@10.47/0")},
    {"back and lay pairs whose best way comes last", paidMarket("B0@24.72/2 B1@3.58/1 B2@3.24/4 B3@2.80/0 B1@3.57/0 B1@3.55/0 "
                                                                "L2@3.18/2 L0@24.41/0 B1@3.53/0 L3@2.71/5 L2@3.18/0 B1@3.53/3")},
    {"points far between below the top", paidMarket("B0@3.95/3 B1@2.98/0 B2@7.58/3 B3@11.19/0 B4@8.96/0 B5@14.63/5 B2@7.53/0 "
                                                    "L2@7.50/0 L3@11.05/0 L0@3.89/0 L4@8.87/0")},
};

// Paid as bookmakers round, at $999,999 or $10,000,000 in $1 steps.
void paidWholeStakes(benchmark::State& state)
{
    const Market& m = kPaid[state.range(0)].market;
    state.SetLabel(kPaid[state.range(0)].name);
    for (auto _ : state)
        benchmark::DoNotOptimize(bestWholeStakes({&m, state.range(1), 100}));
}
BENCHMARK(paidWholeStakes)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {99'999'900, 1'000'000'000}})
    ->Unit(benchmark::kMillisecond);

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
