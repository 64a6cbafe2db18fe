#pragma once

#include "whole_amounts.h"

namespace calc {

// Maximise one leg: the other leg just breaks even.
struct MaximiseQuery {
    double breakEvenOdds;  // b
    double maximisedWhole; // K
    double breakEvenWhole; // E
    double breakEvenComm;  // c, a fraction
    double step;
};
StakePairResult maximiseLegStakes(const MaximiseQuery& query);

namespace detail {
// The plain scan and the fast search that solves for the crossing along
// the inner leg, exposed for the differential tests.
StakePairResult maximiseOneScan(const MaximiseQuery& query);
StakePairResult maximiseFast(const MaximiseQuery& query);
} // namespace detail

} // namespace calc
