#pragma once

// What the three whole-amount searches share: the walks over the stake
// grid and the exact crossing search along the inner leg. Internal to calc.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "calc_error.h"
#include "whole_amounts.h"

namespace calc::detail {

// Stakes taken one by one rather than bounded as a block below this
// many: a bound costs as much as a few hundred cheap tests.
constexpr int64_t kBlock = 256;

// The first level the smallest difference passes: "not above" for
// maximise, "below" for the best bet. -1 when none does.
template <class Passes>
int firstLevel(const Ladder& levels, Passes passes)
{
    size_t lo = 0, hi = levels.size(); // the answer lies in [lo, hi]
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (passes(levels[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo == levels.size() ? -1 : static_cast<int>(lo);
}

inline int firstLevelNotBelow(const Ladder& levels, double smallest)
{
    return firstLevel(levels, [&](double level) { return level >= smallest; });
}

inline int firstLevelAbove(const Ladder& levels, double smallest)
{
    return firstLevel(levels, [&](double level) { return level > smallest; });
}

inline void requireWholeStep(double step)
{
    if (!(step >= 1 && step <= 1000 && step == std::trunc(step)))
        throw std::invalid_argument("the rounding step must be a whole amount");
}

// A commission of 100 % or more is the caller's to refuse: the window
// says so before it searches.
inline void requireCommissionBelowWhole(double fraction)
{
    if (!(fraction < 1))
        throw std::invalid_argument("a commission must be below 100 %");
}

inline bool searchable(double stake) { return std::isfinite(stake) && std::fabs(stake) <= kMaxSearchStake; }

// Why a search does not run: a price or a stake beyond its limit.
inline std::optional<SearchStatus> refusal(std::initializer_list<double> odds, std::initializer_list<double> stakes)
{
    for (double o : odds)
        if (!(std::fabs(o) <= kMaxSearchOdds))
            return SearchStatus::OddsTooLarge;
    for (double stake : stakes)
        if (!searchable(stake))
            return SearchStatus::TooLarge;
    return std::nullopt;
}

// The searches walk the outer leg from its centre outward: c, c-s, c+s,
// c-2s, c+2s, ... until the last upper stake reaches the bound (the
// centre itself is visited twice).
template <class Visit>
bool walkOutward(double centre, double upper, double step, Visit visit)
{
    double d = 0;
    for (;;) {
        if (visit(centre - d))
            return true;
        const double last = centre + d;
        if (visit(last))
            return true;
        d = d + step;
        if (!(last < upper))
            return false;
    }
}

// The inner leg: first, first + step, ... while not above upper; the first
// stake is always tried. Whole amounts under the size limit are exact, so
// index j stands for first + j * step exactly as the running sum would.
struct InnerGrid {
    double first;
    double step;
    int64_t last; // index of the last stake

    InnerGrid(double first_, double upper, double step_) : first(first_), step(step_)
    {
        last = upper >= first ? static_cast<int64_t>(std::floor((upper - first) / step)) : 0;
    }
    double at(int64_t j) const { return first + static_cast<double>(j) * step; }
    // The index a stake value would have, for estimates.
    double indexOf(double stake) const { return (stake - first) / step; }
};

inline int64_t clampIndex(double estimate, int64_t lo, int64_t hi)
{
    if (!(estimate >= static_cast<double>(lo)))
        return lo;
    if (!(estimate <= static_cast<double>(hi)))
        return hi;
    return static_cast<int64_t>(estimate);
}

// The first index in [lo, hi] where pred holds (hi + 1 when none), for a
// pred that is false and then true along the range. Starts at an estimate
// and gallops, so a good estimate costs two evaluations.
template <class Pred>
int64_t firstTrue(int64_t lo, int64_t hi, double estimate, Pred pred)
{
    if (lo > hi)
        return lo;
    const int64_t start = clampIndex(estimate, lo, hi);
    int64_t bad;  // pred false here, or lo - 1
    int64_t good; // pred true here, or hi + 1
    if (pred(start)) {
        good = start;
        bad = lo - 1;
        for (int64_t stride = 1;; stride *= 2) {
            const int64_t probe = good - stride;
            if (probe < lo)
                break;
            if (!pred(probe)) {
                bad = probe;
                break;
            }
            good = probe;
        }
    } else {
        bad = start;
        good = hi + 1;
        for (int64_t stride = 1;; stride *= 2) {
            const int64_t probe = bad + stride;
            if (probe > hi)
                break;
            if (pred(probe)) {
                good = probe;
                break;
            }
            bad = probe;
        }
    }
    while (good - bad > 1) {
        const int64_t mid = bad + (good - bad) / 2;
        if (pred(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

inline double adjusted(double odds, double commFraction)
{
    return checkedAdd(checkedMul(checkedSub(1.0, commFraction), checkedSub(odds, 1.0)), 1.0);
}

} // namespace calc::detail
