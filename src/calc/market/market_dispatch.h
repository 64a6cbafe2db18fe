#pragma once

#include <optional>
#include <vector>

#include "bets.h"
#include "search_control.h"

namespace calc {

// Which method answers which question of which market: the one place the
// engine looks at a market's shape. The engine's entry points
// (market_split.h, whole_stakes.h) ask methodFor; the window asks nothing
// of the shape and calls one function per question (splitBets,
// bestWholeStakes, bestWholeAlternatives, stakesForTarget, the break-even
// prices and arbitragePercent below).

enum class MarketQuestion {
    Split,            // the exact split of an investment
    ExactLevel,       // the level of the exact split of some money
    WholeStakes,      // the best whole stakes
    Alternatives,     // the best few whole stakes
    BreakEven,        // the price at which a row stops the arbitrage
    ArbitragePercent, // 100 x the sum of 1 / the odds after commission
};

enum class MarketMethod {
    BackOnly,        // the older back-only engine (multiway.h, multiway_best.h)
    ClosedForm,      // equal returns in closed form
    LinearProgramme, // a linear programme: the split (market_split.cpp), a
                     // break-even price (break_even.cpp)
    Paid,            // whole stakes as bookmakers pay (paid_stakes.h); General where it cannot
    General,         // whole stakes by relaxation, lattice and depth-first search
    None,            // the question has no answer for this market
};

// The first rule of the table that fits the market.
MarketMethod methodFor(MarketQuestion question, const Market& market);

// One back bet on each outcome, each winning or losing whole: the market
// whose arbitrage percentage means something. Nothing where it is not.
std::optional<Exact> arbitragePercent(const Market& market);

// Every bet's break-even price at once where the engine has them in closed
// form (breakEvenPrice's answer for each bet); nullopt where each costs a
// linear programme, to be asked bet by bet with breakEvenPrice.
std::optional<std::vector<std::optional<Exact>>> breakEvenPricesAtOnce(const Market& market);

// Every bet's break-even price, as breakEvenPrice gives it, and nullopt for
// a bet whose price cannot be worked out: in closed form where the engine
// has one, else bet by bet. Nothing when control asks to stop between bets.
using RowBreakEvens = std::vector<std::optional<std::optional<Exact>>>;
std::optional<RowBreakEvens> rowBreakEvenPrices(const Market& market, const SearchControl* control = nullptr);

} // namespace calc
