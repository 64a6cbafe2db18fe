// Whole stakes of a market paid as bookmakers round. A bet's paid figure
// where an outcome happens is a part paid as staked (a lost stake, a
// liability), linear in its steps x, and winnings x G rounded to the cent
// less commission rounded to the nearest. Times a common denominator all
// of it is integers, so a split is valued in nanoseconds rather than
// through rationals. The paid figure is never above the linear one,
// x G (1 - c) and the rest, by more than half a cent for winnings rounded
// to the nearest and half a cent for commission: the splits that can be
// best are the integer points of the linear polytope lifted by that much
// (enumeratePoints around the relaxation's optimum), each valued as paid.
#include "paid_stakes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "level_lattice.h"
#include "lp.h"
#include "payoffs.h"

namespace calc {

namespace {

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// Below this many bits the sums and products of the valuation stay far
// inside 64 and 128 bits.
constexpr size_t kSmallBits = 40;

bool small(const mpz_class& z) { return mpz_sizeinbase(z.get_mpz_t(), 2) <= kSmallBits; }
// Sums of figures times the denominator.
bool fits(const mpz_class& z) { return mpz_sizeinbase(z.get_mpz_t(), 2) <= 62; }

Exact toExact(Wide v)
{
    const bool negative = v < 0;
    const UWide u = negative ? static_cast<UWide>(-(v + 1)) + 1 : static_cast<UWide>(v);
    mpz_class high(static_cast<unsigned long>(u >> 64)), low(static_cast<unsigned long>(u));
    mpz_class z = (high << 64) + low;
    return Exact(negative ? mpz_class(-z) : z);
}

// Winnings of x steps before rounding: x num / den cents.
struct Gross {
    int64_t num = 0;
    int64_t den = 1;
    bool operator==(const Gross& o) const { return num == o.num && den == o.den; }
};

struct OpenBet {
    size_t bet = 0;
    int64_t step = 0;
    int64_t most = 0;            // steps within the bookmaker's limit and the money
    Wide money = 0;              // per step, scaled
    Wide rate = 0;               // scaled
    std::vector<Wide> asStaked;  // per outcome, per step, scaled
    std::vector<Gross> grosses;  // the distinct winnings per step
    std::vector<int> grossOf;    // per outcome: into grosses, -1 for none
    bool nearest = false;
    int64_t commNum = 0, commDen = 1; // the commission's share
    std::vector<double> gain;    // per outcome, per step, linear, cents
    std::vector<Exact> linear;   // the same exactly
    mpz_class period = 1;        // steps whose winnings and commission are whole cents
    std::vector<Exact> up, down; // per outcome: paid less linear lies within, cents
    double moneyD = 0;
};

struct Found {
    Wide level = 0, money = 0;
    std::vector<Wide> sorted; // the profits from the smallest up
    std::vector<int64_t> stakes;
};

class PaidSearch {
public:
    PaidSearch(const WholeStakesQuery& q, size_t count, double floorCents)
        : q_(q), market_(*q.market), count_(count), minimum_(std::max(0.5, floorCents)), floorD_(minimum_)
    {
    }

    // At most this many nodes of the lattice; past them the search stops
    // with what it found and says so.
    void limitWork(long nodes)
    {
        mostNodes_ = nodes;
        limited_ = true;
    }
    bool gaveUp() const { return gaveUp_; }

