// The best whole stakes of a market. Today's multi-way market (a back bet
// on each outcome) has its own level sieve in bestWholeSplit. Any other
// market is searched depth first over the open bets' steps, the last bet
// solved in one go: with the others set, the guaranteed profit is a
// concave piecewise linear function of its steps. A branch is cut when no
// spending of the money left could lift some outcome to the best profit
// found (each outcome's best rate of profit per cent of money bounds it).
// Bounds are worked in doubles with a margin far above their rounding; a
// split that comes near the best is valued and compared exactly.
#include "whole_stakes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "calc_error.h"
#include "market_split.h"

namespace calc {

namespace {

bool keptBySolver(const Bet& bet) { return bet.kept || bet.isFree(); }

std::optional<std::vector<MarketRow>> asBackRows(const Market& market)
{
    std::vector<bool> seen(static_cast<size_t>(market.outcomeCount), false);
    std::vector<MarketRow> rows;
    for (const Bet& bet : market.bets) {
        if (bet.side != BetSide::Back || bet.kind == BetKind::FreeBetStakeReturned || seen[static_cast<size_t>(bet.outcome)])
            return std::nullopt;
        seen[static_cast<size_t>(bet.outcome)] = true;
        MarketRow row;
        row.odds = bet.price;
        row.commPercent = bet.commPercent;
        row.freeBet = bet.kind == BetKind::FreeBet;
        row.fixed = bet.kept && !row.freeBet;
        row.stakeCents = bet.stakeCents;
        rows.push_back(row);
    }
    if (std::find(seen.begin(), seen.end(), false) != seen.end())
        return std::nullopt;
    return rows;
}

class Search {
public:
    explicit Search(const WholeStakesQuery& q) : q_(q), market_(*q.market) {}

    WholeStakes run()
    {
        WholeStakes out;
        const size_t outcomes = static_cast<size_t>(market_.outcomeCount);
        for (size_t i = 0; i < market_.bets.size(); ++i)
            if (!keptBySolver(market_.bets[i]))
                open_.push_back(i);
        Market kept = market_;
        for (size_t i : open_)
            kept.bets[i].stakeCents = 0;
        const MarketFigures base = evaluateBets(kept);
        if (base.money > q_.investmentCents) {
            out.status = WholeSplitStatus::KeptOverInvestment;
            return out;
        }
        current_ = market_;
        for (size_t i : open_)
            current_.bets[i].stakeCents = 0;
        if (open_.empty()) {
            consider();
            return finish();
        }
        // Fewest steps first: the last bet, solved in one go, may have many.
        const double h = static_cast<double>(q_.stepCents);
        std::vector<double> moneyPerStep;
        for (size_t i : open_)
            moneyPerStep.push_back(moneyPerUnit(market_.bets[i]).get_d() * h);
        std::vector<size_t> order(open_.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return moneyPerStep[a] > moneyPerStep[b]; });
        std::vector<size_t> sorted;
        for (size_t k : order)
            sorted.push_back(open_[k]);
        open_ = sorted;
        const size_t n = open_.size();
        gain_.assign(n, std::vector<double>(outcomes));
        money_.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const Bet& bet = market_.bets[open_[k]];
            const double wins = netIfWinsPerUnit(bet).get_d() * h;
            const double loses = netIfLosesPerUnit(bet).get_d() * h;
            for (size_t o = 0; o < outcomes; ++o)
                gain_[k][o] = static_cast<int>(o) == bet.outcome ? wins : loses;
            money_[k] = moneyPerUnit(bet).get_d() * h;
        }
        // rate_[k][o]: the most outcome o can gain per cent of money spent
        // on bets k on.
        rate_.assign(n + 1, std::vector<double>(outcomes, 0.0));
        for (size_t k = n; k-- > 0;)
            for (size_t o = 0; o < outcomes; ++o)
                rate_[k][o] = std::max(rate_[k + 1][o], gain_[k][o] / money_[k]);
        const double room = Exact(Exact(q_.investmentCents) - base.money).get_d();
        double scale = static_cast<double>(q_.investmentCents) + 1;
        for (size_t o = 0; o < outcomes; ++o)
            scale += std::fabs(base.profits[o].get_d()) + room * rate_[0][o];
        eps_ = 1e-11 * scale;
        seed(base);
        std::vector<double> profits(outcomes);
        for (size_t o = 0; o < outcomes; ++o)
            profits[o] = base.profits[o].get_d();
        steps_.assign(n, 0);
        descend(0, profits, room);
        return finish();
    }

private:
    // A first split near the continuous optimum, so that branches are cut
    // from the start.
    void seed(const MarketFigures& base)
    {
        std::vector<int64_t> split;
        try {
            split = splitBets(market_, q_.investmentCents);
        } catch (const CalcError&) {
            return;
        }
        for (size_t i : open_)
            current_.bets[i].stakeCents = split[i] > 0 ? split[i] / q_.stepCents * q_.stepCents : 0;
        if (evaluateBets(current_).money <= q_.investmentCents)
            consider();
        for (size_t i : open_)
            current_.bets[i].stakeCents = 0;
        (void)base;
    }

