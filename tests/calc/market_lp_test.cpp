#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../bench/hunt_market.h"
#include "calc_error.h"
#include "market/break_even.h"
#include "market/lp.h"
#include "market/market_split.h"
#include "market/payoffs.h"

using namespace calc;

namespace {

// max x + y over x + 2y <= 4, 3x + y <= 6, x, y >= 0: (8/5, 6/5).
lp::ExactProgramme smallProgramme()
{
    lp::ExactProgramme p;
    p.rows = {{Exact(1), Exact(2)}, {Exact(3), Exact(1)}};
    p.rowBounds = {{std::nullopt, Exact(4)}, {std::nullopt, Exact(6)}};
    p.columnBounds = {{Exact(0), std::nullopt}, {Exact(0), std::nullopt}};
    p.costs = {Exact(1), Exact(1)};
    return p;
}

lp::Programme solved(const lp::ExactProgramme& exact)
{
    lp::Programme p(2, 2);
    for (int j = 0; j < 2; ++j) {
        p.boundColumn(j, 0, lp::kNoBound);
        p.setCost(j, exact.costs[static_cast<size_t>(j)].get_d());
    }
    for (int i = 0; i < 2; ++i)
        p.boundRow(i, -lp::kNoBound, exact.rowBounds[static_cast<size_t>(i)].upper->get_d());
    std::vector<lp::Entry> entries;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            entries.push_back({i, j, exact.rows[static_cast<size_t>(i)][static_cast<size_t>(j)].get_d()});
    p.setMatrix(entries);
    p.setGoal(lp::Goal::Maximise);
    EXPECT_EQ(p.solve(lp::Effort::Answer), lp::Outcome::Optimal);
    return p;
}

} // namespace

TEST(LinearProgramme, TheBasisIsProvenOptimalOnlyWhenItIs)
{
    const lp::ExactProgramme exact = smallProgramme();
    const lp::Programme p = solved(exact);
    const auto x = lp::provenOptimum(exact, p);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(*x, (std::vector<Exact>{Exact(8, 5), Exact(6, 5)}));
    // The same vertex for other costs: still feasible, no longer optimal
    // (x alone pays more at (2, 0)).
    lp::ExactProgramme dearer = exact;
    dearer.costs = {Exact(4), Exact(1)};
    EXPECT_FALSE(lp::provenOptimum(dearer, p).has_value());
    // A bound a hair tighter than the doubles saw: optimal no more, as the
    // vertex breaks it.
    lp::ExactProgramme tighter = exact;
    tighter.columnBounds[0].upper = Exact(8, 5) - Exact(1, 1000000000);
    EXPECT_FALSE(lp::provenOptimum(tighter, p).has_value());
    // A minimisation reads the duals' signs the other way.
    lp::ExactProgramme least = exact;
    least.goal = lp::Goal::Minimise;
    EXPECT_FALSE(lp::provenOptimum(least, p).has_value());
}

