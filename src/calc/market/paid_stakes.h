#pragma once

#include <optional>
#include <vector>

#include "whole_stakes.h"

namespace calc {

// The best count whole-stake splits of a market paid as bookmakers round
// (Market::paidRounding), in bestWholeStakes' order, best first, of those
// whose level reaches floorCents (and half a cent). nullopt when the
// market's figures do not fit 128-bit integers or the doubles that bound
// the search cannot be trusted: the caller then searches another way.
std::optional<std::vector<WholeStakes>> bestPaidStakes(const WholeStakesQuery& query, size_t count, double floorCents);
// The same within mostNodes of the lattice: where they run out, the splits
// found so far and gaveUp set (others may come before some of them).
std::optional<std::vector<WholeStakes>> bestPaidStakes(
    const WholeStakesQuery& query, size_t count, double floorCents, long mostNodes, bool& gaveUp);

} // namespace calc
