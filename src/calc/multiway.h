#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "market/exact.h"
#include "odds_text.h"

namespace calc {

// One outcome of a multi-way market, priced exactly: what the bookmaker
// pays, not the four-decimal label the window shows.
struct MarketRow {
    Exact odds;             // the decimal price
    Exact commPercent;      // taken from the winnings only
    bool fixed = false;     // the stake is the user's and is kept
    bool freeBet = false;   // the stake is a free bet: no money staked,
                            // and a win pays the winnings only
    int64_t stakeCents = 0; // what the bettor places

    bool kept() const { return fixed || freeBet; }
};

// The price after commission: (1 - c/100) (x - 1) + 1.
Exact adjustedOdds(const MarketRow& row);

// What one unit staked on the row pays back if it wins: the odds after
// commission, less the stake itself for a free bet.
Exact returnPerUnit(const MarketRow& row);

// 100 x the sum of 1 / (odds after commission) over all rows.
Exact marketArbPercent(std::span<const MarketRow> rows);

struct MarketResult {
    std::vector<Exact> returns; // per row if that outcome wins, in cents
    int64_t total = 0;          // cents staked: free bets do not count
    Exact guaranteed;           // the smallest return, less the total
};
MarketResult evaluateMarket(std::span<const MarketRow> rows);

// Stakes in cents that make every outcome return the same, each rounded
// to the nearest cent. With no kept row the investment is shared out;
// otherwise the rows that are not kept return what the smallest-returning
// kept row returns, and kept rows keep their stakes. Throws CalcError when
// some row's returnPerUnit is 0.
std::vector<int64_t> splitMarket(std::span<const MarketRow> rows, const Exact& investmentCents);

} // namespace calc
