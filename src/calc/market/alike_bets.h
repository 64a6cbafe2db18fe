#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bets.h"

namespace calc {

// Open bets that are alike (the same side and outcome class, exactly the
// same figures per unit in every outcome and in money, the same step and
// the same limit) do together what one bet of their total stake does.
// The searches take each such set as one bet, at the place of its last
// row, whose limit is theirs together; a split is given back to the rows
// by the tie rule: the earlier rows the least, the last the most up to
// its limit.
//
// Exact: with no limit the earlier rows of a set are at nothing in the
// best of every split of its total, so the order of splits with their
// stakes is that of the merged market. With limits a set's rows change
// at places that move with its total, so a limited set is merged only
// where no other open bets can make exactly its figures (its figures are
// not in the span of theirs): splits tied in every figure then have the
// same total on it. Paid as bookmakers round, a bet is merged only where
// no rounding is left (its winnings a step are whole cents, and so is
// their commission), and a limited set only where that holds of every
// open bet.
struct AlikeBets {
    Market market;                          // a bet for each set of alike bets
    std::vector<std::vector<size_t>> rows;  // per bet of market: its rows in the given one, in order
    std::vector<int64_t> mostSteps;         // per bet of market: each row's limit in steps, -1 for none
    std::vector<int64_t> steps;             // per bet of market: its step in cents

    // Every row's stake from the merged market's stakes.
    std::vector<int64_t> stakesOf(const std::vector<int64_t>& merged, size_t rowCount) const;
    // The merged market's stakes from every row's.
    std::vector<int64_t> mergedStakes(const std::vector<int64_t>& stakes) const;
};

// The market with its alike open bets merged, for whole stakes in steps of
// stepCents (a bet's own step where it has one); nullopt where no two
// open bets are alike.
std::optional<AlikeBets> mergeAlikeBets(const Market& market, int64_t stepCents);

} // namespace calc
