/*
 * Checks a market's bets and adds up in exact rationals what their stakes bring in each outcome.
 * evaluateBets runs checkMarket before it indexes anything by outcome, then sums the bets' figures
 * in the base currency and takes the smallest ones. Before that stage, nameOutcomes turns the
 * names on rows into the outcome numbers that bets carry. asBackRows goes the other way, giving a
 * market as plain rows where that form can hold it.
 */
#include "bets.h"

#include <algorithm>
#include <cctype>

#include "calc_error.h"
#include "payoffs.h"

namespace calc {

// With every outcome covered there would be none left to share a level, so that reads as no
// covers: {true, false} covers outcome 0, {true, true} covers nothing. Otherwise o must be a valid
// outcome.
bool Market::isCovered(int o) const
{
    if (covered.empty() || std::all_of(covered.begin(), covered.end(), [](bool c) { return c; }))
        return false;
    return covered[static_cast<size_t>(o)];
}

Settlement Bet::settlementIn(int o) const
{
    if (!settlements.empty())
        return settlements[static_cast<size_t>(o)];
    return o == outcome ? Settlement{1, 0} : Settlement{0, 1};
}

// A lay at 3.5 in a currency worth 2 needs (3.5 - 1) * 2 = 5 per unit of the backer's stake.
Exact moneyPerUnit(const Bet& bet)
{
    if (bet.side == BetSide::Lay)
        return (bet.price - 1) * bet.rate;
    return bet.isFree() ? Exact(0) : bet.rate;
}

Exact moneyNeeded(const Bet& bet) { return moneyPerUnit(bet) * bet.stakeCents; }

// Unlike moneyNeeded this leaves the rate out, so the two differ for a lay in a foreign currency.
Exact liabilityCents(const Bet& bet) { return (bet.price - 1) * bet.stakeCents; }

namespace {

// The market form tells the bettor what is wrong with the rows; a market
// that fails the engine's own check is a fault of the program.
[[noreturn]] void internalError(const std::string& what) { throw CalcError("Internal error: " + what); }

} // namespace

void checkMarket(const Market& market)
{
    if (!market.covered.empty() && market.covered.size() != static_cast<size_t>(market.outcomeCount))
        internalError("covers are given for outcomes the market does not have");
    for (const Bet& bet : market.bets) {
        if (bet.outcome < 0 || bet.outcome >= market.outcomeCount)
            internalError("a bet is on an outcome the market does not have");
        if (!(bet.price > 1))
            internalError(bet.side == BetSide::Lay ? "a lay price must be above 1" : "a price must be above 1");
        // At 100 % nothing of the winnings would be kept, and the closed form for break-even
        // prices divides by that kept share.
        if (!(bet.commPercent >= 0 && bet.commPercent < 100))
            internalError("a commission must be from 0 to below 100 %");
        if (bet.side == BetSide::Lay && bet.isFree())
            internalError("a lay cannot be a free bet");
        if (bet.stakeCents < 0)
            internalError("a stake cannot be below 0");
        if (!(bet.rate > 0))
            internalError("a currency's rate must be above 0");
        if (bet.stepCents < 0)
            internalError("a step cannot be below 0");
        if (!bet.settlements.empty()) {
            if (bet.settlements.size() != static_cast<size_t>(market.outcomeCount))
                internalError("a bet settles on outcomes the market does not have");
            // The shares may add up to less than 1, the rest being returned: won 1/2 and lost 0 is
            // a bet half won and half pushed.
            for (const Settlement& s : bet.settlements)
                if (sgn(s.won) < 0 || sgn(s.lost) < 0 || s.won + s.lost > 1)
                    internalError("a bet settles more than its stake");
        }
    }
}

MarketFigures evaluateBets(const Market& market)
{
    checkMarket(market);
    MarketFigures figures;
    figures.profits.assign(static_cast<size_t>(market.outcomeCount), Exact(0));
    for (const Bet& bet : market.bets) {
        // The short way needs both conditions: rounding depends on the stake, so a figure per unit
        // cannot simply be scaled, and a bet settling in parts can have a different figure in each
        // outcome.
        if (!market.paidRounding && bet.settlements.empty()) {
            // One figure where it wins, one everywhere else.
            const Exact wins = netPerUnitIn(bet, bet.outcome) * bet.stakeCents;
            const Exact loses = netIfLosesPerUnit(bet) * bet.rate * bet.stakeCents;
            for (int o = 0; o < market.outcomeCount; ++o)
                figures.profits[static_cast<size_t>(o)] += o == bet.outcome ? wins : loses;
        } else {
            for (int o = 0; o < market.outcomeCount; ++o)
                figures.profits[static_cast<size_t>(o)] += betNetCentsIn(bet, o, market.paidRounding);
        }
        figures.money += moneyNeeded(bet);
    }
    // Covered outcomes count here too, unlike in level. With no outcomes it stays 0.
    if (!figures.profits.empty())
        figures.guaranteed = *std::min_element(figures.profits.begin(), figures.profits.end());
    // level starts at 0, so without this flag profits of 5 and 3 would leave it at 0 instead of 3.
    bool first = true;
    for (int o = 0; o < market.outcomeCount; ++o) {
        const Exact& p = figures.profits[static_cast<size_t>(o)];
        if (market.isCovered(o)) {
            figures.coversHold = figures.coversHold && sgn(p) >= 0;
        } else if (first || p < figures.level) {
            figures.level = p;
            first = false;
        }
    }
    return figures;
}

// Rows "Home", "Draw", "HOME " get outcomes 0, 1, 0; unless allCovered is set, "anything else"
// follows as outcome 2.
OutcomeNames nameOutcomes(const std::vector<std::string>& rowNames, bool allCovered)
{
    auto key = [](const std::string& name) {
        std::string k;
        // The unsigned type matters: isspace and tolower are undefined for negative values other
        // than EOF, which a plain char beyond ASCII can be.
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
        // keys and names grow together, one entry per new outcome, so a position in keys is the
        // outcome's number.
        out.outcomeOfRow.push_back(static_cast<int>(keys.size()));
        // An empty name is an outcome of its own that no other row can join.
        std::string own = k;
        if (own.empty()) {
            own.assign(1, '\0');
            own += std::to_string(keys.size());
        }
        keys.push_back(std::move(own));
        out.names.push_back(name);
        ++named;
    }
    // named counts distinct outcomes, not rows: two rows both called "Home" still get "anything
    // else" added.
    if (!allCovered || named == 1) {
        out.anythingElse = true;
        out.names.push_back("anything else");
    }
    return out;
}

} // namespace calc

