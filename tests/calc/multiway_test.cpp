#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "calc_error.h"
#include "multiway.h"
#include "number_text.h"
#include "multiway_best.h"
#include "text_format.h"

using namespace calc;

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
        EXPECT_EQ(reading.decimal, r.x);
    }
    for (const char* empty : {"", "-", "+", "-1", "+5", "--", "1/"}) {
        SCOPED_TRACE(empty);
        const OddsReading reading = readOddsText(empty);
        EXPECT_FALSE(reading.hasValue);
        EXPECT_EQ(reading.decimalText, "-");
    }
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
        try {
            readOddsText(b.text);
            ADD_FAILURE() << "no error";
        } catch (const CalcError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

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

namespace {
std::vector<std::string> money(const std::vector<double>& amounts)
{
    std::vector<std::string> texts;
    for (double a : amounts)
        texts.push_back(formatMoney(a));
    return texts;
}
} // namespace

TEST(MultiwaySplit, FootballMarket)
{
    // Home 2.60, draw 3.60, away 3.40 from three bookmakers.
    std::vector<MarketRow> rows = {{2.60}, {3.60}, {3.40}};
    EXPECT_EQ(formatPercent(marketArbPercent(rows)), "95.65%");
    std::vector<double> stakes = splitMarket(rows, 1000);
    EXPECT_EQ(money(stakes), (std::vector<std::string>{"$402.10", "$290.41", "$307.49"}));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].stake = std::stod(formatMoney(stakes[i]).substr(1));
    const MarketResult result = evaluateMarket(rows);
    EXPECT_EQ(money(result.returns), (std::vector<std::string>{"$1045.46", "$1045.48", "$1045.47"}));
    EXPECT_EQ(formatMoney(result.total), "$1000.00");
    EXPECT_EQ(formatMoney(result.guaranteed), "$45.46");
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
        {"commission", {{2.60}, {3.60, 5}, {3.40}}, {"$397.77", "$298.04", "$304.18"}, "96.69%"},
        // Home fixed at 500: the others return what home returns.
        {"fixed", {{2.60, 0, true, false, 500}, {3.60}, {3.40}}, {"$500.00", "$361.11", "$382.35"}, "95.65%"},
        // Two fixed rows: the smaller return (home, 2.6 x 300 = 780) sets the level.
        {"two fixed", {{2.60, 0, true, false, 300}, {3.60, 0, true, false, 250}, {3.40}},
            {"$300.00", "$250.00", "$229.41"}, "95.65%"},
        // A free bet of 50 on the draw returns 130 winnings only.
        {"free bet", {{2.60}, {3.60, 0, false, true, 50}, {3.40}}, {"$50.00", "$50.00", "$38.24"}, "95.65%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(money(splitMarket(c.rows, 1000)), c.stakes);
        EXPECT_EQ(formatPercent(marketArbPercent(c.rows)), c.arbs);
    }
    // The free bet is no money staked: 50 + 38.24 = 88.24 and the draw
    // returns 130 = 2.6 x 50, so the guaranteed profit is 130 - 88.24.
    std::vector<MarketRow> free = {{2.60, 0, false, false, 50}, {3.60, 0, false, true, 50}, {3.40, 0, false, false, 38.24}};
    const MarketResult result = evaluateMarket(free);
    EXPECT_EQ(formatMoney(result.total), "$88.24");
    EXPECT_EQ(money(result.returns), (std::vector<std::string>{"$130.00", "$130.00", "$130.02"}));
    EXPECT_EQ(formatMoney(result.guaranteed), "$41.76");
}

TEST(MultiwaySplit, FaultsAreErrorsNotInfinities)
{
    // Commission of 200 % leaves odds after commission of 0; so do odds 0.
    std::vector<MarketRow> rows = {{2.0, 200}, {2.0}};
    EXPECT_THROW(splitMarket(rows, 100), CalcError);
    rows = {{0.0}, {2.0}};
    EXPECT_THROW(splitMarket(rows, 100), CalcError);
    EXPECT_THROW(marketArbPercent(rows), CalcError);
}

// ---- The best whole split against the literal search over every split.

