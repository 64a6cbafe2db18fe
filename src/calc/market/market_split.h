#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bets.h"
#include "break_even.h"

namespace calc {

// Stakes in cents (each rounded to the nearest cent; kept bets keep
// theirs). With no kept bet the whole investment is staked for the largest
// guaranteed profit (a loss when the market has none). With kept bets the
// other stakes are the smallest that give the largest guaranteed profit,
// the money capped by the investment only where that profit would grow
// without bound. Throws CalcError as checkMarket does.
std::vector<int64_t> splitBets(const Market& market, const Exact& investmentCents);

// The level (the guaranteed profit of the outcomes not covered, in cents)
// of the exact split, unrounded, that puts moneyCents into the trade: kept
// bets as they are, the others sharing what is left. What whole stakes of
// that money are measured against. Throws CalcError as splitBets does, or
// when the kept bets alone need more.
Exact exactSplitLevel(const Market& market, const Exact& moneyCents);

// The most that any stakes needing at most the investment guarantee on
// the outcomes not covered (cents, exact, figures before paid rounding):
// no whole stakes do better. Nothing when it has no bound. Throws as
// exactSplitLevel does.
std::optional<Exact> mostGuaranteed(const Market& market, const Exact& investmentCents);

// A lay's stake when the split is shifted (lay_shift.h), with the two
// stakes at which one side breaks even.
struct LayShift {
    int64_t stakeCents = 0;
    int64_t underlayCents = 0;
    int64_t overlayCents = 0;
};

} // namespace calc
