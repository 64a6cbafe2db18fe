// The market engine on the markets a bettor meets: a matched bet, a back
// and lay arbitrage of one selection, a three-way market with a lay, and
// the slowest markets the hunt (market_hunt) has found, and the slowest
// of each of its families (huntedFamily; about a minute in all).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "calc_error.h"
#include "hunt_market.h"
#include "market/break_even.h"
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

// The slowest market of each family of market_hunt (45 s of each at seed
// 1, each part capped at 5 s of CPU), as market_hunt again timed it, and
// the part of it that takes the time. Markets in hunt_market.h's text.
enum class HuntedPart { Best, Five, Target };
const struct {
    const char* family;
    HuntedPart part;
    const char* text;
} kHuntedFamilies[] = {
    // $999,999 in $1: best 1.6 ms, best+5 1.1-2.0 s, gave up
    {"mixed", HuntedPart::Five,
        "inv=99999900 step=100 outcomes=6 B0@9.76/0 B1@5.39/1 B2@5.26/0 B3@3.95/0 B4@7.51/5 B5@7.87/0 B1@5.39/0 B1@5.34/0 L0@9.66/0 B0@9.80/0 L0@9.67/0 B0@9.80/0"},
    // $999,999 in $1: best 1.5 ms, best+5 2.3-2.5 s, gave up
    {"lines", HuntedPart::Five,
        "inv=99999900 step=100 B[draw]@2.88/0 B[away_+0.25]@2.36/0 B[1X]@3.73/0 B[home]@3.73/0 B[home_-0.25]@1.72/0 B[away_+0.25]@4.23/0 B[under_2.75]@2.72/0"},
    // $999,999 in $1: best 2.0 ms, best+5 0.74-1.1 s, gave up
    {"paid", HuntedPart::Five,
        "inv=99999900 step=100 paid outcomes=6 B0@9.76/0 B1@5.39/1 B2@5.26/0 B3@3.95/0 B4@7.51/5 B5@7.87/0 B1@5.39/0 B1@5.34/0 L0@9.66/0 B0@9.80/0 L0@9.67/0 B0@9.80/0"},
    // $10M in $1: best 5.6 s, best+5 11.1 s (left out: over 10 s)
    {"equal", HuntedPart::Best,
        "inv=1000000000 step=100 B0@12.0000007200/0 B1@12.0000007200/0 B2@12.0000007200/0 B3@12.0000007200/0 B4@12.0000007200/0 B5@12.0000007200/0 B6@12.0000007200/0 B7@12.0000007200/0 B8@12.0000007200/0 B9@12.0000007200/0 B10@12.0000007200/0 B11@12.0000007200/0"},
    // $10M in $1: best 0.13 ms, best+5 0.31 s, gave up
    {"someequal", HuntedPart::Five,
        "inv=1000000000 step=100 B0@18.23/0 B1@9.03/0 B2@9.03/0 B3@9.03/0 B4@12.67/0 B5@14.72/0 B6@10.55/0 B7@9.73/0 B8@25.57/0 B9@25.57/0 B10@10.69/0 B11@10.69/0"},
    // $999,999 in $1: best 2.0 ms, best+5 2.5-2.8 s, gave up
    {"commission", HuntedPart::Five,
        "inv=99999900 step=100 B0@12.29/5 B1@11.7255/0 B2@11.7255/0 B3@15.06/4 B4@12.58/2.5 B4@12.58/2.5 B5@12.58/2.5 B6@6.60/0 B6@6.60/0 B7@6.60/0 B7@6.60/0 B8@4.99/0"},
    // $999,999 in $0.05: best 3.2 ms, best+5 0.82-1.4 s, gave up
    {"currency", HuntedPart::Five,
        "inv=99999900 step=5 B0@7.06/0 B1@7.06/0*0.5 B2@7.06/0*1.1725 B2@7.06/0 B3@7.06/0*1.25 B3@7.06/0*1.08 B4@6.69/0 B5@11.76/0 B6@11.76/0*0.85 B6@11.76/0*0.5 B7@8.80/0"},
    // $999,999 in $1: best 1.3 ms, best+5 0.75-1.3 s, gave up
    {"several", HuntedPart::Five,
        "inv=99999900 step=100 B0@8.86/2 B1@4.82/0 B2@4.70/0 B3@4.62/1 B4@10.10/0 B5@6.79/0 B1@4.82/0 B5@6.79/0 B5@6.79/0 B1@4.82/0 B4@10.10/0 B0@8.86/2"},
    // $999,999.99 in $0.01: best 0.16 ms, best+5 5.6 s (over the hunt's 5 s cap), gave up
    {"digits", HuntedPart::Five,
        "inv=99999999 step=1 B0@1.00001/0 B1@258984.163684/0 B2@180373.326985/0"},
    // $999,999 in $0.01: best 0.66 ms, best+5 0.58-0.91 s, gave up
    {"cents", HuntedPart::Five,
        "inv=99999900 step=1 outcomes=4 B0@4.72/1 B1@4.23/0 B2@7.08/0 B3@2.48/0 B2@7.08/0 L0@4.64/0 L3@2.47/0 B2@7.09/0 B1@4.20/0 B2@7.05/0 B2@7.00/0 B1@4.25/0"},
    // $10M in $1: best 1.4 ms, best+5 1.4-2.0 s, gave up
    {"10m", HuntedPart::Five,
        "inv=1000000000 step=100 B0@12.22/2.5 B0@12.22/2.5 B1@12.22/2.5 B2@11.9395/0 B2@11.9395/0 B3@14.09/0 B4@14.09/0 B5@6.01/2 B6@5.9098/0 B7@14.32/4 B8@5.33/5"},
    // $999,999 in $0.01, target $41.49: target 9.0 ms, best+5 at its money 1.2-2.1 s, gave up
    {"target", HuntedPart::Five,
        "inv=99999900 step=1 target=4149 outcomes=7 B0@9.11/0 B1@7.87/0 B2@16.07/0 B3@32.17/0 B4@3.17/0 B5@8.19/0 B6@4.40/0 B5@8.32/3 L4@3.16/4 B5@8.19/0"},
    // $999,999 in $1, target $3.65: target 42 ms (key, in cents, 16 ms)
    {"target", HuntedPart::Target,
        "inv=99999900 step=100 target=365 outcomes=7 B0@4.98/2 B1@14.25/0 B2@5.23/0 B3@5.92/0 B4@14.31/0 B5@8.78/2 B6@5.67/0 L4@14.06/0 L0@4.90/5 B6@5.65/0 L6@5.59/0"},
    // $999,999 in $0.01, target $34.97: target 33 ms, best+5 1.1-2.0 s, gave up
    {"covers", HuntedPart::Five,
        "inv=99999900 step=1 outcomes=7 cover=5 target=3497 B0@6.61/0 B1@11.79/0 B2@7.27/0 B3@6.57/0 B4@13.74/0m6092171 B5@4.43/0 B6@5.73/0m11811043 B0@6.61/0 B6@5.73/0"},
    // $999,999 in $0.01, target $1,408.83: target 0.30-0.45 s, then "too many near-equal whole splits"; the split 1.1 ms
    {"covers", HuntedPart::Target,
        "inv=99999900 step=1 outcomes=11 cover=7,4 target=140883 B0@10.27/0 B1@9.79/0 B2@18.05/0 B3@23.01/0 B4@9.86/0m2750191 B5@13.51/0m5116684 B6@8.39/0 B7@8.90/0 B8@10.74/0 B9@11.21/0 B10@8.99/0 B0@10.27/0"},
    // $10M in $0.01: best 3.9 s, best+5 3.6 s to over 5 s; the split says "could not be solved"
    {"lines12", HuntedPart::Five,
        "inv=1000000000 step=1 B[home_-0.75]@1.89/0 B[under_1.5]@1.97/0 B[over_1.5]@2.04/0 B[over_2.75]@1.70/0 B[away_+0.75]@2.04/0 B[home_-1.5]@1.69/0 B[home_+0.25]@1.70/0 B[away_-0.25]@2.27/0 B[under_2.25]@2.23/0 B[under_2.75]@2.25/0 B[away_+1.5]@2.44/0 B[over_2.25]@1.69/0"},
    // $10M in $0.01: best 4.4-4.9 s, best+5 5.3 s; the split says "could not be solved"
    {"lines12", HuntedPart::Best,
        "inv=1000000000 step=1 B[under_3]@1.68/0 B[away_+1.5]@2.13/0 B[home_0]@1.85/0 B[under_2.25]@2.73/0 B[home_-0.75]@2.10/0 B[home_-1.5]@1.82/0 B[home_-1.25]@2.58/0 B[away_+0.75]@1.83/0 B[away_+1.25]@1.62/0 B[over_2.25]@1.54/0 B[over_3]@2.37/0 B[away_0]@2.08/0"},
    // $999,999 in $0.05: best 29 ms, best+5 0.54-0.59 s, gave up
    {"paid2", HuntedPart::Five,
        "inv=99999900 step=5 paid outcomes=5 B0@4.43/1*1.08 B1@3.62/0 B2@7.45/0*1.08 B3@7.97/0n B4@4.22/0*1.08 B3@7.99/0 L2@7.44/0*1.08n B2@7.45/0n B4@4.21/0*1.08"},
    // $999,999 in $0.05: best 0.35-0.41 s, gave up
    {"paid2", HuntedPart::Best,
        "inv=99999900 step=5 paid outcomes=5 B0@10.76/0n B1@4.54/0n B2@3.70/0 B3@3.78/0*0.5n B4@6.63/0 B2@3.70/0*0.5n B0@10.75/0 B1@4.54/0 B2@3.70/5 B3@3.79/0*0.5 L0@10.74/2n B3@3.79/0"},
    // $999,999 in $0.01: best 1.8 ms, best+5 1.4-1.7 s, gave up
    {"backlay", HuntedPart::Five,
        "inv=99999900 step=1 outcomes=3 B0@2.86/0 B1@3.04/0 B2@3.09/0 B1@3.04/0 B1@3.05/0 L2@3.10/5 L2@3.12/2 B0@2.90/0 L1@3.04/0 L0@2.87/0 L1@3.03/0 L0@2.86/5"},
    // The markets. $999,999 in $1: best 0.74 s, best+5 1.0 s.
    {"issue", HuntedPart::Five,
        "inv=99999900 step=100 B0@12.0000012/0 B1@12.0000012/0 B2@12.0000012/0 B3@12.0000012/0 B4@12.0000012/0 B5@12.0000012/0 B6@12.0000012/0 B7@12.0000012/0 B8@12.0000012/0 B9@12.0000012/0 B10@12.0000012/0 B11@12.0000012/0"},
    // $10M in $1: best 5.3 s; best+5 10.5 s (left out: over 10 s).
    {"issue", HuntedPart::Best,
        "inv=1000000000 step=100 B0@12.0000012/0 B1@12.0000012/0 B2@12.0000012/0 B3@12.0000012/0 B4@12.0000012/0 B5@12.0000012/0 B6@12.0000012/0 B7@12.0000012/0 B8@12.0000012/0 B9@12.0000012/0 B10@12.0000012/0 B11@12.0000012/0"},
    // $999,999.99 in $0.01: best 0.07 ms, best+5 5.0 s, gave up.
    {"issue", HuntedPart::Five, "inv=99999999 step=1 B0@1.00002/0 B1@85288.264908/0 B2@233932.491323/0"},
};

