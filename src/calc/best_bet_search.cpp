#include "best_bet_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
    return {F1, F2, absValue(F1 - F2), F1 > 0 && F2 > 0};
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

double bestBetWork(const BestBetSetup& b) { return outwardCount(b.S1, b.U1, b.step) * static_cast<double>(b.y.last + 1); }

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

// With both stakes positive, along leg 2's stakes F1 falls and F2 rises,
// so the valid stakes (both positive) are one run, and F1 - F2 falls
// through it: the smallest difference sits at its zero crossing or at an
// end of the run, and the stakes passing a level are one run too.
bool bestBetFastApplies(const BestBetQuery& q, const BestBetSetup& b)
{
    if (q.whole1 < 0 || q.whole2 < 0)
        return false;
    if (b.e1 <= 1 || b.e2 <= 1)
        return true; // provably nothing passes
    const double xMax = std::fabs(b.S1) + std::fabs(b.U1) + b.step;
    const double yMax = b.y.at(b.y.last) + b.step;
    const double eMax = std::max(b.e1, b.e2);
    const bool f2Monotone = (b.e2 - 1) * b.step > 16 * kRelativeNoise * (b.e2 * yMax + xMax + yMax);
    const bool diffMonotone = b.step > 64 * kRelativeNoise * eMax * eMax * (xMax + yMax);
    return f2Monotone && diffMonotone;
}

StakePairResult bestBetFastOver(const BestBetSetup& b)
{
    // Neither leg can profit: a leg whose odds after commission are 1 or
    // less returns at most its stake.
    if (b.e1 <= 1 || b.e2 <= 1)
        return {SearchStatus::NotFound, 0, 0};
    const std::span<const double> levels = bestBetLadder();
    const InnerGrid& Y = b.y;

    struct Run {
        int64_t first, end; // valid stakes j in [first, end)
    };
    auto validRun = [&](double x, double R1) {
        // F2 > 0 from y > x / (e2 - 1) on; F1 > 0 until y reaches R1 - x.
        const int64_t first = firstTrue(0, Y.last, std::floor(Y.indexOf(x / (b.e2 - 1))) + 1, [&](int64_t j) {
            const double y = Y.at(j);
            return b.e2 * y - (x + y) > 0;
        });
        const int64_t end = firstTrue(first, Y.last, std::ceil(Y.indexOf(R1 - x)), [&](int64_t j) {
            return R1 - (x + Y.at(j)) <= 0;
        });
        return Run{first, end};
    };
    auto signedDiff = [&](double x, double R1, int64_t j) {
        const BetPoint p = betPoint(b, x, R1, Y.at(j));
        return p.f1 - p.f2;
    };

    double smallest = std::numeric_limits<double>::infinity();
    walkOutward(b.S1, b.U1, b.step, [&](double x) {
        const double R1 = b.e1 * x;
        const Run run = validRun(x, R1);
        if (run.first >= run.end)
            return false;
        // Equal fractions where the returns are equal: y = e1 x / e2.
        const int64_t crossing = firstTrue(run.first, run.end - 1, std::floor(Y.indexOf(R1 / b.e2)) + 1,
            [&](int64_t j) { return signedDiff(x, R1, j) < 0; });
        for (int64_t j : {crossing - 1, crossing}) {
            const int64_t k = std::clamp(j, run.first, run.end - 1);
            const BetPoint p = betPoint(b, x, R1, Y.at(k));
            if (p.valid)
                smallest = std::min(smallest, p.diff);
        }
        return smallest < levels.front();
    });
    const int level = firstLevelAbove(levels, smallest);
    if (level < 0)
        return {SearchStatus::NotFound, 0, 0};
    const double t = levels[static_cast<size_t>(level)];

    StakePairResult result{SearchStatus::NotFound, 0, 0};
    walkOutward(b.S1, b.U1, b.step, [&](double x) {
        const double R1 = b.e1 * x;
        const Run run = validRun(x, R1);
        if (run.first >= run.end)
            return false;
        // F1 - F2 < t from (e1 - t) x / (e2 + t) on.
        const int64_t j = firstTrue(run.first, run.end - 1, std::floor(Y.indexOf((b.e1 - t) * x / (b.e2 + t))),
            [&](int64_t k) { return signedDiff(x, R1, k) < t; });
        if (j >= run.end)
            return false;
        const BetPoint p = betPoint(b, x, R1, Y.at(j));
        if (p.valid && p.diff < t) {
            result = {SearchStatus::Found, x, Y.at(j)};
            return true;
        }
        return false;
    });
    return result;
}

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
    if (bestBetFastApplies(query, b)) {
        b.checkedDivision = false; // the totals are positive here
        return bestBetFastOver(b);
    }
    if (bestBetWork(b) > kMaxLiteralWork)
        return {SearchStatus::TooLarge, 0, 0};
    return bestBetOneScanOver(b);
}

} // namespace detail

StakePairResult findBestWholeStakes(const BestBetQuery& query) { return detail::bestBetFast(query); }

} // namespace calc
