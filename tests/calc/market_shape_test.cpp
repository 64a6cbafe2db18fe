// Shaping a trade's profit: covered outcomes, break-even prices and a
// target profit.
#include <gtest/gtest.h>

#include <random>

#include "market/bets.h"
#include "market/exact.h"
#include "market/market_split.h"
#include "market/whole_stakes.h"
#include "every_split.h"

using namespace calc;

namespace {

Bet back(int outcome, const char* odds, const char* rate = "1", const char* comm = "0")
{
    Bet bet;
    bet.outcome = outcome;
    bet.price = exactDecimal(odds);
    bet.rate = exactDecimal(rate);
    bet.commPercent = exactDecimal(comm);
    return bet;
}

Bet lay(int outcome, const char* odds, const char* comm)
{
    Bet bet = back(outcome, odds, "1", comm);
    bet.side = BetSide::Lay;
    return bet;
}

struct CoverCase {
    const char* name;
    Market market;
};

} // namespace

TEST(MarketCover, ACoveredOutcomeNeverEndsBelowNothingAfterRounding)
{
    Market euro{3, {back(0, "2.60"), back(1, "3.60", "1.08"), back(2, "3.40")}};
    euro.covered = {false, true, false};
    Market two{2, {back(0, "1.97", "1", "2.5"), back(1, "2.13")}};
    two.covered = {true, false};
    Market layed{3, {back(0, "2.60"), back(1, "3.70"), back(2, "3.30"), lay(0, "2.70", "2")}};
    layed.covered = {false, false, true};
    Market paid = euro;
    paid.paidRounding = true;
    const CoverCase cases[] = {{"euro draw", euro}, {"two-way", two}, {"with a lay", layed}, {"as paid", paid}};
    for (const CoverCase& c : cases) {
        // Many small investments: each rounding falls another way.
        for (int64_t investment = 1000; investment <= 50000; investment += 777) {
            Market market = c.market;
            const std::vector<int64_t> stakes = splitBets(market, investment);
            for (size_t i = 0; i < stakes.size(); ++i)
                market.bets[i].stakeCents = stakes[i];
            const MarketFigures figures = evaluateBets(market);
            for (int o = 0; o < market.outcomeCount; ++o) {
                if (market.isCovered(o)) {
                    EXPECT_GE(figures.profits[static_cast<size_t>(o)], 0)
                        << c.name << " at " << investment << " cents, outcome " << o;
                }
            }
        }
    }
}

TEST(MarketBreakEven, EveryRowAtOnceAgreesWithEachAlone)
{
    // 2.60 / 3.60 / 3.40 with 5 % on the draw, and a market where one row
    // cannot make an arbitrage whatever its price.
    Market market{3, {back(0, "2.60"), back(1, "3.60", "1", "5"), back(2, "3.40")}};
    Market none{3, {back(0, "1.50"), back(1, "1.80"), back(2, "9")}};
    for (const Market& m : {market, none}) {
        const auto all = backBreakEvenPrices(m);
        ASSERT_TRUE(all.has_value());
        for (size_t i = 0; i < m.bets.size(); ++i)
            EXPECT_EQ((*all)[i], breakEvenPrice(m, i)) << "row " << i;
    }
    // 1/1.50 + 1/1.80 is above 1: no price of the third makes one.
    EXPECT_EQ((*backBreakEvenPrices(none))[2], std::nullopt);
    // A lay is no back market: nothing at once.
    Market layed{2, {back(0, "2.10"), lay(0, "2.00", "2")}};
    EXPECT_FALSE(backBreakEvenPrices(layed).has_value());
}