    std::optional<std::vector<WholeStakes>> run()
    {
        Market kept = market_;
        stakes_.resize(market_.bets.size());
        std::vector<size_t> open;
        for (size_t i = 0; i < market_.bets.size(); ++i) {
            stakes_[i] = market_.bets[i].stakeCents;
            if (market_.bets[i].setByUser())
                continue;
            kept.bets[i].stakeCents = stakes_[i] = 0;
            if (count_ > 1 || !outdone(i))
                open.push_back(i);
        }
        const MarketFigures base = evaluateBets(kept);
        if (base.money > q_.investmentCents) {
            WholeStakes out;
            out.status = WholeSplitStatus::KeptOverInvestment;
            return std::vector<WholeStakes>{out};
        }
        if (!setUp(open, base))
            return std::nullopt;
        x_.assign(open_.size(), 0);
        if (open_.empty()) {
            consider(x_);
            return finish();
        }
        return search();
    }

private:
    // A bet another open bet on its outcome does better with the same
    // money a step, or as well from a later row, where both are paid
    // exactly or rounded down with no commission: its steps moved there
    // keep every profit and the money, so the best split stakes nothing
    // on it.
    static bool sameBet(const Bet& a, const Bet& b)
    {
        if (a.side != b.side || a.kind != b.kind || a.outcome != b.outcome || a.price != b.price || a.commPercent != b.commPercent
            || a.rate != b.rate || a.stepCents != b.stepCents || a.maxCents != b.maxCents || a.roundNearest != b.roundNearest
            || a.settlements.size() != b.settlements.size())
            return false;
        for (size_t o = 0; o < a.settlements.size(); ++o)
            if (a.settlements[o].won != b.settlements[o].won || a.settlements[o].lost != b.settlements[o].lost)
                return false;
        return true;
    }

    bool outdone(size_t i) const
    {
        const Bet& bet = market_.bets[i];
        auto plain = [&](const Bet& b) {
            return b.kind == BetKind::Money && b.settlements.empty() && b.maxCents < 0 && sgn(b.commPercent) == 0
                && (b.side == BetSide::Lay || !b.roundNearest);
        };
        if (!plain(bet))
            return false;
        for (size_t j = 0; j < market_.bets.size(); ++j) {
            const Bet& other = market_.bets[j];
            if (j == i || other.setByUser() || !plain(other) || other.outcome != bet.outcome || other.side != bet.side
                || other.rate != bet.rate || stepOf(j) != stepOf(i))
                continue;
            if (bet.side == BetSide::Lay) {
                // Less liability for the same stake won.
                if (other.price < bet.price || (other.price == bet.price && j > i))
                    return true;
                continue;
            }
            // Rounded down, the other pays at least a cent more on each step.
            const Exact more = (other.price - bet.price) * stepOf(i);
            if (sgn(more) >= 0 && (j > i || more >= 1))
                return true;
        }
        return false;
    }

    int64_t stepOf(size_t bet) const
    {
        const int64_t own = market_.bets[bet].stepCents;
        return own > 0 ? own : q_.stepCents;
    }

