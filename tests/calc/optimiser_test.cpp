/*
 * Checks the three stake searches against hand-worked tables, against slower searches on seeded
 * random cases, and at the edges of what they accept. Random cases mostly follow the route of real
 * input: splitInvestment divides an investment, formatMoney turns the parts into text, and the
 * numbers read back from that text fill the queries. The literal optimise scan checks the fast one
 * directly, while for the pair searches the one scan checks the fast search and the ladders check
 * the one scan. Comparisons are exact because the searches must pick the same grid point, not
 * merely a close one. Counters show how many cases were really compared, so a run that skips too
 * much fails.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "calc_error.h"
#include "best_bet_search.h"
#include "maximise_search.h"
#include "optimise_search.h"
#include "optimiser_reference.h"
#include "stakes.h"
#include "text_format.h"

using namespace calc;

// An exact multiple moves on to the next one: 50 gives 51, 55 and 60. The row for -3.5 fits
// dropping the fraction first, to -3, and then going up: -2 at step 1, and 0 at steps 5 and 10.
TEST(RoundToStep, NextMultipleStrictlyAbove)
{
    const struct {
        double x, step1, step5, step10;
    } rows[] = {
        {0, 1, 5, 10},       {0.4, 1, 5, 10},    {3, 4, 5, 10},       {47.3, 48, 50, 50},
        {48, 49, 50, 50},    {48.99, 49, 50, 50}, {50, 51, 55, 60},   {55.5, 56, 60, 60},
        {99.99, 100, 100, 100}, {100, 101, 105, 110}, {-3.5, -2, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_EQ(roundToStep(r.x, 1), r.step1);
        EXPECT_EQ(roundToStep(r.x, 5), r.step5);
        EXPECT_EQ(roundToStep(r.x, 10), r.step10);
    }
}

// Both helpers cut at the first point, so "1.2.3" leaves "1"; only stripToWhole also drops the
// dollar signs. Text without digits before the point gives an empty string, which std::stod would
// reject with an exception, so code that parses the result needs at least one whole digit.
TEST(WholeAmountTexts, TruncateAndStrip)
{
    const struct {
        const char *text, *truncated, *whole;
    } rows[] = {
        {"$49.40", "$49", "49"}, {"50.60", "50", "50"}, {"$49", "$49", "49"}, {"1.2.3", "1", "1"},
        {".5", "", ""},          {"$.50", "$", ""},     {"$$12.9", "$$12", "12"}, {"", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(truncateAtPoint(r.text), r.truncated);
        EXPECT_EQ(stripToWhole(r.text), r.whole);
    }
    EXPECT_EQ(absDifference(1.5, 4), 2.5);
    EXPECT_EQ(absDifference(4, 1.5), 2.5);
}

// The stake of one leg is kept and the other is searched for the closest profits. In the first row
// the kept leg returns 2.05 * 50.60 = 103.73; a stake of 49 at 2.10 returns 102.90, nearer than
// the 105 of a stake of 50.
TEST(OptimiseStake, WorkedExamplesAndMessages)
{
    // The tie row shows why an equal gap finds nothing. At 2.00 against 50 at 2.02 the kept return
    // is 101, and stakes 50 and 51 return 100 and 102, both 1 away. Stakes 49 and 52 are split, so
    // 50 and 51 are each other's only rivals, and neither is strictly better.
    const struct {
        double o, k, S, cv, ck, step;
        SearchStatus status;
        double stake;
    } rows[] = {
        {2.10, 2.05, 50.60, 0, 0, 1, SearchStatus::Found, 49},
        {2.05, 2.10, 49.40, 0, 0, 1, SearchStatus::Found, 51},
        {2.10, 2.05, 50.60, 0, 0, 5, SearchStatus::Found, 50},
        {2.05, 2.10, 49.40, 0, 0, 10, SearchStatus::Found, 50},
        {2.10, 2.05, 1.00, 0, 0, 1, SearchStatus::NotFound, 0},   // best stake below two steps
        {2.10, 2.05, 5.00, 0, 0, 10, SearchStatus::NotFound, 0},  // no multiple of 10 fits
        {1.90, 1.95, 50, 0, 0, 1, SearchStatus::Found, 51},       // both outcomes lose
        {2.05, 2.10, 50.06, 0, 0.05, 1, SearchStatus::Found, 50}, // leg 1 at 5 %, "O" on line 2
        {2.10, 2.05, 49.94, 0.05, 0, 1, SearchStatus::Found, 50}, // leg 1 at 5 %, "O" on line 1
        {2.00, 2.02, 50, 0, 0, 1, SearchStatus::NotFound, 0},     // the tie at the lower end
        {2.10, 2.05, 1e13, 0, 0, 1, SearchStatus::TooLarge, 0},
        {2.10, 1e300, 50, 0, 0, 1, SearchStatus::OddsTooLarge, 0},
        {1000000.01, 2.05, 50, 0, 0, 1, SearchStatus::OddsTooLarge, 0},
        {2.10, 1000000.01, 1e13, 0, 0, 1, SearchStatus::OddsTooLarge, 0}, // the prices are told first
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.S);
        const OptimiseResult result = optimiseLegStake({r.o, r.k, r.S, r.cv, r.ck, r.step});
        EXPECT_EQ(result.status, r.status);
        // The stake is compared on Found alone, so the zeros in the other rows claim nothing about
        // it.
        if (r.status == SearchStatus::Found) {
            EXPECT_EQ(result.stake, r.stake);
        }
    }
}

// The first stake of the result belongs to the break-even leg and the second to the maximised one.
// In the last row the break-even stakes visited are 50, 55 and 60, returning 102.5, 112.75 and
// 123. Totals on the $5 grid miss these by at least 2, beyond the ladder's limit of 1, so nothing
// is found.
TEST(MaximiseStake, WorkedExamples)
{
    const struct {
        double b, K, E, step;
        bool found;
        double u, v;
    } rows[] = {
        {2.05, 49, 50, 1, true, 56, 59},
        {2.10, 50, 49, 1, true, 50, 55},
        {2.10, 50, 49, 5, true, 50, 55},
        {2.05, 49, 50, 5, false, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.b * 100 + r.step);
        const StakePairResult result = maximiseLegStakes({r.b, r.K, r.E, 0, r.step});
        ASSERT_EQ(result.status, r.found ? SearchStatus::Found : SearchStatus::NotFound);
        if (r.found) {
            EXPECT_EQ(result.first, r.u);
            EXPECT_EQ(result.second, r.v);
        }
    }
    EXPECT_EQ(maximiseLegStakes({2.05, 5e12, 50, 0, 1}).status, SearchStatus::TooLarge);
}

TEST(MaximiseStake, EveryStakeVisitedAgreesWithTheLadder)
{
    // Break-even odds of 1.5 against a larger maximised stake: the pairs
    // pass late or never, so the first scan visits every stake.
    for (double E = 1; E <= 120; ++E)
        for (double step : {1.0, 5.0, 10.0})
            for (double K : {E, E * 1.25, E * 2}) {
                // The factor 1.25 can leave a fraction, as 5 * 1.25 = 6.25 does; truncating gives
                // the whole amount the query expects.
                const MaximiseQuery q{1.5, std::trunc(K), E, 0, step};
                const StakePairResult fast = maximiseLegStakes(q);
                const auto ladder = reference::maximiseLadder(q);
                ASSERT_EQ(fast.status == SearchStatus::Found, ladder.has_value()) << E << " " << K << " " << step;
                if (ladder) {
                    ASSERT_EQ(fast.first, ladder->first);
                    ASSERT_EQ(fast.second, ladder->second);
                }
            }
}

// A pair needs a profit on both outcomes before its fractions are compared. In the row with 10 %
// commission, 2.05 shrinks to 0.9 * 1.05 + 1 = 1.945, and 1/1.945 + 1/2.05 is about 1.002. Above
// 1, no split of the money can profit both ways, whereas 2/2.05 is about 0.976 before commission.
TEST(ApplyBestWholeStakes, WorkedExamplesAndMessages)
{
    const struct {
        double o1, o2, K1, K2, c1, c2, step;
        bool found;
        double x, y;
    } rows[] = {
        {2.10, 2.05, 49, 50, 0, 0, 1, true, 46, 47},
        {2.10, 2.05, 49, 50, 0, 0, 5, true, 50, 50},
        {2.10, 2.05, 49, 50, 0, 0, 10, true, 60, 60},
        {2.10, 2.05, 50, 49, 0.05, 0, 1, true, 51, 51},
        {2.10, 2.05, 48, 51, 0, 0.05, 1, true, 55, 58},
        {2.05, 2.05, 51, 48, 0.10, 0, 1, false, 0, 0}, // an arbitrage only before commission
        {2.10, 1.95, 48, 51, 0, 0, 10, false, 0, 0},   // too thin for the $10 grid
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        const StakePairResult result = findBestWholeStakes({r.o1, r.o2, r.K1, r.K2, r.c1, r.c2, r.step});
        ASSERT_EQ(result.status, r.found ? SearchStatus::Found : SearchStatus::NotFound);
        if (r.found) {
            EXPECT_EQ(result.first, r.x);
            EXPECT_EQ(result.second, r.y);
        }
    }
}

// The fast searches look levels up by index, so each stored level has to equal the running sum to
// the last bit. Multiplying the index by the increment would drift from it and could move a pair
// that sits on a boundary to another level.
TEST(Ladders, RunningSumsAsTheSearchesKeepThem)
{
    const auto& maximise = maximiseLadder();
    EXPECT_EQ(maximise.size(), 99u);
    EXPECT_EQ(maximise[0], 0.01);
    EXPECT_LT(maximise[98], 1.0);
    const auto& bestBet = bestBetLadder();
    // The first level is one increment, not zero, so 199999 entries mean that the next sum is no
    // longer below 2.
    EXPECT_EQ(bestBet.size(), 199999u);
    EXPECT_EQ(bestBet[0], 0.00001);
    // The 269th level is the one the $1 worked example passes at.
    EXPECT_NEAR(bestBet[268], 0.00269, 1e-12);
    EXPECT_NE(bestBet[268], 0.00269); // a running sum, not k times the step
    // Every level as the sum runs, though the ladder keeps only its runs.
    const struct {
        const Ladder& ladder;
        double increment, limit;
    } ladders[] = {{maximise, 0.01, 1.0}, {bestBet, 0.00001, 2.0}};
    for (const auto& l : ladders) {
        size_t i = 0;
        for (double level = l.increment; level < l.limit; level = level + l.increment, ++i)
            ASSERT_EQ(l.ladder[i], level) << i;
        // Checks the length from the other side: the sum must run out exactly where the ladder
        // does, with no level left over.
        EXPECT_EQ(i, l.ladder.size());
    }
}

// ---------------------------------------------------------------------
// The fast searches against the literal scans and ladders, on random
// stakes split as the window splits them.

namespace {

// Tallies finished comparisons. The tests set a floor on bestBet, which is counted after the
// optimise and maximise checks of a case, so early returns cannot go unnoticed.
struct Counts {
    int optimise = 0, maximise = 0, bestBet = 0, maximiseLadder = 0, bestBetLadder = 0;
};

// Draws random cases and compares the searches within detail with their slower counterparts. All
// draws come from one engine, so adding, removing or reordering a draw changes every case after
// it, and with it the cases a given seed stands for.
class Differential {
public:
    explicit Differential(unsigned seed) : rng_(seed) {}

    // Prices as people type them: two decimals, sometimes the four of a
    // converted price, sometimes tied or exactly at the commission edge.
    double odds()
    {
        const int kind = pick(0, 9);
        if (kind == 0)
            return 2.0;
        // One draw in ten has four decimals, from 1.0101 to 4.0000; the usual draw has two, from
        // 1.01 to 4.00.
        if (kind == 1)
            return pick(10101, 40000) / 10000.0;
        return pick(101, 400) / 100.0;
    }
    // Returns a fraction, not a percentage. Half the draws are zero, one in ten is 0.9999, and the
    // rest run from 0 to 15 % in tenths of a percent. At odds of 2.0, 0.9999 leaves an adjusted
    // price of only 1.0001.
    double comm()
    {
        const int kind = pick(0, 9);
        if (kind < 5)
            return 0;
        if (kind == 5)
            return 0.9999; // 99.99 %: the leg returns a hair above its stake
        return pick(0, 150) / 1000.0;
    }
    double step()
    {
        const double steps[] = {1, 5, 10};
        return steps[pick(0, 2)];
    }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // One case: odds, commission on either leg or none, an investment
    // split into stake texts as the window writes them.
    void run(int investmentMax, Counts& counts, bool withLadders)
    {
        const double o1 = odds();
        // One case in eight is forced to equal prices, where ties between candidates are likely.
        const double o2 = pick(0, 7) == 0 ? o1 : odds();
        double c1 = comm(), c2 = comm();
        const int commLeg = pick(0, 2);
        const double investment = pick(1, investmentMax);
        const double s = step();
        // This first split takes no commission and stands outside the try, so an error here fails
        // the test rather than skipping the case. It stays in use when commLeg is 0.
        StakePair split = splitInvestment(o1, o2, investment, CommissionLeg::None, 0);
        try {
            if (commLeg == 1)
                split = splitInvestment(o1, o2, investment, CommissionLeg::Leg1, c1 * 100);
            else if (commLeg == 2)
                split = splitInvestment(o1, o2, investment, CommissionLeg::Leg2, c2 * 100);
        } catch (const CalcError&) {
            return; // the window shows the fault and searches nothing
        }
        // A commission that the split did not take into account survives one time in four. The
        // stakes are then out of balance for the query's real odds, which moves the best answer
        // away from the starting stakes.
        if (commLeg != 1)
            c1 = pick(0, 3) == 0 ? c1 : 0;
        if (commLeg != 2)
            c2 = pick(0, 3) == 0 ? c2 : 0;
        const std::string text1 = formatMoney(split.s1);
        const std::string text2 = formatMoney(split.s2);
        // The pair searches take whole amounts, while optimise keeps the cents: "$49.40" becomes
        // 49 here and 49.40 below, where substr(1) skips the dollar sign.
        const double K1 = std::stod(stripToWhole(text1));
        const double K2 = std::stod(stripToWhole(text2));
        const double cents1 = std::stod(text1.substr(1));
        const double cents2 = std::stod(text2.substr(1));
        // Seventeen significant digits are enough to restore a double exactly, so a failing case
        // can be rebuilt from its trace.
        char trace[200];
        std::snprintf(trace, sizeof trace, "o1=%.17g o2=%.17g c1=%.17g c2=%.17g I=%g step=%g", o1, o2, c1, c2,
            investment, s);
        SCOPED_TRACE(trace);

        for (int leg = 0; leg < 2; ++leg) {
            const OptimiseQuery q{leg == 0 ? o1 : o2, leg == 0 ? o2 : o1, leg == 0 ? cents2 : cents1,
                leg == 0 ? c1 : c2, leg == 0 ? c2 : c1, s};
            const OptimiseResult fast = detail::optimiseFast(q);
            const std::optional<double> literal = reference::optimise(q);
            ASSERT_EQ(fast.status == SearchStatus::Found, literal.has_value()) << "optimise leg " << leg;
            if (literal) {
                ASSERT_EQ(fast.stake, *literal) << "optimise leg " << leg;
            }
            ++counts.optimise;

            // Here leg names the line to maximise, so the break-even odds and commission come from
            // the other line.
            const MaximiseQuery m{leg == 0 ? o2 : o1, leg == 0 ? K1 : K2, leg == 0 ? K2 : K1, leg == 0 ? c2 : c1, s};
            const StakePairResult fastM = detail::maximiseFast(m);
            const StakePairResult scanM = detail::maximiseOneScan(m);
            ASSERT_EQ(fastM.status, scanM.status) << "maximise leg " << leg;
            // The stakes are compared even when neither search finds a pair, so both must leave
            // the same values in an unsuccessful result.
            ASSERT_EQ(fastM.first, scanM.first);
            ASSERT_EQ(fastM.second, scanM.second);
            ++counts.maximise;
            if (withLadders) {
                const auto ladder = reference::maximiseLadder(m);
                ASSERT_EQ(ladder.has_value(), scanM.status == SearchStatus::Found) << "maximise ladder";
                if (ladder) {
                    ASSERT_EQ(ladder->first, scanM.first);
                    ASSERT_EQ(ladder->second, scanM.second);
                }
                ++counts.maximiseLadder;
            }
        }

        const BestBetQuery b{o1, o2, K1, K2, c1, c2, s};
        const StakePairResult fastB = detail::bestBetFast(b);
        const StakePairResult scanB = detail::bestBetOneScan(b);
        ASSERT_EQ(fastB.status, scanB.status) << "best bet";
        ASSERT_EQ(fastB.first, scanB.first);
        ASSERT_EQ(fastB.second, scanB.second);
        ++counts.bestBet;
        if (withLadders && scanB.status == SearchStatus::Found) {
            // The ladder is as slow as the level it stops at: run it where
            // that stays affordable, enough of them to trust the one scan.
            const int budgetLevels = 400;
            const auto ladder = reference::bestBetLadder(b, budgetLevels);
            // An empty ladder is no contradiction: the pair may need more than 400 levels, a
            // difference in fractions of about 0.004 or more. Only a pair it does return is held
            // against the one scan.
            if (ladder) {
                ASSERT_EQ(ladder->first, scanB.first);
                ASSERT_EQ(ladder->second, scanB.second);
                ++counts.bestBetLadder;
            }
        }
    }

private:
    std::mt19937 rng_;
};

} // namespace

// This test ties the one scan to the ladders, which lets the medium test use the one scan alone as
// its yardstick. Investments stay at 300 or below because the ladders repeat the whole scan for
// each level.
TEST(SearchesDifferential, SmallStakes)
{
    Differential cases(20261215);
    Counts counts;
    for (int i = 0; i < 20000; ++i) {
        cases.run(300, counts, true);
        // A failed ASSERT leaves only the function it stands in, so without this check the loop
        // would go on through the remaining cases.
        if (HasFatalFailure())
            return;
    }
    std::printf("small: optimise %d, maximise %d (ladder %d), best bet %d (ladder %d)\n", counts.optimise,
        counts.maximise, counts.maximiseLadder, counts.bestBet, counts.bestBetLadder);
    // Leaves room for at most 1000 of the 20000 cases to be skipped because the split threw.
    EXPECT_GE(counts.bestBet, 19000);
}

// Investments up to 3000 reach grids ten times longer in each direction. Ladders are left out
// here, since their cost grows with the number of pairs times the number of levels.
TEST(SearchesDifferential, MediumStakes)
{
    Differential cases(4242);
    Counts counts;
    for (int i = 0; i < 2000; ++i) {
        cases.run(3000, counts, false);
        if (HasFatalFailure())
            return;
    }
    std::printf("medium: optimise %d, maximise %d, best bet %d\n", counts.optimise, counts.maximise, counts.bestBet);
    EXPECT_GE(counts.bestBet, 1900);
}

// Inputs the searches once refused as too large or answered only after a
// scan of every stake. The pairs are those the literal one scan finds (at
// a million) or, at the limit, those the equal returns fix by hand.
TEST(Searches, AnswerAtAnyStakeWithinTheLimit)
{
    // In the first row the returns are 2.5 * 1000796 = 2501990 and 9000 * 278 = 2502000. Their
    // difference of 10 over a total of 1001074 is just under 0.00001, so the pair passes at the
    // first level. In the last row each half is 5000000, which roundToStep moves to 5000001; equal
    // stakes at equal odds differ by nothing, while one unit more on either side already differs
    // by about 0.0009.
    const struct {
        const char* what;
        double o1, o2, investment, step;
        SearchStatus status;
        double x, y;
    } bestBets[] = {
        {"2.5 / 9000., $1", 2.5, 9000, 999999, 1, SearchStatus::Found, 1000796, 278},
        {"2.5 / 9000., $5", 2.5, 9000, 999999, 5, SearchStatus::Found, 1008000, 280},
        {"20000 / 101, $5", 20000, 101, 999999, 5, SearchStatus::Found, 5045, 999010},
        {"500 / 20000, $10", 500, 20000, 999999, 10, SearchStatus::Found, 975600, 24390},
        {"9000. on both lines", 9000, 9000, 999999, 1, SearchStatus::Found, 500000, 500000},
        {"9000. on both lines at the limit", 9000, 9000, 1e7, 1, SearchStatus::Found, 5000001, 5000001},
    };
    for (const auto& r : bestBets) {
        SCOPED_TRACE(r.what);
        const StakePair split = splitInvestment(r.o1, r.o2, r.investment, CommissionLeg::None, 0);
        const double K1 = std::stod(stripToWhole(formatMoney(split.s1)));
        const double K2 = std::stod(stripToWhole(formatMoney(split.s2)));
        const StakePairResult result = findBestWholeStakes({r.o1, r.o2, K1, K2, 0, 0, r.step});
        ASSERT_EQ(result.status, r.status);
        EXPECT_EQ(result.first, r.x);
        EXPECT_EQ(result.second, r.y);
    }
    // Typed by hand at the limit on 3 and 147.5724: every pair's fractions
    // differ by far more than 2.
    EXPECT_EQ(findBestWholeStakes({3, 147.5724, 9999999, 9999999, 0, 0, 1}).status, SearchStatus::NotFound);

    // The stake found may be far larger than the one kept, because candidates run up to 1.5 times
    // the kept odds times the kept stake. For the second row that is 14,250,000,000, beyond a
    // 32-bit integer.
    const struct {
        const char* what;
        double o, k, S, step;
        double stake;
    } optimised[] = {
        // Adjusted odds of 1: the searched profit is -S throughout, the gap
        // |x - 7,000,000| smallest at 7,000,000.
        {"1. against 100.", 1.0, 100, 70000, 1, 7000000},
        // 1.0001 x closest to 9,500,000,000 within the both-losing stakes.
        {"1.0001 against 1000", 1.0001, 1000, 9500000, 1, 9499050095},
    };
    for (const auto& r : optimised) {
        SCOPED_TRACE(r.what);
        const OptimiseResult result = optimiseLegStake({r.o, r.k, r.S, 0, 0, r.step});
        ASSERT_EQ(result.status, SearchStatus::Found);
        EXPECT_EQ(result.stake, r.stake);
    }
}

namespace {

// Where the searches' shortcuts are hardest to prove: prices near 1 and in
// the tens of thousands, commissions just below 100 %, stakes typed by hand up
// to the limit (zero and negative ones too), always split as the window
// splits otherwise. Each case runs the three searches and compares them
// with the literal one scan whenever that scan is affordable here, and
// with the ladders on small stakes.
enum class Region { HighOdds, NearOne, HeavyCommission, ByHand };

// One case that is not skipped adds five to searched: two optimise, two maximise and one best bet.
// The other two count how many of those were also checked by a literal scan or by a ladder.
struct RegionCounts {
    int searched = 0, compared = 0, laddered = 0;
};

// Unlike Differential, this class goes through the public entry points and treats a CalcError as
// an answer to be compared. The fast search runs on every case that is not skipped, but a literal
// scan runs only if its estimated cost fits kBudget.
class RegionCases {
public:
    RegionCases(Region region, unsigned seed) : region_(region), rng_(seed) {}

    // Draws prices, then commission, step and stakes, and checks both legs before the best bet.
    // Cases whose split throws or exceeds the stake bound return early and add nothing to the
    // counts.
    void run(RegionCounts& counts)
    {
        double o1 = everyday(), o2 = everyday();
        double c1 = 0, c2 = 0;
        switch (region_) {
        case Region::HighOdds:
            (pick(0, 1) ? o1 : o2) = std::round(logUniform(100, 100000) * 10000) / 10000;
            break;
        case Region::NearOne:
            // From "1." and a pasted 1.000001 to 1.01.
            o1 = pick(0, 7) == 0 ? 1.0 : 1 + std::round(logUniform(0.000001, 0.01) * 1e6) / 1e6;
            // Half of these cases replace the other price with one from 100 to 100000. The swap
            // that follows puts the price near 1 on either line, so neither leg's code path is
            // favoured.
            if (pick(0, 1))
                o2 = std::round(logUniform(100, 100000));
            if (pick(0, 1))
                std::swap(o1, o2);
            break;
        case Region::HeavyCommission:
        case Region::ByHand:
            break;
        }
        // The heavy commission region always gets a commission and the others get one in a quarter
        // of their cases. At most one leg carries it, which the choice of CommissionLeg below
        // relies on.
        if (region_ == Region::HeavyCommission || pick(0, 3) == 0) {
            const bool first = pick(0, 1) == 1;
            // Turns a percentage with two decimals into a fraction: 95.37 becomes 9537 / 10000 =
            // 0.9537. One draw in five is then replaced by the value closest to 1, and a third of
            // the remaining ones by a percentage with six decimals.
            double heavy = std::round(uniform(90, 99.99) * 100) / 10000;
            if (pick(0, 4) == 0)
                heavy = 1 - 0x1p-40; // the leg returns its stake and a sliver of its winnings
            else if (pick(0, 2) == 0)
                heavy = std::round(uniform(99.9, 99.999999) * 1e6) / 1e8; // pasted
            (first ? c1 : c2) = heavy;
        }
        const double step = std::array<double, 3>{1, 5, 10}[static_cast<size_t>(pick(0, 2))];
        double cents1, cents2;
        // Typed stakes are drawn independently, so they bear no relation to the prices and the
        // answer may lie far from them or not exist.
        if (region_ == Region::ByHand) {
            cents1 = typedStake();
            cents2 = typedStake();
        } else {
            // The logarithmic draw gives small and large investments similar weight; a uniform one
            // would put nine in ten above a million.
            const double investment = std::round(logUniform(20, 1e7));
            const CommissionLeg leg = c1 > 0 ? CommissionLeg::Leg1 : c2 > 0 ? CommissionLeg::Leg2 : CommissionLeg::None;
            StakePair split{};
            try {
                split = splitInvestment(o1, o2, investment, leg, (c1 > 0 ? c1 : c2) * 100);
            } catch (const CalcError&) {
                return; // the window shows the fault and searches nothing
            }
            const std::string t1 = formatMoney(split.s1), t2 = formatMoney(split.s2);
            // The assertions below treat TooLarge as a failure, so a split with a part beyond ten
            // million has to be dropped first.
            if (std::fabs(split.s1) > 1e7 || std::fabs(split.s2) > 1e7)
                return;
            cents1 = std::stod(t1.substr(1));
            cents2 = std::stod(t2.substr(1));
        }
        // Does for numbers what stripToWhole does for text. Truncation goes toward zero, so -5.50
        // becomes -5.
        const double K1 = std::trunc(cents1), K2 = std::trunc(cents2);
        char trace[240];
        std::snprintf(trace, sizeof trace, "o1=%.17g o2=%.17g c1=%.17g c2=%.17g stakes=%.17g,%.17g step=%g", o1, o2,
            c1, c2, cents1, cents2, step);
        SCOPED_TRACE(trace);

        for (int leg = 0; leg < 2; ++leg) {
            const OptimiseQuery q{leg == 0 ? o1 : o2, leg == 0 ? o2 : o1, leg == 0 ? cents2 : cents1,
                leg == 0 ? c1 : c2, leg == 0 ? c2 : c1, step};
            const auto fast = outcome([&] { return optimiseLegStake(q); });
            ASSERT_FALSE(fast.result && fast.result->status == SearchStatus::TooLarge) << "optimise leg " << leg;
            ++counts.searched;
            // Estimates how many stakes the literal scan will try. It stops at the answer if there
            // is one, hence stake / step; otherwise it runs to the upper bound of 1.5 times odds
            // times stake.
            const double candidates = fast.result && fast.result->status == SearchStatus::Found
                ? fast.result->stake / step
                : 1.5 * std::fabs(q.keptOdds * q.keptStake) / step;
            // The scan evaluates three points per candidate, the stake and its two neighbours, so
            // only a third of the budget is available for candidates.
            if (candidates < kBudget / 3) {
                const auto literal = outcome([&] { return reference::optimise(q); });
                ASSERT_EQ(fast.error, literal.error) << "optimise leg " << leg;
                // Equal error texts mean that both calls threw or neither did, provided a thrown
                // error has a text. That is what allows fast.result to be dereferenced in here
                // without a check of its own.
                if (literal.result) {
                    ASSERT_EQ(fast.result->status == SearchStatus::Found, literal.result->has_value());
                    if (literal.result->has_value()) {
                        // Two layers are unwrapped: the outer optional says that the call did not
                        // throw, the inner one that a stake was found.
                        ASSERT_EQ(fast.result->stake, **literal.result) << "optimise leg " << leg;
                    }
                }
                ++counts.compared;
            }

            const MaximiseQuery m{leg == 0 ? o2 : o1, leg == 0 ? K1 : K2, leg == 0 ? K2 : K1, leg == 0 ? c2 : c1, step};
            const auto fastM = outcome([&] { return maximiseLegStakes(m); });
            ASSERT_FALSE(fastM.result && fastM.result->status == SearchStatus::TooLarge) << "maximise leg " << leg;
            ++counts.searched;
            // The outer stake spans 10 % on each side of the break-even amount, the inner one half
            // to twice the maximised amount; the 3 covers rounding and end points. For 50 and 49
            // at step 1 this gives 13 * 76.5, about 995, against 12 * 74 = 888 pairs really
            // visited.
            const double pairs = (0.2 * std::fabs(m.breakEvenWhole) / step + 3) * (1.5 * std::fabs(m.maximisedWhole) / step + 3);
            if (pairs < kBudget) {
                const auto scan = outcome([&] { return detail::maximiseOneScan(m); });
                ASSERT_EQ(fastM.error, scan.error) << "maximise leg " << leg;
                if (scan.result) {
                    ASSERT_EQ(fastM.result->status, scan.result->status) << "maximise leg " << leg;
                    ASSERT_EQ(fastM.result->first, scan.result->first);
                    ASSERT_EQ(fastM.result->second, scan.result->second);
                }
                ++counts.compared;
                // The ladder has 99 levels and may scan the whole grid at each of them, so its
                // worst case is 99 times the cost of one scan.
                if (pairs * 99 < kBudget && scan.result) {
                    const auto ladder = reference::maximiseLadder(m);
                    ASSERT_EQ(ladder.has_value(), scan.result->status == SearchStatus::Found) << "maximise ladder";
                    if (ladder) {
                        ASSERT_EQ(ladder->first, scan.result->first);
                        ASSERT_EQ(ladder->second, scan.result->second);
                    }
                    ++counts.laddered;
                }
            }
        }

        const BestBetQuery b{o1, o2, K1, K2, c1, c2, step};
        const auto fastB = outcome([&] { return findBestWholeStakes(b); });
        ASSERT_FALSE(fastB.result && fastB.result->status == SearchStatus::TooLarge) << "best bet";
        ++counts.searched;
        // Uses the wider margin of 1.3 for both legs, though one of them gets 1.1. Going 30 % each
        // way gives 0.6 for the outer stake, and the inner range from 1/1.3 to 1.3 spans about
        // 0.53, so 0.6 covers it too.
        const double pairs = 2 * (0.6 * std::fabs(K1) / step + 3) * (0.6 * std::fabs(K2) / step + 3);
        if (pairs < kBudget) {
            const auto scan = outcome([&] { return detail::bestBetOneScan(b); });
            ASSERT_EQ(fastB.error, scan.error) << "best bet";
            if (scan.result) {
                ASSERT_EQ(fastB.result->status, scan.result->status) << "best bet";
                ASSERT_EQ(fastB.result->first, scan.result->first);
                ASSERT_EQ(fastB.result->second, scan.result->second);
            }
            ++counts.compared;
            // The factor 400 matches the level limit passed to the ladder below; change both
            // together or the cost estimate no longer holds.
            if (pairs * 400 < kBudget && scan.result && scan.result->status == SearchStatus::Found) {
                const auto ladder = reference::bestBetLadder(b, 400);
                if (ladder) {
                    ASSERT_EQ(ladder->first, scan.result->first);
                    ASSERT_EQ(ladder->second, scan.result->second);
                    ++counts.laddered;
                }
            }
        }
    }

private:
    static constexpr double kBudget = 3e5; // evaluations a literal scan may take here

    // Holds what a call returned or the text of the CalcError it threw. Two outcomes can then be
    // compared without knowing beforehand whether the input is one that throws.
    template <class R>
    struct Outcome {
        std::optional<R> result;
        std::string error;
    };
    // Runs the callable once and takes the result type from it, so one helper serves single
    // stakes, pairs and the reference's optional. Any exception other than CalcError passes
    // through and fails the test.
    template <class F>
    static auto outcome(F f) -> Outcome<decltype(f())>
    {
        try {
            return {f(), ""};
        } catch (const CalcError& e) {
            return {std::nullopt, e.what()};
        }
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    // Draws evenly on the logarithm, so each power of ten in the range is equally likely. The
    // lower bound must be above zero.
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
    double everyday() { return std::round(logUniform(1.01, 400) * 100) / 100; }
    // One draw in ten is zero, one is negative and one is a whole amount; the other seven carry
    // cents. Sizes run from 1 to ten million, the largest stake these tests expect to be searched.
    double typedStake()
    {
        switch (pick(0, 9)) {
        case 0: return 0;
        case 1: return -std::round(logUniform(1, 1e7) * 100) / 100;
        case 2: return std::round(logUniform(1, 1e7));
        default: return std::round(logUniform(1, 1e7) * 100) / 100;
        }
    }

    Region region_;
    std::mt19937 rng_;
};

// Adds nothing to the base class; it exists so that the test below can be run once for each
// region.
class SearchesInRegion : public ::testing::TestWithParam<Region> {};

} // namespace

TEST_P(SearchesInRegion, AgreeWithTheLiteralScan)
{
    // Adding the region's number to the seed gives each region its own sequence, and the same one
    // on each run with the same standard library.
    RegionCases cases(GetParam(), 1300 + static_cast<unsigned>(GetParam()));
    RegionCounts counts;
    for (int i = 0; i < 1500; ++i) {
        cases.run(counts);
        if (HasFatalFailure())
            return;
    }
    std::printf("searched %d, compared with the one scan %d, with the ladder %d\n", counts.searched, counts.compared,
        counts.laddered);
    // At least a quarter of the searches must have been checked against a literal scan. Lowering
    // kBudget or drawing larger stakes can break this floor even while all answers still agree.
    EXPECT_GE(counts.compared, counts.searched / 4);
}

namespace {
// Supplies the readable suffix of each test name. The array is indexed by the enumerator's value,
// so it must keep the order of Region and grow with it; GoogleTest also requires the names to be
// unique and free of spaces.
std::string regionName(const ::testing::TestParamInfo<Region>& info)
{
    const char* names[] = {"HighOdds", "NearOne", "HeavyCommission", "ByHand"};
    return names[static_cast<int>(info.param)];
}
} // namespace

// A region runs only if it is listed here. A new one also needs a case in the switch of
// RegionCases::run and a name in regionName.
INSTANTIATE_TEST_SUITE_P(Regions, SearchesInRegion,
    ::testing::Values(Region::HighOdds, Region::NearOne, Region::HeavyCommission, Region::ByHand), regionName);

// A pasted price far below 1 (or below 0) against a large kept return:
// the searched leg's adjusted odds are so small that the gap moves by
// about one ulp a step, the regime where whole blocks of stakes are ruled
// out from the grids alone. Scaled so that the literal scan stays cheap.
TEST(OptimiseStake, GapMovingAboutAnUlpAStepAgreesWithTheLiteralScan)
{
    std::mt19937 rng(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto logUniform = [&](double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); };
    int found = 0, compared = 0;
    for (int i = 0; i < 400; ++i) {
        // The upper bound of 2.99 keeps the truncated index within 0 to 2.
        const double step = std::array<double, 3>{1, 5, 10}[static_cast<size_t>(uniform(0, 2.99))];
        const double k = std::round(logUniform(1.01, 1e6) * 100) / 100;
        // Choosing S by way of k keeps the gross return k * S at no more than about two million
        // steps. The literal scan then ends after roughly three million candidates at most,
        // whatever the price.
        const double S = std::round(logUniform(1e3, 2e6 * step) / k * 100) / 100;
        const double ck = uniform(0, 1) < 0.5 ? 0 : std::round(uniform(0, 99.99) * 100) / 10000;
        const double cv = uniform(0, 1) < 0.5 ? 0 : std::round(uniform(0, 90) * 100) / 10000;
        const double Rk = ((1 - ck) * (k - 1) + 1) * S;
        // Adjusted odds that move the return by 0.2 to 5 ulps of Rk a step.
        double ev = std::ldexp(Rk, -52) / step * logUniform(0.2, 5);
        // Three cases in ten have a return that falls as the stake grows.
        if (uniform(0, 1) < 0.3)
            ev = -ev;
        // Solves (1 - cv) * (o - 1) + 1 = ev for the price. Without commission o is ev itself;
        // with cv = 0.5 and ev near 0 it is about -1. Rounding to twelve decimals shifts the
        // adjusted odds slightly from the value aimed at.
        const double o = std::round((1 + (ev - 1) / (1 - cv)) * 1e12) / 1e12;
        const OptimiseQuery q{o, k, S, cv, ck, step};
        char trace[200];
        std::snprintf(trace, sizeof trace, "o=%.17g k=%.17g S=%.17g cv=%.17g ck=%.17g step=%g", o, k, S, cv, ck, step);
        SCOPED_TRACE(trace);
        const OptimiseResult fast = detail::optimiseFast(q);
        const std::optional<double> literal = reference::optimise(q);
        ASSERT_EQ(fast.status == SearchStatus::Found, literal.has_value());
        if (literal) {
            ASSERT_EQ(fast.stake, *literal);
            ++found;
        }
        ++compared;
    }
    std::printf("compared %d, found %d\n", compared, found);
    // Both answers have to be well represented, with more than 40 cases each, or agreement would
    // say little about one of them.
    EXPECT_GT(found, 40);
    EXPECT_LT(found, compared - 40);
}

// The window refuses a commission of 100 % or more before it searches;
// a search handed one refuses it too, whichever leg carries it.
TEST(Searches, CommissionOfAWholeOrMoreIsTheCallersToRefuse)
{
    // NaN belongs in this list because it compares false with everything: a plain test for comm >=
    // 1 would let it through to the search.
    for (double comm : {1.0, 1.5, 99.99, std::nan("")}) {
        SCOPED_TRACE(comm);
        EXPECT_THROW(optimiseLegStake({2.10, 2.05, 50.60, comm, 0, 1}), std::invalid_argument);
        EXPECT_THROW(optimiseLegStake({2.10, 2.05, 50.60, 0, comm, 1}), std::invalid_argument);
        EXPECT_THROW(maximiseLegStakes({2.05, 49, 50, comm, 1}), std::invalid_argument);
        EXPECT_THROW(findBestWholeStakes({2.10, 2.05, 49, 50, comm, 0, 1}), std::invalid_argument);
        EXPECT_THROW(findBestWholeStakes({2.10, 2.05, 49, 50, 0, comm, 1}), std::invalid_argument);
    }
    // The largest commission that the window can show with two decimals, 99.99 %, must still be
    // accepted, even on both legs at once.
    EXPECT_NO_THROW(optimiseLegStake({2.10, 2.05, 50.60, 0.9999, 0.9999, 1}));
    EXPECT_NO_THROW(maximiseLegStakes({2.05, 49, 50, 0.9999, 1}));
    EXPECT_NO_THROW(findBestWholeStakes({2.10, 2.05, 49, 50, 0.9999, 0.9999, 1}));
}

// Pasted prices beyond a million either way are answered at once,
// whatever the stakes; a million itself is searched.
TEST(Searches, PricesAboveAMillionAreNotSearched)
{
    const double above = 1000000.01;
    const struct {
        const char* what;
        double odds1, odds2;
    } rows[] = {
        {"leg 1", above, 1.000000004},
        {"leg 2", 1.000000004, above},
        {"a hundred million", 100000000, 1.000000004},
        {"infinite", INFINITY, 2.05},
        {"below minus a million", -1.8759383601301974e17, 372.55},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The stake of 1e13 would be too large on its own, so expecting OddsTooLarge here also
        // fixes the order of the checks: prices come before stakes.
        for (double stake : {50.0, 9999997.22, 1e13}) {
            EXPECT_EQ(optimiseLegStake({r.odds1, r.odds2, stake, 0, 0.3, 1}).status, SearchStatus::OddsTooLarge);
            EXPECT_EQ(optimiseLegStake({r.odds2, r.odds1, stake, 0.3, 0, 1}).status, SearchStatus::OddsTooLarge);
            EXPECT_EQ(findBestWholeStakes({r.odds1, r.odds2, stake, stake, 0, 0.3, 5}).status,
                SearchStatus::OddsTooLarge);
        }
    }
    // Maximise looks at the break-even leg's price only.
    EXPECT_EQ(maximiseLegStakes({above, 49, 50, 0, 1}).status, SearchStatus::OddsTooLarge);
    // A million is searched but cannot break even: the smallest stake visited, 45, already returns
    // 45 million, while the outlay stays below 200.
    EXPECT_EQ(maximiseLegStakes({1e6, 49, 50, 0, 1}).status, SearchStatus::NotFound);
    // The best stake would be 103.73 / 1000000, far below the first candidate of 2, and the gap
    // only widens from there.
    EXPECT_EQ(optimiseLegStake({1e6, 2.05, 50.60, 0, 0, 1}).status, SearchStatus::NotFound);
    // Equal prices make equal stakes a perfect match, and 50 on both lines lies within the range
    // scanned.
    EXPECT_EQ(findBestWholeStakes({1e6, 1e6, 49, 50, 0, 0, 1}).status, SearchStatus::Found);
}

// Makes no claim about the answers; what matters is that each call comes back. A loop whose stake
// is so large that adding a step no longer changes it would never finish, and at 1e300 a step of
// 10 is lost entirely.
TEST(Searches, AbsurdStakesAndOddsAlwaysEnd)
{
    // Pasted stakes and prices the window lets through: every search ends,
    // with a pair, a message, or a floating-point fault.
    const double stakes[] = {1e300, 1e15, 1e12, 9999999, 999999, 0, -5, -1e12, 5e-324};
    const double odds[] = {2.1, 1e300, 1.0, 0.0, -3.0, 1.0000001};
    int ended = 0;
    for (double stake : stakes)
        for (double o : odds)
            for (double step : {1.0, 10.0}) {
                // A CalcError counts as a proper ending and skips the calls left for this
                // combination. Any other exception leaves the test before the count is complete.
                try {
                    (void)optimiseLegStake({o, 2.05, stake, 0, 0, step});
                    (void)optimiseLegStake({2.05, o, stake, 0.05, 0, step});
                    (void)maximiseLegStakes({o, stake, stake, 0, step});
                    (void)findBestWholeStakes({o, 2.05, stake, stake, 0, 0, step});
                    (void)findBestWholeStakes({2.10, o, stake, -stake, 0, 0.05, step});
                } catch (const CalcError&) {
                }
                ++ended;
            }
    EXPECT_EQ(ended, 9 * 6 * 2);
}
