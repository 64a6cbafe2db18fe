#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "bets.h"
#include "multiway_best.h"
#include "search_control.h"

namespace calc {

// How far a search's answer is known to be the best.
enum class SearchProof {
    Proven,    // no split comes before it
    BestSoFar, // the search goes on and may find a better one
    Stopped,   // the search stopped (asked to, or too many splits come near) before it could tell
    NoProfit,  // no split makes a profit
};

struct WholeStakes;

struct WholeStakesQuery {
    WholeStakesQuery() = default;
    WholeStakesQuery(const Market* market_, int64_t investmentCents_, int64_t stepCents_ = 100,
        const SearchControl* control_ = nullptr, std::function<void(const WholeStakes&)> onBestSoFar_ = {})
        : market(market_), investmentCents(investmentCents_), stepCents(stepCents_), control(control_),
          onBestSoFar(std::move(onBestSoFar_))
    {
    }
    const Market* market = nullptr; // kept bets carry their stakes
    int64_t investmentCents = 0;
    int64_t stepCents = 100; // above 0; a lay's step counts its backer's stake
    // Where set, the search stops at its next checkpoint once asked to,
    // and answers with the best found so far (proof Stopped).
    const SearchControl* control = nullptr;
    // Where set, called on the search's thread with each better split
    // found before the best is proven (proof BestSoFar).
    std::function<void(const WholeStakes&)> onBestSoFar;
};

struct WholeStakes {
    WholeSplitStatus status = WholeSplitStatus::NoProfit;
    std::vector<int64_t> stakes; // every bet's stake in cents when Found
    Exact money;                 // cents the trade needs
    Exact guaranteed;            // cents
    Exact level;                 // the smallest profit of the outcomes not covered
    SearchProof proof = SearchProof::Proven;
    // Where not proven: how much more than level the best split may make
    // at most (the exact split's bound less level); unset where the
    // market has no bound.
    std::optional<Exact> mostBelowBest;
    // The search stopped before it could prove which split is best because
    // too many come near it (proof Stopped); the split found so far, when
    // any, is Found.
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
// The same, where the best (bestWholeStakes' proven answer for the query)
// is known: only the others are searched, within a few tens of
// milliseconds of work. Where they cannot all be told apart (the search
// gives up, or the control stops it), complete is false and the splits are
// the best and those found, which may not be the next best.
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
// of the bets' own this is the split for a target. Stopped (nothing Found)
// when the control asks it to stop, and with gaveUp set when a search on
// the way gives up.
WholeStakes stakesForTarget(const Market& market, const Exact& targetCents, int64_t stepCents,
    const SearchControl* control = nullptr);

// Whether a split (its figures and stakes) comes before the best so far in
// that order.
bool splitBeats(const MarketFigures& figures, const Market& split, const WholeStakes& best,
    const std::vector<Exact>& bestProfits);

} // namespace calc