    bool setUp(const std::vector<size_t>& open, const MarketFigures& base)
    {
        const size_t outcomes = static_cast<size_t>(market_.outcomeCount);
        struct Raw {
            std::vector<Exact> asStaked, gross;
            Exact money, comm;
        };
        std::vector<Raw> raw(open.size());
        mpz_class d = 1;
        auto take = [&](const Exact& x) { mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), x.get_den_mpz_t()); };
        for (const Exact& p : base.profits)
            take(p);
        take(base.money);
        // A bet's part paid as staked (in the base currency) and its
        // winnings before rounding (in its own), per step where outcome o
        // happens.
        auto parts = [&](size_t i, int o, Exact& asStaked, Exact& gross) {
            const Bet& bet = market_.bets[i];
            const Exact h = stepOf(i);
            const PayoffParts unit = payoffPartsPerUnit(bet, bet.settlementIn(o));
            asStaked = h * unit.asStaked * bet.rate;
            gross = h * unit.winnings;
        };
        // Every bet the search may stake, open or not, so that any split
        // of them is valued in the same integers.
        for (size_t i = 0; i < market_.bets.size(); ++i) {
            if (market_.bets[i].setByUser())
                continue;
            Exact asStaked, gross;
            for (size_t o = 0; o < outcomes; ++o) {
                parts(i, static_cast<int>(o), asStaked, gross);
                take(asStaked);
            }
            take(market_.bets[i].rate);
            take(moneyPerUnit(market_.bets[i]) * stepOf(i));
        }
        for (size_t k = 0; k < open.size(); ++k) {
            const Bet& bet = market_.bets[open[k]];
            Raw& r = raw[k];
            r.asStaked.resize(outcomes);
            r.gross.resize(outcomes);
            for (size_t o = 0; o < outcomes; ++o)
                parts(open[k], static_cast<int>(o), r.asStaked[o], r.gross[o]);
            r.money = moneyPerUnit(bet) * stepOf(open[k]);
            r.comm = bet.commPercent / 100;
        }
        if (!small(d))
            return false;
        d_ = d;
        const Exact by(d);
        auto scaled = [&](const Exact& x, Wide& out) {
            const Exact s = x * by;
            if (!fits(s.get_num()))
                return false;
            out = s.get_num().get_si();
            return true;
        };
        base_.resize(outcomes);
        baseD_.resize(outcomes);
        for (size_t o = 0; o < outcomes; ++o) {
            if (!scaled(base.profits[o], base_[o]))
                return false;
            baseD_[o] = base.profits[o].get_d();
        }
        Wide baseMoney = 0;
        if (!scaled(base.money, baseMoney) || !scaled(Exact(q_.investmentCents), investment_))
            return false;
        room_ = investment_ - baseMoney;
        roomD_ = Exact(Exact(q_.investmentCents) - base.money).get_d();
        baseMoney_ = baseMoney;
        lift_.assign(outcomes, 0);
        for (size_t k = 0; k < open.size(); ++k) {
            const Bet& bet = market_.bets[open[k]];
            const Raw& r = raw[k];
            OpenBet b;
            b.bet = open[k];
            b.step = stepOf(open[k]);
            b.nearest = bet.roundNearest;
            if (!scaled(r.money, b.money) || b.money <= 0 || !scaled(bet.rate, b.rate) || b.rate > (Wide(1) << kSmallBits))
                return false;
            if (!small(r.comm.get_num()) || !small(r.comm.get_den()))
                return false;
            b.commNum = r.comm.get_num().get_si();
            b.commDen = r.comm.get_den().get_si();
            Wide most = room_ / b.money;
            if (bet.maxCents >= 0)
                most = std::min<Wide>(most, bet.maxCents / b.step);
            if (most > (Wide(1) << kSmallBits))
                return false;
            b.most = static_cast<int64_t>(most);
            b.moneyD = r.money.get_d();
            const Exact keep = 1 - r.comm;
            for (size_t o = 0; o < outcomes; ++o) {
                Wide asStaked = 0;
                if (!scaled(r.asStaked[o], asStaked))
                    return false;
                b.asStaked.push_back(asStaked);
                b.linear.push_back(netPerUnitIn(bet, static_cast<int>(o)) * b.step);
                b.gain.push_back(b.linear.back().get_d());
                if (sgn(r.gross[o]) == 0) {
                    b.up.push_back(0);
                    b.down.push_back(0);
                    b.grossOf.push_back(-1);
                    continue;
                }
                if (!small(r.gross[o].get_num()) || !small(r.gross[o].get_den()))
                    return false;
                const Gross g{r.gross[o].get_num().get_si(), r.gross[o].get_den().get_si()};
                auto at = std::find(b.grosses.begin(), b.grosses.end(), g);
                if (at == b.grosses.end())
                    at = b.grosses.insert(b.grosses.end(), g);
                b.grossOf.push_back(static_cast<int>(at - b.grosses.begin()));
                const Exact comm = r.gross[o] * r.comm;
                mpz_lcm(b.period.get_mpz_t(), b.period.get_mpz_t(), r.gross[o].get_den_mpz_t());
                mpz_lcm(b.period.get_mpz_t(), b.period.get_mpz_t(), comm.get_den_mpz_t());
                // How far rounding may take the figure from the linear one:
                // winnings short of a cent down or half a cent either way to
                // the nearest, unless they come whole; commission half a cent
                // either way, unless winnings and commission come whole.
                const bool whole = r.gross[o].get_den() == 1;
                const bool commWhole = b.commNum == 0 || (whole && comm.get_den() == 1);
                Exact up = commWhole ? Exact(0) : Exact(1, 2), down = -up;
                if (!whole) {
                    up += bet.roundNearest ? keep / 2 : Exact(0);
                    down -= bet.roundNearest ? keep / 2 : keep;
                }
                b.up.push_back(up * bet.rate);
                b.down.push_back(down * bet.rate);

            }
            open_.push_back(std::move(b));
        }
        for (const OpenBet& b : open_)
            won_.emplace_back(b.grosses.size());
        profits_.resize(outcomes);
        for (size_t o = 0; o < outcomes; ++o)
            covered_.push_back(market_.isCovered(static_cast<int>(o)));
        double scale = static_cast<double>(q_.investmentCents) + 1;
        for (size_t o = 0; o < outcomes; ++o) {
            double rate = 0;
            for (const OpenBet& b : open_)
                rate = std::max(rate, std::fabs(b.gain[o]) / b.moneyD);
            for (const OpenBet& b : open_)
                scale += b.up[o].get_d();
            scale += std::fabs(baseD_[o]) + roomD_ * rate;
        }
        eps_ = 1e-11 * scale;
        lpEps_ = 1e-9 * scale + 1e-6;
        return true;
    }

