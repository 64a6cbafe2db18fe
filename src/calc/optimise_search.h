#pragma once

#include "whole_amounts.h"

namespace calc {

// Optimise one leg: keep the other stake, search this one.
struct OptimiseQuery {
    double searchedOdds; // o
    double keptOdds;     // k
    double keptStake;    // S, cents included
    double searchedComm; // cv, a fraction
    double keptComm;     // ck, a fraction
    double step;         // 1, 5 or 10
};
struct OptimiseResult {
    SearchStatus status;
    double stake; // the accepted X when found
};
OptimiseResult optimiseLegStake(const OptimiseQuery& query);

namespace detail {
// The plain scan over every candidate and the fast search near the
// crossings, exposed for the differential tests.
OptimiseResult optimiseLiteral(const OptimiseQuery& query);
OptimiseResult optimiseFast(const OptimiseQuery& query);
} // namespace detail

} // namespace calc