void huntedFamily(benchmark::State& state)
{
    const auto& c = kHuntedFamilies[state.range(0)];
    const hunt::MarketQuery q = hunt::readMarket(c.text);
    const char* const parts[] = {"best", "best+5", "target"};
    state.SetLabel(std::string(c.family) + ", " + parts[static_cast<int>(c.part)]);
    // With a target, as the hunt and the window do: the best at the money
    // the target needs.
    int64_t investment = q.investmentCents;
    if (q.targetCents > 0 && c.part != HuntedPart::Target)
        if (const WholeStakes reached = stakesForTarget(q.market, Exact(q.targetCents), q.stepCents);
            reached.status == WholeSplitStatus::Found)
            investment = floorToCents(reached.money / 100);
    for (auto _ : state) {
        switch (c.part) {
        case HuntedPart::Best:
            benchmark::DoNotOptimize(bestWholeStakes({&q.market, investment, q.stepCents}));
            break;
        case HuntedPart::Five:
            benchmark::DoNotOptimize(bestWholeAlternatives({&q.market, investment, q.stepCents}, 5));
            break;
        case HuntedPart::Target:
            // Where it gives up it says so; the time to get there is the figure.
            benchmark::DoNotOptimize(stakesForTarget(q.market, Exact(q.targetCents), q.stepCents));
            break;
        }
    }
}
BENCHMARK(huntedFamily)
    ->DenseRange(0, static_cast<int>(std::size(kHuntedFamilies)) - 1)
    ->Unit(benchmark::kMillisecond);

