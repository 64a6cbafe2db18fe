#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "market/bets.h"
#include "market/market_split.h"
#include "market/search_control.h"
#include "market/whole_stakes.h"

using namespace calc;

namespace {

Bet back(int outcome, const char* odds)
{
    Bet bet;
    bet.outcome = outcome;
    bet.price = exactDecimal(odds);
    return bet;
}

Bet lay(int outcome, const char* odds)
{
    Bet bet = back(outcome, odds);
    bet.side = BetSide::Lay;
    return bet;
}

struct Case {
    const char* name;
    Market market;
    int64_t investmentCents;
    int64_t stepCents;
    bool provenSoon; // the whole search takes well under a second
};

std::vector<Case> cases()
{
    return {
        // One back bet on each outcome: the back-only sieve.
        {"three backs", Market{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}}, 100000, 100, true},
        // Several bets on each outcome: the lattice search.
        {"seven backs on three outcomes",
            Market{3, {back(0, "3.14"), back(1, "3.00"), back(2, "3.19"), back(0, "3.13"), back(1, "3.21"), back(2, "3.18"),
                          back(0, "3.08")}},
            4393500, 100, true},
        {"backs and a lay", Market{2, {back(0, "2.10"), back(1, "2.12"), lay(0, "2.02"), back(1, "2.08")}}, 250000, 100, true},
        // Prices pasted with many digits: seconds to prove.
        {"long three", Market{3, {back(0, "1.00002"), back(1, "85288.264908"), back(2, "233932.491323")}}, 99999999, 1,
            false},
    };
}

} // namespace

TEST(SearchControl, AStopAfterTheFirstSplitFoundAnswersItWithHowFarBelowTheBestItMayBe)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        SearchControl control;
        std::vector<WholeStakes> reported;
        const WholeStakes stopped = bestWholeStakes({&c.market, c.investmentCents, c.stepCents, &control,
            [&](const WholeStakes& soFar) {
                reported.push_back(soFar);
                control.requestStop();
            }});
        ASSERT_EQ(reported.size(), 1u);
        const std::optional<Exact> bound = mostGuaranteed(c.market, Exact(c.investmentCents));
        ASSERT_TRUE(bound);
        EXPECT_EQ(reported[0].proof, SearchProof::BestSoFar);
        EXPECT_EQ(reported[0].mostBelowBest, *bound - reported[0].level);
        EXPECT_EQ(stopped.proof, SearchProof::Stopped);
        EXPECT_FALSE(stopped.gaveUp);
        ASSERT_EQ(stopped.status, WholeSplitStatus::Found);
        EXPECT_EQ(stopped.stakes, reported[0].stakes);
        EXPECT_EQ(stopped.level, reported[0].level);
        EXPECT_EQ(stopped.mostBelowBest, *bound - stopped.level);
        if (!c.provenSoon)
            continue;
        // Unstopped, the search proves a best no worse, within the bound.
        const WholeStakes best = bestWholeStakes({&c.market, c.investmentCents, c.stepCents});
        ASSERT_EQ(best.status, WholeSplitStatus::Found);
        EXPECT_EQ(best.proof, SearchProof::Proven);
        EXPECT_FALSE(best.mostBelowBest);
        EXPECT_GE(best.level, stopped.level);
        EXPECT_LE(best.level - stopped.level, *stopped.mostBelowBest);
    }
}

TEST(SearchControl, AStopBeforeTheStartSaysSo)
{
    SearchControl control;
    control.requestStop();
    const Case c = cases()[1];
    // What the first guesses found before the first look at the control.
    const WholeStakes best = bestWholeStakes({&c.market, c.investmentCents, c.stepCents, &control});
    EXPECT_EQ(best.proof, SearchProof::Stopped);
    EXPECT_EQ(best.mostBelowBest.has_value(), best.status == WholeSplitStatus::Found);
    const WholeStakes target = stakesForTarget(c.market, 100000, 100, &control);
    EXPECT_EQ(target.proof, SearchProof::Stopped);
    EXPECT_NE(target.status, WholeSplitStatus::Found);
    // Unstopped, the target's least stakes are proven.
    EXPECT_EQ(stakesForTarget(c.market, 100000, 100).proof, SearchProof::Proven);
    // No profit is an answer too.
    const Market none{2, {back(0, "1.90"), back(1, "1.90")}};
    EXPECT_EQ(bestWholeStakes({&none, 10000, 100}).proof, SearchProof::NoProfit);
}

TEST(SearchControl, AlternativesThatCannotBeToldApartKeepTheBest)
{
    // So many splits come within a few dollars of the best that the
    // search of the next four gives up: the best stays, proven.
    const Case c = cases()[1];
    const WholeStakesQuery query(&c.market, c.investmentCents, c.stepCents);
    const WholeStakes best = bestWholeStakes(query);
    ASSERT_EQ(best.status, WholeSplitStatus::Found);
    ASSERT_EQ(best.proof, SearchProof::Proven);
    const WholeAlternatives more = wholeAlternativesAfter(query, best, 5);
    EXPECT_FALSE(more.complete);
    EXPECT_FALSE(more.stopped);
    // The best first, then what the search found, none before the best.
    ASSERT_FALSE(more.splits.empty());
    EXPECT_EQ(more.splits[0].stakes, best.stakes);
    for (size_t k = 1; k < more.splits.size(); ++k)
        EXPECT_TRUE(more.splits[k].level < best.level
            || (more.splits[k].level == best.level && more.splits[k].money >= best.money));
    EXPECT_EQ(more.splits[0].proof, SearchProof::Proven);
    // Where they can, the best comes first and the others follow it.
    const Case easy = cases()[0];
    const WholeStakesQuery small(&easy.market, easy.investmentCents, easy.stepCents);
    const WholeStakes top = bestWholeStakes(small);
    const WholeAlternatives five = wholeAlternativesAfter(small, top, 5);
    EXPECT_TRUE(five.complete);
    ASSERT_EQ(five.splits.size(), 5u);
    EXPECT_EQ(five.splits[0].stakes, top.stakes);
    EXPECT_EQ(bestWholeAlternatives(small, 5).size(), 5u);
}

TEST(SearchControl, SearchesOnSeveralThreadsAtOnceAnswerAsOneAlone)
{
    // The window runs a search per edit on the thread pool, superseded
    // ones still finishing beside the new: nothing in them is shared.
    std::vector<Case> all = cases();
    all.pop_back();
    std::vector<std::vector<WholeStakes>> alone;
    for (const Case& c : all)
        alone.push_back(bestWholeAlternatives({&c.market, c.investmentCents, c.stepCents}, 5));
    std::vector<std::future<std::vector<WholeStakes>>> running;
    for (int round = 0; round < 4; ++round)
        for (const Case& c : all)
            running.push_back(std::async(std::launch::async, [c] {
                std::vector<WholeStakes> found = bestWholeAlternatives({&c.market, c.investmentCents, c.stepCents}, 5);
                releaseSearchMemory();
                return found;
            }));
    for (size_t k = 0; k < running.size(); ++k) {
        const std::vector<WholeStakes> found = running[k].get();
        const std::vector<WholeStakes>& expected = alone[k % all.size()];
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].stakes, expected[i].stakes);
            EXPECT_EQ(found[i].level, expected[i].level);
        }
    }
}