    void descend(size_t k, std::vector<double>& profits, double room)
    {
        const size_t outcomes = profits.size();
        const double need = floorD_ - eps_;
        if (k + 1 == open_.size()) {
            leaf(k, profits, room);
            return;
        }
        // The steps of bet k that leave every outcome within reach.
        double lo = 0;
        double hi = std::floor((room + eps_) / money_[k]);
        for (size_t o = 0; o < outcomes; ++o) {
            const double rest = rate_[k + 1][o] > 0 ? rate_[k + 1][o] : 0;
            const double e = profits[o] + room * rest - need;
            const double d = gain_[k][o] - money_[k] * rest;
            if (d > 0)
                lo = std::max(lo, std::ceil(-e / d - 1e-9));
            else if (d < 0)
                hi = std::min(hi, std::floor(e / -d + 1e-9));
            else if (e < 0)
                return;
        }
        for (double x = hi; x >= lo; --x) {
            std::vector<double> next = profits;
            for (size_t o = 0; o < outcomes; ++o)
                next[o] += x * gain_[k][o];
            steps_[k] = static_cast<int64_t>(x);
            descend(k + 1, next, room - x * money_[k]);
        }
        steps_[k] = 0;
    }

    double valueAt(size_t k, const std::vector<double>& profits, double x) const
    {
        double v = std::numeric_limits<double>::infinity();
        for (size_t o = 0; o < profits.size(); ++o)
            v = std::min(v, profits[o] + x * gain_[k][o]);
        return v;
    }

    void leaf(size_t k, const std::vector<double>& profits, double room)
    {
        const double most = std::floor((room + eps_) / money_[k]);
        if (most < 0)
            return;
        // The smallest step where the concave profit stops rising.
        double lo = 0, hi = most;
        while (lo < hi) {
            const double mid = std::floor((lo + hi) / 2);
            if (valueAt(k, profits, mid + 1) > valueAt(k, profits, mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (valueAt(k, profits, lo) < floorD_ - eps_)
            return;
        // Exactly now: walk to the true top and its first step.
        auto exactAt = [&](int64_t x) {
            steps_[k] = x;
            applySteps();
            return evaluateBets(current_);
        };
        int64_t x = static_cast<int64_t>(lo);
        const int64_t last = static_cast<int64_t>(most);
        MarketFigures here = exactAt(x);
        while (x < last) {
            MarketFigures right = exactAt(x + 1);
            if (right.guaranteed <= here.guaranteed)
                break;
            ++x;
            here = std::move(right);
        }
        while (x > 0) {
            MarketFigures left = exactAt(x - 1);
            if (left.guaranteed < here.guaranteed)
                break;
            --x;
            here = std::move(left);
        }
        // Past the money's end the split does not count.
        while (x >= 0 && here.money > q_.investmentCents) {
            --x;
            if (x >= 0)
                here = exactAt(x);
        }
        if (x < 0)
            return;
        steps_[k] = x;
        applySteps();
        consider(here);
        steps_[k] = 0;
    }

    void applySteps()
    {
        for (size_t k = 0; k < open_.size(); ++k)
            current_.bets[open_[k]].stakeCents = steps_[k] * q_.stepCents;
    }

    void consider() { consider(evaluateBets(current_)); }

    void consider(const MarketFigures& figures)
    {
        if (figures.money > q_.investmentCents || !isProfit(figures.guaranteed))
            return;
        if (found_) {
            const int order = cmp(figures.guaranteed, best_.guaranteed);
            if (order < 0)
                return;
            if (order == 0) {
                const int money = cmp(figures.money, best_.money);
                if (money > 0)
                    return;
                if (money == 0) {
                    bool smaller = false;
                    for (size_t i = 0; i < current_.bets.size(); ++i)
                        if (current_.bets[i].stakeCents != best_.stakes[i]) {
                            smaller = current_.bets[i].stakeCents < best_.stakes[i];
                            break;
                        }
                    if (!smaller)
                        return;
                }
            }
        }
        found_ = true;
        best_.status = WholeSplitStatus::Found;
        best_.guaranteed = figures.guaranteed;
        best_.money = figures.money;
        best_.stakes.clear();
        for (const Bet& bet : current_.bets)
            best_.stakes.push_back(bet.stakeCents);
        floorD_ = figures.guaranteed.get_d();
    }

    WholeStakes finish() { return found_ ? best_ : WholeStakes{}; }

    const WholeStakesQuery& q_;
    const Market& market_;
    Market current_;                         // the split being looked at
    std::vector<size_t> open_;               // bets the search sets, in search order
    std::vector<std::vector<double>> gain_;  // [k][outcome] per step
    std::vector<double> money_;              // per step
    std::vector<std::vector<double>> rate_;  // [k][outcome] per cent of money
    std::vector<int64_t> steps_;
    double eps_ = 0;
    double floorD_ = 0.5; // half a cent until a split makes a profit
    bool found_ = false;
    WholeStakes best_;
};

} // namespace

WholeStakes bestWholeStakes(const WholeStakesQuery& query)
{
    if (query.market == nullptr || query.stepCents <= 0)
        throw CalcError(kInvalidOperation);
    const Market& market = *query.market;
    checkMarket(market);
    WholeStakes out;
    if (query.investmentCents > kMaxWholeInvestmentCents) {
        out.status = WholeSplitStatus::TooLarge;
        return out;
    }
    if (auto rows = asBackRows(market)) {
        const WholeSplit split = bestWholeSplit({*rows, query.investmentCents, query.stepCents});
        out.status = split.status;
        if (split.status == WholeSplitStatus::Found) {
            out.stakes = split.stakes;
            out.money = split.total;
            out.guaranteed = split.guaranteed;
        }
        return out;
    }
    return Search(query).run();
}

} // namespace calc
