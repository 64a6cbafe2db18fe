#include "market_split.h"

#include "calc_error.h"

namespace calc {

std::vector<int64_t> splitBets(const Market& market, const Exact&)
{
    checkMarket(market);
    std::vector<int64_t> stakes;
    for (const Bet& bet : market.bets)
        stakes.push_back(bet.kept ? bet.stakeCents : 0);
    return stakes;
}

LayShift shiftLay(const Market& market, size_t layIndex, const Exact&)
{
    checkMarket(market);
    if (layIndex >= market.bets.size() || market.bets[layIndex].side != BetSide::Lay)
        throw CalcError(kInvalidOperation);
    return {};
}

} // namespace calc
