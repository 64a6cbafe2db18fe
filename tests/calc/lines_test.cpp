/*
 * Tests betting lines from their text to their stakes. readLine parses a text, settleLine settles
 * it on one score, and classifyScores groups the scores on which the given lines settle alike. The
 * market tests use those classes as outcomes and give each bet its line's settlement per class.
 * The best whole stakes are then compared with everySplit's enumeration, on random markets from
 * fixed seeds and on a few chosen ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calc_error.h"
#include "market/lines.h"
#include "market/market_split.h"
#include "market/whole_stakes.h"
#include "every_split.h"

using namespace calc;

namespace {

// W win, HW half win, P push, HL half lose, L lose.
std::string verdict(const Settlement& s)
{
    // won and lost are the fractions of the stake that win and lose, so a push has 0 in both.
    // Other fractions give "?", which matches no expected verdict.
    if (s.won == 1)
        return "W";
    if (s.lost == 1)
        return "L";
    if (s.won == Exact(1, 2))
        return "HW";
    if (s.lost == Exact(1, 2))
        return "HL";
    return s.won == 0 && s.lost == 0 ? "P" : "?";
}

} // namespace

TEST(Lines, ReadsWhatBookmakersPrint)
{
    // A pair of handicaps or totals is read as its mean: "h -0.5,-1" is -0.75 and "O 2.5,3" is
    // 2.75. Three-way handicaps hold the home side's figure whatever the side, so "away +1
    // (3-way)" has -1, while the plain "AWAY +1.5" keeps its own 1.5.
    const struct {
        const char* text;
        Line::Kind kind;
        Line::Side side;
        const char* points;
    } rows[] = {
        {"home", Line::Kind::Result, Line::Side::Home, "0"},
        {" Draw ", Line::Kind::Result, Line::Side::Draw, "0"},
        {"A", Line::Kind::Result, Line::Side::Away, "0"},
        {"home -0.25", Line::Kind::Handicap, Line::Side::Home, "-0.25"},
        {"AWAY +1.5", Line::Kind::Handicap, Line::Side::Away, "1.5"},
        {"home 0", Line::Kind::Handicap, Line::Side::Home, "0"},
        {"h -0.5,-1", Line::Kind::Handicap, Line::Side::Home, "-0.75"},
        {"a +0.5, +1", Line::Kind::Handicap, Line::Side::Away, "0.75"},
        {"home 0,-0.5", Line::Kind::Handicap, Line::Side::Home, "-0.25"},
        {"over 2.5", Line::Kind::Total, Line::Side::Over, "2.5"},
        {"u 2.75", Line::Kind::Total, Line::Side::Under, "2.75"},
        {"O 2.5,3", Line::Kind::Total, Line::Side::Over, "2.75"},
        {"home -1 (3-way)", Line::Kind::EuropeanHandicap, Line::Side::Home, "-1"},
        {"draw (home -1)", Line::Kind::EuropeanHandicap, Line::Side::Draw, "-1"},
        {"away +1 (3-way)", Line::Kind::EuropeanHandicap, Line::Side::Away, "-1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const Line line = readLine(r.text);
        EXPECT_EQ(line.kind, r.kind);
        EXPECT_EQ(line.side, r.side);
        EXPECT_EQ(line.points, exactDecimal(r.points));
    }
    // Case and inner blanks do not matter for a double chance, and the stored name is in capitals.
    EXPECT_EQ(readLine("x2").chance, "X2");
    EXPECT_EQ(readLine("1 X").kind, Line::Kind::DoubleChance);
    // Among the rejected are a handicap off the quarter steps (-0.3), a negative total, a pair a
    // whole goal apart (-0.5,-1.5), a three-way handicap that is not whole, an unclosed bracket
    // and an exponent.
    for (const char* bad : {"", "home -0.3", "over -2.5", "over", "draw +1", "home -0.5,-1.5", "sideways 1", "home -25",
             "over 2.5.5", "home -1.5 (3-way)", "draw (home -1", "home +1e3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readLine(bad), CalcError);
    }
    EXPECT_TRUE(looksLikeLine("Home -0.25"));
    EXPECT_TRUE(looksLikeLine("over 2.5"));
    // "A" and "O" are accepted short forms, so a team name beginning with either must not pass on
    // its first letter.
    EXPECT_FALSE(looksLikeLine("Arsenal"));
    EXPECT_FALSE(looksLikeLine("Osasuna"));
}

// A line settles on its margin: the goal difference from the side's view
// plus the handicap, or the total against the goal line.
TEST(Lines, EveryLineSettlesOnItsMargin)
{
    // Works out the verdict apart from settleLine. Goals are whole and lines come in quarters, so
    // 1/4 is the only margin between a push and a full win, and likewise -1/4 on the losing side.
    auto byMargin = [](const Exact& m) {
        if (m >= Exact(1, 2))
            return "W";
        if (m == Exact(1, 4))
            return "HW";
        if (m == 0)
            return "P";
        if (m == Exact(-1, 4))
            return "HL";
        return "L";
    };
    // q counts quarters, so the handicaps run from -3 to +3.
    for (int q = -12; q <= 12; ++q) {
        Exact h(q, 4);
        // Brings a fraction such as 2/4 to 1/2, the form that exact comparison and arithmetic
        // count on.
        h.canonicalize();
        for (const bool home : {true, false})
            for (int hg = 0; hg <= 6; ++hg)
                for (int ag = 0; ag <= 6; ++ag) {
                    Line line;
                    line.kind = Line::Kind::Handicap;
                    line.side = home ? Line::Side::Home : Line::Side::Away;
                    line.points = h;
                    // Home -0.25 at 1-1 gives 0 - 1/4 = -1/4, a half loss; away +0.25 on the same
                    // score gives +1/4, a half win.
                    const Exact margin = Exact(home ? hg - ag : ag - hg) + h;
                    ASSERT_EQ(verdict(settleLine(line, hg, ag)), byMargin(margin)) << q << ' ' << hg << '-' << ag;
                }
    }
    // Goal lines from 0.5 to 6.5, again in quarters.
    for (int q = 2; q <= 26; ++q) {
        Exact goals(q, 4);
        goals.canonicalize();
        for (const bool over : {true, false})
            for (int total = 0; total <= 9; ++total) {
                Line line;
                line.kind = Line::Kind::Total;
                line.side = over ? Line::Side::Over : Line::Side::Under;
                line.points = goals;
                // Both branches are made Exact so that the conditional has a single type.
                const Exact margin = over ? Exact(total - goals) : Exact(goals - total);
                ASSERT_EQ(verdict(settleLine(line, total, 0)), byMargin(margin)) << q << ' ' << total;
                // The same total scored by the other side must settle alike.
                ASSERT_EQ(verdict(settleLine(line, 0, total)), byMargin(margin));
            }
    }
    // The bookmakers' own examples.
    const struct {
        // "home -0.75" at 2-1 has a margin of 1 - 0.75 = 1/4, hence HW. On the same score "home
        // -1" is a push but "home -1 (3-way)" loses, because there the level result belongs to the
        // draw bet.
        const char* line;
        int home, away;
        const char* result;
    } rows[] = {
        {"home -0.25", 1, 1, "HL"}, {"away +0.25", 1, 1, "HW"}, {"home -0.75", 2, 1, "HW"}, {"home -0.75", 3, 1, "W"},
        {"home -1", 2, 1, "P"},      {"home 0", 0, 0, "P"},        {"over 2.75", 2, 1, "HW"},  {"under 2.25", 1, 1, "HW"},
        {"over 2.25", 1, 1, "HL"},  {"over 2.25", 2, 1, "W"},    {"1X", 0, 0, "W"},          {"12", 2, 2, "L"},
        {"X2", 1, 0, "L"},          {"draw (home -1)", 2, 1, "W"}, {"home -1 (3-way)", 2, 1, "L"}, {"away +1 (3-way)", 1, 1, "W"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(verdict(settleLine(readLine(r.line), r.home, r.away)), r.result) << r.line << ' ' << r.home << '-' << r.away;
}

TEST(Lines, ScoresFallIntoNamedClasses)
{
    // Scores share a class when every line settles the same on them. Names mention only totals
    // that can occur: a draw has an even total, hence "Draw and 0 or 2 goals", and a decisive
    // score has at least one goal, hence "1 or 2 goals". Over and under 2.75 need a class for
    // exactly 3 goals, where one half wins and the other half loses.
    const struct {
        std::vector<const char*> lines;
        std::vector<std::string> names;
    } rows[] = {
        {{"home -0.25", "away +0.25"}, {"Home by 1 or more", "Draw", "Away by 1 or more"}},
        {{"over 2.5", "under 2.5"}, {"0 to 2 goals", "3 goals or more"}},
        {{"home 0", "X2"}, {"Home by 1 or more", "Draw", "Away by 1 or more"}},
        {{"home -1.5", "away +2.5"}, {"Home by 3 or more", "Home by 2", "Home by 1, Draw or Away by 1 or more"}},
        {{"over 2.75", "under 2.75"}, {"0 to 2 goals", "3 goals", "4 goals or more"}},
        {{"draw", "over 2.5"},
            {"Either side by 1 or more and 1 or 2 goals", "Either side by 1 or more and 3 goals or more", "Draw and 0 or 2 goals",
                "Draw and 4 goals or more"}},
        {{"home -0.5", "over 2.5"},
            {"Home by 1 or more and 1 or 2 goals", "Home by 1 or more and 3 goals or more", "Draw or Away by 1 or more and 0 to 2 goals",
                "Draw or Away by 1 or more and 3 goals or more"}},
    };
    for (const auto& r : rows) {
        std::vector<Line> lines;
        for (const char* text : r.lines)
            lines.push_back(readLine(text));
        const ScoreClasses classes = classifyScores(lines);
        EXPECT_EQ(classes.names, r.names) << r.lines[0];
        // settlements is indexed by line first and then by class, with an entry for each pair.
        ASSERT_EQ(classes.settlements.size(), lines.size());
        for (const auto& perClass : classes.settlements)
            EXPECT_EQ(perClass.size(), r.names.size());
    }
}

TEST(Lines, AsianHandicapArbitrageSplit)
{
    // Home -0.25 at 2.10 against away +0.25 at 2.00: a push-free
    // arbitrage except on the draw, where the home half loses.
    const std::vector<Line> lines = {readLine("home -0.25"), readLine("away +0.25")};
    const ScoreClasses classes = classifyScores(lines);
    // Each score class becomes one outcome of the market, so a bet needs its settlement for each
    // class and no single winning outcome.
    Market market{static_cast<int>(classes.names.size()), {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        Bet bet;
        bet.price = exactDecimal(i == 0 ? "2.10" : "2.00");
        bet.settlements = classes.settlements[i];
        market.bets.push_back(bet);
    }
    // The stakes come back in cents and must use up the 100000 to the cent.
    const std::vector<int64_t> stakes = splitBets(market, 100000);
    EXPECT_EQ(stakes[0] + stakes[1], 100000);
    // evaluateBets reads the stakes from the bets, so they are written back first.
    for (size_t i = 0; i < 2; ++i)
        market.bets[i].stakeCents = stakes[i];
    // That a split without loss exists can be seen from 484 on home and 516 on away. They return
    // 1016.40 on a home win, 242 + 774 = 1016 on the draw and 1032 on an away win.
    const MarketFigures figures = evaluateBets(market);
    // The split evens the worst outcomes out; none loses.
    EXPECT_GE(figures.guaranteed, 0);
    // The classes are a home win, a draw and an away win.
    EXPECT_EQ(figures.profits.size(), 3u);
}


TEST(Lines, BestWholeStakesMatchEverySplitOnLineMarkets)
{
    const char* texts[] = {"home -0.25", "away +0.25", "home -0.75", "away +0.75", "home 0", "away 0", "over 2.5", "under 2.5",
        "over 2.25", "under 2.75", "1X", "X2", "12", "draw", "home", "away", "home -1 (3-way)", "draw (home -1)", "away +1 (3-way)"};
    const char* prices[] = {"1.85", "1.95", "2.02", "2.10", "2.25", "3.40", "4.5"};
    // A fixed seed gives the same markets on each run, so a failing round can be repeated from its
    // number.
    std::mt19937 random(22);
    int found = 0;
    for (int round = 0; round < 120; ++round) {
        const size_t count = 2 + random() % 5;
        std::vector<Line> lines;
        // 19 is the number of texts above and has to change with that list, as 7 does for the
        // prices.
        for (size_t i = 0; i < count; ++i)
            lines.push_back(readLine(texts[random() % 19]));
        const ScoreClasses classes = classifyScores(lines);
        Market market{static_cast<int>(classes.names.size()), {}};
        for (size_t i = 0; i < count; ++i) {
            Bet bet;
            bet.price = exactDecimal(prices[random() % 7]);
            bet.side = random() % 4 == 0 ? BetSide::Lay : BetSide::Back;
            bet.commPercent = random() % 3 == 0 ? 2 : 0;
            bet.settlements = classes.settlements[i];
            market.bets.push_back(bet);
        }
        // Investments run from 300 to 1000 cents, but only to 600 with five or six bets, because
        // everySplit's work grows steeply with the number of bets.
        const int64_t investment = 100 * (3 + static_cast<int64_t>(random() % (count > 4 ? 4 : 8)));
        SCOPED_TRACE(round);
        const WholeStakes fast = bestWholeStakes({&market, investment, 100});
        const WholeStakes slow = everySplit(market, investment, 100);
        // Markets without a valid split must agree on the status too; they have no stakes to
        // compare and are skipped after this.
        ASSERT_EQ(fast.status, slow.status);
        if (slow.status != WholeSplitStatus::Found)
            continue;
        ++found;
        EXPECT_EQ(fast.stakes, slow.stakes);
        EXPECT_EQ(fast.guaranteed, slow.guaranteed);
    }
    // Keeps the test from passing on markets that hardly ever have a split to compare.
    EXPECT_GT(found, 5);
}

// Paid as bookmakers round: half stakes won or lost on quarter lines, in
// steps of 50 cents whose halves of winnings fall between cents.
TEST(Lines, PaidWholeStakesMatchEverySplitOnLineMarkets)
{
    const char* texts[] = {"home -0.25", "away +0.25", "home -0.75", "away +0.75", "home 0", "away 0", "over 2.25", "under 2.25",
        "1X", "X2", "draw", "home"};
    const char* prices[] = {"1.85", "1.95", "2.02", "2.07", "2.25", "3.41"};
    std::mt19937 random(23);
    int found = 0;
    for (int round = 0; round < 80; ++round) {
        const size_t count = 2 + random() % 3;
        std::vector<Line> lines;
        // 12 is the number of texts above.
        for (size_t i = 0; i < count; ++i)
            lines.push_back(readLine(texts[random() % 12]));
        const ScoreClasses classes = classifyScores(lines);
        Market market{static_cast<int>(classes.names.size()), {}};
        market.paidRounding = true;
        for (size_t i = 0; i < count; ++i) {
            Bet bet;
            // For instance, half of a 50 cent stake at 1.85 wins 25 * 0.85 = 21.25 cents, so the
            // rounding decides the figure.
            bet.price = exactDecimal(prices[random() % 6]);
            bet.side = random() % 4 == 0 ? BetSide::Lay : BetSide::Back;
            bet.commPercent = random() % 3 == 0 ? Exact(5, 2) : Exact(0);
            // Set bet by bet, so one market can mix both ways of rounding.
            bet.roundNearest = random() % 3 == 0;
            bet.settlements = classes.settlements[i];
            market.bets.push_back(bet);
        }
        // From 250 to 600 cents, in whole steps of 50.
        const int64_t investment = 50 * (5 + static_cast<int64_t>(random() % 8));
        SCOPED_TRACE(round);
        const WholeStakes fast = bestWholeStakes({&market, investment, 50});
        const WholeStakes slow = everySplit(market, investment, 50);
        ASSERT_EQ(fast.status, slow.status);
        if (slow.status != WholeSplitStatus::Found)
            continue;
        ++found;
        EXPECT_EQ(fast.stakes, slow.stakes);
        // The level is compared here as well as the stakes, so a right split with a wrongly
        // rounded level still fails.
        EXPECT_EQ(fast.level, slow.level);
    }
    EXPECT_GT(found, 5);
}

// Lines that leave runs of splits at one level and one money ("12" and
// totals that settle alike where the level is made): the best of a run is
// the one best in the other profits, then in the stakes.
TEST(Lines, RunsOfOneLevelAndMoneyMatchEverySplit)
{
    // Under 2.5 and over 2.75 settle opposite ways on every total except 3, where the first loses
    // and the second half wins. "12" wins on any decisive score and loses on a draw.
    const struct {
        std::vector<const char*> lines;
        std::vector<long> prices; // hundredths
        int64_t investment;
        int64_t step;
    } rows[] = {
        {{"12", "under 2.5", "over 2.75"}, {148, 399, 196}, 1000, 50},
        {{"12", "under 2.5", "over 2.75"}, {148, 399, 196}, 1600, 50},
        {{"12", "under 2.5", "over 2.75", "X2"}, {148, 399, 196, 346}, 1200, 50},
        {{"away +0.25", "12", "under 2.5", "over 2.75"}, {152, 148, 399, 196}, 1000, 50},
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        std::vector<Line> lines;
        for (const char* text : rows[r].lines)
            lines.push_back(readLine(text));
        const ScoreClasses classes = classifyScores(lines);
        Market market{static_cast<int>(classes.names.size()), {}};
        for (size_t i = 0; i < lines.size(); ++i) {
            Bet bet;
            bet.price = Exact(rows[r].prices[i], 100);
            // Reduces the fraction, such as 148/100 to 37/25, before it is used.
            bet.price.canonicalize();
            bet.settlements = classes.settlements[i];
            market.bets.push_back(bet);
        }
        const WholeStakes fast = bestWholeStakes({&market, rows[r].investment, rows[r].step});
        const WholeStakes slow = everySplit(market, rows[r].investment, rows[r].step);
        ASSERT_EQ(fast.status, slow.status);
        EXPECT_EQ(fast.level, slow.level);
        EXPECT_EQ(fast.money, slow.money);
        // Within a run the level and the money are equal, so only the stakes show whether the
        // right split was picked.
        EXPECT_EQ(fast.stakes, slow.stakes);
    }
}