// Markets the hunts found where the split said "The market could not be
// solved": line markets at $10M (GLPK's doubles in cents lost the
// programme's feasibility), covers with maxima and kept rows (the least
// money at the best level, held in doubles, was found infeasible; bets
// held at their limits that leave a covered outcome short).
TEST(MarketSplit, EveryHuntedMarketIsSolved)
{
    const char* const markets[] = {
        "inv=1000000000 step=100 B[away_+0.25]@1.71/0 B[home_-0.25]@3.21/0 B[X2]@4.00/0 B[under_2.75]@2.78/0 B[home_-1.5]@3.22/0",
        "inv=1000000000 step=100 B[away]@4.26/0 B[under_2.25]@3.46/0 B[away_+0.25]@3.76/0 B[1X]@4.07/0 B[home_-0.75]@2.18/0 "
        "B[away_0]@3.98/0 B[under_2.5]@4.39/0 B[home]@3.61/0 B[home_-1.5]@3.39/0 B[home_-0.75]@4.36/0 B[1X]@4.35/0 B[under_2.5]@2.84/0",
        "inv=1000000000 step=100 B[draw]@2.01/0 B[over_2.75]@2.29/0 B[home_-1.5]@4.13/0 B[away_0]@2.27/0 B[away_+0.75]@3.23/0 "
        "B[draw]@1.55/0 B[under_2.25]@2.87/0 B[1X]@1.76/0 B[draw]@2.01/0",
        "inv=1000000000 step=1 B[home_-1.5]@2.41/0 B[under_2.5]@1.93/0 B[under_2]@1.51/0 B[away_-0.25]@2.53/0 B[over_2]@2.67/0 "
        "B[under_3.5]@2.02/0 B[away_+1.5]@1.66/0 B[over_2.5]@1.88/0 B[over_2.25]@1.57/0 B[under_2.25]@2.51/0 B[home_+0.25]@1.58/0 "
        "B[over_3.5]@2.00/0",
        "inv=99999900 step=1 outcomes=7 cover=3 B0@8.66/0m2793495 B1@5.46/0m3855058 B2@7.72/0 B3@5.76/0 B4@6.03/0 B5@14.68/0 "
        "B6@6.44/0 L5@14.42/2 L3@5.65/2",
        "inv=99999900 step=1 outcomes=9 cover=0,3 B0@19.85/0 B1@7.47/0m11167606 B2@8.42/0 B3@9.28/0 B4@6.54/0 B5@12.20/0 B6@8.28/0 "
        "B7@8.36/0 B8@8.79/0 B1@7.47/0 B4@6.54/0",
        "inv=99999900 step=1 outcomes=9 cover=0 B0@17.27/0m5098868 B1@7.29/0 B2@7.59/0 B3@8.46/0m8015524 B4@9.24/0 B5@9.25/0 "
        "B6@6.26/0 B7@7.99/0 B8@20.94/0 L0@17.07/2",
        // Held at both limits, Home and Away cannot cover Away: within
        // them (less on Home) they can.
        "inv=99999900 step=1 outcomes=4 cover=3,1 B0@7.13/0 B1@2.88/0m27486024 B2@3.17/0 B3@5.15/0m5557252",
        // A back and a lay of Draw hand the cent that rounding leaves short
        // between the two covered outcomes.
        "inv=99999900 step=1 outcomes=4 cover=2,1 B0@2.42/0 B1@4.59/0 B2@4.84/0m7088602 B3@6.25/0 L1@4.57/2",
        "inv=99999900 step=1 outcomes=7 cover=6 B0@8.90/0 B1@7.67/0m8697460 B2@6.95/0 B3@14.72/0 B4@4.68/0m16694137 B5@6.44/0 "
        "B6@5.72/0m3741721 B3@14.72/0",
    };
    for (const char* text : markets) {
        SCOPED_TRACE(text);
        const hunt::MarketQuery q = hunt::readMarket(text);
        std::vector<int64_t> stakes;
        ASSERT_NO_THROW(stakes = splitBets(q.market, Exact(q.investmentCents)));
        Market placed = q.market;
        for (size_t i = 0; i < stakes.size(); ++i) {
            const int64_t most = q.market.bets[i].maxCents;
            EXPECT_TRUE(most < 0 || stakes[i] <= most) << "row " << i;
            placed.bets[i].stakeCents = stakes[i];
        }
        const MarketFigures figures = evaluateBets(placed);
        EXPECT_TRUE(figures.coversHold);
        // Rounding to the cent costs at most a cent a row at each price.
        const Exact slack(static_cast<long>(stakes.size()) * 3000, 100);
        EXPECT_LE(figures.money, Exact(q.investmentCents) + slack);
        const std::optional<Exact> most = mostGuaranteed(q.market, Exact(q.investmentCents) + slack);
        ASSERT_TRUE(most.has_value());
        EXPECT_LE(figures.level, *most);
    }
}

namespace {

// The break-even price by halving on the split itself, to 1/10000: the
// market at each price tried, every bet open, breaks even or better when
// the exact split of a dollar guarantees at least nothing.
std::optional<Exact> halvedBreakEven(const Market& market, size_t index)
{
    Market open = market;
    for (Bet& b : open.bets) {
        b.kept = false;
        b.kind = BetKind::Money;
        b.stakeCents = 0;
        b.maxCents = -1;
    }
    const auto arbitrageAt = [&](const Exact& price) {
        open.bets[index].price = price;
        return exactSplitLevel(open, 100) >= 0;
    };
    const bool lay = market.bets[index].side == BetSide::Lay;
    Exact lo = 1 + Exact(1, 10000), hi = kHighestBreakEven;
    if (lay ? !arbitrageAt(lo) : !arbitrageAt(hi))
        return std::nullopt;
    if (lay ? arbitrageAt(hi) : arbitrageAt(lo))
        return lay ? hi : Exact(1);
    while (hi - lo > Exact(1, 20000)) {
        const Exact mid = (lo + hi) / 2;
        if (arbitrageAt(mid) != lay)
            hi = mid;
        else
            lo = mid;
    }
    return lay ? lo : hi;
}

const char* const kLineWords[] = {"home_-0.25", "away_+0.25", "home_-0.75", "away_+0.75", "home_0", "away_0", "over_2.5", "under_2.5",
    "over_2.25", "under_2.25", "1X", "X2", "home", "draw", "away"};

// Small markets near an arbitrage: backs and lays with commission, a
// second currency, covered outcomes, maxima and kept stakes (which the
// break-even opens), or lines.
std::string randomMarket(std::mt19937_64& random)
{
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto price = [&](double fair) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", std::max(1.05, fair * (0.93 + 0.12 * static_cast<double>(below(1000)) / 1000)));
        return std::string(text);
    };
    std::string text;
    if (below(3) == 0) {
        const int rows = 2 + below(4);
        for (int r = 0; r < rows; ++r)
            text += std::string(" B[") + kLineWords[below(15)] + "]@" + price(1.6 + below(200) / 100.0) + "/0";
        return text;
    }
    const int outcomes = 2 + below(3);
    text = "outcomes=" + std::to_string(outcomes);
    if (below(4) == 0)
        text += " cover=" + std::to_string(below(outcomes));
    const int bets = outcomes + below(3);
    for (int b = 0; b < bets; ++b) {
        const int o = b < outcomes ? b : below(outcomes);
        const bool lay = b >= outcomes && below(2) == 0;
        text += std::string(" ") + (lay ? "L" : "B") + std::to_string(o) + "@" + price(outcomes) + "/" + (below(3) == 0 ? "2" : "0");
        if (below(6) == 0)
            text += "*1.1";
        if (below(8) == 0)
            text += "m5000";
        if (below(8) == 0 && !lay)
            text += "k1000";
    }
    return text;
}

} // namespace

