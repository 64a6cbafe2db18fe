// The best whole stakes of a market. Today's multi-way market (a back bet
// on each outcome) has its own level sieve in bestWholeSplit. Any other
// market with linear figures (no paid rounding) is first searched as the
// integer points of a thin polytope around the continuous optimum
// (enumeratePoints), each line of points solved whole in exact integers,
// first for a higher level, then at the best level for less money. Bets that
// cannot be in the best split are left out first: one another bet
// outdoes, the later of two in proportion beyond the proportion, one of a
// back and a lay that together make nothing. Where the doubles cannot be
// trusted or the polytope holds too many points, the market is searched
// depth first over the open bets' steps, the last bet solved in one go:
// with the others set, the guaranteed profit is a concave piecewise
// linear function of its steps. Each bet's steps are bounded by the
// continuous relaxation (GLPK): the least and the most it can take while
// the bets after it, in any amounts, still reach the best profit found.
// Bounds are worked in doubles with a margin far above their rounding and
// GLPK's tolerances; a split that comes near the best is valued and
// compared exactly.
#include "whole_stakes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "alike_bets.h"
#include "calc_error.h"
#include "level_lattice.h"
#include "lp.h"
#include "market_dispatch.h"
#include "payoffs.h"
#include "market_split.h"
#include "paid_stakes.h"

namespace calc {

namespace {

// Exact sums of figures times a common denominator.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;


} // namespace

bool splitBeats(const MarketFigures& figures, const Market& split, const WholeStakes& best, const std::vector<Exact>& bestProfits)
{
    if (const int order = cmp(figures.level, best.level); order != 0)
        return order > 0;
    if (const int money = cmp(figures.money, best.money); money != 0)
        return money < 0;
    std::vector<Exact> mine = figures.profits, theirs = bestProfits;
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    for (size_t o = 0; o < mine.size() && o < theirs.size(); ++o)
        if (const int order = cmp(mine[o], theirs[o]); order != 0)
            return order > 0;
    for (size_t i = 0; i < split.bets.size() && i < best.stakes.size(); ++i)
        if (split.bets[i].stakeCents != best.stakes[i])
            return split.bets[i].stakeCents < best.stakes[i];
    return false;
}

namespace {

class Search {
public:
    // Only splits whose level reaches floorCents count (never below half a
    // cent).
    Search(const WholeStakesQuery& q, size_t count, double floorCents = 0.5)
        : q_(q), market_(*q.market), count_(count), floorD_(std::max(0.5, floorCents)), minimum_(floorD_)
    {
    }

    // Splits (every bet's stakes) known before the search, valued first so
    // that the floor starts at the last of the best of them.
    void startFrom(std::vector<std::vector<int64_t>> splits) { known_ = std::move(splits); }

    // Work for the alternatives: nodes of the lattice and splits of the
    // depth-first search; past them the search stops with what it found.
    void limitWork(long nodes, long splits, long valued)
    {
        mostNodes_ = nodes;
        mostLookedAt_ = splits;
        mostValued_ = valued;
    }

    // The search stopped before it had looked at every split that could
    // come among the best: those found are real splits in order, but
    // others may come before some of them.
    bool gaveUp() const { return gaveUp_; }
    // Of those, asked to stop.
    bool stopped() const { return stopped_; }

    std::vector<WholeStakes> run()
    {
        try {
            return search();
        } catch (const GiveUp&) {
            gaveUp_ = true;
            return unproven(true);
        } catch (const SearchStopped&) {
            gaveUp_ = true;
            stopped_ = true;
            return unproven(false);
        }
    }

private:
    std::vector<WholeStakes> search()
    {
        WholeStakes out;
        const size_t outcomes = static_cast<size_t>(market_.outcomeCount);
        for (size_t i = 0; i < market_.bets.size(); ++i)
            if (!market_.bets[i].setByUser() && (count_ > 1 || !(outpaid(i) || outdone(i))))
                open_.push_back(i);
        Market kept = market_;
        for (size_t i : open_)
            kept.bets[i].stakeCents = 0;
        const MarketFigures base = evaluateBets(kept);
        if (base.money > q_.investmentCents) {
            out.status = WholeSplitStatus::KeptOverInvestment;
            return {out};
        }
        current_ = market_;
        for (size_t i : open_)
            current_.bets[i].stakeCents = 0;
        if (open_.empty()) {
            consider();
            return finish();
        }
        // Fewest steps first: the last bet, solved in one go, may have many.
        std::vector<double> moneyPerStep;
        for (size_t i : open_)
            moneyPerStep.push_back(moneyPerUnit(market_.bets[i]).get_d() * static_cast<double>(stepOf(i)));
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
        mostSteps_.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const Bet& bet = market_.bets[open_[k]];
            const double h = static_cast<double>(stepOf(open_[k]));
            for (size_t o = 0; o < outcomes; ++o)
                gain_[k][o] = netPerUnitIn(bet, static_cast<int>(o)).get_d() * h;
            money_[k] = moneyPerUnit(bet).get_d() * h;
            mostSteps_[k] = bet.maxCents >= 0 ? static_cast<double>(bet.maxCents / stepOf(open_[k])) : HUGE_VAL;
        }
        const double room = Exact(Exact(q_.investmentCents) - base.money).get_d();
        double scale = static_cast<double>(q_.investmentCents) + 1;
        for (size_t o = 0; o < outcomes; ++o)
        {
            double rate = 0;
            for (size_t k = 0; k < n; ++k)
                rate = std::max(rate, std::fabs(gain_[k][o]) / money_[k]);
            scale += std::fabs(base.profits[o].get_d()) + room * rate;
        }
        eps_ = 1e-11 * scale;
        if (market_.paidRounding) {
            // Paid figures are the linear ones less at most a cent of
            // rounding down and half a cent of commission each way per bet.
            for (const Bet& bet : market_.bets)
                noiseExact_ += Exact(3, 2) * bet.rate;
            noise_ = noiseExact_.get_d();
        }
        seed(base);
        for (const std::vector<int64_t>& split : known_) {
            for (size_t i : open_)
                current_.bets[i].stakeCents = split[i];
            consider();
        }
        for (size_t i : open_)
            current_.bets[i].stakeCents = 0;
        std::vector<double> profits(outcomes);
        for (size_t o = 0; o < outcomes; ++o)
            profits[o] = base.profits[o].get_d();
        steps_.assign(n, 0);
        set_.assign(n, false);
        baseProfits_ = base.profits;
        baseMoney_ = base.money;
        for (size_t k = 0; k < n; ++k) {
            const Bet& bet = market_.bets[open_[k]];
            std::vector<Exact> gains(outcomes);
            for (size_t o = 0; o < outcomes; ++o)
                gains[o] = netPerUnitIn(bet, static_cast<int>(o)) * stepOf(open_[k]);
            gainExact_.push_back(std::move(gains));
            moneyExact_.push_back(moneyPerUnit(bet) * stepOf(open_[k]));
        }
        if (count_ == 1 && !market_.paidRounding)
            boundAlike();
        buildRelaxation(base, room);
        if (!market_.paidRounding && searchLattice(base, room))
            return finish();
        descend(n, profits, room);
        return finish();
    }

private:
    // A back bet another back bet on its outcome pays more for (or as much,
    // from a later row): moving its stake there loses nothing and wins
    // the ties, so the best split stakes nothing on it.
    bool outpaid(size_t i) const
    {
        const Bet& bet = market_.bets[i];
        if (bet.side != BetSide::Back || bet.isFree() || !bet.settlements.empty() || bet.maxCents >= 0)
            return false;
        const Exact g = netIfWinsPerUnit(bet);
        for (size_t j = 0; j < market_.bets.size(); ++j) {
            const Bet& other = market_.bets[j];
            if (j == i || other.outcome != bet.outcome || !other.settlements.empty() || other.rate != bet.rate
                || stepOf(j) != stepOf(i) || other.maxCents >= 0 || other.side != BetSide::Back || other.isFree() || other.setByUser())
                continue;
            const int order = cmp(netIfWinsPerUnit(other), g);
            if (order > 0 || (order == 0 && j > i))
                return true;
        }
        return false;
    }


