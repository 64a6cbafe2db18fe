#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "odds_text.h"

namespace calc {

// One outcome of a multi-way market.
struct MarketRow {
    double odds = 0;        // decimal odds as shown
    double commPercent = 0; // taken from the winnings only
    bool fixed = false;     // the stake is the user's and is kept
    bool freeBet = false;   // the stake is a free bet: no money staked,
                            // and a win pays the winnings only
    double stake = 0;

    bool kept() const { return fixed || freeBet; }
};

// What one unit staked on the row pays back if it wins: the odds after
// commission, less the stake itself for a free bet.
double returnPerUnit(const MarketRow& row);

// 100 x the sum of 1 / (odds after commission) over all rows.
double marketArbPercent(std::span<const MarketRow> rows);

struct MarketResult {
    std::vector<double> returns; // per row, if that outcome wins
    double total = 0;            // money staked: free bets do not count
    double guaranteed = 0;       // the smallest return, less the total
};
// Sums in row order, so every caller gets the same bits.
MarketResult evaluateMarket(std::span<const MarketRow> rows);

// Stakes that make every outcome return the same. With no kept row the
// investment is shared out; otherwise the rows that are not kept return
// what the smallest-returning kept row returns, and kept rows keep their
// stakes. Every row's returnPerUnit must be above 0.
std::vector<double> splitMarket(std::span<const MarketRow> rows, double investment);

} // namespace calc