    // Winnings of x steps as paid, in cents of the bet's currency.
    static Wide paidWinnings(const OpenBet& b, const Gross& g, int64_t x)
    {
        const Wide w = paidWinningsCents<Wide>(static_cast<Wide>(x) * g.num, g.den, b.nearest);
        if (b.commNum == 0)
            return w;
        if (w < (Wide(1) << 40) && b.commNum < (int64_t(1) << 20)) // 64-bit division is far quicker
            return lessCommission<int64_t>(static_cast<int64_t>(w), b.commNum, b.commDen);
        return lessCommission<Wide>(w, b.commNum, b.commDen);
    }

    // The split's money and profits as paid; false as soon as the money
    // is over, a cover fails or a profit falls below the bar.
    bool value(const std::vector<int64_t>& x, Wide& money, bool barred, const Wide& bar)
    {
        money = baseMoney_;
        for (size_t k = 0; k < open_.size(); ++k)
            money += open_[k].money * x[k];
        if (money > investment_)
            return false;
        for (size_t k = 0; k < open_.size(); ++k)
            for (size_t g = 0; g < open_[k].grosses.size(); ++g)
                won_[k][g] = x[k] == 0 ? 0 : open_[k].rate * paidWinnings(open_[k], open_[k].grosses[g], x[k]);
        // From the outcome that failed last: it most often fails again.
        const size_t outcomes = profits_.size();
        for (size_t t = 0; t < outcomes; ++t) {
            const size_t o = (failed_ + t) % outcomes;
            Wide p = base_[o];
            for (size_t k = 0; k < open_.size(); ++k) {
                const OpenBet& b = open_[k];
                p += b.asStaked[o] * x[k];
                if (b.grossOf[o] >= 0)
                    p += won_[k][static_cast<size_t>(b.grossOf[o])];
            }
            profits_[o] = p;
            if (covered_[o] ? p < 0 : barred && p < bar) {
                failed_ = o;
                return false;
            }
        }
        return true;
    }

    // In bestWholeStakes' order: whether this split comes before f.
    bool beats(const Wide& level, const Wide& money, const std::vector<Wide>& sorted, const std::vector<int64_t>& stakes,
        const Found& f) const
    {
        if (level != f.level)
            return level > f.level;
        if (money != f.money)
            return money < f.money;
        for (size_t o = 0; o < sorted.size(); ++o)
            if (sorted[o] != f.sorted[o])
                return sorted[o] > f.sorted[o];
        for (size_t i = 0; i < stakes.size(); ++i)
            if (stakes[i] != f.stakes[i])
                return stakes[i] < f.stakes[i];
        return false;
    }

    void consider(const std::vector<int64_t>& x)
    {
        Wide money = 0;
        const bool full = top_.size() == count_;
        if (!value(x, money, full, full ? top_.back().level : Wide(0)))
            return;
        Wide level = 0;
        bool first = true;
        for (size_t o = 0; o < profits_.size(); ++o) {
            if (covered_[o]) {
                if (profits_[o] < 0)
                    return;
            } else if (first || profits_[o] < level) {
                level = profits_[o];
                first = false;
            }
        }
        if (first || 2 * level < static_cast<Wide>(d_.get_si()) || static_cast<double>(level) / d_.get_d() < minimum_)
            return;
        if (top_.size() == count_ && (level < top_.back().level || (level == top_.back().level && money > top_.back().money)))
            return;
        // Long runs of splits tie on level and money: they are ranked in
        // buffers kept from one to the next, copied only when they rank.
        sortedScratch_ = profits_;
        std::sort(sortedScratch_.begin(), sortedScratch_.end());
        stakesScratch_ = stakes_;
        for (size_t k = 0; k < open_.size(); ++k)
            stakesScratch_[open_[k].bet] = x[k] * open_[k].step;
        if (top_.size() == count_ && !beats(level, money, sortedScratch_, stakesScratch_, top_.back()))
            return;
        offer(level, money, sortedScratch_, stakesScratch_);
    }

