#include "lay_shift.h"

#include <algorithm>
#include <optional>

#include "calc_error.h"
#include "payoffs.h"

namespace calc {

namespace {

// Stakes past what 64 bits of cents hold are no stakes anyone places.
int64_t wholeCents(const mpz_class& cents)
{
    if (!cents.fits_slong_p())
        throw CalcError("The lay stake is too large to work out");
    return cents.get_si();
}

int64_t floorCents(const Exact& cents)
{
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), cents.get_num_mpz_t(), cents.get_den_mpz_t());
    return wholeCents(q);
}

int64_t ceilCents(const Exact& cents)
{
    mpz_class q;
    mpz_cdiv_q(q.get_mpz_t(), cents.get_num_mpz_t(), cents.get_den_mpz_t());
    return wholeCents(q);
}

} // namespace

int64_t mostGuaranteedLayCents(const Market& market, size_t layIndex)
{
    checkMarket(market);
    if (layIndex >= market.bets.size() || market.bets[layIndex].side != BetSide::Lay)
        throw CalcError(kInvalidOperation);
    Market placed = market;
    for (size_t i = 0; i < placed.bets.size(); ++i)
        placed.bets[i].kept = i != layIndex || placed.bets[i].kept;
    placed.bets[layIndex].kept = false;
    const int64_t nearest = splitBets(placed, 0)[layIndex];
    // The guaranteed profit is the least of lines in the stake, so it
    // rises to the exact split's stake and falls after it: the best whole
    // cent is one of the two either side of it, and the nearest is one of
    // those.
    int64_t best = -1;
    Exact most;
    for (int64_t cents = std::max<int64_t>(0, nearest - 1); cents <= nearest + 1; ++cents) {
        placed.bets[layIndex].stakeCents = cents;
        const Exact guaranteed = evaluateBets(placed).guaranteed;
        if (best < 0 || guaranteed > most) {
            best = cents;
            most = guaranteed;
        }
    }
    return best;
}

LayShift shiftLayBetweenBreakEvens(const Market& market, size_t layIndex, int shift)
{
    checkMarket(market);
    if (layIndex >= market.bets.size() || market.bets[layIndex].side != BetSide::Lay)
        throw CalcError(kInvalidOperation);
    const Bet& lay = market.bets[layIndex];
    if (!lay.settlements.empty())
        throw CalcError("Only a lay that wins or loses whole can be shifted");
    Market others = market;
    others.bets[layIndex].stakeCents = 0;
    const MarketFigures without = evaluateBets(others);
    // Where the lay's outcome happens each cent of stake costs the
    // liability, so that side breaks even up to a stake and no further:
    // rounded down. Elsewhere each cent wins after commission, so those
    // sides break even from a stake on: rounded up, for the worst of them.
    const size_t own = static_cast<size_t>(lay.outcome);
    const Exact costPerCent = -netPerUnitIn(lay, lay.outcome);
    const int64_t layLoses = std::max<int64_t>(0, floorCents(without.profits[own] / costPerCent));
    std::optional<Exact> needed;
    for (int o = 0; o < market.outcomeCount; ++o) {
        if (o == lay.outcome)
            continue;
        const Exact gainPerCent = netPerUnitIn(lay, o);
        const Exact here = exactDiv(-without.profits[static_cast<size_t>(o)], gainPerCent);
        if (!needed || here > *needed)
            needed = here;
    }
    const int64_t layWins = needed ? std::max<int64_t>(0, ceilCents(*needed)) : 0;
    LayShift out;
    out.underlayCents = std::min(layLoses, layWins);
    out.overlayCents = std::max(layLoses, layWins);
    const int clamped = std::clamp(shift, -100, 100);
    const Exact even = lay.stakeCents;
    const Exact end = clamped < 0 ? Exact(out.underlayCents) : Exact(out.overlayCents);
    const Exact stake = even + Exact(clamped < 0 ? -clamped : clamped, 100) * (end - even);
    out.stakeCents = roundToCents(stake / 100);
    return out;
}

} // namespace calc
