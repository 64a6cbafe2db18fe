#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calc_error.h"
#include "market/bets.h"
#include "market/lay_shift.h"
#include "market/lines.h"
#include "market/market_split.h"
#include "market/payoffs.h"
#include "market/whole_stakes.h"
#include "every_split.h"

using namespace calc;

namespace {

Exact price(const char* text) { return exactDecimal(text); }

Bet back(int outcome, const char* odds, int64_t stakeCents = 0, bool kept = false, BetKind kind = BetKind::Money,
    const char* comm = "0")
{
    Bet bet;
    bet.outcome = outcome;
    bet.price = price(odds);
    bet.commPercent = price(comm);
    bet.kind = kind;
    bet.kept = kept;
    bet.stakeCents = stakeCents;
    return bet;
}

Bet lay(int outcome, const char* odds, const char* comm = "0", int64_t stakeCents = 0, bool kept = false)
{
    Bet bet = back(outcome, odds, stakeCents, kept, BetKind::Money, comm);
    bet.side = BetSide::Lay;
    return bet;
}

} // namespace

TEST(MarketBets, PayoffsOfEveryKindOfBet)
{
    // $10 on each: what the trade makes if the bet's outcome happens, and
    // if another does; and the money each needs.
    const struct {
        Bet bet;
        const char *ifWins, *ifLoses, *money;
    } rows[] = {
        {back(0, "3.0", 1000), "2000", "-1000", "1000"},
        {back(0, "3.0", 1000, false, BetKind::Money, "5"), "1900", "-1000", "1000"},
        {back(0, "6.0", 1000, true, BetKind::FreeBet), "5000", "0", "0"},
        {back(0, "6.0", 1000, true, BetKind::FreeBetStakeReturned), "6000", "0", "0"},
        {lay(0, "3.1", "2", 1000), "-2100", "980", "2100"},
    };
    for (const auto& r : rows) {
        Market market{2, {r.bet}};
        const MarketFigures figures = evaluateBets(market);
        EXPECT_EQ(figures.profits[0], price(r.ifWins));
        EXPECT_EQ(figures.profits[1], price(r.ifLoses));
        EXPECT_EQ(figures.money, price(r.money));
        EXPECT_EQ(figures.guaranteed, std::min(figures.profits[0], figures.profits[1]));
    }
    EXPECT_EQ(returnIfWonCents(lay(0, "3.1", "2", 1000), false), 3080);
}

TEST(MarketBets, RefusesWhatCannotBePriced)
{
    const std::vector<Bet> bad = {
        lay(0, "1.0"), lay(0, "0.5"), back(0, "1"), lay(0, "2.0", "100"), back(0, "2.0", 0, false, BetKind::Money, "-1"), back(2, "2.0"),
    };
    for (const Bet& bet : bad) {
        Market market{2, {bet}};
        EXPECT_THROW(evaluateBets(market), CalcError);
        EXPECT_THROW(splitBets(market, 10000), CalcError);
        WholeStakesQuery query{&market, 10000, 100};
        EXPECT_THROW(bestWholeStakes(query), CalcError);
    }
    Bet freeLay = lay(0, "2.0");
    freeLay.kind = BetKind::FreeBet;
    Market market{2, {freeLay}};
    EXPECT_THROW(evaluateBets(market), CalcError);
}

TEST(MarketBets, OutcomeNamesGroupRows)
{
    const struct {
        std::vector<std::string> names;
        bool allCovered;
        std::vector<int> outcomeOfRow;
        std::vector<std::string> outcomes;
    } rows[] = {
        {{"Home", "Draw", "Away"}, true, {0, 1, 2}, {"Home", "Draw", "Away"}},
        {{"Home", " h OME ", "Away"}, true, {0, 0, 1}, {"Home", "Away"}},
        {{"Arsenal", "arsenal"}, true, {0, 0}, {"Arsenal", "anything else"}},
        {{"A", "B"}, false, {0, 1}, {"A", "B", "anything else"}},
        {{"", ""}, true, {0, 1}, {"", ""}},
    };
    for (const auto& r : rows) {
        const OutcomeNames named = nameOutcomes(r.names, r.allCovered);
        EXPECT_EQ(named.outcomeOfRow, r.outcomeOfRow);
        EXPECT_EQ(named.names, r.outcomes);
        EXPECT_EQ(named.anythingElse, r.outcomes.back() == "anything else");
    }
}