namespace calc {

std::optional<std::vector<MarketRow>> asBackRows(const Market& market)
{
    if (market.paidRounding)
        return std::nullopt;
    // A market with every outcome covered passes, as isCovered then answers false throughout.
    for (int o = 0; o < market.outcomeCount; ++o)
        if (market.isCovered(o))
            return std::nullopt;
    std::vector<bool> seen(static_cast<size_t>(market.outcomeCount), false);
    std::vector<MarketRow> rows;
    for (const Bet& bet : market.bets) {
        // A second bet on an outcome ends it as well, so a full set of rows has exactly one per
        // outcome. Outcomes must be in range, as checkMarket ensures.
        if (bet.side != BetSide::Back || bet.kind == BetKind::FreeBetStakeReturned || !bet.settlements.empty()
            || bet.rate != 1 || bet.maxCents >= 0 || seen[static_cast<size_t>(bet.outcome)])
            return std::nullopt;
        seen[static_cast<size_t>(bet.outcome)] = true;
        MarketRow row;
        row.odds = bet.price;
        row.commPercent = bet.commPercent;
        row.freeBet = bet.kind == BetKind::FreeBet;
        row.fixed = bet.kept && !row.freeBet;
        row.stakeCents = bet.stakeCents;
        // Rows keep the order of the bets, not of the outcomes; backBreakEvenPrices pairs row i
        // with bet i.
        rows.push_back(row);
    }
    if (std::find(seen.begin(), seen.end(), false) != seen.end())
        return std::nullopt;
    return rows;
}

} // namespace calc
