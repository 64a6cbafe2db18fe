#include "bets.h"

#include <algorithm>
#include <cctype>

#include "calc_error.h"

namespace calc {

namespace {

Exact keepRate(const Bet& bet) { return 1 - bet.commPercent / 100; }

} // namespace

Exact netIfWinsPerUnit(const Bet& bet)
{
    if (bet.side == BetSide::Lay)
        return -(bet.price - 1);
    Exact net = (bet.price - 1) * keepRate(bet);
    if (bet.kind == BetKind::FreeBetStakeReturned)
        net += 1;
    return net;
}

Exact netIfLosesPerUnit(const Bet& bet)
{
    if (bet.side == BetSide::Lay)
        return keepRate(bet);
    return bet.isFree() ? Exact(0) : Exact(-1);
}

Exact moneyPerUnit(const Bet& bet)
{
    if (bet.side == BetSide::Lay)
        return bet.price - 1;
    return bet.isFree() ? Exact(0) : Exact(1);
}

Exact moneyNeeded(const Bet& bet) { return moneyPerUnit(bet) * bet.stakeCents; }

Exact liabilityCents(const Bet& bet) { return (bet.price - 1) * bet.stakeCents; }

Exact layReturnCents(const Bet& bet) { return liabilityCents(bet) + keepRate(bet) * bet.stakeCents; }

void checkMarket(const Market& market)
{
    for (const Bet& bet : market.bets) {
        if (bet.outcome < 0 || bet.outcome >= market.outcomeCount)
            throw CalcError("A bet is on an outcome the market does not have");
        if (!(bet.price > 1))
            throw CalcError(bet.side == BetSide::Lay ? "A lay price must be above 1" : "A price must be above 1");
        if (!(bet.commPercent >= 0 && bet.commPercent < 100))
            throw CalcError("A commission must be from 0 to below 100 %");
        if (bet.side == BetSide::Lay && bet.isFree())
            throw CalcError("A lay cannot be a free bet");
        if (bet.stakeCents < 0)
            throw CalcError("A stake cannot be below 0");
    }
}

MarketFigures evaluateBets(const Market& market)
{
    checkMarket(market);
    MarketFigures figures;
    figures.profits.assign(static_cast<size_t>(market.outcomeCount), Exact(0));
    for (const Bet& bet : market.bets) {
        const Exact wins = netIfWinsPerUnit(bet) * bet.stakeCents;
        const Exact loses = netIfLosesPerUnit(bet) * bet.stakeCents;
        for (int o = 0; o < market.outcomeCount; ++o)
            figures.profits[static_cast<size_t>(o)] += o == bet.outcome ? wins : loses;
        figures.money += moneyNeeded(bet);
    }
    if (!figures.profits.empty())
        figures.guaranteed = *std::min_element(figures.profits.begin(), figures.profits.end());
    return figures;
}

OutcomeNames nameOutcomes(const std::vector<std::string>& rowNames, bool allCovered)
{
    auto key = [](const std::string& name) {
        std::string k;
        for (const unsigned char c : name)
            if (!std::isspace(c))
                k += static_cast<char>(std::tolower(c));
        return k;
    };
    OutcomeNames out;
    std::vector<std::string> keys;
    int named = 0;
    for (const std::string& name : rowNames) {
        const std::string k = key(name);
        auto found = k.empty() ? keys.end() : std::find(keys.begin(), keys.end(), k);
        if (found != keys.end()) {
            out.outcomeOfRow.push_back(static_cast<int>(found - keys.begin()));
            continue;
        }
        out.outcomeOfRow.push_back(static_cast<int>(keys.size()));
        // An empty name is an outcome of its own that no other row can join.
        keys.push_back(k.empty() ? std::string(1, '\0') + std::to_string(keys.size()) : k);
        out.names.push_back(name);
        ++named;
    }
    if (!allCovered || named == 1) {
        out.anythingElse = true;
        out.names.push_back("anything else");
    }
    return out;
}

} // namespace calc
