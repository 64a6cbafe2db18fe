#include "best_bet_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <queue>

#include "calc_error.h"
#include "odds.h"
#include "search_grid.h"

namespace calc {

using namespace detail;

namespace {

struct BestBetSetup {
    double step;
    double e1, e2;
    double S1, U1;
    InnerGrid y{0, 0, 1};
    bool checkedDivision; // the literal scan faults on a zero total
};

struct BetPoint {
    double f1, f2;
    double diff; // |F1 - F2|
    bool valid;  // both fractions positive
};

BetPoint betPoint(const BestBetSetup& b, double x, double R1, double y)
{
    const double R2 = b.e2 * y;
    const double T = x + y;
    const double P1 = R1 - T;
    const double P2 = R2 - T;
    const double F1 = b.checkedDivision ? checkedDiv(P1, T) : P1 / T;
    const double F2 = b.checkedDivision ? checkedDiv(P2, T) : P2 / T;
    const double d = F1 - F2;
    return {F1, F2, d >= 0 ? d : -d, F1 > 0 && F2 > 0};
}

std::optional<SearchStatus> setUpBestBet(const BestBetQuery& q, BestBetSetup& b)
{
    requireWholeStep(q.step);
    requireCommissionBelowWhole(q.comm1);
    requireCommissionBelowWhole(q.comm2);
    if (const auto refused = refusal({q.odds1, q.odds2}, {q.whole1, q.whole2}))
        return refused;
    const double s = q.step;
    b.step = s;
    b.S1 = roundToStep(q.whole1, s);
    const double S2 = roundToStep(q.whole2, s);
    const double m1 = b.S1 > S2 ? 1.1 : 1.3;
    const double m2 = b.S1 > S2 ? 1.3 : 1.1;
    b.U1 = roundToStep(std::trunc(b.S1 * m1), s);
    const double U2 = roundToStep(std::trunc(S2 * m2), s);
    const double Y0 = roundToStep(S2 / m2, s);
    b.y = InnerGrid(Y0, U2, s);
    b.e1 = adjusted(q.odds1, q.comm1);
    b.e2 = adjusted(q.odds2, q.comm2);
    // Returns along the whole scan stay finite.
    checkedMul(b.e1, std::fabs(b.S1) + std::fabs(b.U1) + 2 * s);
    checkedMul(b.e2, std::fabs(b.y.at(b.y.last)) + std::fabs(Y0) + s);
    b.checkedDivision = true;
    return std::nullopt;
}

StakePairResult bestBetOneScanOver(const BestBetSetup& b)
{
    const Ladder& levels = bestBetLadder();
    double smallest = std::numeric_limits<double>::infinity();
    bool anyValid = false;
    walkOutward(b.S1, b.U1, b.step, [&](double x) {
        const double R1 = b.e1 * x;
        for (int64_t j = 0; j <= b.y.last; ++j) {
            const BetPoint p = betPoint(b, x, R1, b.y.at(j));
            if (p.valid) {
                anyValid = true;
                smallest = std::min(smallest, p.diff);
            }
        }
        return false;
    });
    const int level = anyValid ? firstLevelAbove(levels, smallest) : -1;
    if (level < 0)
        return {SearchStatus::NotFound, 0, 0};
    const double t = levels[static_cast<size_t>(level)];
    StakePairResult result{SearchStatus::NotFound, 0, 0};
    walkOutward(b.S1, b.U1, b.step, [&](double x) {
        const double R1 = b.e1 * x;
        for (int64_t j = 0; j <= b.y.last; ++j) {
            const BetPoint p = betPoint(b, x, R1, b.y.at(j));
            if (p.valid && p.diff < t) {
                result = {SearchStatus::Found, x, b.y.at(j)};
                return true;
            }
        }
        return false;
    });
    return result;
}

// The pairs as seen from one leg, the outer one, whose stakes are taken
// one at a time, with the other leg's stakes (the inner grid) solved for
// from the real functions the doubles approximate, their rounding bounded;
// wherever a bound cannot decide, the doubles are computed exactly as the
// scan computes them. The pair's numbers do not depend on which leg is
// outer: the total is the same sum and |Fo - Fi| the same difference.
//
// With a positive total the outer fraction is positive exactly while
// o + i < Ro (the total is an exact whole amount), the inner one from some
// i on, and Fo - Fi falls along i by s (Ro + ei o) / (T (T + s)), which
// dwarfs its rounding error at every stake a person types: then the valid
// inner stakes are one run, |Fo - Fi| is smallest beside its zero crossing,
// and the stakes below a level are one run.
class LegSolver {
public:
    struct Run {
        int64_t first, end; // [first, end)
    };