// The lay stakes matched-betting calculators publish: qualifying and
// stake-returned L = S b / (l - c), free bet not returned L = S (b - 1) / (l - c).
TEST(MarketSplit, MatchedBetLayStakes)
{
    const struct {
        int64_t stake;
        const char *backOdds, *layOdds, *comm;
        BetKind kind;
        int64_t layStake;
    } rows[] = {
        {1000, "3.0", "3.1", "2", BetKind::Money, 974},
        {1000, "6.0", "6.2", "2", BetKind::FreeBet, 809},
        {1000, "6.0", "6.2", "2", BetKind::FreeBetStakeReturned, 971},
        {2500, "2.0", "2.1", "5", BetKind::Money, 2439},
        {5000, "4.5", "4.6", "2", BetKind::FreeBet, 3821},
        {2000, "3.0", "3.05", "5", BetKind::FreeBetStakeReturned, 2000},
        {1000, "1.5", "1.52", "0", BetKind::Money, 987},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.backOdds);
        Market market{2, {back(0, r.backOdds, r.stake, true, r.kind), lay(0, r.layOdds, r.comm)}};
        const std::vector<int64_t> stakes = splitBets(market, 0);
        EXPECT_EQ(stakes[0], r.stake);
        EXPECT_EQ(stakes[1], r.layStake);
        market.bets[1].stakeCents = stakes[1];
        const MarketFigures figures = evaluateBets(market);
        // Equal to within what a cent of lay stake moves.
        EXPECT_LT(abs(figures.profits[0] - figures.profits[1]), price(r.layOdds));
    }
}

