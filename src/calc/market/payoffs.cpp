/*
 * Values one bet in one outcome, exactly or as a bookmaker pays. The outcome picks a settlement
 * (shares won and lost), payoffPartsPerUnit splits its result per unit of stake, and the net
 * functions join the parts again, less commission. Functions taking an outcome also convert by the
 * bet's rate; the others stay in its own currency.
 */
#include "payoffs.h"

#include <utility>

namespace calc {

namespace {

Exact keepRate(const Bet& bet) { return 1 - bet.commPercent / 100; }

// Held once: the searches ask for a whole win or loss per bet and outcome.
const Settlement& winsWhole()
{
    static const Settlement s{1, 0};
    return s;
}

const Settlement& losesWhole()
{
    static const Settlement s{0, 1};
    return s;
}

const Settlement& settlementOf(const Bet& bet, int o)
{
    // The index is not checked: a bet with settlements needs an entry for every outcome asked for.
    if (!bet.settlements.empty())
        return bet.settlements[static_cast<size_t>(o)];
    return o == bet.outcome ? winsWhole() : losesWhole();
}

} // namespace

// Worked in place, and no sum with nothing: the searches ask for every
// bet in every outcome.
PayoffParts payoffPartsPerUnit(const Bet& bet, const Settlement& part)
{
    PayoffParts p;
    if (bet.side == BetSide::Lay) {
        // The shares are the backer's, so won costs a lay: at a price of 3 it makes 1 - 3 = -2
        // where won is 1, and 1 where lost is 1.
        if (sgn(part.won) != 0) {
            p.asStaked = 1 - bet.price;
            if (part.won != 1)
                p.asStaked *= part.won;
        }
        p.winnings = part.lost;
        return p;
    }
    if (sgn(part.won) != 0) {
        p.winnings = bet.price - 1;
        if (part.won != 1)
            p.winnings *= part.won;
    }
    // Any other free bet keeps asStaked at 0: losing it costs nothing.
    if (bet.kind == BetKind::Money)
        p.asStaked = -part.lost;
    else if (bet.kind == BetKind::FreeBetStakeReturned)
        p.asStaked = part.won;
    return p;
}

Exact netPerUnit(const Bet& bet, const Settlement& part)
{
    PayoffParts p = payoffPartsPerUnit(bet, part);
    if (sgn(p.winnings) == 0)
        return std::move(p.asStaked);
    if (sgn(bet.commPercent) != 0)
        p.winnings *= keepRate(bet);
    if (sgn(p.asStaked) != 0)
        p.winnings += p.asStaked;
    return std::move(p.winnings);
}

Exact betNetCents(const Bet& bet, const Settlement& part, bool asPaid)
{
    const Exact stake = bet.stakeCents;
    if (!asPaid)
        return stake * netPerUnit(bet, part);
    const PayoffParts unit = payoffPartsPerUnit(bet, part);
    Exact net = stake * unit.asStaked;
    if (sgn(unit.winnings) != 0) {
        const Exact gross = stake * unit.winnings;
        const Exact commission = bet.commPercent / 100;
        const mpz_class paid = paidWinningsCents<mpz_class>(gross.get_num(), gross.get_den(), bet.roundNearest);
        // At 5%, 250 cents paid owe 12.5, taken as 13: 237 are left.
        net += Exact(lessCommission<mpz_class>(paid, commission.get_num(), commission.get_den()));
    }
    return net;
}

Exact betNetCentsIn(const Bet& bet, int o, bool asPaid)
{
    const Exact net = betNetCents(bet, settlementOf(bet, o), asPaid);
    // The rate comes last, since paid rounding is to cents of the bet's own currency.
    return bet.rate == 1 ? net : Exact(net * bet.rate);
}

Exact netIfWinsPerUnit(const Bet& bet) { return netPerUnit(bet, winsWhole()); }

Exact netIfLosesPerUnit(const Bet& bet) { return netPerUnit(bet, losesWhole()); }

Exact netPerUnitIn(const Bet& bet, int o)
{
    const Exact net = netPerUnit(bet, settlementOf(bet, o));
    return bet.rate == 1 ? net : Exact(net * bet.rate);
}

Exact returnIfWonCents(const Bet& bet, bool asPaid)
{
    const bool lay = bet.side == BetSide::Lay;
    const Exact own = lay ? liabilityCents(bet) : bet.isFree() ? Exact(0) : Exact(bet.stakeCents);
    // A lay wins whole where the backer loses whole.
    return own + betNetCents(bet, lay ? losesWhole() : winsWhole(), asPaid);
}

} // namespace calc