    LegSolver(double eOuter, double eInner, InnerGrid outer, InnerGrid inner)
        : eo_(eOuter), ei_(eInner), outer_(outer), inner_(inner)
    {
        const double s = inner.step;
        invStep_ = 1 / s;
        invEi_ = eInner != 0 ? 1 / eInner : 0;
        innerMax_ = inner.at(inner.last);
        const double oMin = outer.first, oMax = outer.at(outer.last);
        if (eInner > 1) {
            // Fi > 0 needs i (ei (1 + 2^-52) - 1) > o.
            const double g = eInner * (1 + 0x1p-52) - 1;
            invG_ = g > 0 ? 1 / g : 0;
        }
        // Both fractions positive needs i < (eo' - 1) o and o < (ei' - 1) i,
        // eo' and ei' the returns' factors rounded up.
        arbitrage_ = (eOuter * (1 + 0x1p-52) - 1) * (eInner * (1 + 0x1p-52) - 1) * (1 + 0x1p-50) > 1;
        // Fi's sign is exact outside a band narrower than a step around
        // i = o / (ei - 1): one stake in doubt cannot break a run.
        innerSignOneRunEverywhere_ = inner.first > 0 && eInner > 1
            && (eInner - 1) * s > 0x1p-50 * eInner * (std::fabs(innerMax_) + s);
        diffFallsEverywhere_ = oMin > 0 && oMin + inner.first > 0 && eOuter > 0 && eInner > 0
            && diffFalls(oMin, eOuter * oMin * (1 - 0x1p-50), oMin + inner.first, oMax + innerMax_ + s,
                eOuter * oMax * (1 + 0x1p-50), eInner * innerMax_);
    }

    const InnerGrid& outer() const { return outer_; }
    double outerReturn(double o) const { return eo_ * o; }
    bool proven(double o, double Ro) const { return provenRun(o, Ro).has_value(); }

    BetPoint at(double o, double Ro, int64_t j) const
    {
        const double i = inner_.at(j);
        const double Ri = ei_ * i;
        const double T = o + i;
        const double Po = Ro - T;
        const double Pi = Ri - T;
        const double Fo = Po / T;
        const double Fi = Pi / T;
        const double d = Fo - Fi;
        return {Fo, Fi, d >= 0 ? d : -d, Fo > 0 && Fi > 0};
    }
    double signedDiff(double o, double Ro, int64_t j) const
    {
        const BetPoint p = at(o, Ro, j);
        return p.f1 - p.f2;
    }

    // No pair with the outer stake in [oa, ob] has a smaller difference:
    // Fo - Fi approximates (eo o - ei i) / (o + i), which rises with o and
    // falls with i, so its corners bound it over the valid stakes.
    double blockBound(double oa, double ob) const
    {
        const double none = std::numeric_limits<double>::infinity();
        if (!(oa > 0) || !(oa + inner_.first > 0))
            return 0;
        if (eo_ <= 0)
            return none; // the outer return is never above a positive total
        if (!(inner_.first > 0))
            return 0;
        if (invG_ <= 0 || eo_ <= 1 || !arbitrage_)
            return none; // a leg returns at most its stake, or both cannot win
        const double s = inner_.step;
        const double iLo = std::max(inner_.first, oa * invG_ * (1 - 0x1p-50)) - s;
        const double iHi = std::min(innerMax_, eo_ * ob * (1 + 0x1p-50) - oa) + s;
        if (iLo > iHi)
            return none;
        const double low = (eo_ * oa - ei_ * iHi) / (oa + iHi);
        const double high = (eo_ * ob - ei_ * iLo) / (ob + iLo);
        const double bound = low > 0 ? low : high < 0 ? -high : 0;
        const double noise = 0x1p-48 * (eo_ * ob + ei_ * iHi + 2 * (ob + iHi)) / (oa + iLo);
        return std::max(0.0, bound * (1 - 0x1p-48) - noise);
    }

