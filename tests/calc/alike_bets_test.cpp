#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "market/alike_bets.h"
#include "market/bets.h"
#include "market/whole_stakes.h"
#include "multiway_best.h"
#include "every_split.h"

using namespace calc;

namespace {

Bet back(int outcome, const char* odds, const char* comm = "0")
{
    Bet bet;
    bet.outcome = outcome;
    bet.price = exactDecimal(odds);
    bet.commPercent = exactDecimal(comm);
    return bet;
}

Bet lay(int outcome, const char* odds, const char* comm = "0")
{
    Bet bet = back(outcome, odds, comm);
    bet.side = BetSide::Lay;
    return bet;
}

// The best split and the best five against every split, alike rows as one.
void expectEverySplit(const Market& market, int64_t investment, int64_t step)
{
    const std::vector<WholeStakes> all = everySplitRanked(market, investment, step);
    const WholeStakesQuery query{&market, investment, step};
    const WholeStakes best = bestWholeStakes(query);
    ASSERT_FALSE(best.gaveUp);
    ASSERT_EQ(best.status, all.empty() ? WholeSplitStatus::NoProfit : WholeSplitStatus::Found);
    if (all.empty())
        return;
    EXPECT_EQ(best.stakes, all[0].stakes);
    EXPECT_EQ(best.level, all[0].level);
    EXPECT_EQ(best.money, all[0].money);
    const std::vector<WholeStakes> laid = rankedAsOne(market, all, step);
    const std::vector<WholeStakes> five = bestWholeAlternatives(query, 5);
    ASSERT_EQ(five.size(), std::min<size_t>(5, laid.size()));
    for (size_t k = 0; k < five.size(); ++k) {
        EXPECT_EQ(five[k].stakes, laid[k].stakes) << k;
        EXPECT_EQ(five[k].level, laid[k].level) << k;
        EXPECT_EQ(five[k].money, laid[k].money) << k;
    }
}

} // namespace

// Bets alike in every figure are one bet to the searches and their stake
// is given back by the tie rule: twins, triplets, twins with a limit
// (theirs, or beside a bet that makes what they make), a lay's twin, a
// kept bet beside them, and paid as bookmakers round where a step pays
// whole cents and where it does not.
TEST(AlikeBets, MatchEverySplit)
{
    Market twins{2, {back(0, "2.1"), back(0, "2.1"), back(1, "2.1")}};
    Market triplets{3, {back(0, "3.3"), back(1, "3.2"), back(0, "3.3"), back(2, "3.4"), back(0, "3.3")}};
    Market limited{2, {back(0, "2.2"), back(1, "2.05"), back(0, "2.2")}};
    limited.bets[0].maxCents = 300;
    limited.bets[2].maxCents = 399;
    // The third bet makes what two steps of the twins make, for as much.
    Market inSpan{2, {back(0, "2.2"), back(0, "2.2"), back(1, "2.1"), back(0, "2.2")}};
    inSpan.bets[0].maxCents = inSpan.bets[1].maxCents = 200;
    inSpan.bets[3].stepCents = 200;
    Market lays{2, {back(0, "2.1"), lay(1, "1.9", "2"), lay(1, "1.9", "2"), back(1, "2.0")}};
    Market kept{2, {back(0, "2.05"), back(1, "2.2"), back(1, "2.2"), back(0, "2.0")}};
    kept.bets[3].kept = true;
    kept.bets[3].stakeCents = 250;
    Market paidWhole{2, {back(0, "2.1"), back(0, "2.1"), back(1, "2.2"), back(1, "2.2")}};
    paidWhole.paidRounding = true;
    Market paidCents{2, {back(0, "2.13", "5"), back(0, "2.13", "5"), back(1, "2.07")}};
    paidCents.paidRounding = true;
    Market paidLimited{3, {back(0, "3.2"), back(1, "3.1"), back(1, "3.1"), back(2, "3.3")}};
    paidLimited.paidRounding = true;
    paidLimited.bets[1].maxCents = paidLimited.bets[2].maxCents = 300;
    const struct {
        const Market& market;
        int64_t investment, step;
    } rows[] = {
        {twins, 1000, 100},
        {twins, 1050, 50},
        {triplets, 1000, 100},
        {limited, 1200, 100},
        {inSpan, 1400, 100},
        {lays, 1200, 100},
        {kept, 1000, 100},
        {paidWhole, 1000, 100},
        {paidCents, 900, 70},
        {paidLimited, 1200, 100},
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        expectEverySplit(rows[r].market, rows[r].investment, rows[r].step);
    }
    // Which rows are taken as one: a limited set that another bet can
    // stand in for is not, nor are bets whose paid winnings round.
    EXPECT_TRUE(mergeAlikeBets(limited, 100).has_value());
    EXPECT_FALSE(mergeAlikeBets(inSpan, 100).has_value());
    EXPECT_FALSE(mergeAlikeBets(paidCents, 70).has_value());
    EXPECT_TRUE(mergeAlikeBets(paidWhole, 100).has_value());
}