namespace {

struct Reference {
    WholeSplitStatus status;
    std::vector<double> stakes;
};

// Every split, first in row order with the smallest stakes first; the
// first one strictly better is kept, so ties go to the earliest.
Reference bruteForce(const std::vector<MarketRow>& rows, double investment, int64_t stepCents)
{
    std::vector<size_t> open;
    double kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].kept())
            open.push_back(i);
        else if (!rows[i].freeBet)
            kept += rows[i].stake;
    }
    if (kept > investment)
        return {WholeSplitStatus::KeptOverInvestment, {}};
    std::vector<MarketRow> trial = rows;
    bool any = false;
    double bestG = 0;
    double bestT = 0;
    std::vector<double> bestStakes;
    auto visit = [&](auto&& self, size_t j) -> void {
        if (j == open.size()) {
            const MarketResult r = evaluateMarket(trial);
            if (r.total > investment)
                return;
            if (!any || r.guaranteed > bestG || (r.guaranteed == bestG && r.total < bestT)) {
                any = true;
                bestG = r.guaranteed;
                bestT = r.total;
                bestStakes.clear();
                for (const MarketRow& row : trial)
                    bestStakes.push_back(row.stake);
            }
            return;
        }
        for (int64_t m = 0;; ++m) {
            trial[open[j]].stake = wholeStake(m, stepCents);
            // Money stakes only grow: once the money so far passes the
            // investment (with room for rounding), larger stakes do too.
            double partial = kept;
            for (size_t k = 0; k <= j; ++k)
                partial += trial[open[k]].stake;
            if (partial > investment + 1e-6)
                break;
            self(self, j + 1);
        }
        trial[open[j]].stake = 0;
    };
    visit(visit, 0);
    if (!any || bestG < kLeastProfit)
        return {WholeSplitStatus::NoProfit, {}};
    return {WholeSplitStatus::Found, bestStakes};
}

void expectSameAsBruteForce(const std::vector<MarketRow>& rows, double investment, int64_t stepCents)
{
    const Reference expected = bruteForce(rows, investment, stepCents);
    const WholeSplit actual = bestWholeSplit({rows, investment, stepCents});
    ASSERT_EQ(actual.status, expected.status);
    if (expected.status == WholeSplitStatus::Found) {
        ASSERT_EQ(actual.stakes, expected.stakes);
        std::vector<MarketRow> chosen = rows;
        for (size_t i = 0; i < rows.size(); ++i)
            chosen[i].stake = actual.stakes[i];
        const MarketResult r = evaluateMarket(chosen);
        EXPECT_EQ(actual.total, r.total);
        EXPECT_EQ(actual.guaranteed, r.guaranteed);
    }
}

std::string describe(const std::vector<MarketRow>& rows, double investment, int64_t stepCents)
{
    std::string s = "investment " + std::to_string(investment) + " step " + std::to_string(stepCents) + "c:";
    for (const MarketRow& r : rows)
        s += " [" + std::to_string(r.odds) + " c" + std::to_string(r.commPercent) + (r.fixed ? " fixed " : "")
            + (r.freeBet ? " free " : "") + (r.kept() ? std::to_string(r.stake) : "") + "]";
    return s;
}

} // namespace

