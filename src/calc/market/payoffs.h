#pragma once

#include "bets.h"

namespace calc {

// A bet's net result where an outcome happens: the one rule that the
// multi-way window's figures, every solver and the history's settlement
// use. A bet pays in two parts:
//  - as staked: a back's lost stake, a lay's liability, and the stake a
//    free bet marked so pays back with its winnings;
//  - its winnings: stake (o - 1) on the share a back wins, the backer's
//    stake on the share a lay wins. Commission is taken from these only,
//    never from a stake paid back.
// The share a line's bet wins or loses weighs each part; a push is
// neither. Exactly, a bet makes as staked + winnings (1 - c). As
// bookmakers pay, the winnings are rounded once to the cent of the bet's
// currency (down, or to the nearest for a bet marked so) and the
// commission on what is paid to the nearest cent, half up; the part as
// staked is paid as it stands.

// Per unit of stake, in the bet's own currency, where it settles so.
struct PayoffParts {
    Exact asStaked;
    Exact winnings;
};
PayoffParts payoffPartsPerUnit(const Bet& bet, const Settlement& part);

// Per unit of stake, exactly, in the bet's own currency.
Exact netPerUnit(const Bet& bet, const Settlement& part);

// What a bet of bet.stakeCents makes where it settles so, in cents of its
// own currency: exactly, or as paid.
Exact betNetCents(const Bet& bet, const Settlement& part, bool asPaid);
// The same where outcome o happens, in cents of the base currency.
Exact betNetCentsIn(const Bet& bet, int o, bool asPaid);

// Per unit of stake, exactly: if its outcome happens, and if any other
// does (both in the bet's own currency); where outcome o happens (in the
// base currency).
Exact netIfWinsPerUnit(const Bet& bet);
Exact netIfLosesPerUnit(const Bet& bet);
Exact netPerUnitIn(const Bet& bet, int o);

// What comes back if the bet wins whole, in cents of its own currency:
// the stake (a lay's liability; nothing for a free bet) and what it makes.
Exact returnIfWonCents(const Bet& bet, bool asPaid);

// The rounding as paid, on whole numbers, so that a search can value a
// split in machine integers by the same rule. Winnings are never below 0.
// Winnings of num / den cents rounded once: down, or to the nearest, half
// up.
template <typename Int>
Int paidWinningsCents(const Int& num, const Int& den, bool nearest)
{
    if (nearest)
        return Int((2 * num + den) / (2 * den));
    return den == 1 ? num : Int(num / den);
}
// Whole cents of winnings less a commission of commNum / commDen of them,
// to the nearest cent, half up.
template <typename Int>
Int lessCommission(const Int& winnings, const Int& commNum, const Int& commDen)
{
    return Int(winnings - (2 * winnings * commNum + commDen) / (2 * commDen));
}

} // namespace calc