    // Every valid pair of o has a difference of at least limit (or there is
    // none), judged from the real functions with their rounding bounded.
    bool cannotReach(double o, double Ro, double limit) const
    {
        const double ei = ei_;
        if (!(o + inner_.first > 0))
            return false;
        if (!(Ro > o + inner_.first))
            return true; // the outer fraction is never positive
        if (!(o > 0) || !(inner_.first > 0))
            return false;
        if (invG_ <= 0)
            return true; // nor the inner one
        // A difference below limit needs |eo o - ei i| < limit' (o + i),
        // limit' taking the rounding in: i within a narrow band around
        // o eo / ei, which most often holds no stake at all.
        if (limit != bandLimit_) {
            bandLimit_ = limit;
            const double wide = limit + 0x1p-44 * (std::fabs(eo_) + ei + 2);
            bandLow_ = (eo_ - wide) / (ei + wide) * (1 - 0x1p-40);
            bandHigh_ = ei > wide ? (eo_ + wide) / (ei - wide) * (1 + 0x1p-40) : std::numeric_limits<double>::infinity();
        }
        const double bandLo = (o * bandLow_ - inner_.first) * invStep_;
        const double bandHi = (o * bandHigh_ - inner_.first) * invStep_;
        if (bandHi < 0 || bandLo > static_cast<double>(inner_.last))
            return true;
        if (bandLo > 0 && bandHi < 0x1p52) {
            auto firstIn = static_cast<int64_t>(bandLo);
            if (static_cast<double>(firstIn) < bandLo)
                ++firstIn;
            if (static_cast<int64_t>(bandHi) < firstIn)
                return true;
        }
        // A superset of the valid stakes: i < Ro - o, and i > o / g.
        const double hiIndex = (Ro - o - inner_.first) * invStep_ + 1;
        if (hiIndex < 0)
            return true;
        int64_t hi = hiIndex < static_cast<double>(inner_.last) ? static_cast<int64_t>(hiIndex) : inner_.last;
        const double loIndex = (o * invG_ * (1 - 0x1p-50) - inner_.first) * invStep_ - 1;
        if (loIndex > static_cast<double>(inner_.last))
            return true;
        int64_t lo = loIndex > 0 ? static_cast<int64_t>(loIndex) : 0;
        // Narrowed by the exact tests, which hold along one run.
        for (int n = 0; n < 3 && lo <= hi && !(o + inner_.at(hi) < Ro); ++n)
            --hi;
        if (innerSignOneRunEverywhere_)
            for (int n = 0; n < 3 && lo <= hi && !(ei * inner_.at(lo) > o + inner_.at(lo)); ++n)
                ++lo;
        if (lo > hi)
            return true;
        // |Fo - Fi| = |Ro - Ri| / T falls to i* = Ro / ei and rises after.
        const double centreIndex = (Ro * invEi_ - inner_.first) * invStep_ + 0.5;
        const int64_t centre = centreIndex <= static_cast<double>(lo) ? lo
            : centreIndex >= static_cast<double>(hi)                ? hi
                                                                    : static_cast<int64_t>(centreIndex);
        for (int64_t j : {centre - 1, centre, centre + 1}) {
            const int64_t k = std::clamp(j, lo, hi);
            const double i = inner_.at(k);
            const double T = o + i;
            const double Ri = ei * i;
            const double gap = std::fabs(Ro - Ri);
            if (gap < limit * T * (1 + 0x1p-48) + 0x1p-48 * (Ro + Ri + T))
                return false;
        }
        return true;
    }

