// The split of a market. Where every bet is a back bet on an outcome of
// its own (the plain back-on-each market) the closed form of splitMarket holds
// and is much faster. Every other market is a linear programme: stakes
// x >= 0 and a level t, each outcome's profit at least t; GLPK finds the
// optimal basis in doubles, and the vertex of that basis is then worked out
// and proven optimal in exact arithmetic, so no figure rests on GLPK's
// rounding.
#include "market_split.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "calc_error.h"
#include "lp.h"
#include "market_dispatch.h"
#include "multiway.h"
#include "payoffs.h"

namespace calc {

namespace {

// max t (or, with a fixed level, min money) over the open stakes.
class SplitProgramme {
public:
    SplitProgramme(const Market& market) : market_(market)
    {
        const size_t outcomes = static_cast<size_t>(market.outcomeCount);
        base_.assign(outcomes, Exact(0));
        for (size_t i = 0; i < market.bets.size(); ++i) {
            const Bet& bet = market.bets[i];
            if (!bet.setByUser()) {
                open_.push_back(i);
                continue;
            }
            // What evaluateBets counts, for the kept bets alone.
            for (size_t o = 0; o < outcomes; ++o)
                base_[o] += betNetCentsIn(bet, static_cast<int>(o), market.paidRounding);
            keptMoney_ += moneyNeeded(bet);
        }
        coef_.assign(outcomes, std::vector<Exact>(open_.size()));
        for (size_t k = 0; k < open_.size(); ++k) {
            const Bet& bet = market.bets[open_[k]];
            if (bet.settlements.empty()) {
                // One figure where it wins, one everywhere else.
                const Exact loses = netIfLosesPerUnit(bet) * bet.rate;
                for (size_t o = 0; o < outcomes; ++o)
                    coef_[o][k] = static_cast<int>(o) == bet.outcome ? netPerUnitIn(bet, bet.outcome) : loses;
            } else {
                for (size_t o = 0; o < outcomes; ++o)
                    coef_[o][k] = netPerUnitIn(bet, static_cast<int>(o));
            }
            money_.push_back(moneyPerUnit(bet));
        }
    }

    const std::vector<size_t>& open() const { return open_; }
    const Exact& keptMoney() const { return keptMoney_; }

    enum class Money { Equal, AtMost, Free };
    struct Answer {
        bool unbounded = false;
        bool infeasible = false; // no stakes hold the covered outcomes
        std::vector<Exact> stakes; // of the open bets
        Exact level;
    };

    // The largest level, with the money as asked; then, when minimiseMoney,
    // the least money at that level.
    Answer solve(Money money, const Exact& room, bool minimiseMoney) const
    {
        Answer answer;
        lp::ExactProgramme exact = exactProgramme(money, room);
        const size_t n = open_.size();
        // GLPK works in units of the largest amount, so that $10M and
        // $10 are the same programme to it; a basis does not depend on
        // units, and the exact check works in cents.
        Exact largest = 1;
        for (const Exact& b : base_)
            largest = std::max(largest, Exact(abs(b)));
        largest = std::max(largest, Exact(abs(room)));
        const double unit = largest.get_d();
        const auto scaled = [unit](const std::optional<Exact>& x) {
            return x ? x->get_d() / unit : 0.0;
        };
        lp::Programme p(static_cast<int>(exact.rowBounds.size()), static_cast<int>(n) + 1);
        const auto bound = [&](bool row, size_t i, const lp::ExactBound& b) {
            const double lower = b.lower ? scaled(b.lower) : -lp::kNoBound;
            const double upper = b.upper ? scaled(b.upper) : lp::kNoBound;
            if (row)
                p.boundRow(static_cast<int>(i), lower, upper);
            else
                p.boundColumn(static_cast<int>(i), lower, upper);
        };
        for (size_t j = 0; j <= n; ++j)
            bound(false, j, exact.columnBounds[j]);
        for (size_t i = 0; i < exact.rowBounds.size(); ++i)
            bound(true, i, exact.rowBounds[i]);
        std::vector<lp::Entry> entries;
        for (size_t i = 0; i < exact.rows.size(); ++i)
            for (size_t j = 0; j <= n; ++j)
                if (sgn(exact.rows[i][j]) != 0)
                    entries.push_back({static_cast<int>(i), static_cast<int>(j), exact.rows[i][j].get_d()});
        p.setMatrix(entries);
        p.setGoal(lp::Goal::Maximise);
        p.setCost(static_cast<int>(n), 1);
        const lp::Outcome outcome = p.solve(lp::Effort::Answer);
        if (outcome == lp::Outcome::Unbounded) {
            answer.unbounded = true;
            return answer;
        }
        if (outcome == lp::Outcome::Infeasible) {
            answer.infeasible = true;
            return answer;
        }
        std::vector<Exact> x = proven(exact, p);
        if (minimiseMoney && money != Money::Equal) {
            // The level found, held exactly, with the least money.
            const Exact level = x.back();
            exact.columnBounds[n] = {level, level};
            exact.goal = lp::Goal::Minimise;
            exact.costs = money_;
            exact.costs.push_back(0);
            bound(false, n, exact.columnBounds[n]);
            p.setGoal(lp::Goal::Minimise);
            for (size_t j = 0; j <= n; ++j)
                p.setCost(static_cast<int>(j), exact.costs[j].get_d());
            if (p.solve(lp::Effort::Answer) == lp::Outcome::Infeasible)
                throw CalcError("The market could not be solved");
            x = proven(exact, p);
        }
        answer.level = x.back();
        x.pop_back();
        answer.stakes = std::move(x);
        return answer;
    }

private:
    // Columns: the open stakes, then the level. Rows: each outcome's
    // profit at least the level (at least nothing where covered), then
    // the money unless it is free.
    lp::ExactProgramme exactProgramme(Money money, const Exact& room) const
    {
        const size_t n = open_.size();
        lp::ExactProgramme exact;
        for (size_t j = 0; j < n; ++j) {
            const int64_t most = market_.bets[open_[j]].maxCents;
            exact.columnBounds.push_back({Exact(0), most >= 0 ? std::optional<Exact>(Exact(most)) : std::nullopt});
        }
        exact.columnBounds.push_back({});
        for (size_t o = 0; o < base_.size(); ++o) {
            std::vector<Exact> row(coef_[o]);
            row.push_back(market_.isCovered(static_cast<int>(o)) ? 0 : -1);
            exact.rows.push_back(std::move(row));
            exact.rowBounds.push_back({Exact(-base_[o]), std::nullopt});
        }
        if (money != Money::Free) {
            std::vector<Exact> row(money_);
            row.push_back(0);
            exact.rows.push_back(std::move(row));
            exact.rowBounds.push_back({money == Money::Equal ? std::optional<Exact>(room) : std::nullopt, room});
        }
        exact.costs.assign(n + 1, Exact(0));
        exact.costs[n] = 1;
        exact.goal = lp::Goal::Maximise;
        return exact;
    }