TEST(BestWholeSplit, HandPickedMarkets)
{
    const struct {
        const char* name;
        std::vector<MarketRow> rows;
        double investment;
        int64_t stepCents;
    } cases[] = {
        {"football $1", {{2.60}, {3.60}, {3.40}}, 100, 100},
        {"football $5", {{2.60}, {3.60}, {3.40}}, 100, 500},
        {"football $10", {{2.60}, {3.60}, {3.40}}, 100, 1000},
        {"football 1000 at $10", {{2.60}, {3.60}, {3.40}}, 1000, 1000},
        {"football 1000 at $5", {{2.60}, {3.60}, {3.40}}, 1000, 500},
        {"even money ties", {{2.0}, {2.0}}, 10, 100},
        {"even money with a margin", {{2.1}, {2.1}}, 9, 100},
        {"three equal", {{3.3}, {3.3}, {3.3}}, 30, 100},
        {"no arbitrage", {{1.9}, {1.95}}, 100, 100},
        {"break even only", {{3.0}, {1.5}}, 30, 100},
        {"fixed over the investment", {{2.6, 0, true, false, 150}, {3.6}, {3.4}}, 100, 100},
        {"fixed cents", {{2.6, 0, true, false, 40.25}, {3.6}, {3.4}}, 100, 500},
        {"free bet", {{2.6}, {3.6, 0, false, true, 20}, {3.4}}, 60, 100},
        {"all kept", {{2.6, 0, true, false, 40}, {3.6, 0, true, false, 30}}, 100, 100},
        {"step of $2.50", {{2.6}, {3.6}, {3.4}}, 80, 250},
        {"step of one cent", {{2.1}, {2.05}}, 3, 1},
        {"step larger than the investment", {{2.6}, {3.6}, {3.4}}, 8, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsBruteForce(c.rows, c.investment, c.stepCents);
    }
}

TEST(BestWholeSplit, FootballAnswers)
{
    const std::vector<MarketRow> rows = {{2.60}, {3.60}, {3.40}};
    const struct {
        int64_t stepCents;
        std::vector<std::string> stakes;
        const char* guaranteed;
    } cases[] = {
        // $995 beats $999 (402, 290, 307 would make $44.80).
        {100, {"$400.00", "$289.00", "$306.00"}, "$45.00"},
        {500, {"$400.00", "$290.00", "$305.00"}, "$42.00"},
        {1000, {"$400.00", "$290.00", "$310.00"}, "$40.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepCents);
        const WholeSplit best = bestWholeSplit({rows, 1000, c.stepCents});
        ASSERT_EQ(best.status, WholeSplitStatus::Found);
        EXPECT_EQ(money(best.stakes), c.stakes);
        EXPECT_EQ(formatMoney(best.guaranteed), c.guaranteed);
    }
    EXPECT_EQ(bestWholeSplit({rows, 1e7 + 1, 100}).status, WholeSplitStatus::TooLarge);
    EXPECT_EQ(bestWholeSplit({rows, 1e6, 1}).status, WholeSplitStatus::TooLarge);
}

TEST(BestWholeSplit, RandomMarketsMatchTheSearchOverEverySplit)
{
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int64_t steps[] = {100, 500, 1000, 250, 1, 5};
    // Combinations of open stakes stay in the tens of thousands per market.
    const int budget[] = {0, 0, 300, 60, 25, 16, 12};
    for (int n = 2; n <= 6; ++n) {
        for (int trial = 0; trial < 150; ++trial) {
            std::vector<double> weights(static_cast<size_t>(n));
            double sum = 0;
            for (double& w : weights) {
                w = 0.2 + unit(random);
                sum += w;
            }
            const double margin = -0.06 + 0.1 * unit(random);
            const int64_t stepCents = steps[random() % std::size(steps)];
            const double step = static_cast<double>(stepCents) / 100.0;
            std::vector<MarketRow> rows;
            double keptMoney = 0;
            for (double w : weights) {
                MarketRow row;
                // Prices to two decimals, as bookmakers quote them.
                row.odds = std::round(100.0 / (w / sum * (1 + margin))) / 100.0;
                if (random() % 4 == 0)
                    row.commPercent = (random() % 2 == 0) ? 5 : 2.5;
                const unsigned kind = random() % 8;
                if (kind == 0 || kind == 1) {
                    row.fixed = true;
                    row.stake = kind == 0 ? step * static_cast<double>(1 + random() % 6) : std::round(unit(random) * 3000) / 100;
                } else if (kind == 2) {
                    row.freeBet = true;
                    row.stake = static_cast<double>(5 + random() % 20);
                }
                if (row.fixed)
                    keptMoney += row.stake;
                rows.push_back(row);
            }
            if (std::all_of(rows.begin(), rows.end(), [](const MarketRow& r) { return r.kept(); }))
                rows.front().fixed = rows.front().freeBet = false;
            const double investment =
                std::round((keptMoney + step * budget[n] * (0.5 + 0.5 * unit(random))) * 100) / 100;
            SCOPED_TRACE(describe(rows, investment, stepCents));
            expectSameAsBruteForce(rows, investment, stepCents);
        }
    }
}