TEST(MarketTarget, TheLeastWholeStakesReachingATargetAgainstEverySplit)
{
    // Small markets, some with a lay, a cover or a limit: the least money
    // whose best split reaches the target, found by walking the money up.
    std::mt19937 random(23);
    const char* prices[] = {"1.9", "2.05", "2.3", "2.6", "3.1", "3.6", "4.4"};
    int reached = 0;
    for (int round = 0; round < 16; ++round) {
        const int outcomes = 2 + static_cast<int>(random() % 2);
        Market market{outcomes, {}};
        for (int o = 0; o < outcomes; ++o)
            market.bets.push_back(back(o, prices[random() % 7]));
        if (random() % 3 == 0)
            market.bets.push_back(lay(0, prices[random() % 7], "2"));
        if (random() % 4 == 0)
            market.bets[1].maxCents = 300;
        if (random() % 4 == 0) {
            market.covered.assign(static_cast<size_t>(outcomes), false);
            market.covered[1] = true;
        }
        const int64_t step = 50;
        const Exact target = 10 + static_cast<int64_t>(random() % 40);
        SCOPED_TRACE(round);
        const WholeStakes fast = stakesForTarget(market, target, step);
        WholeStakes slow;
        for (int64_t money = step; money <= 2000; money += step) {
            const WholeStakes best = everySplit(market, money, step);
            if (best.status == WholeSplitStatus::Found && best.level >= target) {
                slow = best;
                break;
            }
        }
        ASSERT_EQ(fast.status, slow.status);
        if (slow.status != WholeSplitStatus::Found)
            continue;
        ++reached;
        EXPECT_EQ(fast.money, slow.money);
        EXPECT_GE(fast.level, target);
    }
    EXPECT_GT(reached, 3);
}

// Where a rate or a lay's liability makes money in fractions of a cent,
// many splits fit the least whole investment: the least money of all the
// splits that reach the target, not the best of that investment. Against
// every split; A$1.17 + $0.51 at 0.65, where the best of 128 cents is
// A$1.18 + $0.51.
TEST(MarketTarget, TheLeastMoneyWhereMoneyComesInFractionsOfACent)
{
    const struct {
        Market market;
        int64_t target;
    } rows[] = {
        {Market{2, {back(0, "2.0", "0.65"), back(1, "3.0")}}, 25},
        {Market{2, {back(0, "2.0", "0.65"), back(1, "4.0")}}, 5},
        {Market{2, {back(0, "2.1", "0.65"), back(1, "4.0")}}, 10},
        {Market{2, {back(0, "2.5", "0.65"), back(1, "4.0")}}, 10},
        {Market{2, {back(0, "2.5", "1.37"), back(1, "2.1")}}, 10},
        {Market{2, {back(0, "2.1"), lay(0, "1.87", "2")}}, 5},
        {Market{2, {back(0, "3.1"), lay(0, "2.66", "0")}}, 10},
        {Market{3, {back(0, "2.6", "0.65"), back(1, "3.6"), back(2, "3.4", "1.1")}}, 3},
    };
    int fewer = 0;
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        const Market& market = rows[r].market;
        const Exact target = rows[r].target;
        const WholeStakes fast = stakesForTarget(market, target, 1);
        ASSERT_EQ(fast.status, WholeSplitStatus::Found);
        EXPECT_GE(fast.level, target);
        mpz_class whole;
        mpz_cdiv_q(whole.get_mpz_t(), fast.money.get_num_mpz_t(), fast.money.get_den_mpz_t());
        const std::vector<WholeStakes> all = everySplitRanked(market, whole.get_si(), 1);
        std::optional<Exact> least;
        for (const WholeStakes& split : all)
            if (split.level >= target && (!least || split.money < *least))
                least = split.money;
        ASSERT_TRUE(least.has_value());
        EXPECT_EQ(fast.money, *least);
        // The best of the least whole investment needs more.
        if (bestWholeStakes({&market, whole.get_si(), 1}).money > fast.money)
            ++fewer;
        if (r == 0) {
            EXPECT_EQ(fast.stakes, (std::vector<int64_t>{117, 51}));
        }
    }
    EXPECT_GT(fewer, 3);
}
