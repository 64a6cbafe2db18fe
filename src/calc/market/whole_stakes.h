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
    Exact level;                 // the smallest profit of the outcomes not covered
    // The search stopped before it could prove which split is best (too
    // many come near it); status is then NoProfit and nothing else is set.
    bool gaveUp = false;
};

// The splits the search of a market may look at before it gives up.
inline constexpr long kMostSplitsLookedAt = 5'000;

// Each bet not kept a whole multiple of the step, kept bets unchanged, the
// money needed not above the investment, every covered outcome at 0 or
// more: the largest level (the guaranteed profit of the outcomes not
// covered, half a cent or more); among equal ones the least money, then the most
// in the other outcomes (the profits from the smallest up), then the
// smallest first stake, then the smallest second, and so on. Exact.
WholeStakes bestWholeStakes(const WholeStakesQuery& query);

// The best count whole-stake splits in the order above, best first (fewer
// when fewer make a profit); one split with the status when none does or
// the search gives up.
// Alike bets (alike_bets.h) are one bet: splits that differ only in how
// they share a stake are one split, laid by the tie rule. Where the others
// cannot all be told apart, the best alone.
std::vector<WholeStakes> bestWholeAlternatives(const WholeStakesQuery& query, size_t count);
// The same, where the best (bestWholeStakes' answer for the query) is
// known: the search past it takes a few tens of milliseconds at most, and
// where that cannot tell the others apart it says so (complete false) with
// the best first and the others it found, which may not be the next best.
struct WholeAlternatives {
    std::vector<WholeStakes> splits; // best first
    bool complete = true;            // false: the others could not be searched
    bool stopped = false;            // when not complete: asked to stop, not given up
};
WholeAlternatives wholeAlternativesAfter(const WholeStakesQuery& query, const WholeStakes& best, size_t count);

// The whole stakes that need the least money of all that guarantee at
// least the target (cents, above 0) on the outcomes not covered; of those,
// the first in bestWholeStakes' order. NoProfit when no investment up to
// kMaxWholeInvestmentCents reaches it. With a step of a cent and no steps
// of the bets' own this is the split for a target. Where a search on the
// way gives up, gaveUp is set and nothing else (status NoProfit).
WholeStakes stakesForTarget(const Market& market, const Exact& targetCents, int64_t stepCents);

// Whether a split (its figures and stakes) comes before the best so far in
// that order.
bool splitBeats(const MarketFigures& figures, const Market& split, const WholeStakes& best,
    const std::vector<Exact>& bestProfits);

} // namespace calc