TEST(MarketSplit, ALayBesideBackBetsRaisesTheGuaranteedProfit)
{
    // Laying Home at 2.30 (2 %) pays more against it than backing both of
    // the others does.
    Market market{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40"), lay(0, "2.30", "2")}};
    const std::vector<int64_t> stakes = splitBets(market, 100000);
    for (size_t i = 0; i < 4; ++i)
        market.bets[i].stakeCents = stakes[i];
    const MarketFigures withLay = evaluateBets(market);
    EXPECT_LE(abs(withLay.money - 100000), 4);

    Market backs{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    const std::vector<int64_t> plain = splitBets(backs, 100000);
    for (size_t i = 0; i < 3; ++i)
        backs.bets[i].stakeCents = plain[i];
    EXPECT_GT(withLay.guaranteed, evaluateBets(backs).guaranteed);
}

TEST(MarketSplit, KeptBetsAreMatchedAtTheLeastMoney)
{
    // A back bet already placed on Draw; the others return what it returns.
    Market market{3, {back(0, "2.60"), back(1, "3.60", 30000, true), back(2, "3.40")}};
    EXPECT_EQ(splitBets(market, 0), (std::vector<int64_t>{41538, 30000, 31765}));
    // The same through the general solver: a lay on nothing adds an outcome
    // that pays nothing, so the least money wins.
    Market general{3, {back(0, "2.60"), back(1, "3.60", 30000, true), back(2, "3.40"), back(2, "3.30")}};
    const std::vector<int64_t> stakes = splitBets(general, 0);
    EXPECT_EQ(stakes[0], 41538);
    EXPECT_EQ(stakes[2] + stakes[3], 31765);
    EXPECT_EQ(stakes[3], 0);
}

TEST(MarketSplit, ShiftMovesTheLayBetweenItsBreakEvens)
{
    Market market{2, {back(0, "3.0", 1000, true), lay(0, "3.1", "2", 974)}};
    const struct {
        int shift;
        int64_t stake;
    } rows[] = {{0, 974}, {-100, 952}, {100, 1021}, {50, 998}, {-50, 963}, {-250, 952}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shift);
        const LayShift shift = shiftLayBetweenBreakEvens(market, 1, r.shift);
        EXPECT_EQ(shift.stakeCents, r.stake);
        // 2000 / 2.1 rounded down: nothing made if the back wins; 1000 /
        // 0.98 rounded up, so that nothing is lost if the lay wins.
        EXPECT_EQ(shift.underlayCents, 952);
        EXPECT_EQ(shift.overlayCents, 1021);
    }
    EXPECT_THROW(shiftLayBetweenBreakEvens(market, 0, 0), CalcError);
}


TEST(MarketWholeStakes, MatchesEverySplitOnSmallMixedMarkets)
{
    std::mt19937 random(21);
    const char* prices[] = {"1.3", "1.8", "2.0", "2.1", "2.5", "3.0", "3.1", "4.2", "5.5", "8.0"};
    const char* comms[] = {"0", "0", "2", "5"};
    int found = 0;
    for (int round = 0; round < 160; ++round) {
        const int outcomes = 2 + static_cast<int>(random() % 3);
        const int bets = 2 + static_cast<int>(random() % 5);
        Market market{outcomes, {}};
        int open = 0;
        for (int b = 0; b < bets; ++b) {
            const int outcome = static_cast<int>(random() % static_cast<unsigned>(outcomes));
            const char* odds = prices[random() % 10];
            const char* comm = comms[random() % 4];
            const unsigned kind = random() % 8;
            if (kind < 3 || open >= 3) {
                const bool isFree = kind == 1 || kind == 2 || open >= 3;
                const BetKind k = !isFree ? BetKind::Money : kind == 2 ? BetKind::FreeBetStakeReturned : BetKind::FreeBet;
                market.bets.push_back(back(outcome, odds, 100 * (1 + static_cast<int64_t>(random() % 5)), true, k, comm));
            } else if (kind < 5) {
                market.bets.push_back(lay(outcome, odds, comm));
                ++open;
            } else {
                market.bets.push_back(back(outcome, odds, 0, false, BetKind::Money, comm));
                ++open;
            }
        }
        // Now and then paid as bookmakers pay, rounded to the cent.
        market.paidRounding = random() % 4 == 0;
        if (market.paidRounding)
            for (Bet& bet : market.bets)
                bet.roundNearest = random() % 3 == 0;
        // An outcome brought to break-even now and then.
        if (random() % 4 == 0) {
            market.covered.assign(static_cast<size_t>(outcomes), false);
            market.covered[random() % static_cast<unsigned>(outcomes)] = true;
        }
        // Some bets in another currency, or with a step or a limit of their own.
        for (Bet& bet : market.bets) {
            const unsigned extra = random() % 10;
            if (extra == 0)
                bet.rate = Exact(5, 4);
            else if (extra == 1)
                bet.rate = Exact(4, 5);
            else if (extra == 2)
                bet.stepCents = 150;
            else if (extra == 3)
                bet.maxCents = 300;
        }
        const int64_t step = random() % 2 ? 100 : 50;
        const int64_t investment = 100 * (2 + static_cast<int64_t>(random() % 9));
        SCOPED_TRACE(round);
        const WholeStakesQuery query{&market, investment, step};
        const WholeStakes fast = bestWholeStakes(query);
        const WholeStakes slow = everySplit(market, investment, step);
        ASSERT_EQ(fast.status, slow.status);
        if (slow.status != WholeSplitStatus::Found)
            continue;
        ++found;
        EXPECT_EQ(fast.guaranteed, slow.guaranteed);
        EXPECT_EQ(fast.money, slow.money);
        EXPECT_EQ(fast.stakes, slow.stakes);
    }
    EXPECT_GT(found, 20);
}

TEST(MarketWholeStakes, MatchedBetInWholeLayStakes)
{
    // A free bet of $10 at 6.0, laid at 6.2 with 2 %: the lay in whole
    // dollars that guarantees most is $8, in cents $8.09.
    Market market{2, {back(0, "6.0", 1000, true, BetKind::FreeBet), lay(0, "6.2", "2")}};
    const WholeStakes dollars = bestWholeStakes({&market, 10000, 100});
    ASSERT_EQ(dollars.status, WholeSplitStatus::Found);
    EXPECT_EQ(dollars.stakes[1], 800);
    const WholeStakes cents = bestWholeStakes({&market, 10000, 1});
    EXPECT_EQ(cents.stakes[1], 809);
    EXPECT_EQ(bestWholeStakes({&market, kMaxWholeInvestmentCents + 1, 1}).status, WholeSplitStatus::TooLarge);
}

// Markets with no margin at all (1/2 + 1/10 + 2/5 = 1), one bet on an
// outcome twice: the largest investments answer "no profit" at once,
// paid or not, however the doubles of a search would round the gap; a
// margin of a cent per million still makes a profit.
TEST(MarketWholeStakes, NoMarginAnswersNoProfitAtAnyInvestment)
{
    const struct {
        const char* last;
        bool paid;
        WholeSplitStatus status;
    } cases[] = {
        {"9.91", false, WholeSplitStatus::NoProfit},
        {"9.91", true, WholeSplitStatus::NoProfit},
        {"10.0001", false, WholeSplitStatus::Found},
    };
    for (const auto& c : cases) {
        Market market{3, {back(0, "2.00"), back(1, "10.00"), back(2, "2.50"), back(1, c.last)}};
        market.paidRounding = c.paid;
        for (const int64_t investment : {int64_t{99'999'900}, kMaxWholeInvestmentCents}) {
            SCOPED_TRACE(std::string(c.last) + (c.paid ? " paid " : " ") + std::to_string(investment));
            const WholeStakes best = bestWholeStakes({&market, investment, 100});
            EXPECT_FALSE(best.gaveUp);
            EXPECT_EQ(best.status, c.status);
        }
    }
}

TEST(MarketSplit, ABookmakersLimitHoldsItsRowAndTheOthersFollow)
{
    // $1000 over 2.60 / 3.60 / 3.40 stakes $402.27 on Home; capped at $300,
    // Home is held there and the others return what it returns.
    Market market{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    market.bets[0].maxCents = 30000;
    EXPECT_EQ(splitBets(market, 100000), (std::vector<int64_t>{30000, 21667, 22941}));
    // A limit above the split changes nothing.
    market.bets[0].maxCents = 50000;
    Market plain{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    EXPECT_EQ(splitBets(market, 100000), splitBets(plain, 100000));
}

TEST(MarketSplit, ABetInAnotherCurrencyCountsAtItsRate)
{
    // A euro bet worth $1.10 a euro: its stake is in euros, the profits in
    // dollars, and the split returns the same in dollars.
    Market market{2, {back(0, "2.00"), back(1, "2.20")}};
    market.bets[1].rate = Exact(11, 10);
    const std::vector<int64_t> stakes = splitBets(market, 100000);
    for (size_t i = 0; i < 2; ++i)
        market.bets[i].stakeCents = stakes[i];
    const MarketFigures figures = evaluateBets(market);
    EXPECT_LE(abs(figures.money - 100000), 1);
    EXPECT_LE(abs(figures.profits[0] - figures.profits[1]), 3);
    EXPECT_EQ(stakes[1], 43290); // 1000 / 2.2 / (1/2 + 1/2.2) / 1.1 euros
}

TEST(MarketSplit, ACoveredOutcomeBreaksEvenAndTheOthersShareTheRest)
{
    // "Only break even if the draw comes in": $1000 over 2.60 / 3.60 / 3.40.
    Market market{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    market.covered = {false, true, false};
    const std::vector<int64_t> stakes = splitBets(market, 100000);
    EXPECT_EQ(stakes, (std::vector<int64_t>{40926, 27778, 31296}));
    for (size_t i = 0; i < 3; ++i)
        market.bets[i].stakeCents = stakes[i];
    const MarketFigures figures = evaluateBets(market);
    EXPECT_TRUE(figures.coversHold);
    EXPECT_LT(abs(figures.profits[1]), 4);
    EXPECT_GT(figures.level, 6400); // $64.07 on Home and on Away
    // Covering every outcome is covering none.
    market.covered = {true, true, true};
    Market plain{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    EXPECT_EQ(splitBets(market, 100000), splitBets(plain, 100000));
}

TEST(MarketTarget, TheLeastStakesThatGuaranteeTheTarget)
{
    // $50 over 2.60 / 3.60 / 3.40: the exact split needs $1099.71, but its
    // cents guarantee $49.99; the least stakes in cents total $1099.84.
    Market market{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    const WholeStakes cents = stakesForTarget(market, 5000, 1);
    ASSERT_EQ(cents.status, WholeSplitStatus::Found);
    EXPECT_EQ(cents.money, 109984);
    EXPECT_GE(cents.guaranteed, 5000);
    const WholeStakes dollars = stakesForTarget(market, 5000, 100);
    ASSERT_EQ(dollars.status, WholeSplitStatus::Found);
    EXPECT_GE(dollars.guaranteed, 5000);
    EXPECT_GE(dollars.money, cents.money);
    // No arbitrage, no stakes reach a profit.
    Market none{2, {back(0, "1.90"), back(1, "1.90")}};
    EXPECT_EQ(stakesForTarget(none, 100, 1).status, WholeSplitStatus::NoProfit);
    EXPECT_THROW(stakesForTarget(market, 0, 1), CalcError);
}

TEST(MarketSplit, TheExactSplitAndTheBreakEvenPrices)
{
    // 2.60 / 3.60 / 3.40 at $1000: every outcome returns 1000 / 0.95652...
    Market market{3, {back(0, "2.60"), back(1, "3.60"), back(2, "3.40")}};
    const Exact sigma = Exact(1) / exactDecimal("2.60") + Exact(1) / exactDecimal("3.60") + Exact(1) / exactDecimal("3.40");
    EXPECT_EQ(exactSplitLevel(market, 100000), 100000 / sigma - 100000);
    // The general solver agrees, on the same market with a lay that stakes
    // nothing at a price that never pays.
    Market general = market;
    general.bets.push_back(lay(0, "50", "0"));
    EXPECT_EQ(exactSplitLevel(general, 100000), exactSplitLevel(market, 100000));

    // Home stops being part of an arbitrage at 1 / (1 - 1/3.6 - 1/3.4).
    const std::optional<Exact> home = breakEvenPrice(market, 0);
    ASSERT_TRUE(home);
    EXPECT_EQ(*home, 1 / (1 - Exact(1) / exactDecimal("3.60") - Exact(1) / exactDecimal("3.40")));
    // With 5 % commission the bookmaker must quote more.
    market.bets[0].commPercent = 5;
    EXPECT_EQ(*breakEvenPrice(market, 0), 1 + (*home - 1) / Exact(95, 100));
    // The general market, by halving: within a ten-thousandth.
    const std::optional<Exact> halved = breakEvenPrice(general, 0);
    ASSERT_TRUE(halved);
    EXPECT_LE(abs(*halved - *home), Exact(1, 10000));
    // No price of one bet makes an arbitrage when the others sum past 1.
    Market none{3, {back(0, "2.0"), back(1, "1.5"), back(2, "3.0")}};
    EXPECT_FALSE(breakEvenPrice(none, 2));
}

TEST(MarketWholeStakes, TheBestFiveMatchEverySplitInOrder)
{
    std::mt19937 random(23);
    const char* prices[] = {"1.8", "2.0", "2.1", "2.5", "3.0", "3.1", "4.2"};
    for (int round = 0; round < 60; ++round) {
        const int outcomes = 2 + static_cast<int>(random() % 2);
        Market market{outcomes, {}};
        for (int o = 0; o < outcomes; ++o)
            market.bets.push_back(back(o, prices[random() % 7]));
        if (random() % 2)
            market.bets.push_back(lay(static_cast<int>(random() % static_cast<unsigned>(outcomes)), prices[random() % 7], "2"));
        const int64_t investment = 100 * (4 + static_cast<int64_t>(random() % 6));
        SCOPED_TRACE(round);
        const std::vector<WholeStakes> all = everySplitRanked(market, investment, 100);
        const std::vector<WholeStakes> five = bestWholeAlternatives({&market, investment, 100}, 5);
        if (all.empty()) {
            ASSERT_EQ(five.size(), 1u);
            EXPECT_EQ(five[0].status, WholeSplitStatus::NoProfit);
            continue;
        }
        ASSERT_EQ(five.size(), std::min<size_t>(5, all.size()));
        for (size_t k = 0; k < five.size(); ++k) {
            EXPECT_EQ(five[k].stakes, all[k].stakes) << k;
            EXPECT_EQ(five[k].level, all[k].level) << k;
        }
        EXPECT_EQ(five[0].stakes, bestWholeStakes({&market, investment, 100}).stakes);
    }
}

// Splits that tie exactly, in every profit and in money, go to the smallest
// first stake, then the smallest second, and so on, in every market: a lay
// that does what a back does, twin bets on one outcome (one with a step of
// its own), twin lines, and paid as bookmakers round. Checked against every
// split, and the rule itself against the ties every split finds.
TEST(MarketWholeStakes, ExactTiesGoToTheSmallestEarlierStakes)
{
    auto on = [](int outcome, Exact price) {
        Bet bet = back(outcome, "2.0");
        bet.price = price;
        return bet;
    };
    auto linesMarket = [](const std::vector<const char*>& texts, const std::vector<long>& prices) {
        std::vector<Line> lines;
        for (const char* text : texts)
            lines.push_back(readLine(text));
        const ScoreClasses classes = classifyScores(lines);
        Market market{static_cast<int>(classes.names.size()), {}};
        for (size_t i = 0; i < lines.size(); ++i) {
            Bet bet;
            bet.price = Exact(prices[i], 100);
            bet.price.canonicalize();
            bet.settlements = classes.settlements[i];
            market.bets.push_back(bet);
        }
        return market;
    };
    Market stepped{2, {back(0, "2.1"), back(0, "2.1"), back(1, "2.1")}};
    stepped.bets[1].stepCents = 150;
    Market paid{2, {back(0, "2.1"), back(0, "2.1"), back(1, "2.1")}};
    paid.paidRounding = true;
    const struct {
        Market market;
        int64_t investment, step;
        std::vector<int64_t> stakes; // empty: as every split finds
    } rows[] = {
        // Laying home at 1.75 is backing away at 7/3: $5 + $40 laid does
        // what $35 does.
        {Market{2, {back(0, "1.80"), on(1, Exact(7, 3)), lay(0, "1.75")}}, 8000, 500, {4500, 500, 4000}},
        {Market{2, {back(0, "2.1"), back(0, "2.1"), back(1, "2.1")}}, 1000, 100, {0, 500, 500}},
        {Market{3, {back(0, "2.6"), back(1, "3.6"), back(1, "3.6"), back(2, "3.4")}}, 1000, 100, {}},
        {stepped, 1000, 100, {}},
        {paid, 1000, 100, {0, 500, 500}},
        {Market{2, {back(0, "2.1"), back(1, "2.0"), lay(0, "1.9"), lay(0, "1.9")}}, 2000, 100, {}},
        {linesMarket({"over 2.5", "over 2.5", "under 2.5"}, {210, 210, 210}), 1000, 100, {0, 500, 500}},
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        const Market& market = rows[r].market;
        const WholeStakesQuery query{&market, rows[r].investment, rows[r].step};
        const std::vector<WholeStakes> all = everySplitRanked(market, rows[r].investment, rows[r].step);
        ASSERT_FALSE(all.empty());
        // Of the splits that tie with the best in every profit and in
        // money, the best has the smallest stakes from the first row on.
        auto profitsOf = [&](const std::vector<int64_t>& stakes) {
            Market placed = market;
            for (size_t i = 0; i < stakes.size(); ++i)
                placed.bets[i].stakeCents = stakes[i];
            return evaluateBets(placed).profits;
        };
        const std::vector<Exact> bestProfits = profitsOf(all[0].stakes);
        bool anyTie = false;
        for (const WholeStakes& other : all) {
            if (other.money == all[0].money && other.stakes != all[0].stakes && profitsOf(other.stakes) == bestProfits) {
                anyTie = true;
                EXPECT_LT(all[0].stakes, other.stakes);
            }
        }
        EXPECT_TRUE(anyTie);
        if (!rows[r].stakes.empty()) {
            EXPECT_EQ(all[0].stakes, rows[r].stakes);
        }
        const WholeStakes best = bestWholeStakes(query);
        EXPECT_EQ(best.stakes, all[0].stakes);
        EXPECT_EQ(best.money, all[0].money);
        const std::vector<WholeStakes> five = bestWholeAlternatives(query, 5);
        const std::vector<WholeStakes> listed = rankedAsOne(market, all, rows[r].step);
        ASSERT_EQ(five.size(), std::min<size_t>(5, listed.size()));
        for (size_t k = 0; k < five.size(); ++k)
            EXPECT_EQ(five[k].stakes, listed[k].stakes) << k;
    }
}

TEST(MarketBets, PaidAsBookmakersPay)
{
    // $100 at -110 returns 190.909...: paid $190.90 rounded down, $190.91
    // by a bookmaker that rounds to the nearest cent.
    Market market{2, {back(0, "1.909"), back(1, "2.0")}};
    market.bets[0].price = Exact(21, 11);
    market.bets[0].stakeCents = 10000;
    market.paidRounding = true;
    EXPECT_EQ(evaluateBets(market).profits[0], 9090);
    market.bets[0].roundNearest = true;
    EXPECT_EQ(evaluateBets(market).profits[0], 9091);
    market.paidRounding = false;
    EXPECT_EQ(evaluateBets(market).profits[0], Exact(100000, 11));

    // An exchange's commission to the nearest cent, half up: 5 % of $10.10
    // is 50.5 cents, taken as 51; a lay's liability as staked.
    const struct {
        Bet bet;
        int outcome;
        const char* paid;
    } rows[] = {
        {back(0, "2.01", 1000, false, BetKind::Money, "5"), 0, "959"},   // 1010 - 51
        {back(0, "2.0", 1001, false, BetKind::Money, "2.5"), 0, "976"},  // 1001 - 25.025 -> 25
        {lay(0, "3.1", "5", 1010), 1, "959"},                            // 1010 - 51
        {lay(0, "3.1", "5", 1010), 0, "-2121"},                          // the liability, 2121 exactly
        {back(0, "6.0", 333, true, BetKind::FreeBet), 0, "1665"},
        // A returned stake pays no commission: 1000 + 5000 - 100, and
        // 1000 + 796 - 19.9 -> 20.
        {back(0, "6.0", 1000, true, BetKind::FreeBetStakeReturned, "2"), 0, "5900"},
        {back(0, "1.796", 1000, true, BetKind::FreeBetStakeReturned, "2.5"), 0, "1776"},
        {back(0, "1.796", 1000, true, BetKind::FreeBetStakeReturned, "2.5"), 1, "0"},
    };
    for (const auto& r : rows) {
        Market one{2, {r.bet}};
        one.paidRounding = true;
        EXPECT_EQ(evaluateBets(one).profits[static_cast<size_t>(r.outcome)], exactDecimal(r.paid)) << r.paid;
    }
}

// Markets where many splits come near the best: a lay against backs of the
// other outcomes, bets alike, a back and a lay at one price, a back and lay
// arbitrage of one selection, a best-paying back that a lay outdoes (the
// first guess stakes it; no split after may), two-way arbitrages where many
// splits share the best level and less money is looked for after it.
// Compared to every split, best and best three.
TEST(MarketWholeStakes, NearlyEqualSplitsMatchEverySplit)
{
    const struct {
        int outcomes;
        std::vector<Bet> bets;
        int64_t investment;
        int64_t step;
    } rows[] = {
        {3, {back(0, "2.62"), back(1, "3.60"), back(2, "3.40"), lay(0, "2.58")}, 1500, 100},
        {3, {back(0, "2.62"), back(1, "3.60"), back(2, "3.40"), lay(0, "2.58", "2")}, 1100, 50},
        {2, {back(0, "2.04", 0, false, BetKind::Money, "4"), lay(1, "1.98"), back(0, "2.03"), lay(0, "2.00")}, 1400, 100},
        {2, {back(0, "1.80"), back(1, "2.33"), lay(1, "2.25"), lay(1, "2.25"), lay(0, "1.76")}, 1200, 100},
        {3, {back(0, "4.04"), lay(0, "4.04"), back(1, "2.10"), back(2, "3.95")}, 1600, 100},
        {4, {back(0, "3.35"), back(1, "9.67"), back(2, "3.34"), back(3, "3.36"), lay(3, "3.29")}, 1300, 100},
        {2, {back(0, "3.1"), back(1, "1.98"), back(1, "1.98", 0, false, BetKind::Money, "2"), lay(0, "1.96", "2")}, 600, 50},
        {2, {back(0, "2.00"), back(1, "2.02", 0, false, BetKind::Money, "2"), lay(1, "1.96"), back(0, "3.0", 0, false, BetKind::Money, "2"),
                lay(0, "1.96")},
            600, 50},
        {2, {back(0, "2.04"), back(1, "1.98", 0, false, BetKind::Money, "2"), lay(1, "2.00"), back(0, "2.9"), lay(0, "1.96")}, 1200, 50},
        {2, {back(0, "2.04"), back(1, "1.98"), back(0, "2.9"), lay(0, "1.96"), back(0, "2.9")}, 700, 50},
        {2, {back(0, "2.00"), back(1, "2.02"), lay(0, "1.96")}, 4500, 100},
        {2, {back(0, "2.00"), back(1, "2.04", 0, false, BetKind::Money, "2"), lay(0, "3.0", "2"), lay(0, "1.96")}, 2500, 50},
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        const Market market{rows[r].outcomes, rows[r].bets};
        const WholeStakesQuery query{&market, rows[r].investment, rows[r].step};
        const WholeStakes fast = bestWholeStakes(query);
        const WholeStakes slow = everySplit(market, rows[r].investment, rows[r].step);
        ASSERT_EQ(fast.status, slow.status);
        EXPECT_EQ(fast.level, slow.level);
        EXPECT_EQ(fast.money, slow.money);
        EXPECT_EQ(fast.stakes, slow.stakes);
        const std::vector<WholeStakes> three = bestWholeAlternatives(query, 3);
        EXPECT_EQ(three.front().stakes, slow.stakes);
        for (size_t k = 1; k < three.size(); ++k)
            EXPECT_FALSE(three[k].level > three[k - 1].level);
    }
}

// Paid as bookmakers round, on markets where rounding decides: a back and a
// lay at one price, twin bets, commissions whose cents do not come whole,
// rounding down and to the nearest, two currencies, a kept bet, a covered
// outcome. The best and the best three are compared to every split ranked.
TEST(MarketWholeStakes, PaidAsBookmakersRoundMatchesEverySplit)
{
    std::mt19937 random(77);
    const char* prices[] = {"1.95", "2.0", "2.04", "2.1", "2.96", "3.0", "3.1"};
    const char* comms[] = {"0", "0", "2", "2.5", "5"};
    for (int round = 0; round < 120; ++round) {
        const int outcomes = 2 + static_cast<int>(random() % 2);
        Market market{outcomes, {}};
        market.paidRounding = true;
        for (int o = 0; o < outcomes; ++o)
            market.bets.push_back(back(o, prices[random() % 7], 0, false, BetKind::Money, comms[random() % 5]));
        const int extra = static_cast<int>(random() % 3);
        for (int b = 0; b < extra; ++b) {
            const int o = static_cast<int>(random() % static_cast<unsigned>(outcomes));
            const Bet& same = market.bets[static_cast<size_t>(o)];
            const unsigned kind = random() % 3;
            Bet bet = kind == 0 ? lay(o, prices[random() % 7], comms[random() % 5]) : kind == 1 ? back(o, "2.0") : same;
            if (random() % 2)
                bet.price = same.price; // at the back's own price
            market.bets.push_back(bet);
        }
        if (random() % 4 == 0)
            market.bets.push_back(back(0, prices[random() % 7], 100 + 33 * static_cast<int64_t>(random() % 7), true));
        for (Bet& bet : market.bets) {
            bet.roundNearest = random() % 3 == 0;
            if (random() % 5 == 0)
                bet.rate = random() % 2 ? Exact(5, 4) : Exact(4, 5);
        }
        if (random() % 5 == 0) {
            market.covered.assign(static_cast<size_t>(outcomes), false);
            market.covered[random() % static_cast<unsigned>(outcomes)] = true;
        }
        const int64_t step = random() % 3 ? 100 : 70;
        const int64_t investment = 300 + 100 * static_cast<int64_t>(random() % 8);
        SCOPED_TRACE(round);

        const std::vector<WholeStakes> all = everySplitRanked(market, investment, step);

        const WholeStakesQuery query{&market, investment, step};
        const WholeStakes best = bestWholeStakes(query);
        EXPECT_EQ(everySplit(market, investment, step).stakes, all.empty() ? std::vector<int64_t>{} : all[0].stakes);
        ASSERT_FALSE(best.gaveUp);
        ASSERT_EQ(best.status, all.empty() ? WholeSplitStatus::NoProfit : WholeSplitStatus::Found);
        const std::vector<WholeStakes> three = bestWholeAlternatives(query, 3);
        if (all.empty())
            continue;
        EXPECT_EQ(best.level, all[0].level);
        EXPECT_EQ(best.money, all[0].money);
        EXPECT_EQ(best.stakes, all[0].stakes);
        // Alike rows are one bet to the alternatives.
        const std::vector<WholeStakes> listed = rankedAsOne(market, all, step);
        ASSERT_EQ(three.size(), std::min<size_t>(3, listed.size()));
        for (size_t k = 0; k < three.size(); ++k) {
            EXPECT_EQ(three[k].stakes, listed[k].stakes) << k;
            EXPECT_EQ(three[k].level, listed[k].level) << k;
        }
    }
}