    // The splits whose level comes within delta of the relaxation's, as
    // the integer points of a thin polytope around its optimum; delta
    // grows until that holds the best (or the floor already found). False
    // when the doubles cannot be trusted: the depth-first search then
    // takes over from the splits found so far.
    bool searchLattice(const MarketFigures& base, double room)
    {
        // Two open bets that together make nothing anywhere (a back and a
        // lay at one price) cost money for no profit: the best split has
        // one of them at nothing. Each way is searched on its own.
        std::vector<std::pair<size_t, size_t>> wasteful;
        for (size_t a = 0; a < open_.size() && count_ == 1; ++a)
            for (size_t b = a + 1; b < open_.size(); ++b) {
                bool nothing = true;
                for (size_t o = 0; o < gainExact_[a].size() && nothing; ++o)
                    nothing = sgn(gainExact_[a][o] + gainExact_[b][o]) <= 0;
                if (nothing && wasteful.size() < 4)
                    wasteful.emplace_back(a, b);
            }
        const std::vector<double> most = mostSteps_;
        for (unsigned way = 0; way < (1u << wasteful.size()); ++way) {
            for (size_t w = 0; w < wasteful.size(); ++w)
                mostSteps_[(way >> w) & 1 ? wasteful[w].second : wasteful[w].first] = 0;
            for (size_t k = 0; k < open_.size(); ++k)
                freeStep(k);
            const bool ok = searchLatticeOnce(base, room, false);
            wayFloor_ = true;
            mostSteps_ = most;
            for (size_t k = 0; k < open_.size(); ++k)
                freeStep(k);
            if (!ok)
                return false;
        }
        // Less money at the best level, once over every way: a split of
        // both bets of a pair costs more than one of them alone.
        return searchLatticeOnce(base, room, true);
    }

    // Either a higher level than the best found or, atBestLevel, less
    // money at its level.
    bool searchLatticeOnce(const MarketFigures& base, double room, bool atBestLevel)
    {
        const int n = static_cast<int>(open_.size());
        const size_t outcomes = static_cast<size_t>(market_.outcomeCount);
        lp::Programme& lp = *lp_;
        lp.boundColumn(n, -lp::kNoBound, lp::kNoBound);
        lp.clearCosts();
        lp.setCost(n, 1);
        lp.setGoal(lp::Goal::Maximise);
        if (lp.solve(lp::Effort::Answer) != lp::Outcome::Optimal)
            return false;
        const double top = lp.objective() + lpEps_;
        std::vector<int64_t> origin(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            double x = std::max(0.0, std::round(lp.value(k)));
            x = std::min(x, mostSteps_[static_cast<size_t>(k)]);
            origin[static_cast<size_t>(k)] = static_cast<int64_t>(x);
        }
        // Rows in the offsets from the origin.
        LatticePolytope poly;
        poly.vars = n;
        poly.mostNodes = mostNodes_;
        std::vector<double> at(outcomes);
        double spent = 0;
        for (size_t o = 0; o < outcomes; ++o) {
            at[o] = base.profits[o].get_d();
            for (size_t k = 0; k < open_.size(); ++k)
                at[o] += gain_[k][o] * static_cast<double>(origin[k]);
        }
        for (size_t k = 0; k < open_.size(); ++k)
            spent += money_[k] * static_cast<double>(origin[k]);
        // The doubles here sum a dozen products each within a few units of
        // 1e-16 of the scale: a hundredth of eps_ is still far above that.
        const double margin = 1e-2 * eps_;
        for (size_t o = 0; o < outcomes; ++o) {
            std::vector<double> row(static_cast<size_t>(n));
            for (size_t k = 0; k < open_.size(); ++k)
                row[k] = -gain_[k][o];
            poly.rows.push_back(row);
            poly.rhs.push_back(at[o] + margin);
            poly.perFloor.push_back(market_.isCovered(static_cast<int>(o)) ? 0 : -1);
        }
        poly.rows.push_back(money_);
        poly.rhs.push_back(room - spent + eps_);
        poly.perFloor.push_back(0);
        for (size_t k = 0; k < open_.size(); ++k) {
            std::vector<double> row(static_cast<size_t>(n), 0);
            row[k] = -1;
            poly.rows.push_back(row);
            poly.rhs.push_back(static_cast<double>(origin[k]));
            poly.perFloor.push_back(0);
            poly.lowest.push_back(-static_cast<double>(origin[k]));
            if (std::isfinite(mostSteps_[k])) {
                row[k] = 1;
                poly.rows.push_back(row);
                poly.rhs.push_back(mostSteps_[k] - static_cast<double>(origin[k]));
                poly.perFloor.push_back(0);
            }
        }
        std::vector<int64_t> steps(open_.size());
        auto place = [&](const std::vector<int64_t>& d) {
            for (size_t k = 0; k < open_.size(); ++k) {
                steps[k] = origin[k] + d[k];
                if (steps[k] < 0 || static_cast<double>(steps[k]) > mostSteps_[k])
                    return false;
            }
            return true;
        };
        const auto score = [&](const std::vector<int64_t>& d) -> double {
            if (!place(d))
                return -HUGE_VAL;
            double level = HUGE_VAL;
            for (size_t o = 0; o < outcomes; ++o) {
                double p = at[o];
                for (size_t k = 0; k < open_.size(); ++k)
                    p += gain_[k][o] * static_cast<double>(d[k]);
                if (market_.isCovered(static_cast<int>(o))) {
                    if (p < -margin)
                        return -std::numeric_limits<double>::max(); // placed, but not valued
                } else {
                    level = std::min(level, p);
                }
            }
            return level;
        };
        // Exactly, in integers: whether the split can come before the last
        // of the best found; only then is it valued.
        const Scaled scaled = scale(origin);
        Wide lastLevel = 0, lastMoney = 0;
        std::vector<Wide> lastProfits(outcomes), profits(outcomes);
        auto keepLast = [&] {
            if (!scaled.ok || top_.size() != count_)
                return;
            const Found& last = top_.back();
            lastLevel = toInt128(Exact(last.split.level * scaled.by));
            lastMoney = toInt128(Exact(last.split.money * scaled.by));
            for (size_t o = 0; o < outcomes; ++o)
                lastProfits[o] = toInt128(Exact(last.profits[o] * scaled.by));
            std::sort(lastProfits.begin(), lastProfits.end());
        };
        // In the order of splitBeats, against the last of the best.
        auto beatsLast = [&](const std::vector<int64_t>& d) {
            Wide money = scaled.spent, level = 0;
            for (size_t k = 0; k < open_.size(); ++k)
                money += scaled.money[k] * d[k];
            if (money > scaled.investment)
                return false;
            bool first = true;
            for (size_t o = 0; o < outcomes; ++o) {
                Wide p = scaled.at[o];
                for (size_t k = 0; k < open_.size(); ++k)
                    p += scaled.gain[k][o] * d[k];
                profits[o] = p;
                if (market_.isCovered(static_cast<int>(o))) {
                    if (p < 0)
                        return false;
                } else if (first || p < level) {
                    level = p;
                    first = false;
                }
            }
            if (top_.size() != count_)
                return true;
            if (level != lastLevel)
                return level > lastLevel;
            if (money != lastMoney)
                return money < lastMoney;
            std::sort(profits.begin(), profits.end());
            for (size_t o = 0; o < outcomes; ++o)
                if (profits[o] != lastProfits[o])
                    return profits[o] > lastProfits[o];
            const std::vector<int64_t>& stakes = top_.back().split.stakes;
            for (size_t i = 0; i < stakes.size(); ++i)
                if (current_.bets[i].stakeCents != stakes[i])
                    return current_.bets[i].stakeCents < stakes[i];
            return false;
        };
        keepLast();
        if (count_ == 1 && scaled.ok)
            poly.lineBest = [&](const std::vector<int64_t>& d, const std::vector<int64_t>& u, int64_t count) {
                return bestOnLine(scaled, origin, d, u, count);
            };
        // Levels are whole multiples of 1 / scaled.by: for the best alone,
        // first only a higher level is looked for, then, at the best level,
        // less money. Splits of one level and more money are many where
        // the level does not move with some bets.
        const double rise = count_ == 1 && scaled.ok && 1 / scaled.by.get_d() > 8 * margin ? 1 / scaled.by.get_d() : 0;
        const auto check = [&](const std::vector<int64_t>& d) {
            if (!place(d))
                return;
            for (size_t k = 0; k < open_.size(); ++k)
                current_.bets[open_[k]].stakeCents = steps[k] * stepOf(open_[k]);
            if (scaled.ok && !beatsLast(d))
                return;
            consider();
            keepLast();
        };
        // A few points at the level found are looked at in passing; past
        // them, a higher level only, and less money at the best level
        // after.
        long visits = 0;
        const auto visit = [&](const std::vector<int64_t>& d) -> double {
            check(d);
            if (rise == 0 || ++visits <= 16)
                return floorD_;
            tiesLeft_ = true;
            return floorD_ + rise;
        };
        bool settled = atBestLevel;
        for (double delta = std::max(1.0, 1e-2 * static_cast<double>(q_.stepCents)) + 2 * lpEps_; !settled; delta *= 8) {
            const double known = floorD_;
            // Where another way's best is near and the next round would
            // reach down to it, this one does: a thin round that finds
            // nothing is wasted.
            const double floor = wayFloor_ && top - 8 * delta <= known ? known : std::max(top - delta, known);
            if (floor > top)
                return true; // none reaches the floor even in fractions
            if (!enumeratePoints(poly, floor, margin, score, visit))
                return false;
            settled = floor <= known || (top_.size() == count_ && top_.back().split.level.get_d() >= floor);
        }
        if (!atBestLevel || !tiesLeft_ || top_.empty())
            return true;
        // At the best level: the money as the floor, lowered as found.
        const double level = top_.back().split.level.get_d();
        const double moneyAtOrigin = baseMoney_.get_d() + spent;
        LatticePolytope cheaper = poly;
        for (size_t o = 0; o < outcomes; ++o)
            if (!market_.isCovered(static_cast<int>(o)))
                cheaper.rhs[o] = at[o] + margin - level, cheaper.perFloor[o] = 0;
        cheaper.rhs[outcomes] = margin - moneyAtOrigin;
        cheaper.perFloor[outcomes] = -1;
        const auto cost = [&](const std::vector<int64_t>& d) -> double {
            const double s = score(d);
            if (s < level - margin)
                return s == -HUGE_VAL ? s : -std::numeric_limits<double>::max();
            double money = moneyAtOrigin;
            for (size_t k = 0; k < open_.size(); ++k)
                money += money_[k] * static_cast<double>(d[k]);
            return -money;
        };
        const auto pay = [&](const std::vector<int64_t>& d) -> double {
            check(d);
            return -top_.back().split.money.get_d();
        };
        return enumeratePoints(cheaper, -top_.back().split.money.get_d(), margin, cost, pay);
    }

