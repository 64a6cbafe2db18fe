#pragma once

#include <cstdint>
#include <vector>

#include "bets.h"
#include "multiway_best.h"

namespace calc {

struct WholeStakesQuery {
    const Market* market = nullptr; // kept bets carry their stakes
    int64_t investmentCents = 0;
    int64_t stepCents = 100; // above 0; a lay's step counts its backer's stake
};

struct WholeStakes {
    WholeSplitStatus status = WholeSplitStatus::NoProfit;
    std::vector<int64_t> stakes; // every bet's stake in cents when Found
    Exact money;                 // cents the trade needs
    Exact guaranteed;            // cents
};

// Each bet not kept a whole multiple of the step, kept bets unchanged, the
// money needed not above the investment: the largest guaranteed profit
// (half a cent or more), ties to the least money, then to the smaller
// stakes in bet order. Exact.
WholeStakes bestWholeStakes(const WholeStakesQuery& query);

} // namespace calc
