#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "bets.h"

namespace calc {

// Break-even prices: the price of a bet, as the bookmaker quotes it
// (before its commission), at which the exact split's guaranteed profit
// reaches nothing, the other bets at their prices. Every bet counts as an
// open money bet (kept and free stakes too), so the answer is the
// market's, not the investment's: maxima, which limit how much an
// arbitrage earns and not whether there is one, and payout rounding, which
// the exact split ignores, do not change it. nullopt where no price makes
// the market an arbitrage; 1 for a back bet, and kHighestBreakEven for a
// lay, where every price does (the other bets alone are one).

// Every bet's break-even price, exactly: a closed form where the market is
// one back bet on each outcome in the base currency, else one linear
// programme per bet. Throws CalcError as checkMarket does.
std::vector<std::optional<Exact>> breakEvenPrices(const Market& market);

// One bet's, as breakEvenPrices gives it.
std::optional<Exact> breakEvenPrice(const Market& market, size_t bet);

// The same closed form alone: nullopt for any market it does not fit.
std::optional<std::vector<std::optional<Exact>>> backBreakEvenPrices(const Market& market);

// What a lay's break-even reads when every price is an arbitrage.
inline const Exact kHighestBreakEven = 1'000'000;

} // namespace calc