    void offer(const Wide& level, const Wide& money, std::vector<Wide> sorted, std::vector<int64_t> stakes)
    {
        // In order, best first; a split found twice is kept once.
        size_t at = 0;
        while (at < top_.size() && !beats(level, money, sorted, stakes, top_[at])) {
            if (top_[at].stakes == stakes)
                return;
            ++at;
        }
        if (at >= count_)
            return;
        for (size_t j = at; j < top_.size(); ++j)
            if (top_[j].stakes == stakes) {
                top_.erase(top_.begin() + static_cast<long>(j));
                break;
            }
        top_.insert(top_.begin() + static_cast<long>(at), Found{level, money, std::move(sorted), std::move(stakes)});
        if (top_.size() > count_)
            top_.pop_back();
        if (top_.size() == count_) {
            floorD_ = std::max(minimum_, static_cast<double>(top_.back().level) / d_.get_d());
            lastMoneyD_ = static_cast<double>(top_.back().money) / d_.get_d();
        }
    }

    // A bet another open bet does better than in every outcome, step for
    // step, by more than rounding can take back, for no more money a step:
    // past some steps, moving them there raises a profit and lowers none,
    // so the best split has no more than those on it.
    void boundOutweighed()
    {
        for (size_t i = 0; i < open_.size(); ++i)
            for (size_t j = 0; j < open_.size(); ++j) {
                if (j == i || market_.bets[open_[j].bet].maxCents >= 0)
                    continue;
                boundAlike(i, j);
                if (open_[j].money > open_[i].money)
                    continue;
                bool ok = true, strict = open_[j].money < open_[i].money;
                Exact most = 0;
                for (size_t o = 0; o < profits_.size() && ok; ++o) {
                    const Exact gain = open_[j].linear[o] - open_[i].linear[o];
                    const Exact lost = open_[j].up[o] - open_[j].down[o] + open_[i].up[o];
                    if (sgn(lost) == 0) {
                        ok = sgn(gain) >= 0;
                        strict = strict || sgn(gain) > 0;
                    } else if (sgn(gain) <= 0) {
                        ok = false;
                    } else {
                        const Exact q = lost / gain;
                        mpz_class steps;
                        mpz_fdiv_q(steps.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
                        most = std::max(most, Exact(steps));
                        strict = true;
                    }
                }
                if (ok && strict && most < open_[i].most)
                    open_[i].most = most.get_num().get_si();
            }
    }

    // Bets alike but for their size, v steps of i doing what u steps of j
    // do for the same money: t v steps of i moved to t u of j, whole
    // periods of each, keep every figure as paid, and the split with less
    // on the earlier row comes first.
    void boundAlike(size_t i, size_t j)
    {
        if (open_[j].bet < open_[i].bet)
            return;
        const Exact ratio = toExact(open_[i].money) / toExact(open_[j].money); // u / v
        for (size_t o = 0; o < profits_.size(); ++o)
            if (open_[i].linear[o] != open_[j].linear[o] * ratio)
                return;
        const mpz_class u = ratio.get_num(), v = ratio.get_den();
        mpz_class gi, gj, t;
        mpz_gcd(gi.get_mpz_t(), open_[i].period.get_mpz_t(), v.get_mpz_t());
        mpz_gcd(gj.get_mpz_t(), open_[j].period.get_mpz_t(), u.get_mpz_t());
        const mpz_class ti = open_[i].period / gi, tj = open_[j].period / gj;
        mpz_lcm(t.get_mpz_t(), ti.get_mpz_t(), tj.get_mpz_t());
        const mpz_class most = t * v - 1;
        if (most < open_[i].most)
            open_[i].most = most.get_si();
    }

    std::optional<std::vector<WholeStakes>> search()
    {
        double top = 0;
        if (count_ > 1)
            return searchWays(false, top) ? finish() : std::nullopt;
        boundOutweighed();
        // A back and a lay that together make nothing or less anywhere,
        // a period of steps of each at a time, whose rounding it leaves
        // whole: fewer of both is as good for less money, so the best
        // split has less than a period on one of them. Each way is
        // searched on its own.
        std::vector<std::pair<size_t, size_t>> wasteful;
        std::vector<int64_t> periods;
        for (size_t a = 0; a < open_.size(); ++a)
            for (size_t b = a + 1; b < open_.size(); ++b) {
                bool nothing = true;
                for (size_t o = 0; o < profits_.size() && nothing; ++o)
                    nothing = sgn(open_[a].linear[o] + open_[b].linear[o]) <= 0;
                mpz_class period;
                mpz_lcm(period.get_mpz_t(), open_[a].period.get_mpz_t(), open_[b].period.get_mpz_t());
                if (nothing && wasteful.size() < 4 && period <= std::min(open_[a].most, open_[b].most)) {
                    wasteful.emplace_back(a, b);
                    periods.push_back(period.get_si());
                }
            }
        std::vector<int64_t> most;
        for (const OpenBet& b : open_)
            most.push_back(b.most);
        auto runWay = [&](unsigned way, bool relaxOnly, double& top) {
            for (size_t w = 0; w < wasteful.size(); ++w) {
                const size_t k = (way >> w) & 1 ? wasteful[w].second : wasteful[w].first;
                open_[k].most = std::min(open_[k].most, periods[w] - 1);
            }
            const bool ok = searchWays(relaxOnly, top);
            for (size_t k = 0; k < open_.size(); ++k)
                open_[k].most = most[k];
            return ok;
        };
        // The ways whose relaxation reaches highest first: the floor they
        // leave cuts the others short.
        std::vector<std::pair<double, unsigned>> ways;
        for (unsigned way = 0; way < (1u << wasteful.size()); ++way) {
            double top = 0;
            if (!runWay(way, true, top))
                return std::nullopt;
            ways.emplace_back(top, way);
        }
        std::sort(ways.begin(), ways.end(), std::greater<>());
        for (const auto& [top, way] : ways) {
            double ignored = 0;
            if (top >= floorD_ && !runWay(way, false, ignored))
                return std::nullopt;
        }
        return finish();
    }

    // With relaxOnly, the relaxation's top and the split it rounds down
    // to; otherwise the search of every split that can come first.
    bool searchWays(bool relaxOnly, double& relaxedTop)
    {
        const int n = static_cast<int>(open_.size());
        const size_t outcomes = profits_.size();
        lift_.assign(outcomes, 0);
        for (const OpenBet& b : open_)
            for (size_t o = 0; o < outcomes && b.most > 0; ++o)
                lift_[o] += b.up[o].get_d();
        // The relaxation: steps in fractions, every figure lifted by what
        // rounding may add; its optimum bounds every split's level.
        lp::Programme p(static_cast<int>(outcomes) + 1, n + 1);
        for (int k = 0; k < n; ++k)
            p.boundColumn(k, 0, static_cast<double>(open_[static_cast<size_t>(k)].most));
        p.boundColumn(n, -lp::kNoBound, lp::kNoBound);
        std::vector<lp::Entry> entries;
        for (size_t o = 0; o < outcomes; ++o) {
            const int row = static_cast<int>(o);
            p.boundRow(row, -(baseD_[o] + lift_[o]), lp::kNoBound);
            for (int k = 0; k < n; ++k)
                entries.push_back({row, k, open_[static_cast<size_t>(k)].gain[o]});
            if (!market_.isCovered(static_cast<int>(o)))
                entries.push_back({row, n, -1});
        }
        const int moneyRow = static_cast<int>(outcomes);
        p.boundRow(moneyRow, -lp::kNoBound, roomD_);
        for (int k = 0; k < n; ++k)
            entries.push_back({moneyRow, k, open_[static_cast<size_t>(k)].moneyD});
        p.setMatrix(entries);
        p.setCost(n, 1);
        p.setGoal(lp::Goal::Maximise);
        if (p.solve(lp::Effort::Answer) != lp::Outcome::Optimal)
            return false;
        const double top = p.objective() + lpEps_;
        std::vector<int64_t> origin(open_.size());
        for (size_t k = 0; k < open_.size(); ++k) {
            const double x = std::clamp(std::round(p.value(static_cast<int>(k))), 0.0,
                static_cast<double>(open_[k].most));
            origin[k] = static_cast<int64_t>(x);
        }
        // First the optimum in whole steps, rounded down, so that the
        // floor starts near the best.
        for (size_t k = 0; k < open_.size(); ++k)
            x_[k] = std::min(origin[k], static_cast<int64_t>(std::floor(p.value(static_cast<int>(k)))));
        consider(x_);
        relaxedTop = top;
        if (relaxOnly)
            return true;

        // Rows in the offsets from the origin.
        LatticePolytope poly;
        poly.vars = n;
        poly.mostNodes = mostNodes_;
        std::vector<double> at(outcomes);
        double spent = 0;
        for (size_t o = 0; o < outcomes; ++o) {
            at[o] = baseD_[o] + lift_[o];
            for (size_t k = 0; k < open_.size(); ++k)
                at[o] += open_[k].gain[o] * static_cast<double>(origin[k]);
        }
        for (size_t k = 0; k < open_.size(); ++k)
            spent += open_[k].moneyD * static_cast<double>(origin[k]);
        for (size_t o = 0; o < outcomes; ++o) {
            std::vector<double> row(open_.size());
            for (size_t k = 0; k < open_.size(); ++k)
                row[k] = -open_[k].gain[o];
            poly.rows.push_back(row);
            poly.rhs.push_back(at[o] + eps_);
            poly.perFloor.push_back(market_.isCovered(static_cast<int>(o)) ? 0 : -1);
        }
        {
            std::vector<double> row;
            for (const OpenBet& b : open_)
                row.push_back(b.moneyD);
            poly.rows.push_back(row);
            poly.rhs.push_back(roomD_ - spent + eps_);
            poly.perFloor.push_back(0);
        }
        for (size_t k = 0; k < open_.size(); ++k) {
            std::vector<double> row(open_.size(), 0);
            row[k] = -1;
            poly.rows.push_back(row);
            poly.rhs.push_back(static_cast<double>(origin[k]));
            poly.perFloor.push_back(0);
            poly.lowest.push_back(-static_cast<double>(origin[k]));
            row[k] = 1;
            poly.rows.push_back(row);
            poly.rhs.push_back(static_cast<double>(open_[k].most - origin[k]));
            poly.perFloor.push_back(0);
        }
        // Of two bets the same in every field, swapping their stakes
        // changes no figure and the split with less on the earlier comes
        // first: the best has no more on the earlier than on the later.
        for (size_t k = 0; k < open_.size() && count_ == 1; ++k)
            for (size_t l = 0; l < open_.size(); ++l) {
                const OpenBet& a = open_[k];
                const OpenBet& b = open_[l];
                if (a.bet >= b.bet || a.most != b.most || !sameBet(market_.bets[a.bet], market_.bets[b.bet]))
                    continue;
                std::vector<double> row(open_.size(), 0);
                row[k] = 1;
                row[l] = -1;
                poly.rows.push_back(row);
                poly.rhs.push_back(static_cast<double>(origin[l] - origin[k]));
                poly.perFloor.push_back(0);
            }
        auto place = [&](const std::vector<int64_t>& d) {
            for (size_t k = 0; k < open_.size(); ++k) {
                x_[k] = origin[k] + d[k];
                if (x_[k] < 0 || x_[k] > open_[k].most)
                    return false;
            }
            return true;
        };
        // The most the split's level can be as paid.
        const auto score = [&](const std::vector<int64_t>& d) -> double {
            if (!place(d))
                return -HUGE_VAL;
            double level = HUGE_VAL;
            for (size_t o = 0; o < outcomes; ++o) {
                double v = at[o];
                for (size_t k = 0; k < open_.size(); ++k)
                    v += open_[k].gain[o] * static_cast<double>(d[k]);
                if (covered_[o]) {
                    if (v < -eps_)
                        return -HUGE_VAL;
                } else {
                    level = std::min(level, v);
                }
            }
            // One that can at most tie with the last of the best loses to
            // it when it needs more money.
            if (top_.size() == count_ && level + eps_ < floorD_ + 1 / d_.get_d()) {
                double money = spent;
                for (size_t k = 0; k < open_.size(); ++k)
                    money += open_[k].moneyD * static_cast<double>(d[k]);
                if (money - eps_ > lastMoneyD_)
                    return -HUGE_VAL;
            }
            return level;
        };
        const auto visit = [&](const std::vector<int64_t>& d) -> double {
            if (place(d))
                consider(x_);
            return floorD_;
        };
        for (double delta = std::max(1.0, 1e-2 * static_cast<double>(q_.stepCents)) + 2 * lpEps_;; delta *= 1.5) {
            const double known = floorD_;
            const double floor = std::max(top - delta, known);
            if (floor > top)
                return true; // none reaches the floor even in fractions
            if (!enumeratePoints(poly, floor, eps_, score, visit)) {
                if (!limited_)
                    return false;
                gaveUp_ = true;
                return true;
            }
            if (floor <= known || (top_.size() == count_ && floorD_ >= floor))
                return true;
        }
    }

    std::optional<std::vector<WholeStakes>> finish() const
    {
        if (top_.empty())
            return std::vector<WholeStakes>{WholeStakes{}};
        std::vector<WholeStakes> out;
        Market split = market_;
        const Exact by(d_);
        for (const Found& f : top_) {
            for (size_t i = 0; i < f.stakes.size(); ++i)
                split.bets[i].stakeCents = f.stakes[i];
            const MarketFigures figures = evaluateBets(split);
            // The integers must agree with the rationals; where they do not,
            // the caller's search is trusted instead.
            if (figures.level * by != toExact(f.level) || figures.money * by != toExact(f.money))
                return std::nullopt;
            WholeStakes w;
            w.status = WholeSplitStatus::Found;
            w.stakes = f.stakes;
            w.money = figures.money;
            w.guaranteed = figures.guaranteed;
            w.level = figures.level;
            out.push_back(std::move(w));
        }
        return out;
    }

    const WholeStakesQuery& q_;
    const Market& market_;
    const size_t count_;
    const double minimum_;
    double floorD_;               // to beat: the last of the best when count_ are found
    double lastMoneyD_ = 0;       // the money of that one
    std::vector<OpenBet> open_;
    std::vector<int64_t> stakes_; // kept bets' stakes, 0 for the rest
    mpz_class d_ = 1;             // the common denominator
    std::vector<Wide> base_;      // the kept bets' profits, scaled
    std::vector<double> baseD_;   // in cents
    std::vector<double> lift_;    // per outcome, the most rounding may add, cents
    Wide baseMoney_ = 0, investment_ = 0, room_ = 0;
    double roomD_ = 0;
    double eps_ = 0, lpEps_ = 0;
    std::vector<int64_t> x_;
    std::vector<std::vector<Wide>> won_; // per open bet and winnings, as paid
    std::vector<Wide> profits_;
    std::vector<Wide> sortedScratch_;
    std::vector<int64_t> stakesScratch_;
    std::vector<bool> covered_;
    size_t failed_ = 0;
    std::vector<Found> top_;
    long mostNodes_ = 1'500'000;
    bool limited_ = false;
    bool gaveUp_ = false;
};

} // namespace

std::optional<std::vector<WholeStakes>> bestPaidStakes(const WholeStakesQuery& query, size_t count, double floorCents)
{
    return PaidSearch(query, count, floorCents).run();
}

std::optional<std::vector<WholeStakes>> bestPaidStakes(
    const WholeStakesQuery& query, size_t count, double floorCents, long mostNodes, bool& gaveUp)
{
    PaidSearch search(query, count, floorCents);
    search.limitWork(mostNodes);
    std::optional<std::vector<WholeStakes>> found = search.run();
    gaveUp = search.gaveUp();
    return found;
}

} // namespace calc
