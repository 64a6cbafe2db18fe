#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "multiway.h"

namespace calc {

// A split makes a profit when its guaranteed profit shows as at least
// one cent: rounding noise of a break-even split is no profit.
inline constexpr double kLeastProfit = 0.005;
// Past these the search could keep the window waiting.
inline constexpr double kMaxWholeInvestment = 1e7;
inline constexpr int64_t kMaxWholeSteps = 2'000'000;

enum class WholeSplitStatus {
    Found,
    NoProfit,           // no whole split within the investment makes a profit
    KeptOverInvestment, // the kept stakes alone come to more
    TooLarge,           // too many steps to search
};

struct WholeSplitQuery {
    std::span<const MarketRow> rows; // kept rows carry their stakes
    double investment = 0;
    int64_t stepCents = 100;         // above 0
};

struct WholeSplit {
    WholeSplitStatus status = WholeSplitStatus::NoProfit;
    std::vector<double> stakes; // every row's stake when Found
    double total = 0;
    double guaranteed = 0;
};

// The stake of a number of steps: the double nearest to the exact amount,
// so its money text reads back as the same value.
double wholeStake(int64_t steps, int64_t stepCents);

// Among the splits whose stakes not kept are multiples of the step and
// whose total is at most the investment: the largest guaranteed profit;
// among equal ones the smallest total; then the first in row order (the
// smallest first stake, then second, ...). Exact: every split is valued
// by evaluateMarket's arithmetic.
WholeSplit bestWholeSplit(const WholeSplitQuery& query);

} // namespace calc