    // A bet another open bet does as well as in every outcome, for no more
    // money a step (and better somewhere, or from a later row): moving
    // its steps there keeps every profit and the money or improves them,
    // so the best split stakes nothing on it. Linear figures only.
    bool outdone(size_t i) const
    {
        const Bet& bet = market_.bets[i];
        if (market_.paidRounding || bet.maxCents >= 0)
            return false;
        const int outcomes = market_.outcomeCount;
        for (size_t j = 0; j < market_.bets.size(); ++j) {
            const Bet& other = market_.bets[j];
            if (j == i || other.setByUser() || other.maxCents >= 0 || stepOf(j) != stepOf(i))
                continue;
            const int money = cmp(moneyPerUnit(other), moneyPerUnit(bet));
            if (money > 0)
                continue;
            bool strict = money < 0, worse = false;
            for (int o = 0; o < outcomes && !worse; ++o) {
                const int order = cmp(netPerUnitIn(other, o), netPerUnitIn(bet, o));
                worse = order < 0;
                strict = strict || order > 0;
            }
            // Of two that are alike the later is kept, unless it is itself
            // outdone by another.
            if (!worse && (strict || j > i))
                return true;
        }
        return false;
    }

    // The figures times a common denominator of every price, commission,
    // rate and kept stake: small enough for 128 bits where prices are
    // quoted to a few decimals, as they are.
    struct Scaled {
        bool ok = false;
        Exact by;
        std::vector<std::vector<Wide>> gain; // [k][outcome] per step
        std::vector<Wide> money;             // per step
        std::vector<Wide> at;                // per outcome at the origin
        Wide spent = 0;                      // at the origin
        Wide investment = 0;
    };

    static bool fits(const Exact& x) { return mpz_sizeinbase(x.get_num_mpz_t(), 2) < 90; }

    static Wide toInt128(const Exact& x)
    {
        mpz_class v = abs(x.get_num());
        const mpz_class high = v >> 64;
        const mpz_class low = v - (high << 64);
        unsigned long parts[2] = {0, 0};
        mpz_export(parts, nullptr, -1, sizeof(unsigned long), 0, 0, low.get_mpz_t());
        const Wide r = (static_cast<Wide>(high.get_ui()) << 64) | static_cast<UWide>(parts[0]);
        return sgn(x) < 0 ? -r : r;
    }