// Random small markets with copies of their bets, some with limits, a
// covered outcome or a kept stake.
TEST(AlikeBets, RandomCopiesMatchEverySplit)
{
    std::mt19937 random(41);
    const char* prices[] = {"1.9", "2.0", "2.1", "2.2", "2.5", "3.0", "3.1", "3.4"};
    const char* comms[] = {"0", "0", "2", "5"};
    for (int round = 0; round < 80; ++round) {
        const int outcomes = 2 + static_cast<int>(random() % 2);
        Market market{outcomes, {}};
        market.paidRounding = random() % 4 == 0;
        for (int o = 0; o < outcomes; ++o)
            market.bets.push_back(back(o, prices[random() % 8], comms[random() % 4]));
        if (random() % 3 == 0)
            market.bets.push_back(lay(static_cast<int>(random() % static_cast<unsigned>(outcomes)), prices[random() % 8], "2"));
        const int copies = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < copies; ++c) {
            Bet copy = market.bets[random() % market.bets.size()];
            market.bets.insert(market.bets.begin() + static_cast<long>(random() % (market.bets.size() + 1)), copy);
        }
        if (random() % 3 == 0) {
            const int64_t limit = 100 * (1 + static_cast<int64_t>(random() % 4));
            const Bet chosen = market.bets[random() % market.bets.size()];
            for (Bet& bet : market.bets)
                if (bet.side == chosen.side && bet.outcome == chosen.outcome && bet.price == chosen.price)
                    bet.maxCents = limit;
        }
        if (random() % 4 == 0) {
            market.covered.assign(static_cast<size_t>(outcomes), false);
            market.covered[random() % static_cast<unsigned>(outcomes)] = true;
        }
        if (random() % 5 == 0) {
            Bet kept = back(0, prices[random() % 8]);
            kept.kept = true;
            kept.stakeCents = 150;
            market.bets.push_back(kept);
        }
        const int64_t investment = 500 + 100 * static_cast<int64_t>(random() % 7);
        SCOPED_TRACE(round);
        expectEverySplit(market, investment, 100);
    }
}

// Rows of one price on their outcomes: the least stakes of a level are the
// same on each, so they are one row to the sieve; all alike, the split is
// the largest equal stake the investment holds.
TEST(AlikeBets, EqualPricesInTheSieve)
{
    const struct {
        std::vector<const char*> prices;
        int64_t investment, step;
    } rows[] = {
        {{"6.000003", "6.000003", "6.000003", "6.000003", "6.000003", "6.000003"}, 99999900, 100},
        {{"12.0000012", "12.0000012", "12.0000012", "12.0000012", "12.0000012", "12.0000012", "12.0000012",
             "12.0000012", "12.0000012", "12.0000012", "12.0000012", "12.0000012"},
            1000000000, 100},
        {{"3.3", "3.3", "3.3"}, 1000, 1},
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        std::vector<MarketRow> market;
        for (const char* p : rows[r].prices) {
            MarketRow row;
            row.odds = exactDecimal(p);
            market.push_back(row);
        }
        const WholeSplit split = bestWholeSplit({market, rows[r].investment, rows[r].step});
        ASSERT_EQ(split.status, WholeSplitStatus::Found);
        const int64_t each = rows[r].investment / static_cast<int64_t>(market.size()) / rows[r].step * rows[r].step;
        EXPECT_EQ(split.stakes, std::vector<int64_t>(market.size(), each));
        EXPECT_EQ(split.total, each * static_cast<int64_t>(market.size()));
    }
    // Some equal: against every split.
    std::mt19937 random(5);
    const char* prices[] = {"3.1", "3.2", "3.3", "3.4"};
    for (int round = 0; round < 40; ++round) {
        Market market{4, {}};
        for (int o = 0; o < 4; ++o)
            market.bets.push_back(back(o, prices[random() % (round % 2 ? 2 : 4)]));
        const int64_t investment = 400 + 100 * static_cast<int64_t>(random() % 8);
        SCOPED_TRACE(round);
        const WholeStakes slow = everySplit(market, investment, 100);
        const WholeStakes best = bestWholeStakes({&market, investment, 100});
        EXPECT_EQ(best.status, slow.status);
        EXPECT_EQ(best.stakes, slow.stakes);
        EXPECT_EQ(best.money, slow.money);
    }
}

// The best five of back rows, one on each outcome, are the best level
// splits and the same with a few steps added: against every split, with
// fat and thin margins, kept stakes and free bets beside them.
TEST(AlikeBets, BackRowAlternativesMatchEverySplit)
{
    std::mt19937 random(17);
    const char* prices[] = {"1.5", "2.05", "2.1", "2.9", "3.0", "3.05", "3.3", "4.1", "4.2"};
    for (int round = 0; round < 80; ++round) {
        const int outcomes = 2 + static_cast<int>(random() % 3);
        Market market{outcomes, {}};
        for (int o = 0; o < outcomes; ++o)
            market.bets.push_back(back(o, prices[random() % 9], random() % 4 ? "0" : "2"));
        if (random() % 4 == 0) {
            Bet& bet = market.bets[random() % market.bets.size()];
            bet.kept = true;
            bet.stakeCents = 100 + 50 * static_cast<int64_t>(random() % 5);
        } else if (random() % 4 == 0) {
            Bet& bet = market.bets[random() % market.bets.size()];
            bet.kind = BetKind::FreeBet;
            bet.stakeCents = 300;
        }
        const int64_t step = random() % 2 ? 100 : 50;
        const int64_t investment = 300 + 100 * static_cast<int64_t>(random() % (outcomes > 3 ? 4 : 9));
        SCOPED_TRACE(round);
        const std::vector<WholeStakes> all = everySplitRanked(market, investment, step);
        const std::vector<WholeStakes> five = bestWholeAlternatives({&market, investment, step}, 5);
        if (all.empty()) {
            ASSERT_EQ(five.size(), 1u);
            EXPECT_EQ(five[0].status, WholeSplitStatus::NoProfit);
            continue;
        }
        ASSERT_EQ(five.size(), std::min<size_t>(5, all.size()));
        for (size_t k = 0; k < five.size(); ++k) {
            EXPECT_EQ(five[k].stakes, all[k].stakes) << k;
            EXPECT_EQ(five[k].money, all[k].money) << k;
        }
    }
}
