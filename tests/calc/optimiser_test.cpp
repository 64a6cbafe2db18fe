#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "calc_error.h"
#include "best_bet_search.h"
#include "maximise_search.h"
#include "optimise_search.h"
#include "optimiser_reference.h"
#include "stakes.h"
#include "text_format.h"

using namespace calc;

TEST(roundToStep, NextMultipleStrictlyAbove)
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

TEST(optimiseStake, WorkedExamplesAndMessages)
{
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
        {2.10, 1e300, 50, 0, 0, 1, SearchStatus::TooLarge, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.S);
        const OptimiseResult result = optimiseLegStake({r.o, r.k, r.S, r.cv, r.ck, r.step});
        EXPECT_EQ(result.status, r.status);
        if (r.status == SearchStatus::Found) {
            EXPECT_EQ(result.stake, r.stake);
        }
    }
}

TEST(maximiseStake, WorkedExamples)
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

TEST(maximiseStake, EveryStakeVisitedAgreesWithTheLadder)
{
    // Break-even odds of 1.5 against a larger maximised stake: the pairs
    // pass late or never, so the first scan visits every stake.
    for (double E = 1; E <= 120; ++E)
        for (double step : {1.0, 5.0, 10.0})
            for (double K : {E, E * 1.25, E * 2}) {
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

TEST(applyBestWholeStakes, WorkedExamplesAndMessages)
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

TEST(Ladders, RunningSumsAsTheSearchesKeepThem)
{
    const auto& maximise = maximiseLadder();
    EXPECT_EQ(maximise.size(), 99u);
    EXPECT_EQ(maximise[0], 0.01);
    EXPECT_LT(maximise[98], 1.0);
    const auto& bestBet = bestBetLadder();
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
        EXPECT_EQ(i, l.ladder.size());
    }
}

// ---------------------------------------------------------------------
// The fast searches against the literal scans and ladders, on random
// stakes split as the window splits them.

namespace {

struct Counts {
    int optimise = 0, maximise = 0, bestBet = 0, maximiseLadder = 0, bestBetLadder = 0;
};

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
        if (kind == 1)
            return pick(10101, 40000) / 10000.0;
        return pick(101, 400) / 100.0;
    }
    double comm()
    {
        const int kind = pick(0, 9);
        if (kind < 5)
            return 0;
        if (kind == 5)
            return 1.0; // 100 %: the leg returns exactly its stake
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
        const double o2 = pick(0, 7) == 0 ? o1 : odds();
        double c1 = comm(), c2 = comm();
        const int commLeg = pick(0, 2);
        const double investment = pick(1, investmentMax);
        const double s = step();
        StakePair split = splitInvestment(o1, o2, investment, CommissionLeg::None, 0);
        try {
            if (commLeg == 1)
                split = splitInvestment(o1, o2, investment, CommissionLeg::Leg1, c1 * 100);
            else if (commLeg == 2)
                split = splitInvestment(o1, o2, investment, CommissionLeg::Leg2, c2 * 100);
        } catch (const CalcError&) {
            return; // the window shows the fault and searches nothing
        }
        if (commLeg != 1)
            c1 = pick(0, 3) == 0 ? c1 : 0;
        if (commLeg != 2)
            c2 = pick(0, 3) == 0 ? c2 : 0;
        const std::string text1 = formatMoney(split.s1);
        const std::string text2 = formatMoney(split.s2);
        const double K1 = std::stod(stripToWhole(text1));
        const double K2 = std::stod(stripToWhole(text2));
        const double cents1 = std::stod(text1.substr(1));
        const double cents2 = std::stod(text2.substr(1));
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

            const MaximiseQuery m{leg == 0 ? o2 : o1, leg == 0 ? K1 : K2, leg == 0 ? K2 : K1, leg == 0 ? c2 : c1, s};
            const StakePairResult fastM = detail::maximiseFast(m);
            const StakePairResult scanM = detail::maximiseOneScan(m);
            ASSERT_EQ(fastM.status, scanM.status) << "maximise leg " << leg;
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

TEST(SearchesDifferential, SmallStakes)
{
    Differential cases(20261215);
    Counts counts;
    for (int i = 0; i < 20000; ++i) {
        cases.run(300, counts, true);
        if (HasFatalFailure())
            return;
    }
    std::printf("small: optimise %d, maximise %d (ladder %d), best bet %d (ladder %d)\n", counts.optimise,
        counts.maximise, counts.maximiseLadder, counts.bestBet, counts.bestBetLadder);
    EXPECT_GE(counts.bestBet, 19000);
}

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
