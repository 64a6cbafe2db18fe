#pragma once

#include "whole_amounts.h"

namespace calc {

// The best whole pair: both profits positive and as equal as can be.
struct BestBetQuery {
    double odds1, odds2;
    double whole1, whole2; // K1, K2
    double comm1, comm2;   // fractions of the ticked legs, else 0
    double step;
};
StakePairResult findBestWholeStakes(const BestBetQuery& query);

namespace detail {
// The plain scan and the fast search that solves for the crossing along
// the inner leg, exposed for the differential tests.
StakePairResult bestBetOneScan(const BestBetQuery& query);
StakePairResult bestBetFast(const BestBetQuery& query);
} // namespace detail

} // namespace calc