    // The smallest difference over the valid pairs of o, infinity when
    // none is valid.
    double smallestDiff(double o, double Ro) const
    {
        const std::optional<Run> run = provenRun(o, Ro);
        double smallest = std::numeric_limits<double>::infinity();
        if (!run) {
            for (int64_t j = 0; j <= inner_.last; ++j) {
                const BetPoint p = at(o, Ro, j);
                if (p.valid)
                    smallest = std::min(smallest, p.diff);
            }
            return smallest;
        }
        if (run->first >= run->end)
            return smallest;
        const int64_t crossing = firstTrue(run->first, run->end - 1, std::floor(inner_.indexOf(Ro * invEi_)) + 1,
            [&](int64_t j) { return signedDiff(o, Ro, j) < 0; });
        for (int64_t j : {crossing - 1, crossing})
            if (j >= run->first && j < run->end)
                smallest = std::min(smallest, at(o, Ro, j).diff);
        return smallest;
    }

    // The valid inner stakes of o whose difference is below t: one run,
    // or every stake tested when that cannot be proven (then first is the
    // first such stake and end the one after the last).
    Run below(double o, double Ro, double t) const
    {
        const std::optional<Run> run = provenRun(o, Ro);
        if (!run) {
            Run found{-1, -1};
            for (int64_t j = 0; j <= inner_.last; ++j) {
                const BetPoint p = at(o, Ro, j);
                if (p.valid && p.diff < t) {
                    if (found.first < 0)
                        found.first = j;
                    found.end = j + 1;
                }
            }
            return found.first < 0 ? Run{0, 0} : found;
        }
        if (run->first >= run->end)
            return {0, 0};
        // Fo - Fi < t from (Ro - t o) / (ei + t) on, and > -t before
        // (Ro + t o) / (ei - t).
        const int64_t first = firstTrue(run->first, run->end - 1, std::floor(inner_.indexOf((Ro - t * o) / (ei_ + t))),
            [&](int64_t k) { return signedDiff(o, Ro, k) < t; });
        if (first >= run->end || !(at(o, Ro, first).diff < t))
            return {0, 0};
        const int64_t end = firstTrue(first, run->end - 1, std::floor(inner_.indexOf((Ro + t * o) / (ei_ - t))),
            [&](int64_t k) { return !(signedDiff(o, Ro, k) > -t); });
        return {first, end};
    }

private:
    // Whether Fo - Fi provably falls from each stake to the next, for
    // totals within [tMin, tMax] and returns up to roMax and riMax.
    bool diffFalls(double o, double roLow, double tMin, double tMax, double roMax, double riMax) const
    {
        const double s = inner_.step;
        const double fall = s * (roLow + ei_ * o) / (tMax * (tMax + s));
        const double noise = 0x1p-50 * (std::fabs(roMax) + std::fabs(riMax) + 2 * tMax) / tMin;
        return fall > 4 * noise;
    }

    bool innerSignOneRun(double o) const
    {
        if (innerSignOneRunEverywhere_)
            return true;
        const double ei = ei_;
        if (!(inner_.first > 0))
            return false;
        if (o < 0 && ei >= 1)
            return true; // fl(ei i) >= i > o + i: always positive
        if (ei <= 1)
            return o >= 0; // fl(ei i) <= i <= o + i: never positive
        const double lean = 0x1p-50 * ei;
        if (o == 0)
            return ei - 1 > lean; // positive for every stake
        const double iLo = o / (ei - 1 + lean);
        const double iHi = ei - 1 > lean ? o / (ei - 1 - lean) : std::numeric_limits<double>::infinity();
        if (iHi < inner_.first || iLo > innerMax_)
            return true;
        if (inner_.indexOf(iHi) - inner_.indexOf(iLo) < 1)
            return true;
        // Within one binade of ei i (below 2^52), fl(ei i) - i is i's
        // multiple of the ulp rounded, so the sign still changes once.
        const double lo = ei * std::max(iLo, inner_.first) * (1 - 0x1p-50);
        const double hi = ei * std::min(iHi, innerMax_) * (1 + 0x1p-50);
        return lo > 0 && hi < 0x1p52 && std::ilogb(lo) == std::ilogb(hi);
    }