// The split at a key: the hunts' slowest (market_hunt 30 1 covers, lines,
// lines12), where it took up to 41 ms or said "The market could not be
// solved".
const char* const kHuntedSplits[][2] = {
    {"covers, maxima", "inv=99999900 step=1 outcomes=12 cover=10 B0@8.69/0 B1@11.69/0m2977151 B2@27.57/0 B3@7.91/0 B4@18.54/0 B5@15.36/0 "
                       "B6@11.69/0 B7@8.00/0 B8@11.05/0 B9@11.87/0 B10@14.23/0 B11@16.65/0"},
    {"covers, maxima, lay", "inv=99999900 step=1 outcomes=7 cover=3 B0@8.66/0m2793495 B1@5.46/0m3855058 B2@7.72/0 B3@5.76/0 B4@6.03/0 "
                            "B5@14.68/0 B6@6.44/0 L5@14.42/2 L3@5.65/2"},
    {"covers, maxima, ties", "inv=99999900 step=1 outcomes=11 cover=7,4 B0@10.27/0 B1@9.79/0 B2@18.05/0 B3@23.01/0 B4@9.86/0m2750191 "
                             "B5@13.51/0m5116684 B6@8.39/0 B7@8.90/0 B8@10.74/0 B9@11.21/0 B10@8.99/0 B0@10.27/0"},
    {"lines $10M", "inv=1000000000 step=100 B[away_+0.25]@1.71/0 B[home_-0.25]@3.21/0 B[X2]@4.00/0 B[under_2.75]@2.78/0 B[home_-1.5]@3.22/0"},
    {"lines $10M, twelve", "inv=1000000000 step=100 B[over_2.5]@1.72/0 B[home_-1.5]@2.47/0 B[home]@2.76/0 B[away]@1.74/0 B[home]@2.29/0 "
                           "B[over_2.75]@3.36/0 B[over_2.75]@2.19/0 B[X2]@2.41/0 B[home_0]@1.58/0"},
    {"lines12 $10M", "inv=1000000000 step=1 B[under_2.75]@1.91/0 B[home_-0.25]@1.72/0 B[home_-1.25]@2.62/0 B[over_2.75]@1.92/0 "
                     "B[over_3.5]@1.78/0 B[home_0]@2.18/0 B[away_+1.25]@1.56/0 B[away_+0.25]@2.36/0 B[away_0]@1.84/0 B[under_3.5]@2.12/0 "
                     "B[home_+0.25]@2.53/0 B[away_-0.25]@1.56/0"},
};

