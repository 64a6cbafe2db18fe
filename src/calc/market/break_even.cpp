// Break-even prices. Where every bet is a back bet on an outcome of its
// own the market is an arbitrage while the sum of 1 / o' (o' after
// commission) is below 1, a closed form. Elsewhere, for bet i at price p
// (q = p - 1): its profit per unit in each outcome is affine in q,
// a + q b, so its stake x and u = q x enter every outcome's profit
// linearly. The market is an arbitrage at q when some stakes make every
// profit at least nothing, and the stakes scale freely (no money is fixed:
// an arbitrage of a dollar is one of a million), so x = 1 and the least u
// (a back bet, whose profit grows with its price) or the most (a lay) is
// the break-even: a linear programme, the linear-fractional min u / x
// after Charnes and Cooper's change of variables. GLPK finds its basis;
// the answer is that basis's vertex, proven optimal exactly.
#include "break_even.h"

#include "calc_error.h"
#include "lp.h"
#include "multiway.h"
#include "payoffs.h"

namespace calc {

namespace {

// Every bet open, as money: the market's prices alone.
Market opened(const Market& market)
{
    Market open = market;
    for (Bet& b : open.bets) {
        b.kept = false;
        b.kind = BetKind::Money;
        b.stakeCents = 0;
        b.maxCents = -1;
    }
    return open;
}

std::optional<Exact> programmedBreakEven(const Market& open, size_t index)
{
    const size_t n = open.bets.size();
    const size_t outcomes = static_cast<size_t>(open.outcomeCount);
    const bool lay = open.bets[index].side == BetSide::Lay;
    // The bet's profit per unit, a + q b, from two prices; a third checks
    // that it is affine.
    Bet at = open.bets[index];
    std::vector<Exact> a(outcomes), b(outcomes);
    for (size_t o = 0; o < outcomes; ++o) {
        at.price = 2;
        const Exact one = netPerUnitIn(at, static_cast<int>(o));
        at.price = 3;
        b[o] = netPerUnitIn(at, static_cast<int>(o)) - one;
        a[o] = one - b[o];
        at.price = 11;
        if (netPerUnitIn(at, static_cast<int>(o)) != a[o] + 10 * b[o])
            throw CalcError(kInvalidOperation);
    }
    // Columns: every bet's stake (bet index's held at 1), then u. Rows:
    // each outcome's profit at least nothing, then the others' money, free
    // but when the others are asked alone.
    lp::ExactProgramme exact;
    exact.columnBounds.assign(n + 1, {Exact(0), std::nullopt});
    exact.columnBounds[index] = {Exact(1), Exact(1)};
    for (size_t o = 0; o < outcomes; ++o) {
        std::vector<Exact> row(n + 1);
        for (size_t j = 0; j < n; ++j)
            row[j] = j == index ? a[o] : netPerUnitIn(open.bets[j], static_cast<int>(o));
        row[n] = b[o];
        exact.rows.push_back(std::move(row));
        exact.rowBounds.push_back({Exact(0), std::nullopt});
    }
    std::vector<Exact> money(n + 1);
    for (size_t j = 0; j < n; ++j)
        if (j != index)
            money[j] = moneyPerUnit(open.bets[j]);
    exact.rows.push_back(std::move(money));
    exact.rowBounds.emplace_back();
    const int moneyRow = static_cast<int>(outcomes);
    exact.costs.assign(n + 1, Exact(0));
    exact.goal = lay ? lp::Goal::Maximise : lp::Goal::Minimise;

    lp::Programme p(static_cast<int>(outcomes) + 1, static_cast<int>(n) + 1);
    std::vector<lp::Entry> entries;
    for (size_t o = 0; o <= outcomes; ++o) {
        if (static_cast<int>(o) != moneyRow)
            p.boundRow(static_cast<int>(o), 0, lp::kNoBound);
        for (size_t j = 0; j <= n; ++j)
            if (sgn(exact.rows[o][j]) != 0)
                entries.push_back({static_cast<int>(o), static_cast<int>(j), exact.rows[o][j].get_d()});
    }
    for (size_t j = 0; j < n; ++j)
        if (j != index)
            p.boundColumn(static_cast<int>(j), 0, lp::kNoBound);
    p.setMatrix(entries);
    p.setGoal(exact.goal);

    // The others alone breaking even (a dollar of them at least nothing
    // everywhere) make every price of this bet do: it can stake nothing.
    {
        lp::ExactProgramme alone = exact;
        alone.columnBounds[index] = {Exact(0), Exact(0)};
        alone.columnBounds[n] = {Exact(0), Exact(0)};
        alone.rowBounds[static_cast<size_t>(moneyRow)] = {Exact(1), Exact(1)};
        p.boundColumn(static_cast<int>(index), 0, 0);
        p.boundColumn(static_cast<int>(n), 0, 0);
        p.boundRow(moneyRow, 1, 1);
        if (p.solve(lp::Effort::Answer) == lp::Outcome::Optimal && lp::provenOptimum(alone, p))
            return lay ? kHighestBreakEven : Exact(1);
    }
    p.boundColumn(static_cast<int>(index), 1, 1);
    p.boundColumn(static_cast<int>(n), 0, lp::kNoBound);
    p.boundRow(moneyRow, -lp::kNoBound, lp::kNoBound);
    exact.costs[n] = 1;
    p.setCost(static_cast<int>(n), 1);
    lp::Outcome outcome = p.solve(lp::Effort::Answer);
    std::optional<std::vector<Exact>> x;
    if (outcome == lp::Outcome::Optimal)
        x = lp::provenOptimum(exact, p);
    if (!x && outcome != lp::Outcome::Unbounded) {
        // Infeasible is an answer too ("no price"): heard only from the
        // rational simplex, and a vertex the doubles left unproven is
        // tried there once more.
        outcome = p.solveExactly();
        if (outcome == lp::Outcome::Optimal)
            x = lp::provenOptimum(exact, p);
        else if (outcome == lp::Outcome::Infeasible)
            return std::nullopt;
    }
    if (outcome == lp::Outcome::Unbounded) {
        if (lay) // no liability is too much: the others cover any
            return kHighestBreakEven;
        throw CalcError("The break-even price could not be found");
    }
    if (!x)
        throw CalcError("The break-even price could not be found exactly");
    const Exact& u = (*x)[n];
    if (lay && sgn(u) == 0)
        return std::nullopt; // a lay at any price above 1 loses
    return 1 + u;
}

} // namespace

std::optional<std::vector<std::optional<Exact>>> backBreakEvenPrices(const Market& market)
{
    const Market open = opened(market);
    const auto rows = asBackRows(open);
    if (!rows)
        return std::nullopt;
    // One sum for all: each row's others are the sum less its own.
    std::vector<Exact> inverse;
    Exact all = 0;
    for (const MarketRow& row : *rows) {
        inverse.push_back(1 / adjustedOdds(row));
        all += inverse.back();
    }
    std::vector<std::optional<Exact>> prices;
    for (size_t i = 0; i < rows->size(); ++i) {
        // 1 / (1 - the others' 1 / o'), before the row's commission.
        const Exact others = all - inverse[i];
        if (others >= 1) {
            prices.emplace_back();
            continue;
        }
        const Exact keep = 1 - market.bets[i].commPercent / 100;
        prices.emplace_back(Exact(1 + (1 / (1 - others) - 1) / keep));
    }
    return prices;
}

std::vector<std::optional<Exact>> breakEvenPrices(const Market& market)
{
    checkMarket(market);
    if (auto prices = backBreakEvenPrices(market))
        return *prices;
    const Market open = opened(market);
    std::vector<std::optional<Exact>> prices;
    for (size_t i = 0; i < market.bets.size(); ++i)
        prices.push_back(programmedBreakEven(open, i));
    return prices;
}

std::optional<Exact> breakEvenPrice(const Market& market, size_t index)
{
    checkMarket(market);
    if (index >= market.bets.size())
        throw CalcError(kInvalidOperation);
    if (auto prices = backBreakEvenPrices(market))
        return (*prices)[index];
    return programmedBreakEven(opened(market), index);
}

} // namespace calc