    // The valid inner stakes of o as one run with Fo - Fi falling along
    // it, or nothing when that cannot be proven.
    std::optional<Run> provenRun(double o, double Ro) const
    {
        if (!(o + inner_.first > 0) || !innerSignOneRun(o))
            return std::nullopt;
        const int64_t end = firstTrue(0, inner_.last, std::ceil(inner_.indexOf(Ro - o)), [&](int64_t j) {
            return o + inner_.at(j) >= Ro;
        });
        if (end == 0)
            return Run{0, 0};
        const double ei = ei_;
        const double guess = ei > 1 ? std::floor(inner_.indexOf(o / (ei - 1))) + 1 : 0;
        const int64_t first = firstTrue(0, end - 1, guess, [&](int64_t j) {
            const double i = inner_.at(j);
            return ei * i > o + i;
        });
        if (first >= end)
            return Run{first, first};
        if (!diffFallsEverywhere_) {
            const double iLast = inner_.at(end - 1);
            if (!(ei > 0 && Ro + ei * o > 0
                    && diffFalls(o, Ro, o + inner_.at(first), o + iLast + inner_.step, Ro, ei * iLast)))
                return std::nullopt;
        }
        return Run{first, end};
    }

    double eo_, ei_;
    InnerGrid outer_, inner_;
    double innerMax_ = 0;
    double invStep_ = 1, invEi_ = 0, invG_ = 0;
    bool arbitrage_ = true;
    // The band of inner stakes for the last limit asked about, as factors
    // of the outer stake.
    mutable double bandLimit_ = -1, bandLow_ = 0, bandHigh_ = 0;
    bool innerSignOneRunEverywhere_ = false;
    bool diffFallsEverywhere_ = false;
};

// The one scan's result from whichever leg is shorter: first the level
// the smallest difference falls into, the order of the scan aside, with
// blocks of stakes ruled out by their bounds, the lowest bound first;
// then the first leg-1 stake in the walk's order with a pair below it.
class BestBetWalk {
public:
    explicit BestBetWalk(const BestBetSetup& b)
        : b_(b), levels_(bestBetLadder()),
          steps_(static_cast<int64_t>(std::max(0.0, std::ceil((b.U1 - b.S1) / b.step)))),
          xGrid_(b.S1 - static_cast<double>(steps_) * b.step, b.S1 + static_cast<double>(steps_) * b.step, b.step),
          byX_(b.e1, b.e2, xGrid_, b.y), byY_(b.e2, b.e1, b.y, xGrid_)
    {
    }

    StakePairResult run()
    {
        throwOnZeroTotal();
        // The stakes beside the centre first, in the walk's order: most
        // clicks end there, with a pair below the first level (no level is
        // lower, no stake earlier); otherwise the level they reach bounds
        // the search, and their first stake below the level it ends at is
        // the answer.
        const int64_t near = std::min<int64_t>(steps_, 2);
        double nearX = 0;
        for (int64_t k = 0; k <= near && bracket_ != 0; ++k)
            for (double side : {-1.0, 1.0}) {
                const double x = sideX(side, k);
                const double limit = threshold();
                const double R1 = byX_.outerReturn(x);
                if (!byX_.cannotReach(x, R1, limit)) {
                    const double m = byX_.smallestDiff(x, R1);
                    if (m < limit) {
                        bracket_ = firstLevelAbove(levels_, m);
                        nearX = x;
                        if (bracket_ == 0)
                            break;
                    }
                }
            }
        const int nearBracket = bracket_;
        const bool fromY = b_.y.last < xGrid_.last;
        findLevel(fromY ? byY_ : byX_);
        if (bracket_ < 0)
            return {SearchStatus::NotFound, 0, 0};
        limit_ = levels_[static_cast<size_t>(bracket_)];
        if (bracket_ == nearBracket)
            return answerAt(nearX);
        if (fromY)
            firstFromY();
        else
            walkSteps(0, steps_);
        if (!found_)
            return {SearchStatus::NotFound, 0, 0}; // unreachable: a pair below the level exists
        return answerAt(answerX_);
    }

private:
    // The first leg-2 stake paired with x below the level.
    StakePairResult answerAt(double x) const
    {
        const LegSolver::Run ys = byX_.below(x, byX_.outerReturn(x), limit_);
        if (ys.first >= ys.end)
            return {SearchStatus::NotFound, 0, 0}; // unreachable: x has such a pair
        return {SearchStatus::Found, x, b_.y.at(ys.first)};
    }

