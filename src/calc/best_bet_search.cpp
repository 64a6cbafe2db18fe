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

bool setUpBestBet(const BestBetQuery& q, BestBetSetup& b)
{
    requireWholeStep(q.step);
    if (!searchable(q.whole1) || !searchable(q.whole2) || !std::isfinite(q.odds1) || !std::isfinite(q.odds2))
        return false;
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
    return true;
}

StakePairResult bestBetOneScanOver(const BestBetSetup& b)
{
    const std::span<const double> levels = bestBetLadder();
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

// The one scan reached in one walk over leg 1. For each leg-1 stake x the
// pairs that could matter are found from the real functions the doubles
// approximate, with the rounding error bounded; wherever a bound cannot
// decide, the doubles are computed exactly as the scan computes them.
//
// With a positive total, F1 > 0 exactly while x + y < R1 (the total is an
// exact whole amount), F2 > 0 from some y on, and F1 - F2 falls along y by
// s (R1 + e2 x) / (T (T + s)), which dwarfs its rounding error at every
// stake a person types: then the valid stakes are one run, |F1 - F2| is
// smallest beside its zero crossing, and the stakes below a level are one
// run. Each x is worth computing only when it could lower the level the
// smallest difference falls into; a lower bound free of divisions rules
// out almost all of them.
class BestBetWalk {
public:
    explicit BestBetWalk(const BestBetSetup& b) : b_(b), Y_(b.y), levels_(bestBetLadder())
    {
        const double s = b.step;
        invStep_ = 1 / s;
        invE2_ = b.e2 != 0 ? 1 / b.e2 : 0;
        yMax_ = Y_.at(Y_.last);
        const double reach = std::max(0.0, std::ceil((b.U1 - b.S1) / s)) * s;
        xMin_ = b.S1 - reach;
        xMax_ = b.S1 + reach;
        if (b.e2 > 1) {
            // F2 > 0 needs y (e2 (1 + 2^-52) - 1) > x.
            const double g = b.e2 * (1 + 0x1p-52) - 1;
            invG_ = g > 0 ? 1 / g : 0;
        }
        // F2's sign is exact outside a band narrower than a step around
        // y = x / (e2 - 1), so at most one stake is in doubt, and one stake
        // cannot break a run.
        f2OneRunEverywhere_ = Y_.first > 0 && b.e2 > 1 && (b.e2 - 1) * s > 0x1p-50 * b.e2 * (std::fabs(yMax_) + s);
        diffFallsEverywhere_ = xMin_ > 0 && xMin_ + Y_.first > 0 && b.e1 > 0 && b.e2 > 0
            && diffFalls(xMin_, b.e1 * xMin_ * (1 - 0x1p-50), xMin_ + Y_.first, xMax_ + yMax_ + s,
                b.e1 * xMax_ * (1 + 0x1p-50), b.e2 * yMax_);
    }

    StakePairResult run()
    {
        throwOnZeroTotal();
        const auto steps = static_cast<int64_t>((xMax_ - b_.S1) / b_.step);
        findLevel(steps);
        if (bracket_ < 0)
            return {SearchStatus::NotFound, 0, 0};
        // Then the first leg-1 stake in the walk's order with a pair below
        // that level.
        limit_ = levels_[static_cast<size_t>(bracket_)];
        walkSteps(0, steps);
        if (!found_)
            return {SearchStatus::NotFound, 0, 0}; // unreachable: a pair below the level exists
        const int64_t j = firstBelow(answerX_, b_.e1 * answerX_, limit_);
        if (j < 0)
            return {SearchStatus::NotFound, 0, 0};
        return {SearchStatus::Found, answerX_, Y_.at(j)};
    }

private:
    struct Run {
        int64_t first, end; // valid stakes [first, end)
    };

    // Below this the difference of a pair would lower the level found so
    // far; any difference when none passes yet.
    double threshold() const
    {
        return bracket_ < 0 ? levels_.back() : levels_[static_cast<size_t>(bracket_ - 1)];
    }

    struct Block {
        double bound; // no pair in the block has a smaller difference
        int64_t k0, k1;
        double side;
        bool operator<(const Block& other) const { return bound > other.bound; }
    };

    double sideX(double side, int64_t k) const { return b_.S1 + side * static_cast<double>(k) * b_.step; }

    Block block(double side, int64_t k0, int64_t k1) const
    {
        const double x0 = sideX(side, k0), x1 = sideX(side, k1);
        return {blockBound(std::min(x0, x1), std::max(x0, x1)), k0, k1, side};
    }

    // The level the smallest difference falls into, the order of the walk
    // aside: the blocks of leg-1 stakes with the lowest bound first, until
    // no block left could lower the level.
    void findLevel(int64_t steps)
    {
        std::priority_queue<Block> blocks;
        blocks.push(block(-1, 0, steps));
        blocks.push(block(1, 0, steps));
        while (!blocks.empty() && bracket_ != 0) {
            const Block top = blocks.top();
            blocks.pop();
            if (top.bound >= threshold())
                break;
            if (top.k1 - top.k0 >= 32) {
                const int64_t mid = top.k0 + (top.k1 - top.k0) / 2;
                blocks.push(block(top.side, top.k0, mid));
                blocks.push(block(top.side, mid + 1, top.k1));
                continue;
            }
            for (int64_t k = top.k0; k <= top.k1 && bracket_ != 0; ++k) {
                const double x = sideX(top.side, k);
                const double limit = threshold();
                const double R1 = b_.e1 * x;
                if (cannotReach(x, R1, limit))
                    continue;
                const double m = smallestDiff(x, R1);
                if (m < limit)
                    bracket_ = firstLevelAbove(levels_, m);
            }
        }
    }

    // The leg-1 stakes S1 - d and S1 + d for d = k0 .. k1 steps, in the
    // walk's order, skipping blocks with no pair below the level.
    void walkSteps(int64_t k0, int64_t k1)
    {
        if (k1 - k0 >= 32) {
            if (block(-1, k0, k1).bound >= limit_ && block(1, k0, k1).bound >= limit_)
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
        const double R1 = b_.e1 * x;
        if (!cannotReach(x, R1, limit_) && smallestDiff(x, R1) < limit_) {
            found_ = true;
            answerX_ = x;
        }
    }

    // No pair with x in [xa, xb] has a smaller difference: F1 - F2
    // approximates (e1 x - e2 y) / (x + y), which rises with x and falls
    // with y, so its corners bound it over the valid stakes.
    double blockBound(double xa, double xb) const
    {
        const double e1 = b_.e1, e2 = b_.e2;
        const double none = std::numeric_limits<double>::infinity();
        if (!(xa > 0) || !(Y_.first > 0) || !(e1 > 0))
            return 0;
        if (invG_ <= 0 || e1 <= 1)
            return none; // a leg returns at most its stake
        const double s = b_.step;
        const double yLo = std::max(Y_.first, xa * invG_ * (1 - 0x1p-50)) - s;
        const double yHi = std::min(yMax_, e1 * xb * (1 + 0x1p-50) - xa) + s;
        if (yLo > yHi)
            return none;
        const double low = (e1 * xa - e2 * yHi) / (xa + yHi);
        const double high = (e1 * xb - e2 * yLo) / (xb + yLo);
        const double bound = low > 0 ? low : high < 0 ? -high : 0;
        const double noise = 0x1p-48 * (e1 * xb + e2 * yHi + 2 * (xb + yHi)) / (xa + yLo);
        return bound * (1 - 0x1p-48) - noise;
    }

    BetPoint at(double x, double R1, int64_t j) const { return betPoint(b_, x, R1, Y_.at(j)); }
    double signedDiff(double x, double R1, int64_t j) const
    {
        const BetPoint p = at(x, R1, j);
        return p.f1 - p.f2;
    }

    // The one scan divides every pair once before it answers; a zero total
    // faults there, at the first such pair in scan order.
    void throwOnZeroTotal() const
    {
        const double s = b_.step;
        const double lo = -yMax_;
        const double hi = -Y_.first;
        const double reach = xMax_ - b_.S1;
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

    // Whether F1 - F2 provably falls from each stake to the next, for
    // totals within [tMin, tMax] and returns up to r1Max and r2Max.
    bool diffFalls(double x, double r1Low, double tMin, double tMax, double r1Max, double r2Max) const
    {
        const double fall = b_.step * (r1Low + b_.e2 * x) / (tMax * (tMax + b_.step));
        const double noise = 0x1p-50 * (std::fabs(r1Max) + std::fabs(r2Max) + 2 * tMax) / tMin;
        return fall > 4 * noise;
    }

    bool f2OneRun(double x) const
    {
        if (f2OneRunEverywhere_)
            return true;
        const double e2 = b_.e2;
        if (!(Y_.first > 0))
            return false;
        if (e2 <= 1)
            return x >= 0; // fl(e2 y) <= y <= x + y: never positive
        const double lean = 0x1p-50 * e2;
        if (x <= 0)
            return e2 - 1 > lean; // positive for every stake
        const double yLo = x / (e2 - 1 + lean);
        const double yHi = e2 - 1 > lean ? x / (e2 - 1 - lean) : std::numeric_limits<double>::infinity();
        if (yHi < Y_.first || yLo > yMax_)
            return true;
        if (Y_.indexOf(yHi) - Y_.indexOf(yLo) < 1)
            return true;
        // Within one binade of e2 y (below 2^52), fl(e2 y) - y is y's
        // multiple of the ulp rounded, so the sign still changes once.
        const double lo = e2 * std::max(yLo, Y_.first) * (1 - 0x1p-50);
        const double hi = e2 * std::min(yHi, yMax_) * (1 + 0x1p-50);
        return lo > 0 && hi < 0x1p52 && std::ilogb(lo) == std::ilogb(hi);
    }

    // The valid stakes of x as one run with F1 - F2 falling along it, or
    // nothing when that cannot be proven.
    std::optional<Run> provenRun(double x, double R1) const
    {
        if (!(x + Y_.first > 0) || !f2OneRun(x))
            return std::nullopt;
        const int64_t end = firstTrue(0, Y_.last, std::ceil(Y_.indexOf(R1 - x)), [&](int64_t j) {
            return x + Y_.at(j) >= R1;
        });
        if (end == 0)
            return Run{0, 0};
        const double e2 = b_.e2;
        const double guess = e2 > 1 ? std::floor(Y_.indexOf(x / (e2 - 1))) + 1 : 0;
        const int64_t first = firstTrue(0, end - 1, guess, [&](int64_t j) {
            const double y = Y_.at(j);
            return e2 * y > x + y;
        });
        if (first >= end)
            return Run{first, first};
        if (!diffFallsEverywhere_) {
            const double yLast = Y_.at(end - 1);
            if (!(b_.e2 > 0 && R1 + b_.e2 * x > 0
                    && diffFalls(x, R1, x + Y_.at(first), x + yLast + b_.step, R1, b_.e2 * yLast)))
                return std::nullopt;
        }
        return Run{first, end};
    }

    // Every valid pair of x has a difference of at least limit (or
    // there is none), judged from the real functions with their rounding
    // bounded.
    bool cannotReach(double x, double R1, double limit) const
    {
        const double e2 = b_.e2;
        if (!(x > 0) || !(Y_.first > 0))
            return false;
        if (!(R1 > x + Y_.first) || invG_ <= 0)
            return true; // F1 or F2 is never positive
        // A superset of the valid stakes: y < R1 - x, and y > x / g.
        const double hiIndex = (R1 - x - Y_.first) * invStep_ + 1;
        if (hiIndex < 0)
            return true;
        int64_t hi = hiIndex < static_cast<double>(Y_.last) ? static_cast<int64_t>(hiIndex) : Y_.last;
        const double loIndex = (x * invG_ * (1 - 0x1p-50) - Y_.first) * invStep_ - 1;
        if (loIndex > static_cast<double>(Y_.last))
            return true;
        int64_t lo = loIndex > 0 ? static_cast<int64_t>(loIndex) : 0;
        // Narrowed by the exact tests, which hold along one run.
        for (int i = 0; i < 3 && lo <= hi && !(x + Y_.at(hi) < R1); ++i)
            --hi;
        if (f2OneRunEverywhere_)
            for (int i = 0; i < 3 && lo <= hi && !(e2 * Y_.at(lo) > x + Y_.at(lo)); ++i)
                ++lo;
        if (lo > hi)
            return true;
        // |F1 - F2| = |R1 - R2| / T falls to y* = R1 / e2 and rises after.
        const double centreIndex = (R1 * invE2_ - Y_.first) * invStep_ + 0.5;
        const int64_t centre = centreIndex <= static_cast<double>(lo) ? lo
            : centreIndex >= static_cast<double>(hi)                ? hi
                                                                    : static_cast<int64_t>(centreIndex);
        for (int64_t j : {centre - 1, centre, centre + 1}) {
            const int64_t k = std::clamp(j, lo, hi);
            const double y = Y_.at(k);
            const double T = x + y;
            const double R2 = e2 * y;
            const double gap = std::fabs(R1 - R2);
            if (gap < limit * T * (1 + 0x1p-48) + 0x1p-48 * (R1 + R2 + T))
                return false;
        }
        return true;
    }

    // The smallest difference over the valid pairs of x, infinity when
    // none is valid.
    double smallestDiff(double x, double R1) const
    {
        const std::optional<Run> run = provenRun(x, R1);
        double smallest = std::numeric_limits<double>::infinity();
        if (!run) {
            for (int64_t j = 0; j <= Y_.last; ++j) {
                const BetPoint p = at(x, R1, j);
                if (p.valid)
                    smallest = std::min(smallest, p.diff);
            }
            return smallest;
        }
        if (run->first >= run->end)
            return smallest;
        const int64_t crossing = firstTrue(run->first, run->end - 1, std::floor(Y_.indexOf(R1 / b_.e2)) + 1,
            [&](int64_t j) { return signedDiff(x, R1, j) < 0; });
        for (int64_t j : {crossing - 1, crossing})
            if (j >= run->first && j < run->end)
                smallest = std::min(smallest, at(x, R1, j).diff);
        return smallest;
    }

    // The first valid stake of x whose difference is below t, -1 if none.
    int64_t firstBelow(double x, double R1, double t) const
    {
        const std::optional<Run> run = provenRun(x, R1);
        if (!run) {
            for (int64_t j = 0; j <= Y_.last; ++j) {
                const BetPoint p = at(x, R1, j);
                if (p.valid && p.diff < t)
                    return j;
            }
            return -1;
        }
        if (run->first >= run->end)
            return -1;
        // F1 - F2 < t from (e1 - t) x / (e2 + t) on.
        const int64_t j = firstTrue(run->first, run->end - 1,
            std::floor(Y_.indexOf((R1 - t * x) / (b_.e2 + t))), [&](int64_t k) { return signedDiff(x, R1, k) < t; });
        if (j < run->end && at(x, R1, j).diff < t)
            return j;
        return -1;
    }

    const BestBetSetup& b_;
    const InnerGrid& Y_;
    std::span<const double> levels_;
    double yMax_ = 0, xMin_ = 0, xMax_ = 0;
    double invG_ = 0, invStep_ = 1, invE2_ = 0;
    bool f2OneRunEverywhere_ = false;
    int bracket_ = -1; // index of the first level the smallest difference so far passes
    double limit_ = 0;  // that level, once known
    bool found_ = false;
    double answerX_ = 0;
    bool diffFallsEverywhere_ = false;
};

} // namespace

namespace detail {

StakePairResult bestBetOneScan(const BestBetQuery& query)
{
    BestBetSetup b{};
    if (!setUpBestBet(query, b))
        return {SearchStatus::TooLarge, 0, 0};
    return bestBetOneScanOver(b);
}

StakePairResult bestBetFast(const BestBetQuery& query)
{
    BestBetSetup b{};
    if (!setUpBestBet(query, b))
        return {SearchStatus::TooLarge, 0, 0};
    b.checkedDivision = false; // zero totals are caught before the walk
    return BestBetWalk(b).run();
}

} // namespace detail

StakePairResult findBestWholeStakes(const BestBetQuery& query) { return detail::bestBetFast(query); }

} // namespace calc