    // The vertex of the final basis, proven optimal in exact arithmetic;
    // once more from GLPK's rational simplex when the doubles ended at a
    // basis that is not.
    static std::vector<Exact> proven(const lp::ExactProgramme& exact, lp::Programme& p)
    {
        if (auto x = lp::provenOptimum(exact, p))
            return *x;
        if (p.solveExactly() == lp::Outcome::Optimal)
            if (auto x = lp::provenOptimum(exact, p))
                return *x;
        throw CalcError("The market could not be solved exactly");
    }

    const Market& market_;
    std::vector<size_t> open_;
    std::vector<Exact> base_;              // each outcome's profit from the kept bets
    std::vector<std::vector<Exact>> coef_; // [outcome][open bet]: profit per unit
    std::vector<Exact> money_;             // per unit, of each open bet
    Exact keptMoney_;
};

} // namespace

namespace {

// Back bets, one on each outcome, some in other currencies, none kept:
// each returns the same in the base currency, staked in its own.
std::vector<int64_t> splitInCurrencies(const Market& market, const Exact& investmentCents)
{
    std::vector<Exact> returns;
    Exact units = 0;
    for (const Bet& bet : market.bets) {
        Bet inBase = bet;
        inBase.rate = 1;
        returns.push_back(netIfWinsPerUnit(inBase) + 1);
        units += 1 / returns.back();
    }
    std::vector<int64_t> stakes;
    for (size_t i = 0; i < market.bets.size(); ++i)
        stakes.push_back(roundToCents(investmentCents / (returns[i] * units) / market.bets[i].rate / 100));
    return stakes;
}

// One back bet on each outcome, none kept, some outcomes covered: each
// covered outcome returns the money M and breaks even, the others return
// alike, R. In the base currency with g the return per unit after
// commission, M (sum over covered of 1 / g) + R (sum over the others) = M,
// the unique optimum of the split's programme. Nothing when the covered
// outcomes alone need more than M.
std::optional<std::vector<int64_t>> splitWithCovers(const Market& market, const Exact& investmentCents)
{
    if (market.covered.empty() || market.bets.size() != static_cast<size_t>(market.outcomeCount))
        return std::nullopt;
    std::vector<bool> seen(market.bets.size(), false);
    std::vector<Exact> returns;
    Exact covered = 0, others = 0;
    for (const Bet& bet : market.bets) {
        if (bet.side != BetSide::Back || !bet.settlements.empty() || bet.setByUser() || bet.maxCents >= 0
            || seen[static_cast<size_t>(bet.outcome)])
            return std::nullopt;
        seen[static_cast<size_t>(bet.outcome)] = true;
        returns.push_back(netIfWinsPerUnit(bet) + 1);
        (market.isCovered(bet.outcome) ? covered : others) += 1 / returns.back();
    }
    if (covered > 1 || sgn(others) == 0)
        return std::nullopt;
    const Exact alike = investmentCents * (1 - covered) / others;
    std::vector<int64_t> stakes;
    for (size_t i = 0; i < market.bets.size(); ++i) {
        const Bet& bet = market.bets[i];
        const Exact back = market.isCovered(bet.outcome) ? investmentCents : alike;
        stakes.push_back(roundToCents(back / returns[i] / bet.rate / 100));
    }
    return stakes;
}

bool anyCovered(const Market& market)
{
    for (int o = 0; o < market.outcomeCount; ++o)
        if (market.isCovered(o))
            return true;
    return false;
}

// The split of a market whose bets are placed within no limit of their
// own (splitBets holds them), or, with limits, within them; nothing when
// no stakes hold its covered outcomes.
std::optional<std::vector<int64_t>> splitOnce(const Market& market, const Exact& investmentCents)
{
    switch (methodFor(MarketQuestion::Split, market)) {
    case MarketMethod::BackOnly:
        return splitMarket(*asBackRows(market), investmentCents);
    case MarketMethod::ClosedForm:
        if (!anyCovered(market))
            return splitInCurrencies(market, investmentCents);
        if (auto stakes = splitWithCovers(market, investmentCents))
            return *stakes;
        break; // the covered outcomes alone need more: the programme says so
    default:
        break;
    }
    std::vector<int64_t> stakes;
    for (const Bet& bet : market.bets)
        stakes.push_back(bet.stakeCents);
    const SplitProgramme programme(market);
    if (programme.open().empty())
        return stakes;
    const bool anyKept = programme.open().size() < market.bets.size();
    const Exact room = investmentCents - programme.keptMoney();
    SplitProgramme::Answer answer;
    if (!anyKept) {
        answer = programme.solve(SplitProgramme::Money::Equal, investmentCents, false);
        // Limits below the investment: the least money at the best level.
        if (answer.infeasible)
            answer = programme.solve(SplitProgramme::Money::AtMost, investmentCents, true);
    } else {
        answer = programme.solve(SplitProgramme::Money::Free, 0, true);
        if (answer.unbounded)
            answer = programme.solve(SplitProgramme::Money::AtMost, room > 0 ? room : Exact(0), true);
    }
    if (answer.infeasible)
        return std::nullopt;
    for (size_t k = 0; k < programme.open().size(); ++k)
        stakes[programme.open()[k]] = roundToCents(answer.stakes[k] / 100);
    return stakes;
}

// Stakes rounded to the cent can leave a covered outcome a cent short of
// breaking even; a cent more on the bet that wins most there mends it.
std::vector<int64_t> keepCoversWhole(const Market& market, std::vector<int64_t> stakes)
{
    if (market.covered.empty())
        return stakes;
    Market placed = market;
    for (size_t i = 0; i < stakes.size(); ++i)
        placed.bets[i].stakeCents = stakes[i];
    // Exact figures grow by a cent's figures at each cent; paid ones are
    // worked out afresh. A bet and a lay of one outcome can hand a cent's
    // shortfall back and forth between two covered outcomes for ever: a
    // few rounds a bet, and then the split stands as it is.
    std::vector<Exact> profits = evaluateBets(placed).profits;
    const size_t rounds = 4 * placed.bets.size() + 4;
    for (size_t round = 0; round < rounds; ++round) {
        if (market.paidRounding && round > 0)
            profits = evaluateBets(placed).profits;
        int shortOf = -1;
        for (int o = 0; o < market.outcomeCount && shortOf < 0; ++o)
            if (placed.isCovered(o) && profits[static_cast<size_t>(o)] < 0)
                shortOf = o;
        if (shortOf < 0)
            break;
        std::optional<size_t> best;
        Exact most = 0;
        for (size_t i = 0; i < placed.bets.size(); ++i) {
            const Bet& bet = placed.bets[i];
            if (bet.setByUser() || (bet.maxCents >= 0 && bet.stakeCents >= bet.maxCents))
                continue;
            const Exact gain = netPerUnitIn(bet, shortOf);
            if (gain > most) {
                most = gain;
                best = i;
            }
        }
        if (!best)
            break;
        // As many cents as the shortfall needs at once, within the limit;
        // in the second half of the rounds, where that leaves another
        // covered outcome short, as few cents off a bet that loses there
        // and nowhere covered instead.
        const Exact shortfall = -profits[static_cast<size_t>(shortOf)];
        const auto centsFor = [&](const Exact& gain) {
            const Exact need = shortfall / gain;
            mpz_class whole;
            mpz_cdiv_q(whole.get_mpz_t(), need.get_num_mpz_t(), need.get_den_mpz_t());
            return std::max<int64_t>(1, whole.fits_slong_p() ? whole.get_si() : 1);
        };
        const auto holdsOthers = [&](const Bet& bet, int64_t cents) {
            for (int o = 0; o < market.outcomeCount; ++o)
                if (o != shortOf && placed.isCovered(o)
                    && profits[static_cast<size_t>(o)] + netPerUnitIn(bet, o) * cents < 0)
                    return false;
            return true;
        };
        size_t which = *best;
        int64_t cents = centsFor(most);
        if (placed.bets[which].maxCents >= 0)
            cents = std::min(cents, placed.bets[which].maxCents - placed.bets[which].stakeCents);
        if (2 * round >= rounds && !holdsOthers(placed.bets[which], cents)) {
            Exact least = 0;
            for (size_t i = 0; i < placed.bets.size(); ++i) {
                const Bet& bet = placed.bets[i];
                const Exact gain = netPerUnitIn(bet, shortOf);
                if (bet.setByUser() || sgn(gain) >= 0 || gain >= least)
                    continue;
                const int64_t off = centsFor(-gain);
                if (off <= bet.stakeCents && holdsOthers(bet, -off)) {
                    least = gain;
                    which = i;
                    cents = -off;
                }
            }
        }
        Bet& chosen = placed.bets[which];
        chosen.stakeCents += cents;
        if (!market.paidRounding)
            for (int o = 0; o < market.outcomeCount; ++o)
                profits[static_cast<size_t>(o)] += netPerUnitIn(chosen, o) * cents;
    }
    for (size_t i = 0; i < stakes.size(); ++i)
        stakes[i] = placed.bets[i].stakeCents;
    return stakes;
}

} // namespace

std::vector<int64_t> splitBets(const Market& market, const Exact& investmentCents)
{
    checkMarket(market);
    // A bet over the bookmaker's limit is held at it, as if placed, and
    // the others are split again.
    Market held = market;
    for (Bet& bet : held.bets)
        bet.maxCents = -1;
    for (;;) {
        const std::optional<std::vector<int64_t>> once = splitOnce(held, investmentCents);
        if (!once) {
            // Held at their limits the bets cannot hold the covered
            // outcomes; within them (less on some) they can, or nothing can.
            const std::optional<std::vector<int64_t>> within = splitOnce(market, investmentCents);
            if (!within)
                throw CalcError("The market could not be solved");
            return keepCoversWhole(market, *within);
        }
        const std::vector<int64_t>& stakes = *once;
        bool capped = false;
        for (size_t i = 0; i < stakes.size(); ++i) {
            const int64_t most = market.bets[i].maxCents;
            if (!held.bets[i].setByUser() && most >= 0 && stakes[i] > most) {
                held.bets[i].kept = true;
                held.bets[i].stakeCents = most;
                capped = true;
            }
        }
        if (!capped)
            return keepCoversWhole(market, stakes);
    }
}

std::optional<Exact> mostGuaranteed(const Market& market, const Exact& investmentCents)
{
    checkMarket(market);
    const SplitProgramme programme(market);
    const Exact room = investmentCents - programme.keptMoney();
    if (sgn(room) < 0)
        throw CalcError("The kept stakes alone come to more");
    if (programme.open().empty())
        return evaluateBets(market).level;
    const SplitProgramme::Answer answer = programme.solve(SplitProgramme::Money::AtMost, room, false);
    if (answer.infeasible)
        throw CalcError("The market could not be solved");
    if (answer.unbounded)
        return std::nullopt;
    return answer.level;
}

Exact exactSplitLevel(const Market& market, const Exact& moneyCents)
{
    checkMarket(market);
    const SplitProgramme programme(market);
    const Exact room = moneyCents - programme.keptMoney();
    if (sgn(room) < 0)
        throw CalcError("The kept stakes alone come to more");
    if (programme.open().empty()) {
        return evaluateBets(market).level;
    }
    if (methodFor(MarketQuestion::ExactLevel, market) == MarketMethod::ClosedForm) {
        // Every outcome returns the same: room / sum of 1/g, less the room.
        const std::vector<MarketRow> rows = *asBackRows(market);
        Exact unitsPerReturn = 0;
        for (const MarketRow& row : rows)
            unitsPerReturn += 1 / returnPerUnit(row);
        return room / unitsPerReturn - room;
    }
    const SplitProgramme::Answer answer = programme.solve(SplitProgramme::Money::Equal, room, false);
    if (answer.infeasible)
        throw CalcError("The market could not be solved");
    return answer.level;
}

} // namespace calc