    // Below this a difference would lower the level found so far; any
    // difference when none passes yet.
    double threshold() const
    {
        return bracket_ < 0 ? levels_.back() : levels_[static_cast<size_t>(bracket_ - 1)];
    }

    struct Block {
        double bound; // no pair in the block has a smaller difference
        int64_t k0, k1;
        // The lowest bound first, then the smaller block: depth first among
        // equals, so that a level is found before every block is split.
        bool operator<(const Block& other) const
        {
            if (bound != other.bound)
                return bound > other.bound;
            return k1 - k0 > other.k1 - other.k0;
        }
    };

    void findLevel(const LegSolver& leg)
    {
        const InnerGrid& outer = leg.outer();
        auto block = [&](int64_t k0, int64_t k1) {
            return Block{leg.blockBound(outer.at(k0), outer.at(k1)), k0, k1};
        };
        std::priority_queue<Block> blocks;
        blocks.push(block(0, outer.last));
        while (!blocks.empty() && bracket_ != 0) {
            const Block top = blocks.top();
            blocks.pop();
            if (top.bound >= threshold())
                break;
            if (top.k1 - top.k0 >= kBlock) {
                const int64_t mid = top.k0 + (top.k1 - top.k0) / 2;
                blocks.push(block(top.k0, mid));
                blocks.push(block(mid + 1, top.k1));
                continue;
            }
            for (int64_t k = top.k0; k <= top.k1 && bracket_ != 0; ++k) {
                const double o = outer.at(k);
                const double limit = threshold();
                const double Ro = leg.outerReturn(o);
                if (leg.cannotReach(o, Ro, limit))
                    continue;
                const double m = leg.smallestDiff(o, Ro);
                if (m < limit)
                    bracket_ = firstLevelAbove(levels_, m);
            }
        }
    }

    double sideX(double side, int64_t k) const { return b_.S1 + side * static_cast<double>(k) * b_.step; }

    // The leg-1 stakes S1 - d and S1 + d for d = k0 .. k1 steps, in the
    // walk's order, skipping blocks with no pair below the level.
    void walkSteps(int64_t k0, int64_t k1)
    {
        if (k1 - k0 >= kBlock) {
            const double near = static_cast<double>(k0) * b_.step;
            const double far = static_cast<double>(k1) * b_.step;
            if (byX_.blockBound(b_.S1 - far, b_.S1 - near) >= limit_
                && byX_.blockBound(b_.S1 + near, b_.S1 + far) >= limit_)
                return;
            const int64_t mid = k0 + (k1 - k0) / 2;
            walkSteps(k0, mid);
            if (!found_)
                walkSteps(mid + 1, k1);
            return;
        }
        for (int64_t k = k0; k <= k1 && !found_; ++k) {
            visit(sideX(-1, k));
            if (!found_)
                visit(sideX(1, k));
        }
    }

    void visit(double x)
    {
        const double R1 = byX_.outerReturn(x);
        if (!byX_.cannotReach(x, R1, limit_) && byX_.smallestDiff(x, R1) < limit_) {
            found_ = true;
            answerX_ = x;
        }
    }

    // The walk's first leg-1 stake with a pair below the level, through the
    // leg-2 stakes: for each, its leg-1 stakes below the level are one run,
    // and of a run the stake nearest the walk's centre comes first (the
    // lower one on a tie).
    void firstFromY() { firstFromY(0, b_.y.last); }

    // No leg-1 stake paired below the level with a leg-2 stake in
    // [ya, yb] comes before this place in the walk: such pairs have
    // |e1 x - e2 y| < t (x + y), up to rounding.
    double rankBound(double ya, double yb) const
    {
        const double e1 = b_.e1, e2 = b_.e2;
        const double t = limit_ + 0x1p-44 * (std::fabs(e1) + std::fabs(e2) + 2);
        if (!(ya > 0) || !(e1 > t) || !(e2 > 0))
            return 0;
        const double xLo = (e2 - t) * ya / (e1 + t) * (1 - 0x1p-40);
        const double xHi = (e2 + t) * yb / (e1 - t) * (1 + 0x1p-40);
        const double nearest = std::clamp(b_.S1, xLo, xHi);
        return std::max(0.0, 2 * (std::floor(std::fabs(nearest - b_.S1) / b_.step) - 1));
    }

