#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "multiway.h"

namespace calc {

// The largest investment searched in whole amounts: $10,000,000.
inline constexpr int64_t kMaxWholeInvestmentCents = 1'000'000'000;

enum class WholeSplitStatus {
    Found,
    NoProfit,           // no whole split within the investment makes a profit
    KeptOverInvestment, // the kept stakes alone come to more
    TooLarge,           // the investment is above kMaxWholeInvestmentCents
};

struct WholeSplitQuery {
    WholeSplitQuery(std::span<const MarketRow> rows_, int64_t investmentCents_, int64_t stepCents_ = 100,
        std::function<void(const std::vector<int64_t>&)> onBetterSplit_ = {})
        : rows(rows_), investmentCents(investmentCents_), stepCents(stepCents_), onBetterSplit(std::move(onBetterSplit_))
    {
    }
    std::span<const MarketRow> rows; // kept rows carry their stakes
    int64_t investmentCents = 0;
    int64_t stepCents = 100;         // above 0
    // Where set, called with every row's stakes each time a better split
    // is found, before the best is proven.
    std::function<void(const std::vector<int64_t>& stakes)> onBetterSplit;
};

struct WholeSplit {
    WholeSplitStatus status = WholeSplitStatus::NoProfit;
    std::vector<int64_t> stakes; // every row's stake in cents when Found
    int64_t total = 0;           // cents
    Exact guaranteed;            // cents
    // Asked to stop (calc::SearchControl) before the best was proven: the
    // split is the best found so far, when any.
    bool stopped = false;
};

// A split makes a profit when its guaranteed profit is half a cent or
// more, exactly: it then shows as at least a cent.
bool isProfit(const Exact& guaranteedCents);

// Among the splits whose stakes not kept are multiples of the step and
// whose total is at most the investment: the largest guaranteed profit;
// among equal ones the smallest total (no two splits are left then).
// Exact: every split is valued by evaluateMarket's arithmetic.
WholeSplit bestWholeSplit(const WholeSplitQuery& query);

// The best count level splits, in that order: for some return, each row
// not kept at the least whole stake that returns it. Any other split is
// one of them with steps added, each step lowering its profit by a step
// (with its smallest return kept) and the money raised by as much, so
// the best count splits are among these and the same with fewer than
// count steps added. One split with the status when none makes a profit.
std::vector<WholeSplit> bestLevelSplits(const WholeSplitQuery& query, size_t count);

} // namespace calc