void huntedSplit(benchmark::State& state)
{
    const auto& c = kHuntedSplits[state.range(0)];
    const hunt::MarketQuery q = hunt::readMarket(c[1]);
    state.SetLabel(c[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(splitBets(q.market, Exact(q.investmentCents)));
}
BENCHMARK(huntedSplit)->DenseRange(0, static_cast<int>(std::size(kHuntedSplits)) - 1)->Unit(benchmark::kMicrosecond);

// Every row's break-even price, twelve rows (the bound is 5 ms).
const char* const kBreakEvenMarkets[][2] = {
    {"twelve lines", "B[under_2.75]@1.91/0 B[home_-0.25]@1.72/0 B[home_-1.25]@2.62/0 B[over_2.75]@1.92/0 B[over_3.5]@1.78/0 "
                     "B[home_0]@2.18/0 B[away_+1.25]@1.56/0 B[away_+0.25]@2.36/0 B[away_0]@1.84/0 B[under_3.5]@2.12/0 B[home_+0.25]@2.53/0 "
                     "B[away_-0.25]@1.56/0"},
    {"backs and lays", "outcomes=3 B0@2.86/0 B1@3.04/0 B2@3.09/0 B1@3.04/0 B1@3.05/0 L2@3.10/5 L2@3.12/2 B0@2.90/0 L1@3.04/0 L0@2.87/0 "
                       "L1@3.03/0 L0@2.86/5"},
    {"currencies", "B0@7.06/0 B1@7.06/0*0.5 B2@7.06/0*1.1725 B2@7.06/0 B3@7.06/0*1.25 B3@7.06/0*1.08 B4@6.69/0 B5@11.76/0 "
                   "B6@11.76/0*0.85 B6@11.76/0*0.5 B7@8.80/0 B8@9.10/2"},
    {"covers, maxima", "outcomes=12 cover=10 B0@8.69/0 B1@11.69/0m2977151 B2@27.57/0 B3@7.91/0 B4@18.54/0 B5@15.36/0 B6@11.69/0 "
                       "B7@8.00/0 B8@11.05/0 B9@11.87/0 B10@14.23/0 B11@16.65/0"},
};

void breakEvens(benchmark::State& state)
{
    const auto& c = kBreakEvenMarkets[state.range(0)];
    const hunt::MarketQuery q = hunt::readMarket(c[1]);
    state.SetLabel(c[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(breakEvenPrices(q.market));
}
BENCHMARK(breakEvens)->DenseRange(0, static_cast<int>(std::size(kBreakEvenMarkets)) - 1)->Unit(benchmark::kMillisecond);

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
