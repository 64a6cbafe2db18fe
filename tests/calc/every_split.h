/*
 * Finds whole-step splits by plain enumeration, as the slow reference the fast searches are tested
 * against. Both searches walk the open bets depth first, changing stakes in one working copy of
 * the market and asking evaluateBets for the figures at each step. One keeps only the best split,
 * the other collects all that qualify and sorts them with splitBeats. The helpers at the end then
 * thin a ranked list down to the splits that remain when alike rows count as one bet.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "market/alike_bets.h"
#include "market/bets.h"
#include "market/whole_stakes.h"

namespace calc {

// Every split of the open bets in whole steps within the investment.
inline WholeStakes everySplit(const Market& market, int64_t investment, int64_t step)
{
    WholeStakes best;
    // Bets that are kept or free hold their own stakes in this copy throughout; only the open ones
    // are set to 0 and varied.
    Market now = market;
    std::vector<size_t> open;
    for (size_t i = 0; i < market.bets.size(); ++i)
        if (!market.bets[i].kept && !market.bets[i].isFree()) {
            open.push_back(i);
            now.bets[i].stakeCents = 0;
        }
    // With the open stakes at 0 this is the money of the fixed bets alone. If that is over the
    // investment, no split can fit.
    if (evaluateBets(now).money > investment) {
        best.status = WholeSplitStatus::KeptOverInvestment;
        return best;
    }
    bool found = false;
    std::vector<Exact> bestProfits;
    // A std::function, because the lambda calls itself by name. At depth k the open bets before k
    // are set and those from k on are 0.
    std::function<void(size_t)> walk = [&](size_t k) {
        const MarketFigures figures = evaluateBets(now);
        if (figures.money > investment)
            return;
        if (k == open.size()) {
            // A full split counts only if its covers hold and its level is at least half a cent,
            // compared exactly.
            if (!figures.coversHold || !(figures.level * 2 >= 1))
                return;
            // The profits travel beside best because splitBeats takes them as a separate argument.
            const bool better = !found || splitBeats(figures, now, best, bestProfits);
            if (better) {
                found = true;
                best.status = WholeSplitStatus::Found;
                best.guaranteed = figures.guaranteed;
                best.level = figures.level;
                best.money = figures.money;
                bestProfits = figures.profits;
                best.stakes.clear();
                for (const Bet& bet : now.bets)
                    best.stakes.push_back(bet.stakeCents);
            }
            return;
        }
        const Bet& bet = market.bets[open[k]];
        const int64_t own = bet.stepCents > 0 ? bet.stepCents : step;
        // A negative maxCents means no limit, and then only the money check ends the loop. A limit
        // of 399 with a step of 100 tries 0, 100, 200 and 300.
        for (int64_t s = 0; bet.maxCents < 0 || s <= bet.maxCents; s += own) {
            now.bets[open[k]].stakeCents = s;
            // Leaving at the first stake over the investment counts on the money not falling as
            // the stake grows.
            if (evaluateBets(now).money > investment)
                break;
            walk(k + 1);
        }
        // Back to 0 for the caller's next stake; a leftover here would be counted in its money
        // check.
        now.bets[open[k]].stakeCents = 0;
    };
    walk(0);
    return best;
}

// Every split of the open bets in whole steps within the investment that
// makes half a cent and holds its covers, best first in bestWholeStakes'
// order.
inline std::vector<WholeStakes> everySplitRanked(const Market& market, int64_t investment, int64_t step)
{
    // Each split is stored with a copy of the market, since the working copy goes on changing.
    std::vector<std::pair<MarketFigures, Market>> all;
    Market now = market;
    std::vector<size_t> open;
    for (size_t i = 0; i < market.bets.size(); ++i)
        if (!market.bets[i].setByUser()) {
            open.push_back(i);
            now.bets[i].stakeCents = 0;
        }
    std::function<void(size_t)> walk = [&](size_t k) {
        const MarketFigures figures = evaluateBets(now);
        // Fixed stakes over the investment end the walk here at once, so the result is empty and
        // carries no status of its own.
        if (figures.money > investment)
            return;
        if (k == open.size()) {
            if (figures.coversHold && figures.level * 2 >= 1)
                all.emplace_back(figures, now);
            return;
        }
        const Bet& bet = market.bets[open[k]];
        const int64_t own = bet.stepCents > 0 ? bet.stepCents : step;
        for (int64_t s = 0; bet.maxCents < 0 || s <= bet.maxCents; s += own) {
            now.bets[open[k]].stakeCents = s;
            if (evaluateBets(now).money > investment)
                break;
            walk(k + 1);
        }
        now.bets[open[k]].stakeCents = 0;
    };
    walk(0);
    auto asFound = [](const std::pair<MarketFigures, Market>& p) {
        WholeStakes w;
        w.status = WholeSplitStatus::Found;
        w.level = p.first.level;
        w.money = p.first.money;
        w.guaranteed = p.first.guaranteed;
        for (const Bet& bet : p.second.bets)
            w.stakes.push_back(bet.stakeCents);
        return w;
    };
    // splitBeats takes a market on one side and a WholeStakes on the other, so b is converted for
    // each comparison.
    std::sort(all.begin(), all.end(),
        [&](const auto& a, const auto& b) { return splitBeats(a.first, a.second, asFound(b), b.first.profits); });
    std::vector<WholeStakes> ranked;
    for (const auto& p : all)
        ranked.push_back(asFound(p));
    return ranked;
}

} // namespace calc

namespace calc {

// Of ranked splits, those whose stakes on each set of rows taken as one
// bet lie as the tie rule lays them: an earlier row of a set takes
// something only where every later one is at its limit.
inline std::vector<WholeStakes> byTieRule(const std::vector<std::vector<size_t>>& sets,
    const std::vector<int64_t>& limits, const std::vector<WholeStakes>& ranked)
{
    std::vector<WholeStakes> out;
    for (const WholeStakes& split : ranked) {
        // With a limit of 300, twins sharing 400 pass as 100, 300 but not as 200, 200 or 300, 100.
        // Without a limit (-1) only 0, 400 passes.
        bool laid = true;
        for (size_t s = 0; s < sets.size(); ++s)
            for (size_t r = 0; r + 1 < sets[s].size(); ++r)
                if (split.stakes[sets[s][r]] != 0)
                    for (size_t later = r + 1; later < sets[s].size(); ++later)
                        laid = laid && limits[s] >= 0 && split.stakes[sets[s][later]] == limits[s];
        // Order is kept, so the ranking still holds.
        if (laid)
            out.push_back(split);
    }
    return out;
}

// Of every split ranked, those the searches list: alike rows as one.
inline std::vector<WholeStakes> rankedAsOne(const Market& market, const std::vector<WholeStakes>& all, int64_t step)
{
    std::vector<std::vector<size_t>> sets;
    std::vector<int64_t> limits;
    // When nothing is merged both lists stay empty and byTieRule lets every split through.
    if (const auto alike = mergeAlikeBets(market, step))
        for (size_t b = 0; b < alike->rows.size(); ++b)
            if (alike->rows[b].size() > 1) {
                sets.push_back(alike->rows[b]);
                // Turns a count of steps into cents, such as 3 * 100 = 300; a negative count stays
                // -1 for no limit.
                limits.push_back(alike->mostSteps[b] < 0 ? -1 : alike->mostSteps[b] * alike->steps[b]);
            }
    return byTieRule(sets, limits, all);
}

} // namespace calc
