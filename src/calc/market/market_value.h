#pragma once

#include <cstdint>
#include <vector>

#include "bets.h"

namespace calc {

// A trade's profit as a chance: its mean and spread over the outcomes at
// the chances given (one per outcome, adding up to 1), in cents, exactly
// from the figures of the stakes as placed.
struct ProfitChance {
    Exact expectedCents;
    Exact varianceCents; // in cents squared
    int64_t deviationCents = 0; // the square root of the variance, to the nearest cent
};
// Throws CalcError when the chances are not one per outcome from 0 to 1
// adding up to 1.
ProfitChance profitChance(const Market& market, const std::vector<Exact>& chances);

// The square root of x >= 0 to the nearest whole number, exactly.
int64_t roundedSquareRoot(const Exact& x);

// The smaller of the two profits as shown (each to the cent) over an
// amount, in percent: a free bet's retention, a qualifying bet's loss.
Exact retentionPercent(const std::vector<Exact>& profitsCents, int64_t amountCents);

} // namespace calc