TEST(MarketBreakEven, EveryRowMatchesHalvingOnTheSplit)
{
    std::mt19937_64 random(31);
    int priced = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomMarket(random);
        SCOPED_TRACE(text);
        const hunt::MarketQuery q = hunt::readMarket(text);
        std::vector<std::optional<Exact>> all;
        ASSERT_NO_THROW(all = breakEvenPrices(q.market));
        ASSERT_EQ(all.size(), q.market.bets.size());
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(all[i], breakEvenPrice(q.market, i));
            const std::optional<Exact> halved = halvedBreakEven(q.market, i);
            ASSERT_EQ(all[i].has_value(), halved.has_value());
            if (!halved)
                continue;
            ++priced;
            EXPECT_LE(abs(*all[i] - *halved), Exact(1, 10000)) << all[i]->get_d() << " by halving " << halved->get_d();
        }
    }
    EXPECT_GT(priced, 100); // the fixture meets prices, not only "none"
}

TEST(MarketBreakEven, ALayAndALineAtTheirPrices)
{
    // Back Home 2.60 / Draw 3.60 / Away 3.40 and a lay of Home: the lay is
    // worth taking while its price is below what the others make of Home.
    const hunt::MarketQuery q = hunt::readMarket("outcomes=3 B0@2.60/0 B1@3.60/0 B2@3.40/0 L0@2.30/2");
    const std::vector<std::optional<Exact>> all = breakEvenPrices(q.market);
    // Laying Home at l with 2% commission is backing Draw and Away at
    // 1 + 0.98 / (l - 1) together; with Draw and Away at 3.6 and 3.4 alone
    // the others are 1/3.6 + 1/3.4 = 0.5719 short of covering Home, so the
    // lay breaks even where 0.5719 + (l - 1) / (l - 1 + 0.98) = 1.
    const Exact others = Exact(1) / exactDecimal("3.60") + Exact(1) / exactDecimal("3.40");
    const Exact keep(98, 100);
    // (l - 1) / (l - 1 + keep) = 1 - others, and a back of Home at 2.60 does better still.
    ASSERT_TRUE(all[3].has_value());
    const Exact layAlone = 1 + keep * (1 - others) / others;
    EXPECT_GE(*all[3], layAlone);
    EXPECT_LE(abs(*all[3] - *halvedBreakEven(q.market, 3)), Exact(1, 10000));
    // A draw no bet pair: each side's break-even is where 1/a + 1/h = 1.
    const hunt::MarketQuery pair = hunt::readMarket("B[home_0]@2.10/0 B[away_0]@1.95/0");
    const std::vector<std::optional<Exact>> lines = breakEvenPrices(pair.market);
    ASSERT_TRUE(lines[0].has_value());
    EXPECT_EQ(*lines[0], 1 / (1 - 1 / exactDecimal("1.95")));
}

TEST(MarketSplit, CoveredOutcomesOfOneBackBetEachInClosedForm)
{
    // The closed form and the programme (made to run by a lay that never
    // pays) give the same split, in two currencies and with commission.
    const hunt::MarketQuery closed = hunt::readMarket("outcomes=4 cover=1,3 B0@4.10/0 B1@3.90/2 B2@4.40/0*1.1 B3@4.25/0");
    const hunt::MarketQuery programme = hunt::readMarket("outcomes=4 cover=1,3 B0@4.10/0 B1@3.90/2 B2@4.40/0*1.1 B3@4.25/0 L0@500/0");
    const std::vector<int64_t> a = splitBets(closed.market, 100000);
    std::vector<int64_t> b = splitBets(programme.market, 100000);
    EXPECT_EQ(b.back(), 0);
    b.pop_back();
    EXPECT_EQ(a, b);
}