    Scaled scale(const std::vector<int64_t>& origin) const
    {
        Scaled out;
        mpz_class d = 1;
        auto take = [&](const Exact& x) { mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), x.get_den_mpz_t()); };
        for (const auto& gains : gainExact_)
            for (const Exact& g : gains)
                take(g);
        for (const Exact& m : moneyExact_)
            take(m);
        for (const Exact& p : baseProfits_)
            take(p);
        take(baseMoney_);
        if (mpz_sizeinbase(d.get_mpz_t(), 2) > 40)
            return out;
        out.by = Exact(d);
        const size_t outcomes = baseProfits_.size();
        out.gain.assign(open_.size(), std::vector<Wide>(outcomes));
        Exact spent = baseMoney_;
        std::vector<Exact> at = baseProfits_;
        for (size_t k = 0; k < open_.size(); ++k) {
            for (size_t o = 0; o < outcomes; ++o) {
                const Exact g = gainExact_[k][o] * out.by;
                if (!fits(g))
                    return out;
                out.gain[k][o] = toInt128(g);
                at[o] += gainExact_[k][o] * origin[k];
            }
            const Exact m = moneyExact_[k] * out.by;
            if (!fits(m))
                return out;
            out.money.push_back(toInt128(m));
            spent += moneyExact_[k] * origin[k];
        }
        for (size_t o = 0; o < outcomes; ++o) {
            const Exact a = at[o] * out.by;
            if (!fits(a))
                return out;
            out.at.push_back(toInt128(a));
        }
        const Exact sp = spent * out.by, inv = Exact(q_.investmentCents) * out.by;
        if (!fits(sp) || !fits(inv))
            return out;
        out.spent = toInt128(sp);
        out.investment = toInt128(inv);
        out.ok = true;
        return out;
    }

    // Of the splits origin + d + z u, z from 0 to count - 1, the one that
    // comes first in the order of splitBeats, exactly: the level is
    // concave in z, and where it is flat so are the money and the
    // profits that make it, so the order is settled a criterion at a time
    // over ever shorter runs. -1 when none is a split; -2 when the
    // figures could overflow.
    int64_t bestOnLine(const Scaled& scaled, const std::vector<int64_t>& origin, const std::vector<int64_t>& d,
        const std::vector<int64_t>& u, int64_t count) const
    {
        const size_t outcomes = scaled.at.size();
        const size_t n = open_.size();
        // Every figure as c0 + z c1, each term well within 128 bits.
        constexpr Wide kLimit = static_cast<Wide>(1) << 120;
        bool safe = true;
        auto mulAdd = [&](Wide& sum, Wide a, int64_t b) {
            Wide product = 0;
            if (__builtin_mul_overflow(a, static_cast<Wide>(b), &product) || __builtin_add_overflow(sum, product, &sum)
                || sum > kLimit || sum < -kLimit)
                safe = false;
        };
        std::vector<Wide> p0(outcomes), p1(outcomes, 0);
        Wide m0 = scaled.spent, m1 = 0;
        for (size_t o = 0; o < outcomes; ++o) {
            p0[o] = scaled.at[o];
            for (size_t k = 0; k < n; ++k) {
                mulAdd(p0[o], scaled.gain[k][o], d[k]);
                mulAdd(p1[o], scaled.gain[k][o], u[k]);
            }
        }
        for (size_t k = 0; k < n; ++k) {
            mulAdd(m0, scaled.money[k], d[k]);
            mulAdd(m1, scaled.money[k], u[k]);
        }
        for (size_t o = 0; o <= outcomes && safe; ++o) {
            Wide end = 0;
            mulAdd(end, o < outcomes ? p1[o] : m1, count);
        }
        if (!safe)
            return -2;
        // The run of z where c0 + z c1 >= 0 for each bound.
        Wide lo = 0, hi = count - 1;
        auto atLeastZero = [&](Wide c0, Wide c1) {
            if (c1 == 0) {
                if (c0 < 0)
                    hi = -1;
            } else if (c1 > 0) {
                const Wide q = -c0 / c1, r = -c0 % c1; // z >= ceil(-c0 / c1)
                lo = std::max(lo, q + (r > 0 ? 1 : 0));
            } else {
                const Wide q = c0 / -c1, r = c0 % -c1; // z <= floor(c0 / -c1)
                hi = std::min(hi, q - (r < 0 ? 1 : 0));
            }
        };
        for (size_t k = 0; k < n; ++k) {
            const Wide s0 = static_cast<Wide>(origin[k]) + d[k];
            atLeastZero(s0, u[k]);
            if (std::isfinite(mostSteps_[k]))
                atLeastZero(static_cast<Wide>(mostSteps_[k]) - s0, -static_cast<Wide>(u[k]));
        }
        atLeastZero(scaled.investment - m0, -m1);
        for (size_t o = 0; o < outcomes; ++o)
            if (market_.isCovered(static_cast<int>(o)))
                atLeastZero(p0[o], p1[o]);
        if (lo > hi)
            return -1;
        // The least of the outcomes in a set, at z.
        std::vector<char> in(outcomes);
        auto least = [&](Wide z) {
            bool first = true;
            Wide v = 0;
            for (size_t o = 0; o < outcomes; ++o)
                if (in[o] && (first || p0[o] + z * p1[o] < v)) {
                    v = p0[o] + z * p1[o];
                    first = false;
                }
            return v;
        };
        // The run where the concave least is highest.
        auto top = [&](Wide& a, Wide& b) {
            Wide l = a, r = b;
            while (l < r) {
                const Wide mid = l + (r - l) / 2;
                if (least(mid + 1) > least(mid))
                    l = mid + 1;
                else
                    r = mid;
            }
            const Wide v = least(l);
            a = l;
            r = b;
            while (l < r) {
                const Wide mid = l + (r - l + 1) / 2;
                if (least(mid) >= v)
                    l = mid;
                else
                    r = mid - 1;
            }
            b = l;
            return v;
        };
        for (size_t o = 0; o < outcomes; ++o)
            in[o] = !market_.isCovered(static_cast<int>(o));
        top(lo, hi);
        if (lo < hi && m1 != 0)
            return static_cast<int64_t>(m1 > 0 ? lo : hi);
        // Then the profits from the smallest up: over a run of three points
        // or more the least is flat only where outcomes flat at it make
        // it; those are set aside and the rest's least raised. Two points
        // are compared whole.
        // Of splits alike, the smaller stake on the earliest bet the line moves.
        size_t first = 0;
        for (size_t k = 1; k < n; ++k)
            if (u[k] != 0 && (u[first] == 0 || open_[k] < open_[first]))
                first = k;
        std::fill(in.begin(), in.end(), 1);
        while (hi - lo >= 2) {
            const Wide v = top(lo, hi);
            bool any = false, left = false;
            for (size_t o = 0; o < outcomes; ++o)
                if (in[o] && p1[o] == 0 && p0[o] == v)
                    in[o] = 0, any = true;
            for (size_t o = 0; o < outcomes; ++o)
                left = left || in[o];
            if (!any && hi - lo >= 2)
                return -2; // not so, but the doubles' scan is safe
            if (!left)
                return static_cast<int64_t>(u[first] > 0 ? lo : hi);
        }
        Wide best = lo;
        std::vector<Wide> bestSorted, sorted(outcomes);
        for (Wide z = lo; z <= hi; ++z) {
            for (size_t o = 0; o < outcomes; ++o)
                sorted[o] = p0[o] + z * p1[o];
            std::sort(sorted.begin(), sorted.end());
            if (z == lo || sorted > bestSorted || (sorted == bestSorted && u[first] < 0)) {
                best = z;
                bestSorted = sorted;
            }
        }
        return static_cast<int64_t>(best);
    }

    // Two open bets whose figures a step are in proportion p : q do the
    // same with p steps of the one as with q of the other: of splits alike
    // the one with less on the earlier bet comes first, so the best has
    // fewer than p steps on the earlier one (the later having no limit).
    void boundAlike()
    {
        const size_t outcomes = static_cast<size_t>(market_.outcomeCount);
        for (size_t a = 0; a < open_.size(); ++a)
            for (size_t b = 0; b < open_.size(); ++b) {
                if (open_[a] >= open_[b] || market_.bets[open_[b]].maxCents >= 0)
                    continue;
                const Exact ratio = moneyExact_[b] / moneyExact_[a];
                bool alike = true;
                for (size_t o = 0; o < outcomes && alike; ++o)
                    alike = gainExact_[b][o] == ratio * gainExact_[a][o];
                if (!alike)
                    continue;
                // ratio = p / q: q steps of b do what p steps of a do.
                const double p = ratio.get_num().get_d();
                mostSteps_[a] = std::min(mostSteps_[a], p - 1);
            }
    }

    // Steps of every open bet (continuous), the level t, each outcome's
    // profit at least t, the money within the room.
    void buildRelaxation(const MarketFigures& base, double room)
    {
        const int n = static_cast<int>(open_.size());
        const int outcomes = market_.outcomeCount;
        lp_.emplace(outcomes + 1, n + 1);
        lp::Programme& lp = *lp_;
        for (int j = 0; j < n; ++j)
            freeStep(static_cast<size_t>(j));
        std::vector<lp::Entry> entries;
        for (int o = 0; o < outcomes; ++o) {
            lp.boundRow(o, -base.profits[static_cast<size_t>(o)].get_d(), lp::kNoBound);
            for (int j = 0; j < n; ++j)
                entries.push_back({o, j, gain_[static_cast<size_t>(j)][static_cast<size_t>(o)]});
            if (!market_.isCovered(o))
                entries.push_back({o, n, -1});
        }
        lp.boundRow(outcomes, -lp::kNoBound, room);
        for (int j = 0; j < n; ++j)
            entries.push_back({outcomes, j, money_[static_cast<size_t>(j)]});
        lp.setMatrix(entries);
        lpEps_ = 1e-9 * eps_ / 1e-11 + noise_;
    }

    // The least and most steps of bet k, with the bets before it fixed,
    // at which the level can still reach the best found; false when none.
    bool stepRange(size_t k, double& lo, double& hi)
    {
        lp::Programme& lp = *lp_;
        const int n = static_cast<int>(open_.size());
        lp.boundColumn(n, floorD_ - lpEps_, lp::kNoBound);
        lp.clearCosts();
        lp.setCost(static_cast<int>(k), 1);
        double ends[2];
        for (int side = 0; side < 2; ++side) {
            lp.setGoal(side == 0 ? lp::Goal::Minimise : lp::Goal::Maximise);
            const lp::Outcome outcome = lp.solve(lp::Effort::Cut);
            if (outcome == lp::Outcome::Infeasible)
                return false;
            if (outcome != lp::Outcome::Optimal)
                return true; // no cut without a sound answer
            ends[side] = lp.objective();
        }
        const double slack = lp::kRangeSlack * (1 + std::fabs(ends[1]));
        lo = std::max(lo, std::ceil(ends[0] - slack));
        hi = std::min(hi, std::floor(ends[1] + slack));
        return true;
    }

    void fixStep(size_t k, double x) { lp_->boundColumn(static_cast<int>(k), x, x); }
    void freeStep(size_t k)
    {
        const int col = static_cast<int>(k);
        if (std::isfinite(mostSteps_[k]))
            lp_->boundColumn(col, 0, mostSteps_[k]);
        else
            lp_->boundColumn(col, 0, lp::kNoBound);
    }

    int64_t stepOf(size_t bet) const
    {
        const int64_t own = market_.bets[bet].stepCents;
        return own > 0 ? own : q_.stepCents;
    }

    // First splits near the best, so that branches are cut from the start:
    // the continuous split in whole steps, then each bet in turn moved to
    // its own best step while that gains; and, where every outcome has an
    // open back bet, the level sieve over the best-paying one of each.
    void seed(const MarketFigures& base)
    {
        const size_t n = open_.size();
        std::vector<double> steps(n, 0);
        try {
            const std::vector<int64_t> split = splitBets(market_, q_.investmentCents);
            for (size_t k = 0; k < n; ++k)
                steps[k] = split[open_[k]] > 0 ? std::min(static_cast<double>(split[open_[k]] / stepOf(open_[k])), mostSteps_[k]) : 0;
        } catch (const CalcError&) {
        }
        const double room = Exact(Exact(q_.investmentCents) - base.money).get_d();
        auto spent = [&] {
            double m = 0;
            for (size_t k = 0; k < n; ++k)
                m += steps[k] * money_[k];
            return m;
        };
        for (size_t k = 0; k < n && spent() > room; ++k)
            steps[k] = 0;
        std::vector<double> profits(static_cast<size_t>(market_.outcomeCount));
        for (int pass = 0; pass < 8; ++pass) {
            bool moved = false;
            for (size_t k = 0; k < n; ++k) {
                for (size_t o = 0; o < profits.size(); ++o) {
                    profits[o] = base.profits[o].get_d();
                    for (size_t j = 0; j < n; ++j)
                        if (j != k)
                            profits[o] += steps[j] * gain_[j][o];
                }
                const double left = room - (spent() - steps[k] * money_[k]);
                const double x = topStep(k, profits, std::min(std::floor((left - eps_) / money_[k]), mostSteps_[k]));
                if (x >= 0 && valueAt(k, profits, x) > valueAt(k, profits, steps[k]) + eps_) {
                    steps[k] = x;
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
        for (size_t k = 0; k < n; ++k)
            current_.bets[open_[k]].stakeCents = static_cast<int64_t>(steps[k]) * stepOf(open_[k]);
        consider();
        for (size_t i : open_)
            current_.bets[i].stakeCents = 0;
        seedFromBestBacks(base);
    }

    void seedFromBestBacks(const MarketFigures& base)
    {
        if (base.money != 0 || std::any_of(market_.bets.begin(), market_.bets.end(), [](const Bet& b) {
                return b.setByUser() || b.rate != 1 || b.stepCents != 0 || b.maxCents >= 0;
            }) || !market_.covered.empty())
            return;
        std::vector<int> bestOf(static_cast<size_t>(market_.outcomeCount), -1);
        std::vector<Exact> rate(bestOf.size());
        for (size_t i = 0; i < market_.bets.size(); ++i) {
            const Bet& bet = market_.bets[i];
            if (bet.side != BetSide::Back || !bet.settlements.empty())
                continue;
            const Exact g = netIfWinsPerUnit(bet) + 1;
            const size_t o = static_cast<size_t>(bet.outcome);
            if (bestOf[o] < 0 || g > rate[o])
                bestOf[o] = static_cast<int>(i), rate[o] = g;
        }
        std::vector<MarketRow> rows;
        for (int i : bestOf) {
            if (i < 0)
                return;
            MarketRow row;
            row.odds = market_.bets[static_cast<size_t>(i)].price;
            row.commPercent = market_.bets[static_cast<size_t>(i)].commPercent;
            rows.push_back(row);
        }
        const WholeSplit split = bestWholeSplit({rows, q_.investmentCents, q_.stepCents});
        if (split.status != WholeSplitStatus::Found)
            return;
        for (size_t o = 0; o < bestOf.size(); ++o)
            current_.bets[static_cast<size_t>(bestOf[o])].stakeCents = split.stakes[o];
        consider();
        // The best-paying back may be one left out of the search as
        // outdone: every split after this one must have it at nothing.
        for (int i : bestOf)
            current_.bets[static_cast<size_t>(i)].stakeCents = 0;
    }

    // The steps of bet k that keep every covered outcome at 0 or more,
    // within [lo, hi] (give or take the margin).
    void keepCovers(size_t k, const std::vector<double>& profits, double& lo, double& hi) const
    {
        for (size_t o = 0; o < profits.size(); ++o) {
            if (!market_.isCovered(static_cast<int>(o)))
                continue;
            const double g = gain_[k][o], p = profits[o] + eps_ + noise_;
            if (g > 0)
                lo = std::max(lo, std::ceil(-p / g - 1e-9));
            else if (g < 0)
                hi = std::min(hi, std::floor(p / -g + 1e-9));
            else if (p < 0)
                hi = -1;
        }
    }

    // The smallest step of bet k, from 0 to most, where the concave profit
    // stops rising with the covers kept; -1 when there is none.
    double topStep(size_t k, const std::vector<double>& profits, double most) const
    {
        double lo = 0, hi = most;
        keepCovers(k, profits, lo, hi);
        if (hi < lo || hi < 0)
            return -1;
        while (lo < hi) {
            const double mid = std::floor((lo + hi) / 2);
            if (valueAt(k, profits, mid + 1) > valueAt(k, profits, mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    struct GiveUp {};

    // The steps of open bet k that leave every outcome within reach of the
    // best found, the other bets not yet set taking the money left in any
    // amounts; false when there are none.
    bool reachable(size_t k, const std::vector<double>& profits, double room, double& lo, double& hi)
    {
        const double need = floorD_ - eps_ - noise_;
        lo = 0;
        hi = std::min(std::floor((room + eps_) / money_[k]), mostSteps_[k]);
        for (size_t o = 0; o < profits.size(); ++o) {
            double rest = 0;
            for (size_t j = 0; j < open_.size(); ++j)
                if (j != k && !set_[j])
                    rest = std::max(rest, gain_[j][o] / money_[j]);
            const double e = profits[o] + room * rest - (market_.isCovered(static_cast<int>(o)) ? -eps_ - noise_ : need);
            const double d = gain_[k][o] - money_[k] * rest;
            if (d > 0)
                lo = std::max(lo, std::ceil(-e / d - 1e-9));
            else if (d < 0)
                hi = std::min(hi, std::floor(e / -d + 1e-9));
            else if (e < 0)
                return false;
        }
        return lo <= hi && stepRange(k, lo, hi) && lo <= hi;
    }

    // The bets not yet set, the narrowest range first; the last is solved
    // alone.
    void descend(size_t left, std::vector<double>& profits, double room)
    {
        if (++lookedAt_ > mostLookedAt_)
            throw GiveUp();
        searchCheckpoint();
        const size_t outcomes = profits.size();
        if (left == 1) {
            for (size_t k = 0; k < open_.size(); ++k)
                if (!set_[k])
                    leaf(k, profits, room);
            return;
        }
        size_t pick = open_.size();
        double pickLo = 0, pickHi = -1;
        for (size_t k = 0; k < open_.size(); ++k) {
            if (set_[k])
                continue;
            double lo = 0, hi = 0;
            if (!reachable(k, profits, room, lo, hi))
                return;
            if (pick == open_.size() || hi - lo < pickHi - pickLo)
                pick = k, pickLo = lo, pickHi = hi;
        }
        const size_t k = pick;
        set_[k] = true;
        for (double x = pickHi; x >= pickLo; --x) {
            std::vector<double> next = profits;
            for (size_t o = 0; o < outcomes; ++o)
                next[o] += x * gain_[k][o];
            steps_[k] = static_cast<int64_t>(x);
            fixStep(k, x);
            descend(left - 1, next, room - x * money_[k]);
        }
        freeStep(k);
        set_[k] = false;
        steps_[k] = 0;
    }

    double valueAt(size_t k, const std::vector<double>& profits, double x) const
    {
        double v = std::numeric_limits<double>::infinity();
        for (size_t o = 0; o < profits.size(); ++o)
            if (!market_.isCovered(static_cast<int>(o)))
                v = std::min(v, profits[o] + x * gain_[k][o]);
        return v;
    }

    void leaf(size_t k, const std::vector<double>& profits, double room)
    {
        const double most = std::min(std::floor((room + eps_) / money_[k]), mostSteps_[k]);
        const double lo = topStep(k, profits, most);
        if (lo < 0 || valueAt(k, profits, lo) < floorD_ - eps_ - noise_)
            return;
        // Exactly now: the money that is left, and the first step of the
        // top, found by halving as the doubles were.
        std::vector<Exact> exact = baseProfits_;
        Exact money = baseMoney_;
        for (size_t j = 0; j < open_.size(); ++j) {
            if (j == k || steps_[j] == 0)
                continue;
            for (size_t o = 0; o < exact.size(); ++o)
                exact[o] += gainExact_[j][o] * steps_[j];
            money += moneyExact_[j] * steps_[j];
        }
        const Exact left = Exact(q_.investmentCents) - money;
        if (sgn(left) < 0)
            return;
        const Exact stepsLeft = left / moneyExact_[k];
        mpz_class top;
        mpz_fdiv_q(top.get_mpz_t(), stepsLeft.get_num_mpz_t(), stepsLeft.get_den_mpz_t());
        if (const int64_t cap = market_.bets[open_[k]].maxCents; cap >= 0 && top > cap / stepOf(open_[k]))
            top = cap / stepOf(open_[k]);
        mpz_class a = 0, b = top;
        for (size_t o = 0; o < exact.size(); ++o) {
            if (!market_.isCovered(static_cast<int>(o)))
                continue;
            const Exact& g = gainExact_[k][o];
            if (sgn(g) == 0) {
                if (sgn(exact[o]) < 0)
                    return;
                continue;
            }
            const Exact bound = -(exact[o] + noiseExact_) / g;
            mpz_class end;
            if (sgn(g) > 0) {
                mpz_cdiv_q(end.get_mpz_t(), bound.get_num_mpz_t(), bound.get_den_mpz_t());
                a = std::max(a, end);
            } else {
                mpz_fdiv_q(end.get_mpz_t(), bound.get_num_mpz_t(), bound.get_den_mpz_t());
                b = std::min(b, end);
            }
        }
        if (a > b)
            return;
        auto at = [&](const mpz_class& x) {
            Exact v;
            bool first = true;
            for (size_t o = 0; o < exact.size(); ++o) {
                if (market_.isCovered(static_cast<int>(o)))
                    continue;
                Exact p = exact[o] + gainExact_[k][o] * x;
                if (first || p < v)
                    v = p;
                first = false;
            }
            return v;
        };
        const mpz_class first = a, last = b;
        while (a < b) {
            const mpz_class mid = (a + b) / 2;
            if (at(mid + 1) > at(mid))
                a = mid + 1;
            else
                b = mid;
        }
        mpz_class from = std::max(first, mpz_class(a - (static_cast<long>(count_) - 1)));
        mpz_class to = std::min(last, mpz_class(a + (static_cast<long>(count_) - 1)));
        if (market_.paidRounding) {
            // Paid, the best may lie anywhere the linear profit comes within
            // the rounding of the best found: every such step is valued.
            const Exact threshold = Exact(floorD_) - noiseExact_ - 1;
            if (at(a) < threshold)
                return;
            mpz_class l = first, r = a;
            while (l < r) { // the first step from which the profit reaches it
                const mpz_class mid = (l + r) / 2;
                if (at(mid) >= threshold)
                    r = mid;
                else
                    l = mid + 1;
            }
            from = l;
            l = a, r = last;
            while (l < r) { // the last
                const mpz_class mid = (l + r + 1) / 2;
                if (at(mid) >= threshold)
                    l = mid;
                else
                    r = mid - 1;
            }
            to = l;
            if (to - from > kMostPaidSteps)
                throw GiveUp();
        }
        // The next best of a concave profit lie beside its top.
        for (mpz_class x = from; x <= to; ++x) {
            steps_[k] = x.get_si();
            applySteps();
            consider();
        }
        steps_[k] = 0;
    }

    void applySteps()
    {
        for (size_t k = 0; k < open_.size(); ++k)
            current_.bets[open_[k]].stakeCents = steps_[k] * stepOf(open_[k]);
    }

    void consider()
    {
        if (++valued_ > mostValued_)
            throw GiveUp();
        consider(evaluateBets(current_));
    }

    void consider(const MarketFigures& figures)
    {
        if (figures.money > q_.investmentCents || !figures.coversHold || !isProfit(figures.level)
            || figures.level.get_d() < minimum_)
            return;
        Found found;
        found.split.status = WholeSplitStatus::Found;
        found.split.guaranteed = figures.guaranteed;
        found.split.level = figures.level;
        found.split.money = figures.money;
        found.profits = figures.profits;
        for (const Bet& bet : current_.bets)
            found.split.stakes.push_back(bet.stakeCents);
        // In order, best first; a split found twice is kept once.
        size_t at = 0;
        while (at < top_.size() && !splitBeats(figures, current_, top_[at].split, top_[at].profits)) {
            if (top_[at].split.stakes == found.split.stakes)
                return;
            ++at;
        }
        if (at >= count_)
            return;
        for (size_t j = at; j < top_.size(); ++j)
            if (top_[j].split.stakes == found.split.stakes) {
                top_.erase(top_.begin() + static_cast<long>(j));
                break;
            }
        top_.insert(top_.begin() + static_cast<long>(at), std::move(found));
        if (top_.size() > count_)
            top_.pop_back();
        if (top_.size() == count_)
            floorD_ = top_.back().split.level.get_d();
        if (at == 0 && count_ == 1 && q_.onBestSoFar) {
            WholeStakes soFar = top_.front().split;
            soFar.proof = SearchProof::BestSoFar;
            q_.onBestSoFar(soFar);
            searchCheckpoint();
        }
    }

    // The splits found before the search gave up or was stopped, in order.
    std::vector<WholeStakes> unproven(bool gaveUp)
    {
        std::vector<WholeStakes> out = finish();
        for (WholeStakes& split : out)
            split.proof = SearchProof::Stopped;
        out.front().gaveUp = gaveUp;
        return out;
    }

    std::vector<WholeStakes> finish()
    {
        if (top_.empty())
            return {WholeStakes{}};
        std::vector<WholeStakes> out;
        for (const Found& f : top_)
            out.push_back(f.split);
        return out;
    }

    struct Found {
        WholeStakes split;
        std::vector<Exact> profits;
    };

    const WholeStakesQuery& q_;
    const Market& market_;
    Market current_;                         // the split being looked at
    std::vector<size_t> open_;               // bets the search sets, in search order
    std::vector<std::vector<double>> gain_;  // [k][outcome] per step
    std::vector<double> money_;              // per step
    std::vector<double> mostSteps_;          // the bookmaker's limit, in steps
    std::vector<int64_t> steps_;
    std::vector<bool> set_; // the bets whose steps the branch has set
    std::vector<Exact> baseProfits_;            // of the kept bets
    Exact baseMoney_;
    std::vector<std::vector<Exact>> gainExact_; // [k][outcome] per step
    std::vector<Exact> moneyExact_;             // per step
    double eps_ = 0;
    double noise_ = 0;   // how far paid figures may lie from the linear ones
    Exact noiseExact_;
    static constexpr long kMostPaidSteps = 2000;
    std::optional<lp::Programme> lp_; // the relaxation
    double lpEps_ = 0; // GLPK's tolerances are far coarser than our doubles
    long lookedAt_ = 0;
    long mostLookedAt_ = kMostSplitsLookedAt;
    long mostNodes_ = 1'500'000;
    long valued_ = 0;
    long mostValued_ = std::numeric_limits<long>::max();
    bool gaveUp_ = false;
    bool stopped_ = false;
    std::vector<std::vector<int64_t>> known_;
    bool wayFloor_ = false; // the floor is the best of another way of wasteful pairs
    bool tiesLeft_ = false; // splits at the best level may not all have been looked at
    const size_t count_; // how many of the best are wanted
    std::vector<Found> top_;
    double floorD_ = 0.5; // to beat: half a cent until count_ splits make a profit
    const double minimum_; // the level asked for at least
};

} // namespace

namespace {

// A split of the merged market as every row's stakes.
WholeStakes givenBack(const AlikeBets& alike, const Market& market, WholeStakes split)
{
    if (split.status == WholeSplitStatus::Found)
        split.stakes = alike.stakesOf(split.stakes, market.bets.size());
    return split;
}

// How much more than its level the best split may make: the exact split's
// bound for the investment, raised by what paid rounding may add.
std::optional<Exact> boundOfBest(const Market& market, int64_t investmentCents)
{
    Exact rounding = 0;
    if (market.paidRounding)
        for (const Bet& bet : market.bets)
            rounding += Exact((bet.roundNearest ? 1 : 0) + (sgn(bet.commPercent) != 0 ? 1 : 0), 2) * bet.rate;
    try {
        if (const auto most = mostGuaranteed(market, Exact(investmentCents)))
            return *most + rounding;
    } catch (const CalcError&) {
        // Kept stakes over the investment: no split to measure.
    }
    return std::nullopt;
}

class BestSearch {
public:
    explicit BestSearch(const WholeStakesQuery& query) : query_(query), market_(*query.market) {}

    WholeStakes run()
    {
        const SearchScope scope(query_.control);
        WholeStakes out;
        try {
            out = search();
        } catch (const SearchStopped&) {
            out = WholeStakes();
            out.proof = SearchProof::Stopped;
        }
        if (out.proof == SearchProof::Proven && out.status != WholeSplitStatus::Found)
            out.proof = SearchProof::NoProfit;
        if (out.proof != SearchProof::Proven && out.proof != SearchProof::NoProfit && out.status == WholeSplitStatus::Found)
            out.mostBelowBest = below(out);
        return out;
    }

private:
    WholeStakes search()
    {
        const Market& market = market_;
        WholeStakes out;
        if (query_.investmentCents > kMaxWholeInvestmentCents) {
            out.status = WholeSplitStatus::TooLarge;
            return out;
        }
        const MarketMethod method = methodFor(MarketQuestion::WholeStakes, market);
        if (method == MarketMethod::BackOnly) {
            const std::vector<MarketRow> rows = *asBackRows(market);
            WholeSplitQuery backs(rows, query_.investmentCents, query_.stepCents);
            if (query_.onBestSoFar)
                backs.onBetterSplit = [this](const std::vector<int64_t>& stakes) { report(stakes); };
            const WholeSplit split = bestWholeSplit(backs);
            out.status = split.status;
            if (split.status == WholeSplitStatus::Found) {
                out.stakes = split.stakes;
                out.money = split.total;
                out.guaranteed = split.guaranteed;
                out.level = split.guaranteed;
            }
            if (split.stopped)
                out.proof = SearchProof::Stopped;
            return out;
        }
        // Where even the exact split cannot make half a cent (a market with no
        // margin at all), whole stakes cannot either. The searches work in
        // doubles, which cannot tell so thin a gap from none, and would look
        // until they give up. Paid rounding may add up to half a cent to a
        // bet's winnings and as much by its commission.
        if (const std::optional<Exact>& most = bound(); most && *most < Exact(1, 2))
            return out;
        WholeStakesQuery inner = query_;
        if (query_.onBestSoFar)
            inner.onBestSoFar = [this](const WholeStakes& soFar) {
                WholeStakes shown = soFar;
                shown.mostBelowBest = below(shown);
                query_.onBestSoFar(shown);
            };
        if (method == MarketMethod::Paid)
            if (auto paid = bestPaidStakes(inner, 1, 0.5))
                return paid->front();
        return Search(inner, 1).run().front();
    }

    const std::optional<Exact>& bound()
    {
        if (!bound_)
            bound_ = boundOfBest(market_, query_.investmentCents);
        return *bound_;
    }

    std::optional<Exact> below(const WholeStakes& split)
    {
        const std::optional<Exact>& most = bound();
        if (!most)
            return std::nullopt;
        const Exact more = *most - split.level;
        return more > 0 ? more : Exact(0);
    }

    // A split of the back-only search, valued as every other search values
    // its splits.
    void report(const std::vector<int64_t>& stakes)
    {
        Market split = market_;
        for (size_t i = 0; i < split.bets.size() && i < stakes.size(); ++i)
            split.bets[i].stakeCents = stakes[i];
        const MarketFigures figures = evaluateBets(split);
        WholeStakes soFar;
        soFar.status = WholeSplitStatus::Found;
        soFar.stakes = stakes;
        soFar.money = figures.money;
        soFar.guaranteed = figures.guaranteed;
        soFar.level = figures.level;
        soFar.proof = SearchProof::BestSoFar;
        soFar.mostBelowBest = below(soFar);
        query_.onBestSoFar(soFar);
    }

    const WholeStakesQuery& query_;
    const Market& market_;
    std::optional<std::optional<Exact>> bound_;
};

} // namespace

WholeStakes bestWholeStakes(const WholeStakesQuery& query)
{
    if (query.market == nullptr || query.stepCents <= 0)
        throw CalcError(kInvalidOperation);
    checkMarket(*query.market);
    if (auto alike = mergeAlikeBets(*query.market, query.stepCents)) {
        WholeStakesQuery merged = query;
        merged.market = &alike->market;
        if (query.onBestSoFar)
            merged.onBestSoFar = [&](const WholeStakes& soFar) { query.onBestSoFar(givenBack(*alike, *query.market, soFar)); };
        return givenBack(*alike, *query.market, bestWholeStakes(merged));
    }
    return BestSearch(query).run();
}

namespace {

// The best count splits of a market of back rows: the best count level
// splits and the same with fewer than count steps added, in order.
std::vector<WholeStakes> backRowAlternatives(const WholeStakesQuery& query, const std::vector<MarketRow>& rows, size_t count)
{
    const Market& market = *query.market;
    const std::vector<WholeSplit> levels = bestLevelSplits({rows, query.investmentCents, query.stepCents}, count);
    if (levels.front().stopped)
        throw SearchStopped();
    if (levels.front().status != WholeSplitStatus::Found) {
        WholeStakes out;
        out.status = levels.front().status;
        return {out};
    }
    std::vector<WholeStakes> ranked;
    std::vector<std::vector<Exact>> rankedProfits;
    Market split = market;
    auto offer = [&](const std::vector<int64_t>& stakes) {
        for (size_t i = 0; i < stakes.size(); ++i)
            split.bets[i].stakeCents = stakes[i];
        const MarketFigures figures = evaluateBets(split);
        if (figures.money > query.investmentCents || !isProfit(figures.level))
            return;
        size_t at = 0;
        while (at < ranked.size() && !splitBeats(figures, split, ranked[at], rankedProfits[at])) {
            if (ranked[at].stakes == stakes)
                return;
            ++at;
        }
        if (at >= count)
            return;
        WholeStakes found;
        found.status = WholeSplitStatus::Found;
        found.stakes = stakes;
        found.money = figures.money;
        found.guaranteed = figures.guaranteed;
        found.level = figures.level;
        ranked.insert(ranked.begin() + static_cast<long>(at), std::move(found));
        rankedProfits.insert(rankedProfits.begin() + static_cast<long>(at), figures.profits);
        if (ranked.size() > count) {
            ranked.pop_back();
            rankedProfits.pop_back();
        }
    };
    for (const WholeSplit& level : levels)
        offer(level.stakes);
    std::vector<size_t> open;
    for (size_t i = 0; i < market.bets.size(); ++i)
        if (!market.bets[i].setByUser())
            open.push_back(i);
    const Exact step = query.stepCents;
    for (const WholeSplit& level : levels) {
        // Its smallest return kept, each step added takes a step off its
        // profit: only those that still reach the last of the best.
        std::vector<int64_t> stakes = level.stakes;
        for (size_t i = 0; i < stakes.size(); ++i)
            split.bets[i].stakeCents = stakes[i];
        const MarketFigures figures = evaluateBets(split);
        std::vector<size_t> atLeast;
        bool keptAtLeast = false;
        for (size_t i = 0; i < market.bets.size(); ++i)
            if (figures.profits[static_cast<size_t>(market.bets[i].outcome)] == figures.level) {
                if (market.bets[i].setByUser())
                    keptAtLeast = true;
                else
                    atLeast.push_back(i);
            }
        std::vector<size_t> added;
        std::function<void(size_t, size_t)> add = [&](size_t from, size_t left) {
            if (left == 0) {
                bool kept = keptAtLeast;
                for (size_t i : atLeast)
                    kept = kept || std::find(added.begin(), added.end(), i) == added.end();
                if (kept)
                    offer(stakes);
                return;
            }
            for (size_t k = from; k < open.size(); ++k) {
                stakes[open[k]] += query.stepCents;
                added.push_back(open[k]);
                add(k, left - 1);
                added.pop_back();
                stakes[open[k]] -= query.stepCents;
            }
        };
        for (size_t d = 1; d < count; ++d) {
            const Exact reach = level.guaranteed - step * static_cast<long>(d);
            if (!isProfit(reach) || (ranked.size() == count && reach < ranked.back().level)
                || level.total + query.stepCents * static_cast<int64_t>(d) > query.investmentCents)
                break;
            add(0, d);
        }
    }
    return ranked;
}

} // namespace

namespace {

// The splits a step from the best: a step more or less on one open bet,
// and a step moved from one to another.
std::vector<std::vector<int64_t>> besideSplit(const WholeStakesQuery& query, const std::vector<int64_t>& stakes)
{
    std::vector<std::vector<int64_t>> out;
    const Market& market = *query.market;
    auto moved = [&](size_t i, int sign, std::vector<int64_t>& split) {
        const Bet& bet = market.bets[i];
        const int64_t stake = split[i] + sign * (bet.stepCents > 0 ? bet.stepCents : query.stepCents);
        if (bet.setByUser() || stake < 0 || (bet.maxCents >= 0 && stake > bet.maxCents))
            return false;
        split[i] = stake;
        return true;
    };
    for (size_t i = 0; i < market.bets.size(); ++i)
        for (const int sign : {-1, 1}) {
            std::vector<int64_t> split = stakes;
            if (!moved(i, sign, split))
                continue;
            out.push_back(split);
            if (sign > 0)
                for (size_t j = 0; j < market.bets.size(); ++j) {
                    std::vector<int64_t> both = split;
                    if (j != i && moved(j, -1, both))
                        out.push_back(both);
                }
        }
    return out;
}

// Work the alternatives may take past the best: a few tens of
// milliseconds on the markets the hunts find hardest.
constexpr long kAlternativeNodes = 60'000;
constexpr long kAlternativeSplits = 200;
constexpr long kAlternativeValuations = 1'500;

WholeAlternatives alternativesFrom(const WholeStakesQuery& query, const WholeStakes& best, size_t count);

// The alternatives after a proven best, a stop answered as not complete.
WholeAlternatives alternativesOf(const WholeStakesQuery& query, const WholeStakes& best, size_t count)
{
    WholeAlternatives out;
    out.splits = {best};
    if (best.status != WholeSplitStatus::Found || best.proof != SearchProof::Proven || best.gaveUp || count <= 1)
        return out;
    const SearchScope scope(query.control);
    try {
        WholeStakesQuery inner = query;
        inner.onBestSoFar = nullptr;
        return alternativesFrom(inner, best, count);
    } catch (const SearchStopped&) {
        out.complete = false;
        out.stopped = true;
        return out;
    }
}

WholeAlternatives alternativesFrom(const WholeStakesQuery& query, const WholeStakes& best, size_t count)
{
    WholeAlternatives out;
    out.splits = {best};
    const Market& market = *query.market;
    if (auto alike = mergeAlikeBets(market, query.stepCents)) {
        WholeStakesQuery merged = query;
        merged.market = &alike->market;
        WholeStakes mergedBest = best;
        mergedBest.stakes = alike->mergedStakes(best.stakes);
        out = alternativesFrom(merged, mergedBest, count);
        for (WholeStakes& split : out.splits)
            split = givenBack(*alike, market, std::move(split));
        out.splits.front() = best;
        return out;
    }
    const MarketMethod method = methodFor(MarketQuestion::Alternatives, market);
    if (method == MarketMethod::BackOnly) {
        std::vector<WholeStakes> found = backRowAlternatives(query, *asBackRows(market), count);
        if (found.front().status == WholeSplitStatus::Found)
            out.splits = std::move(found);
        return out;
    }
    // The splits a step from the best are as good a start as any: where
    // count of them make a profit, the last of those is a floor that the
    // best count all reach.
    std::vector<std::vector<int64_t>> known = besideSplit(query, best.stakes);
    std::vector<Exact> levels{best.level};
    {
        Market split = market;
        for (const std::vector<int64_t>& stakes : known) {
            for (size_t i = 0; i < stakes.size(); ++i)
                split.bets[i].stakeCents = stakes[i];
            const MarketFigures figures = evaluateBets(split);
            if (figures.money <= query.investmentCents && figures.coversHold && isProfit(figures.level))
                levels.push_back(figures.level);
        }
    }
    known.push_back(best.stakes);
    std::sort(levels.begin(), levels.end(), [](const Exact& a, const Exact& b) { return a > b; });
    const bool floorKnown = levels.size() >= count;
    const double top = best.level.get_d();
    double below = 2.0 * static_cast<double>(query.stepCents);
    for (;;) {
        const double floor = floorKnown ? levels[count - 1].get_d() : top - below;
        std::optional<std::vector<WholeStakes>> paid;
        bool gaveUp = false;
        if (method == MarketMethod::Paid)
            paid = bestPaidStakes(query, count, floor, kAlternativeNodes, gaveUp);
        std::vector<WholeStakes> found;
        if (paid) {
            found = std::move(*paid);
            gaveUp = gaveUp || found.front().gaveUp;
        } else {
            Search search(query, count, floor);
            search.startFrom(known);
            search.limitWork(kAlternativeNodes, kAlternativeSplits, kAlternativeValuations);
            found = search.run();
            gaveUp = search.gaveUp();
            if (search.stopped())
                throw SearchStopped();
        }
        if (gaveUp || floorKnown || found.size() >= count || floor <= 0.5) {
            out.complete = !gaveUp;
            // The best stays first, as it was found.
            out.splits = {best};
            for (WholeStakes& split : found)
                if (split.status == WholeSplitStatus::Found && split.stakes != best.stakes && out.splits.size() < count)
                    out.splits.push_back(std::move(split));
            return out;
        }
        below *= 4;
    }
}

} // namespace

std::vector<WholeStakes> bestWholeAlternatives(const WholeStakesQuery& query, size_t count)
{
    if (query.market == nullptr || query.stepCents <= 0 || count == 0)
        throw CalcError(kInvalidOperation);
    checkMarket(*query.market);
    if (query.investmentCents > kMaxWholeInvestmentCents) {
        WholeStakes out;
        out.status = WholeSplitStatus::TooLarge;
        out.proof = SearchProof::NoProfit;
        return {out};
    }
    const WholeStakes best = bestWholeStakes(query);
    WholeAlternatives found = alternativesOf(query, best, count);
    if (!found.complete) {
        // Which are next cannot be told: the best alone, as it was found.
        return {best};
    }
    return found.splits;
}

WholeAlternatives wholeAlternativesAfter(const WholeStakesQuery& query, const WholeStakes& best, size_t count)
{
    if (query.market == nullptr || query.stepCents <= 0 || count == 0)
        throw CalcError(kInvalidOperation);
    checkMarket(*query.market);
    return alternativesOf(query, best, count);
}

} // namespace calc

namespace calc {

namespace {

WholeStakes leastStakesForTarget(const Market& market, const Exact& targetCents, int64_t stepCents,
    const SearchControl* control)
{
    // The most the best whole stakes guarantee never falls as the
    // investment grows, so the least investment that reaches the target is
    // found by halving; its best stakes then need all of it.
    // Where a search gives up, so does the target's: nothing is claimed
    // of a money it could not tell.
    bool gaveUp = false;
    auto reaches = [&](int64_t investment, WholeStakes& out) {
        out = bestWholeStakes({&market, investment, stepCents, control, {}});
        if (out.proof == SearchProof::Stopped && !out.gaveUp)
            throw SearchStopped();
        gaveUp = out.gaveUp;
        return !gaveUp && out.status == WholeSplitStatus::Found && out.level >= targetCents;
    };
    WholeStakes stopped;
    stopped.gaveUp = true;
    // Where the exact split would reach the target, a little above it, is
    // where whole stakes start to; then up by doubling. With nothing kept
    // and no maximum the exact split's level is proportional to the
    // investment, so below that point nothing reaches the target and the
    // halving starts there, a few steps wide, not from nothing. Rounding
    // to the nearest cent can pay more than that split, so not when paid.
    int64_t hi = 1;
    int64_t lo = 0; // lo does not reach, hi does
    bool proportional = !market.paidRounding;
    for (const Bet& bet : market.bets)
        proportional = proportional && !bet.setByUser() && bet.maxCents < 0;
    try {
        const Exact perDollar = exactSplitLevel(market, Exact(100) + evaluateBets(market).money) ;
        if (perDollar > 0) {
            const Exact guess = targetCents * 100 / perDollar;
            hi = std::max<int64_t>(1, static_cast<int64_t>(std::min(guess.get_d() * 1.001 + 100, 1e12)));
            if (proportional && guess.get_d() < 1e12) {
                mpz_class below;
                mpz_cdiv_q(below.get_mpz_t(), guess.get_num_mpz_t(), guess.get_den_mpz_t());
                lo = std::max<int64_t>(0, std::min(below.get_si() - 1, kMaxWholeInvestmentCents));
                hi = std::min(hi, lo + 64 * static_cast<int64_t>(market.bets.size()) * stepCents);
            }
        }
    } catch (const CalcError&) {
    }
    if (!proportional) {
        // Otherwise no whole split reaches the target below the least
        // investment whose bound (the most any stakes guarantee, raised by
        // what paid rounding may add) does, and the bound grows with the
        // investment: that least investment is found by halving over the
        // bound, far cheaper than over whole splits.
        Exact rounding = 0;
        if (market.paidRounding)
            for (const Bet& bet : market.bets)
                rounding += Exact((bet.roundNearest ? 1 : 0) + (sgn(bet.commPercent) != 0 ? 1 : 0), 2) * bet.rate;
        auto shortOf = [&](int64_t investment) {
            try {
                const std::optional<Exact> most = mostGuaranteed(market, Exact(investment));
                return most && *most + rounding < targetCents;
            } catch (const CalcError&) {
                return true; // the kept stakes alone need more
            }
        };
        int64_t a = lo, b = kMaxWholeInvestmentCents;
        if (!shortOf(b) && shortOf(a)) {
            while (b - a > 1) {
                const int64_t mid = a + (b - a) / 2;
                (shortOf(mid) ? a : b) = mid;
            }
            lo = a;
            hi = std::min(b + 64 * static_cast<int64_t>(market.bets.size()) * stepCents, kMaxWholeInvestmentCents);
        }
    }
    WholeStakes best;
    for (;;) {
        hi = std::min(hi, kMaxWholeInvestmentCents);
        if (reaches(hi, best))
            break;
        if (gaveUp)
            return stopped;
        if (hi == kMaxWholeInvestmentCents)
            return {};
        const int64_t gap = std::max<int64_t>(hi - lo, 1);
        lo = hi;
        hi += 2 * gap;
    }
    WholeStakes trial;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (reaches(mid, trial)) {
            hi = mid;
            best = trial;
        } else if (gaveUp) {
            return stopped;
        } else {
            lo = mid;
        }
    }
    // Every split needing more than hi - 1 cents and at most hi fits an
    // investment of hi, and the best of them may not be the least. Where a
    // rate or a lay's liability makes money in fractions of a cent, every
    // bet's figures times the denominator of those fractions are whole
    // again, and the same halving in those units finds the least money.
    mpz_class units = 1;
    for (const Bet& bet : market.bets)
        if (!bet.isFree())
            mpz_lcm(units.get_mpz_t(), units.get_mpz_t(), Exact(moneyPerUnit(bet)).get_den_mpz_t());
    if (units == 1 || hi < 1 || units > 1'000'000 || Exact(hi) * units > kMaxWholeInvestmentCents)
        return best;
    Market finer = market;
    for (Bet& bet : finer.bets)
        bet.rate *= Exact(units);
    const int64_t by = units.get_si();
    int64_t fineLo = (hi - 1) * by, fineHi = hi * by;
    WholeStakes fine;
    while (fineHi - fineLo > 1) {
        const int64_t mid = fineLo + (fineHi - fineLo) / 2;
        fine = bestWholeStakes({&finer, mid, stepCents, control, {}});
        if (fine.proof == SearchProof::Stopped && !fine.gaveUp)
            throw SearchStopped();
        if (fine.gaveUp)
            return best;
        if (fine.status == WholeSplitStatus::Found && fine.level >= targetCents * units) {
            fineHi = mid;
            best = fine;
            best.money /= units;
            best.guaranteed /= units;
            best.level /= units;
        } else {
            fineLo = mid;
        }
    }
    return best;
}

} // namespace

WholeStakes stakesForTarget(const Market& market, const Exact& targetCents, int64_t stepCents, const SearchControl* control)
{
    if (!(targetCents > 0))
        throw CalcError("The target profit must be above 0");
    try {
        WholeStakes out = leastStakesForTarget(market, targetCents, stepCents, control);
        out.proof = out.gaveUp ? SearchProof::Stopped
            : out.status == WholeSplitStatus::Found ? SearchProof::Proven
                                                    : SearchProof::NoProfit;
        out.mostBelowBest.reset();
        return out;
    } catch (const SearchStopped&) {
        WholeStakes stopped;
        stopped.proof = SearchProof::Stopped;
        return stopped;
    }
}

} // namespace calc