    void firstFromY(int64_t j0, int64_t j1)
    {
        if (rankBound(b_.y.at(j0), b_.y.at(j1)) >= bestRank_ || byY_.blockBound(b_.y.at(j0), b_.y.at(j1)) >= limit_)
            return;
        if (j1 - j0 >= kBlock) {
            // The half that may hold an earlier stake first.
            const int64_t mid = j0 + (j1 - j0) / 2;
            if (rankBound(b_.y.at(mid + 1), b_.y.at(j1)) < rankBound(b_.y.at(j0), b_.y.at(mid))) {
                firstFromY(mid + 1, j1);
                firstFromY(j0, mid);
            } else {
                firstFromY(j0, mid);
                firstFromY(mid + 1, j1);
            }
            return;
        }
        const double s = b_.step;
        for (int64_t j = j0; j <= j1; ++j) {
            const double y = b_.y.at(j);
            const double R2 = byY_.outerReturn(y);
            if (byY_.cannotReach(y, R2, limit_))
                continue;
            auto consider = [&](double x) {
                const double rank = 2 * std::fabs(x - b_.S1) / s + (x > b_.S1 ? 1 : 0);
                if (rank < bestRank_) {
                    bestRank_ = rank;
                    answerX_ = x;
                    found_ = true;
                }
            };
            if (!byY_.proven(y, R2)) {
                for (int64_t k = 0; k <= xGrid_.last; ++k) {
                    const BetPoint p = byY_.at(y, R2, k);
                    if (p.valid && p.diff < limit_)
                        consider(xGrid_.at(k));
                }
                continue;
            }
            const LegSolver::Run xs = byY_.below(y, R2, limit_);
            if (xs.first >= xs.end)
                continue;
            const double lo = xGrid_.at(xs.first), hi = xGrid_.at(xs.end - 1);
            consider(std::clamp(b_.S1, lo, hi));
        }
    }

    // The one scan divides every pair once before it answers; a zero total
    // faults there, at the first such pair in scan order.
    void throwOnZeroTotal() const
    {
        const double s = b_.step;
        const double lo = -b_.y.at(b_.y.last);
        const double hi = -b_.y.first;
        const double reach = static_cast<double>(steps_) * s;
        std::optional<double> best;
        auto consider = [&](double dFrom, double dTo, double sign) {
            const double d = std::max(0.0, std::ceil(dFrom / s) * s);
            if (d <= std::min(dTo, reach) && (!best || std::fabs(*best - b_.S1) > d))
                best = b_.S1 + sign * d;
        };
        consider(b_.S1 - hi, b_.S1 - lo, -1);
        consider(lo - b_.S1, hi - b_.S1, 1);
        if (!best)
            return;
        BestBetSetup checked = b_;
        checked.checkedDivision = true;
        betPoint(checked, *best, b_.e1 * *best, -*best);
    }

    const BestBetSetup& b_;
    const Ladder& levels_;
    int64_t steps_;
    InnerGrid xGrid_;
    LegSolver byX_, byY_;
    int bracket_ = -1; // index of the first level the smallest difference so far passes
    double limit_ = 0;  // that level, once known
    bool found_ = false;
    double answerX_ = 0;
    double bestRank_ = std::numeric_limits<double>::infinity(); // place in the walk's order of answerX_
};

} // namespace

namespace detail {

StakePairResult bestBetOneScan(const BestBetQuery& query)
{
    BestBetSetup b{};
    if (const auto refused = setUpBestBet(query, b))
        return {*refused, 0, 0};
    return bestBetOneScanOver(b);
}

StakePairResult bestBetFast(const BestBetQuery& query)
{
    BestBetSetup b{};
    if (const auto refused = setUpBestBet(query, b))
        return {*refused, 0, 0};
    b.checkedDivision = false; // zero totals are caught before the walk
    return BestBetWalk(b).run();
}

} // namespace detail

StakePairResult findBestWholeStakes(const BestBetQuery& query) { return detail::bestBetFast(query); }

} // namespace calc
