#include <gtest/gtest.h>

#include <vector>

#include "market/bets.h"
#include "market/whole_stakes.h"

using namespace calc;

namespace {

Bet back(int outcome, const char* odds, int64_t maxCents = -1)
{
    Bet bet;
    bet.outcome = outcome;
    bet.price = exactDecimal(odds);
    bet.maxCents = maxCents;
    return bet;
}

} // namespace

// A target on a market whose searches give up (too many splits come near
// the best, covers and limits together) answers that it gave up: no
// error, no stakes, and nothing claimed of the market.
TEST(TargetSearch, GivesUpWithAStatusNotAnError)
{
    Market market{8, {back(0, "5.12", 6290522), back(1, "12.57"), back(2, "7.53", 10066625), back(3, "7.43"),
                         back(4, "6.67"), back(5, "10.55"), back(6, "18.36"), back(7, "6.33"), back(1, "12.57")}};
    market.covered.assign(8, false);
    market.covered[0] = market.covered[6] = true;
    WholeStakes reached;
    ASSERT_NO_THROW(reached = stakesForTarget(market, Exact(40316), 1));
    EXPECT_TRUE(reached.gaveUp);
    EXPECT_EQ(reached.status, WholeSplitStatus::NoProfit);
    EXPECT_TRUE(reached.stakes.empty());
}
