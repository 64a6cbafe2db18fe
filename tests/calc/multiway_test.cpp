/*
 * Checks the arithmetic of markets with several outcomes, from the text of the odds up to the best
 * split of an investment into whole steps. Odds and commission texts become market rows through
 * at, splitMarket proposes stakes, and evaluateMarket prices them once they are written back into
 * the rows. The whole-step search is compared with two slower answers worked out here: bruteForce
 * tries every split of small markets, and everyLevel walks the return levels of markets with too
 * many rows for that. Money is in cents, with stakes as integers and returns as exact fractions,
 * so those results are compared without a tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calc_error.h"
#include "level_lattice.h"
#include "market/exact.h"
#include "multiway.h"
#include "multiway_best.h"
#include "number_text.h"
#include "odds_text.h"
#include "text_format.h"

using namespace calc;

// The form is chosen by the shape and length of the text as well as its sign: "50" is decimal odds
// of 50, while "100" is American and pays 2.0. Decimal text comes back as typed ("2.5"), whereas
// fractions and American odds get a label of four decimals.
TEST(MultiwayOdds, ReadsEveryFormAsAnOddsLine)
{
    const struct {
        const char *text, *us, *eu, *uk;
        double x;
    } rows[] = {
        {"1.5", "-200.00", "1.5", "1/2", 1.5},       {"2.5", "150.00", "2.5", "3/2", 2.5},
        {"1.91", "-109.89", "1.91", "10/11", 1.91},  {"50", "4900.00", "50", "49/1", 50},
        {"1/2", "-200.00", "1.5000", "1/2", 1.5},    {"5/2", "250.00", "3.5000", "5/2", 3.5},
        {"-110", "-110.00", "1.9091", "10/11", 1.9091}, {"+150", "150.00", "2.5000", "3/2", 2.5},
        {"-50", "200.00", "3.0000", "2/1", 3},       {"100", "100.00", "2.0000", "1/1", 2},
        {"0.5", "200.00", "0.5", "0/0", 0.5},        {"7/0", "100.00", "0.0000", "7/0", 0},
        {"-10", "1000.00", "11.0000", "10/1", 11},   {"1.", "0.00", "1.", "1/91", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const OddsReading reading = readOddsText(r.text);
        EXPECT_TRUE(reading.hasValue);
        EXPECT_EQ(reading.americanText, r.us);
        EXPECT_EQ(reading.decimalText, r.eu);
        EXPECT_EQ(reading.fractionalText, r.uk);
        // The number follows the label, not the exact price: "-110" must give exactly 1.9091
        // rather than 1.90909... The exact value comes from exactOddsPrice, tested further down.
        EXPECT_EQ(reading.decimal, r.x);
    }
    // Text that could still be the beginning of some odds is no error. It reads as having no value
    // and shows a dash, unlike the malformed texts below, which throw.
    for (const char* empty : {"", "-", "+", "-1", "+5", "--", "1/"}) {
        SCOPED_TRACE(empty);
        const OddsReading reading = readOddsText(empty);
        EXPECT_FALSE(reading.hasValue);
        EXPECT_EQ(reading.decimalText, "-");
    }
    // The message quotes the piece that failed to parse, which need not be the whole text: "/2"
    // complains about the empty part before the slash, while "1.5/" is quoted in full as a
    // decimal.
    const struct {
        const char *text, *message;
    } bad[] = {
        {"1.5/", "'1.5/' is not a valid floating point value"},
        {"/2", "'' is not a valid integer value"},
        {"--5", "'--5' is not a valid integer value"},
        {"abc", "'abc' is not a valid integer value"},
        {"2,10", "'2,10' is not a valid integer value"},
        // Two characters as a field counts them, though more bytes: the
        // short decimal form, as in the window.
        {"1\xC3\xA9", "'1\xC3\xA9' is not a valid floating point value"},
        {"\xF0\x9F\x98\x80", "'\xF0\x9F\x98\x80' is not a valid floating point value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        // ADD_FAILURE records a missing error and lets the loop go on to the next text. Only
        // CalcError is caught, so an exception of another type still fails the test.
        try {
            readOddsText(b.text);
            ADD_FAILURE() << "no error";
        } catch (const CalcError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

// A comma counts as a thousands separator when one to three digits stand before it and groups of
// exactly three follow, so "1,000" becomes "1000". A single comma that does not fit becomes the
// point: "1,00" gives "1.00" and "1234,567" gives "1234.567". Text that fits neither reading, such
// as "12,34,5", is left as it is for the parser to judge.
TEST(NumberText, PastedCommasBecomeThePointOrGoAway)
{
    const struct {
        const char *in, *out;
    } rows[] = {
        {"2,10", "2.10"}, {"60,5", "60.5"},  {"1,000", "1000"},   {"+2,100", "+2100"},
        {"12,345.67", "12345.67"}, {"$1,000", "$1000"}, {"1,234,567", "1234567"},
        {"1,00", "1.00"}, {"1,0000", "1.0000"}, {"12,34,5", "12,34,5"}, {"2,1.0", "2,1.0"},
        {",5", ".5"},     {"2.10", "2.10"},  {"", ""},            {"1234,567", "1234.567"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(normaliseNumberText(r.in), r.out);
    }
}

TEST(MultiwayOdds, PricesAreWhatTheBookmakerPays)
{
    // The label keeps four decimals; the price is the text's own value.
    const struct {
        const char *text, *price;
    } rows[] = {
        {"32/18", "25/9"},  {"-110", "21/11"},  {"+150", "5/2"},    {"150", "5/2"},   {"-50", "3"},
        {"2.60", "13/5"},   {"1.", "1"},        {"50", "50"},       {"7/0", "0"},     {"1/3", "4/3"},
        {"-2147483648", "536870937/536870912"}, {" 2.5e1 ", "25"},  {"1.905e0", "381/200"},
        {"2.0000000000000000001", "20000000000000000001/10000000000000000000"},
    };
    // The expected fractions must be written in lowest terms, because equality compares numerator
    // and denominator. For example "-110" is 1 + 100/110 = 210/110, listed as 21/11.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(exactOddsPrice(r.text), Exact(r.price));
    }
    // The same text has two values: the label shows 2.7778 while the price above is 25/9. Money
    // must be worked from the price.
    EXPECT_EQ(readOddsText("32/18").decimalText, "2.7778");
    EXPECT_EQ(exactDecimal("12.345"), Exact(2469, 200));
    EXPECT_EQ(exactDecimal("-0.5"), Exact(-1, 2));
    // An exponent this small is expected to read as exactly zero, not as a tiny fraction and not
    // as an error.
    EXPECT_EQ(exactDecimal("1e-500"), 0);
    EXPECT_THROW(exactDecimal("1.5/"), CalcError);
}

TEST(MultiwayOdds, ExactFiguresRoundAHalfAwayFromZero)
{
    // The amounts are in cents and may be fractions of a cent: 100449/2 is 50224.5 cents and shows
    // as $502.25. A negative amount that rounds to nothing must lose its minus sign, so -49/100
    // shows as $0.00.
    const struct {
        Exact cents;
        const char* money;
    } rows[] = {
        {Exact(1, 2), "$0.01"},       {Exact(-1, 2), "$-0.01"},   {Exact(49, 100), "$0.00"},
        {Exact(-49, 100), "$0.00"},   {Exact(100449, 2), "$502.25"}, {Exact(883172308, 15), "$588781.54"},
        {Exact(-15753), "$-157.53"},  {Exact(0), "$0.00"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(formatExactMoney(r.cents), r.money);
    EXPECT_EQ(formatExactPercent(Exact(9565, 100)), "95.65%");
    EXPECT_EQ(formatExactFixed(Exact(21, 10), 4), "2.1000");
    EXPECT_EQ(formatCents(-5), "$-0.05");
    // Unlike formatExactMoney, these two take whole currency units and return cents: 1.005 is
    // 100.5 cents and rounds to 101, and -1.005 goes to -101. The floor variant drops the rest, so
    // 1.009 gives 100.
    EXPECT_EQ(roundToCents(Exact(1005, 1000)), 101);
    EXPECT_EQ(roundToCents(Exact(-1005, 1000)), -101);
    EXPECT_EQ(floorToCents(Exact(1009, 1000)), 100);
}

namespace {

// A row as the window reads it: the odds and commission texts, and "F"
// (fixed) or "B" (free bet) with the kept stake in cents.
MarketRow at(const char* odds, const char* comm = "0", const char* kind = "", int64_t stakeCents = 0)
{
    MarketRow row;
    row.odds = exactOddsPrice(odds);
    row.commPercent = exactDecimal(comm);
    // Wrapping kind in a std::string compares the characters; comparing the two pointers would
    // not.
    row.fixed = std::string(kind) == "F";
    row.freeBet = std::string(kind) == "B";
    // The stake is stored for open rows too, because evaluateMarket prices whatever stake a row
    // carries. Tests that ask for a split leave it at zero.
    row.stakeCents = stakeCents;
    return row;
}

// Two overloads let a test compare whole lists as text: this one takes stakes, which are whole
// cents, and the next takes returns, which may be fractions of a cent and are rounded only for
// display.
std::vector<std::string> money(const std::vector<int64_t>& cents)
{
    std::vector<std::string> texts;
    for (int64_t c : cents)
        texts.push_back(formatCents(c));
    return texts;
}

std::vector<std::string> money(const std::vector<Exact>& cents)
{
    std::vector<std::string> texts;
    for (const Exact& c : cents)
        texts.push_back(formatExactMoney(c));
    return texts;
}

} // namespace

TEST(MultiwaySplit, FootballMarket)
{
    // Home 2.60, draw 3.60, away 3.40 from three bookmakers.
    std::vector<MarketRow> rows = {at("2.60"), at("3.60"), at("3.40")};
    // The percentage is the sum of the reciprocals of the odds: 1/2.60 + 1/3.60 + 1/3.40 = 0.9565.
    // Below 100% the market can be split at a profit.
    EXPECT_EQ(formatExactPercent(marketArbPercent(rows)), "95.65%");
    const std::vector<int64_t> stakes = splitMarket(rows, 100000);
    EXPECT_EQ(money(stakes), (std::vector<std::string>{"$402.10", "$290.41", "$307.49"}));
    // splitMarket only returns the stakes, so they have to be copied into the rows before
    // evaluateMarket can price them.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].stakeCents = stakes[i];
    const MarketResult result = evaluateMarket(rows);
    EXPECT_EQ(money(result.returns), (std::vector<std::string>{"$1045.46", "$1045.48", "$1045.47"}));
    EXPECT_EQ(formatCents(result.total), "$1000.00");
    // The guaranteed profit is the smallest return less the total staked: 1045.46 - 1000.00.
    EXPECT_EQ(formatExactMoney(result.guaranteed), "$45.46");
}

TEST(MultiwaySplit, ReturnsArePricedExactlyNotByTheLabel)
{
    // 32/18 is 50/18, not its label 2.7778: with 2.5 % commission a stake
    // of $215,407.88 returns $588,781.54, not $588,786.21.
    std::vector<MarketRow> rows = {at("32/18", "2.5", "F", 21540788), at("-110", "0", "F", 100000)};
    // Commission comes off the winnings only: 1 + 32/18 x 0.975 = 41/15, and 21540788 x 41/15 is
    // 883172308/15 cents, or $588,781.54 once rounded.
    const MarketResult result = evaluateMarket(rows);
    EXPECT_EQ(formatExactMoney(result.returns[0]), "$588781.54");
    // -110 is 1 + 100/110: $1000 returns $1909.09 (the label would give
    // $1909.10).
    EXPECT_EQ(formatExactMoney(result.returns[1]), "$1909.09");
    // The return itself stays unrounded: 100000 x 21/11 is kept as the fraction 2100000/11.
    EXPECT_EQ(result.returns[1], Exact(2100000, 11));
}

TEST(MultiwaySplit, CommissionFixedAndFreeRows)
{
    const struct {
        const char* name;
        std::vector<MarketRow> rows;
        std::vector<std::string> stakes;
        const char* arbs;
    } cases[] = {
        // 5 % off the draw's winnings: 3.60 counts as 3.47.
        {"commission", {at("2.60"), at("3.60", "5"), at("3.40")}, {"$397.77", "$298.04", "$304.18"}, "96.69%"},
        // Home fixed at 500: the others return what home returns.
        {"fixed", {at("2.60", "0", "F", 50000), at("3.60"), at("3.40")}, {"$500.00", "$361.11", "$382.35"}, "95.65%"},
        // Two fixed rows: the smaller return (home, 2.6 x 300 = 780) sets the level.
        {"two fixed", {at("2.60", "0", "F", 30000), at("3.60", "0", "F", 25000), at("3.40")},
            {"$300.00", "$250.00", "$229.41"}, "95.65%"},
        // A free bet of 50 on the draw returns 130 winnings only.
        {"free bet", {at("2.60"), at("3.60", "0", "B", 5000), at("3.40")}, {"$50.00", "$50.00", "$38.24"}, "95.65%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The investment of $1000 is passed to every case but shapes only the first. As soon as a
        // row has a kept stake, that row sets the level and the others follow it, so the "fixed"
        // case spends $1243.46: the level is 500 x 2.6 = 1300, and 1300 / 3.6 = 361.11.
        EXPECT_EQ(money(splitMarket(c.rows, 100000)), c.stakes);
        // Kept stakes leave the percentage alone, which is why the fixed and free-bet cases all
        // show the 95.65% of the plain football market. Only commission moves it.
        EXPECT_EQ(formatExactPercent(marketArbPercent(c.rows)), c.arbs);
    }
    // The free bet is no money staked: 50 + 38.24 = 88.24 and the draw
    // returns 130 = 2.6 x 50, so the guaranteed profit is 130 - 88.24.
    std::vector<MarketRow> free = {at("2.60", "0", "", 5000), at("3.60", "0", "B", 5000), at("3.40", "0", "", 3824)};
    const MarketResult result = evaluateMarket(free);
    EXPECT_EQ(formatCents(result.total), "$88.24");
    EXPECT_EQ(money(result.returns), (std::vector<std::string>{"$130.00", "$130.00", "$130.02"}));
    EXPECT_EQ(formatExactMoney(result.guaranteed), "$41.76");
}

// Odds that return nothing would mean a division by zero, so the split, the percentage and the
// whole-step search must each throw a CalcError.
TEST(MultiwaySplit, FaultsAreErrorsNotInfinities)
{
    // Commission of 200 % leaves odds after commission of 0; so do odds 0.
    std::vector<MarketRow> rows = {at("2.0", "200"), at("2.0")};
    EXPECT_THROW(splitMarket(rows, 10000), CalcError);
    rows = {at("7/0"), at("2.0")};
    EXPECT_THROW(splitMarket(rows, 10000), CalcError);
    EXPECT_THROW(marketArbPercent(rows), CalcError);
    EXPECT_THROW(bestWholeSplit({rows, 10000, 100}), CalcError);
}

// ---- The best whole split against the literal search over every split.

namespace {

// The answer of a slow search, in the terms of the fast one. The stakes are in row order and are
// filled in only when the status is Found.
struct Reference {
    WholeSplitStatus status;
    std::vector<int64_t> stakes;
};

// Every split, first in row order with the smallest stakes first; the
// first one strictly better is kept, so ties go to the earliest.
Reference bruteForce(const std::vector<MarketRow>& rows, int64_t investment, int64_t stepCents)
{
    // Indices of the rows whose stakes the search may vary. Kept rows hold their stake throughout,
    // and a free bet adds nothing to the money spent because it is not the bettor's own.
    std::vector<size_t> open;
    int64_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].kept())
            open.push_back(i);
        else if (!rows[i].freeBet)
            kept += rows[i].stakeCents;
    }
    if (kept > investment)
        return {WholeSplitStatus::KeptOverInvestment, {}};
    // evaluateMarket's arithmetic, with each row's price after commission
    // worked once.
    std::vector<Exact> perUnit;
    for (const MarketRow& row : rows)
        perUnit.push_back(returnPerUnit(row));
    std::vector<int64_t> stakes(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        stakes[i] = rows[i].kept() ? rows[i].stakeCents : 0;
    bool any = false;
    Exact bestG;
    int64_t bestT = 0;
    std::vector<int64_t> bestStakes;
    // Walks the open rows depth first and receives itself as a parameter, since a lambda has no
    // name to call itself by. The running money starts at the kept stakes, so the limit in the
    // loop covers fixed and open stakes together.
    auto visit = [&](auto&& self, size_t j, int64_t money) -> void {
        if (j == open.size()) {
            // Only the worst outcome is guaranteed, so a split is worth its smallest return less
            // the money spent.
            Exact smallest = perUnit[0] * stakes[0];
            for (size_t i = 1; i < rows.size(); ++i)
                smallest = std::min<Exact>(smallest, perUnit[i] * stakes[i]);
            const Exact g = smallest - money;
            // Higher profit wins, then less money spent. Both comparisons are strict, so a later
            // split that ties on both cannot replace the earlier one. The fast search has to break
            // ties the same way, because the stakes themselves are compared.
            if (!any || g > bestG || (g == bestG && money < bestT)) {
                any = true;
                bestG = g;
                bestT = money;
                bestStakes = stakes;
            }
            return;
        }
        for (int64_t stake = 0; money + stake <= investment; stake += stepCents) {
            stakes[open[j]] = stake;
            self(self, j + 1, money + stake);
        }
        stakes[open[j]] = 0;
    };
    visit(visit, 0, kept);
    // A best split that does not count as a profit is reported as none at all. The bar is half a
    // cent, the least that shows as $0.01.
    if (!any || !isProfit(bestG))
        return {WholeSplitStatus::NoProfit, {}};
    return {WholeSplitStatus::Found, bestStakes};
}

void expectSameAsBruteForce(const std::vector<MarketRow>& rows, int64_t investment, int64_t stepCents)
{
    const Reference expected = bruteForce(rows, investment, stepCents);
    const WholeSplit actual = bestWholeSplit({rows, investment, stepCents});
    // The status is asserted first because the stakes mean something only when a split was found.
    // A failed ASSERT leaves this helper but not the caller, so the remaining markets are still
    // tried.
    ASSERT_EQ(actual.status, expected.status);
    if (expected.status == WholeSplitStatus::Found) {
        ASSERT_EQ(actual.stakes, expected.stakes);
        // Prices the chosen stakes afresh through evaluateMarket, which shows that the reported
        // total and profit belong to the reported stakes.
        std::vector<MarketRow> chosen = rows;
        for (size_t i = 0; i < rows.size(); ++i)
            chosen[i].stakeCents = actual.stakes[i];
        const MarketResult r = evaluateMarket(chosen);
        EXPECT_EQ(actual.total, r.total);
        EXPECT_EQ(actual.guaranteed, r.guaranteed);
    }
}

// Puts a market into one line for the failure trace, so that a random market that fails can be
// typed in again as a hand-picked case. Odds and commission are printed as exact fractions.
std::string describe(const std::vector<MarketRow>& rows, int64_t investment, int64_t stepCents)
{
    std::string s = "investment " + std::to_string(investment) + "c step " + std::to_string(stepCents) + "c:";
    for (const MarketRow& r : rows)
        s += " [" + r.odds.get_str() + " c" + r.commPercent.get_str() + (r.fixed ? " fixed " : "")
            + (r.freeBet ? " free " : "") + (r.kept() ? std::to_string(r.stakeCents) : "") + "]";
    return s;
}

} // namespace

// Each case sits on an edge of the search. Kept stakes need not be multiples of the step (4025
// cents with a step of 500), a market with every row kept has just one split, and a step above the
// investment leaves only zero stakes, hence no profit. For the half-cent pair, 50 cents twice at
// 2.01 gives 100.5 - 100 = 0.5, while 99 cents allows at best 49 twice, 98.49 - 98 = 0.49.
TEST(BestWholeSplit, HandPickedMarkets)
{
    const struct {
        const char* name;
        std::vector<MarketRow> rows;
        int64_t investment;
        int64_t stepCents;
    } cases[] = {
        {"football $1", {at("2.60"), at("3.60"), at("3.40")}, 10000, 100},
        {"football $5", {at("2.60"), at("3.60"), at("3.40")}, 10000, 500},
        {"football $10", {at("2.60"), at("3.60"), at("3.40")}, 10000, 1000},
        {"football 1000 at $10", {at("2.60"), at("3.60"), at("3.40")}, 100000, 1000},
        {"football 1000 at $5", {at("2.60"), at("3.60"), at("3.40")}, 100000, 500},
        {"even money ties", {at("2.0"), at("2.0")}, 1000, 100},
        {"even money with a margin", {at("2.1"), at("2.1")}, 900, 100},
        {"three equal", {at("3.3"), at("3.3"), at("3.3")}, 3000, 100},
        {"no arbitrage", {at("1.9"), at("1.95")}, 10000, 100},
        {"break even only", {at("3.0"), at("1.5")}, 3000, 100},
        {"fixed over the investment", {at("2.6", "0", "F", 15000), at("3.6"), at("3.4")}, 10000, 100},
        {"fixed cents", {at("2.6", "0", "F", 4025), at("3.6"), at("3.4")}, 10000, 500},
        {"free bet", {at("2.6"), at("3.6", "0", "B", 2000), at("3.4")}, 6000, 100},
        {"all kept", {at("2.6", "0", "F", 4000), at("3.6", "0", "F", 3000)}, 10000, 100},
        {"step of $2.50", {at("2.6"), at("3.6"), at("3.4")}, 8000, 250},
        {"step of one cent", {at("2.1"), at("2.05")}, 300, 1},
        {"step larger than the investment", {at("2.6"), at("3.6"), at("3.4")}, 800, 1000},
        // A profit of exactly half a cent is a profit; a hair less is not.
        {"half a cent", {at("2.01"), at("2.01")}, 100, 1},
        {"below half a cent", {at("2.01"), at("2.01")}, 99, 1},
        // Prices whose labels are not what they pay.
        {"fractions and American", {at("32/18", "2.5"), at("-110"), at("+900")}, 4000, 100},
        {"thirds", {at("1/3"), at("5/1"), at("20/3")}, 2500, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsBruteForce(c.rows, c.investment, c.stepCents);
    }
}

TEST(BestWholeSplit, ExactAnswers)
{
    const std::vector<MarketRow> football = {at("2.60"), at("3.60"), at("3.40")};
    // The seven-way market where $22.00 on $1886.00 was offered though
    // $22.00 on $1882.00 exists: the smaller total wins.
    const std::vector<MarketRow> seven = {at("149/6"), at("6.64", "2.5"), at("+804", "2"), at("5.41", "2"),
        at("+460"), at("27/9"), at("1415")};
    // 2.01 twice: $0.50 each returns $1.005, half a cent of profit.
    const std::vector<MarketRow> evens = {at("2.01"), at("2.01")};
    const struct {
        const char* name;
        // A reference, so the markets above must outlive this table.
        const std::vector<MarketRow>& rows;
        int64_t investment, stepCents;
        std::vector<std::string> stakes;
        const char *guaranteed, *total;
    } cases[] = {
        // $995 beats $999 (402, 290, 307 would make $44.80).
        {"football $1", football, 100000, 100, {"$400.00", "$289.00", "$306.00"}, "$45.00", "$995.00"},
        {"football $5", football, 100000, 500, {"$400.00", "$290.00", "$305.00"}, "$42.00", "$995.00"},
        {"football $10", football, 100000, 1000, {"$400.00", "$290.00", "$310.00"}, "$40.00", "$1000.00"},
        {"seven ways", seven, 190800, 100, {}, "$22.00", "$1882.00"},
        {"half a cent", evens, 100, 1, {"$0.50", "$0.50"}, "$0.01", "$1.00"},
    };
    // Worked for the $1 step: 400 x 2.60 = 1040.00, 289 x 3.60 = 1040.40 and 306 x 3.40 = 1040.40.
    // The smallest less the $995 staked is $45.00, more than spending a further $4 would bring.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WholeSplit best = bestWholeSplit({c.rows, c.investment, c.stepCents});
        ASSERT_EQ(best.status, WholeSplitStatus::Found);
        // An empty list means the stakes are not checked for that market, only its profit and
        // total.
        if (!c.stakes.empty()) {
            EXPECT_EQ(money(best.stakes), c.stakes);
        }
        EXPECT_EQ(formatExactMoney(best.guaranteed), c.guaranteed);
        EXPECT_EQ(formatCents(best.total), c.total);
    }
    // The table sees this profit as $0.01 after rounding; the value handed back is exactly half a
    // cent.
    EXPECT_EQ(bestWholeSplit({evens, 100, 1}).guaranteed, Exact(1, 2));
}

// These investments are far beyond the search over every split, so the answers are checked against
// bounds instead of a reference. One cent above the maximum must be refused with a status, not an
// exception.
TEST(BestWholeSplit, EveryInvestmentUpToTenMillionIsAnswered)
{
    const std::vector<MarketRow> football = {at("2.60"), at("3.60"), at("3.40")};
    const struct {
        int64_t investment, stepCents;
        WholeSplitStatus status;
    } cases[] = {
        {kMaxWholeInvestmentCents, 1, WholeSplitStatus::Found},
        {kMaxWholeInvestmentCents, 100, WholeSplitStatus::Found},
        {2'000'001, 1, WholeSplitStatus::Found},
        {kMaxWholeInvestmentCents + 1, 100, WholeSplitStatus::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.investment);
        const WholeSplit best = bestWholeSplit({football, c.investment, c.stepCents});
        EXPECT_EQ(best.status, c.status);
        if (best.status != WholeSplitStatus::Found)
            continue;
        EXPECT_LE(best.total, c.investment);
        // Within a step of each row of the bound: no more than the
        // rounding of three stakes below the exact split's profit.
        std::vector<MarketRow> rows = football;
        const Exact bound = Exact(c.investment) * (1 - marketArbPercent(rows) / 100) / (marketArbPercent(rows) / 100);
        EXPECT_LE(best.guaranteed, bound);
        // Three rows, each off by up to one step, at the highest price of 3.6. For a $1 step that
        // allows 3 x 100 x 3.6 = 1080 cents below the bound.
        EXPECT_GE(best.guaranteed, bound - 3 * Exact(c.stepCents) * Exact(36, 10));
    }
}

TEST(BestWholeSplit, RandomMarketsMatchTheSearchOverEverySplit)
{
    // The fixed seed repeats the same markets from run to run. All choices draw from this one
    // generator in order, so adding or moving a draw changes every market after it.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int64_t steps[] = {100, 500, 1000, 250, 1, 5};
    // Combinations of open stakes stay near ten thousand per market.
    const int budget[] = {0, 0, 200, 45, 22, 14, 10};
    const char* comms[] = {"5", "2.5", "0.75", "12.5"};
    for (int n = 2; n <= 6; ++n) {
        for (int trial = 0; trial < 150; ++trial) {
            std::vector<double> weights(static_cast<size_t>(n));
            double sum = 0;
            for (double& w : weights) {
                w = 0.2 + unit(random);
                sum += w;
            }
            // Runs from -6% to +4%. Below zero the prices leave an arbitrage and above it they do
            // not, so both Found and NoProfit come up.
            const double margin = -0.06 + 0.1 * unit(random);
            const int64_t stepCents = steps[random() % std::size(steps)];
            std::vector<MarketRow> rows;
            int64_t keptMoney = 0;
            for (double w : weights) {
                // The weights become shares of the market, and the reciprocals of the prices add
                // up to 1 + margin before rounding. Two equal rows at -6% get 1 / (0.5 x 0.94),
                // about 2.13 each.
                const double price = 1 / (w / sum * (1 + margin));
                // As bookmakers quote: two decimals, or a fraction, or American.
                std::string text;
                // One row in four is quoted in ninths, one in four in American form and the rest
                // as decimals. A price of 2.5 would read "14/9", "+150" or "2.500".
                switch (random() % 4) {
                case 0:
                    text = std::to_string(static_cast<long>(std::round((price - 1) * 9))) + "/9";
                    break;
                case 1:
                    // American odds change form at even money: 2.5 becomes +150, the winnings on
                    // 100, while 1.5 becomes -200, the stake needed to win 100.
                    text = price >= 2 ? "+" + std::to_string(static_cast<long>(std::round((price - 1) * 100)))
                                      : std::to_string(static_cast<long>(std::round(-100 / (price - 1))));
                    break;
                default:
                    text = std::to_string(std::round(price * 100) / 100).substr(0, 5);
                }
                MarketRow row = at(text.c_str(), random() % 4 == 0 ? comms[random() % 4] : "0");
                // After commission such a row returns no more than its stake, so it is swapped for
                // a plain price.
                if (!(adjustedOdds(row) > 1))
                    row = at("2.50");
                // Of eight kinds, two are fixed stakes and one is a free bet, which leaves most
                // rows open. Kind 0 puts the fixed stake on the step grid and kind 1 takes any
                // number of cents below 3000, so that totals off the grid are covered as well.
                const unsigned kind = random() % 8;
                if (kind == 0 || kind == 1) {
                    row.fixed = true;
                    row.stakeCents = kind == 0 ? stepCents * static_cast<int64_t>(1 + random() % 6)
                                               : static_cast<int64_t>(random() % 3000);
                    keptMoney += row.stakeCents;
                } else if (kind == 2) {
                    row.freeBet = true;
                    row.stakeCents = static_cast<int64_t>(500 + random() % 2000);
                }
                rows.push_back(row);
            }
            // With every row kept there would be nothing to search, so the first is opened. Its
            // stake leaves the kept money only if it was fixed, as a free bet was never counted
            // there.
            if (std::all_of(rows.begin(), rows.end(), [](const MarketRow& r) { return r.kept(); })) {
                if (rows.front().fixed)
                    keptMoney -= rows.front().stakeCents;
                rows.front().fixed = rows.front().freeBet = false;
            }
            // Half to all of the step budget is added on top of the kept money, so fixed stakes
            // never exceed the investment here. Three rows at a $1 step get $22.50 to $45.00 for
            // the open stakes.
            const int64_t investment =
                keptMoney + static_cast<int64_t>(static_cast<double>(stepCents * budget[n]) * (0.5 + 0.5 * unit(random)));
            SCOPED_TRACE(describe(rows, investment, stepCents));
            expectSameAsBruteForce(rows, investment, stepCents);
        }
    }
}

namespace {

// The best level split by walking every level each row can set: for each
// row and each whole stake, the least stakes of every row that return as
// much. Slower than the sieve but not by the number of rows, so it checks
// twelve-way thin markets the search over every split cannot reach.
Reference everyLevel(const std::vector<MarketRow>& rows, int64_t investment, int64_t stepCents)
{
    std::vector<Exact> perUnit;
    for (const MarketRow& row : rows)
        perUnit.push_back(returnPerUnit(row));
    bool any = false;
    Exact bestG;
    int64_t bestT = 0;
    std::vector<int64_t> bestStakes;
    for (size_t j = 0; j < rows.size(); ++j) {
        // Starts at one step because a level of zero returns nothing and so cannot be a profit.
        for (int64_t m = 1; m * stepCents <= investment; ++m) {
            // For example $400 on 2.60 sets the level at $1040. The other rows then need 1040 /
            // 3.60 = 288.9 and 1040 / 3.40 = 305.9, rounded up to 289 and 306 at a $1 step, for a
            // total of $995.
            const Exact level = perUnit[j] * (m * stepCents);
            std::vector<int64_t> stakes;
            int64_t total = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                const Exact steps = level / (perUnit[i] * stepCents);
                mpz_class least;
                // Rounds up, since a stake rounded down would return less than the level. The
                // division is exact, so the row that sets the level gets back exactly its own m
                // steps and not one more through floating-point error.
                mpz_cdiv_q(least.get_mpz_t(), steps.get_num_mpz_t(), steps.get_den_mpz_t());
                stakes.push_back(least.get_si() * stepCents);
                total += stakes.back();
            }
            if (total > investment)
                continue;
            // The level is itself the smallest return, because row j returns exactly that much and
            // the others at least as much.
            const Exact g = level - total;
            if (!any || g > bestG || (g == bestG && total < bestT)) {
                any = true;
                bestG = g;
                bestT = total;
                bestStakes = stakes;
            }
        }
    }
    if (!any || !isProfit(bestG))
        return {WholeSplitStatus::NoProfit, {}};
    return {WholeSplitStatus::Found, bestStakes};
}

} // namespace

TEST(BestWholeSplit, ThinTwelveWayMarketsMatchEveryLevel)
{
    // Eleven prices between 3 and 28 and a twelfth, to nine decimals, that
    // leaves an arbitrage of 3e-2 down to 1e-4: so thin that the rounding of
    // the stakes decides, where the sieve prunes hardest.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Each size comes to 2000 steps, so everyLevel tries at most 12 x 2000 levels per market
    // whatever the step.
    const struct {
        int64_t investment, stepCents;
    } sizes[] = {{200000, 100}, {2000, 1}, {500000, 250}, {1000000, 500}};
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<MarketRow> rows;
        Exact sigma = 0;
        while (rows.size() < 11) {
            // The lower limit starts at 12 and falls to 4 by the ninth row. High prices keep the
            // sum of the reciprocals low enough to leave a share for the twelfth.
            const double price = std::max(4.0, 12.0 - static_cast<double>(rows.size())) + 16 * unit(random);
            rows.push_back(at(std::to_string(std::round(price * 100) / 100).substr(0, 5).c_str()));
            sigma += 1 / rows.back().odds;
        }
        const double arbitrage = std::pow(10.0, -1.5 - 2.5 * unit(random));
        // The share of the market left for the last price once the arbitrage is set aside. A draw
        // that leaves none is skipped, because no price could fill it.
        const Exact left = 1 - Exact(arbitrage) - sigma;
        if (left <= 0 || left >= 1)
            continue;
        char last[32];
        // Nine decimals are needed because rounding to two could outweigh an arbitrage of 1e-4.
        std::snprintf(last, sizeof last, "%.9f", Exact(1 / left).get_d());
        rows.push_back(at(last, random() % 3 == 0 ? "0.5" : "0"));
        if (!(adjustedOdds(rows.back()) > 1))
            continue;
        const auto& size = sizes[trial % std::size(sizes)];
        SCOPED_TRACE(describe(rows, size.investment, size.stepCents));
        const Reference expected = everyLevel(rows, size.investment, size.stepCents);
        const WholeSplit actual = bestWholeSplit({rows, size.investment, size.stepCents});
        ASSERT_EQ(actual.status, expected.status);
        if (expected.status == WholeSplitStatus::Found) {
            // Equal stakes on the same rows imply the same total and profit, so those are not
            // compared again.
            EXPECT_EQ(actual.stakes, expected.stakes);
        }
    }
}

// The lattice must hand over every level whose least stakes make the
// floor: checked against every level of the range, worked exactly, over
// markets of three to eight rows with thin margins and a floor a gap or
// two below the most any level can make.
TEST(LevelLattice, VisitsEveryLevelThatMakesTheFloor)
{
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int levels = 0; // that make the floor, where the range is a long walk
    for (int trial = 0; trial < 40; ++trial) {
        const size_t rowCount = 3 + static_cast<size_t>(trial % 6);
        std::vector<Exact> g;
        Exact sigma = 0;
        while (g.size() + 1 < rowCount) {
            // Prices grow with the number of rows, at about 1.2 times the count or more, so the
            // reciprocals of all but the last add up to less than 0.84 and a share remains for the
            // last.
            const auto hundredths = static_cast<long>(100 * (1.2 * static_cast<double>(rowCount) + 2 * unit(random)));
            g.emplace_back(hundredths, 100);
            // A fraction built from two integers is not reduced by itself, and GMP expects lowest
            // terms in arithmetic and comparisons.
            g.back().canonicalize();
            sigma += 1 / g.back();
        }
        const double thin = std::pow(10.0, -2.5 - 1.5 * unit(random));
        const Exact left = 1 - Exact(thin) - sigma;
        if (left <= 0)
            continue;
        // Cutting the last price to a millionth lowers it slightly and so raises its reciprocal.
        // The real margin is therefore taken from sigma further down, not from thin.
        g.emplace_back(mpz_class(static_cast<long>(1e6 / left.get_d())), mpz_class(1'000'000));
        g.back().canonicalize();
        sigma += 1 / g.back();
        if (sigma >= 1)
            continue;
        const int64_t step = trial % 3 == 0 ? 5 : 1;
        const int64_t kept = trial % 4 == 0 ? 1234 : 0;
        const int64_t room = 200'000 + static_cast<int64_t>(800'000 * unit(random));
        const double margin = Exact(1 - sigma).get_d();
        // The highest level the open money can reach if stakes could be any fraction: a level L
        // costs L x sigma.
        const double top = static_cast<double>(room) / sigma.get_d();
        // The most profit at that level, less one to two steps. With room 500000 and sigma 0.999,
        // top is about 500500 and its profit about 500 cents, so with nothing kept and a step of 1
        // the floor lies near 499. Few levels get there, which is what makes omissions show.
        const double floor = std::max(0.5, top * margin - static_cast<double>(kept) - (1 + unit(random)) * static_cast<double>(step));
        // Every row takes a turn as the one whose whole number of steps sets the level.
        for (size_t k = 0; k < g.size(); ++k) {
            LevelLatticeQuery query;
            // For each other row, the steps it needs per step of row k. Row k is left out because
            // its own steps are whole already.
            for (size_t j = 0; j < g.size(); ++j)
                if (j != k)
                    query.beta.push_back(Exact(g[k] / g[j]).get_d());
            query.unit = g[k].get_d() * static_cast<double>(step);
            query.margin = margin;
            query.sigma = sigma.get_d();
            query.kept = static_cast<double>(kept);
            query.room = static_cast<double>(room);
            query.step = static_cast<double>(step);
            // Before rounding up stakes, a level L makes at most L x margin - kept, so levels
            // under (kept + floor) / margin cannot reach the floor. One step of slack at each end
            // absorbs the rounding of the doubles.
            query.mLo = std::max<int64_t>(1, static_cast<int64_t>((static_cast<double>(kept) + floor) / (query.unit * margin)) - 1);
            query.mHi = static_cast<int64_t>(top / query.unit) + 1;
            std::set<int64_t> visited;
            // The callback answers with the same floor each time, because the test wants every
            // level that reaches it and not just the best one.
            ASSERT_TRUE(enumerateLevels(query, floor, [&](int64_t m) {
                visited.insert(m);
                return floor;
            }));
            // Recounts each level of the range with exact fractions. Only omissions count as
            // failures: a visited level that does not make the floor is allowed.
            for (int64_t m = query.mLo; m <= query.mHi; ++m) {
                int64_t total = kept;
                for (size_t j = 0; j < g.size(); ++j) {
                    const Exact steps = g[k] * m / g[j];
                    mpz_class least;
                    mpz_cdiv_q(least.get_mpz_t(), steps.get_num_mpz_t(), steps.get_den_mpz_t());
                    total += least.get_si() * step;
                }
                // The room limits the open stakes alone, so the kept money is taken off again
                // here, while the profit is reckoned after paying for both.
                const bool makes = total - kept <= room && g[k] * (m * step) - total >= Exact(floor);
                if (makes) {
                    EXPECT_TRUE(visited.count(m)) << "row " << k << " of " << g.size() << ", " << m << " steps";
                    levels += query.mHi - query.mLo >= 64 ? 1 : 0;
                }
            }
        }
    }
    // Guards against a test that passes because it checked next to nothing: enough levels must
    // have made the floor within ranges of at least 64 steps.
    EXPECT_GT(levels, 100);
}
