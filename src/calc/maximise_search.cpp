#include "maximise_search.h"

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

struct MaximiseSetup {
    double step;
    double e; // adjusted odds of the break-even leg
    double Se, Ue;
    InnerGrid v{0, 0, 1};
};

std::optional<SearchStatus> setUpMaximise(const MaximiseQuery& q, MaximiseSetup& m)
{
    requireWholeStep(q.step);
    requireCommissionBelowWhole(q.breakEvenComm);
    if (const auto refused = refusal({q.breakEvenOdds}, {q.maximisedWhole, q.breakEvenWhole}))
        return refused;
    const double s = q.step;
    m.step = s;
    m.Ue = roundToStep(1.1 * q.breakEvenWhole, s);
    const double Uk = roundToStep(q.maximisedWhole * 2, s);
    m.Se = roundToStep(q.breakEvenWhole, s);
    const double Sk = roundToStep(q.maximisedWhole, s);
    const double B0 = roundToStep(std::trunc(Sk / 2), s);
    m.v = InnerGrid(B0, Uk, s);
    m.e = adjusted(q.breakEvenOdds, q.breakEvenComm);
    // Returns along the whole scan stay finite.
    checkedMul(m.e, std::fabs(m.Se) + std::fabs(m.Ue) + 2 * s);
    return std::nullopt;
}

// The literal one scan: every pair once for the smallest |D|, then the
// first pair within the level it falls into.
StakePairResult maximiseOneScanOver(const MaximiseSetup& m)
{
    const Ladder& levels = maximiseLadder();
    const InnerGrid& v = m.v;
    auto D = [&](double u, double A, int64_t j) { return A - (u + v.at(j)); };
    double smallest = std::numeric_limits<double>::infinity();
    walkOutward(m.Se, m.Ue, m.step, [&](double u) {
        const double A = m.e * u;
        for (int64_t j = 0; j <= v.last; ++j)
            smallest = std::min(smallest, absValue(D(u, A, j)));
        // Nothing can pass below the first level: stop looking.
        return smallest <= levels.front();
    });
    const int level = firstLevelNotBelow(levels, smallest);
    if (level < 0)
        return {SearchStatus::NotFound, 0, 0};
    const double r = levels[static_cast<size_t>(level)];
    StakePairResult result{SearchStatus::NotFound, 0, 0};
    walkOutward(m.Se, m.Ue, m.step, [&](double u) {
        const double A = m.e * u;
        for (int64_t j = 0; j <= v.last; ++j)
            if (absValue(D(u, A, j)) <= r) {
                result = {SearchStatus::Found, u, v.at(j)};
                return true;
            }
        return false;
    });
    return result;
}

// The same result in one walk over the break-even stakes. The total
// u + v is an exact whole amount, so D = A - (u + v) never rises along v:
// |D| is smallest beside its sign change and the stakes within a level
// are one run. A break-even stake matters only when its smallest |D|
// could lower the level found so far, and whole blocks of them are ruled
// out at once from D's straight line, (e - 1) u - v, with its rounding
// bounded.
class MaximiseWalk {
public:
    explicit MaximiseWalk(const MaximiseSetup& m) : m_(m), V_(m.v), levels_(maximiseLadder()) {}

    StakePairResult run()
    {
        const auto steps = static_cast<int64_t>(std::max(0.0, std::ceil((m_.Ue - m_.Se) / m_.step)));
        // Beside the centre one by one first: most clicks end there.
        const int64_t near = std::min<int64_t>(steps, 2);
        walkSteps(0, near);
        if (bracket_ != 0 && near < steps)
            walkSteps(near + 1, steps);
        if (bracket_ < 0)
            return {SearchStatus::NotFound, 0, 0};
        const double r = levels_[static_cast<size_t>(bracket_)];
        const double u = answerU_;
        const double A = m_.e * u;
        const int64_t j = firstTrue(0, V_.last, std::ceil(V_.indexOf(A - u - r)), [&](int64_t k) { return D(u, A, k) <= r; });
        if (j > V_.last || absValue(D(u, A, j)) > r)
            return {SearchStatus::NotFound, 0, 0}; // unreachable: the walk saw a pair within r
        return {SearchStatus::Found, u, V_.at(j)};
    }

private:
    double D(double u, double A, int64_t j) const { return A - (u + V_.at(j)); }

    // A smallest |D| not above this lowers the level found so far.
    double threshold() const
    {
        return bracket_ < 0 ? levels_.back() : levels_[static_cast<size_t>(bracket_ - 1)];
    }

    void walkSteps(int64_t k0, int64_t k1)
    {
        const double s = m_.step;
        if (k1 - k0 >= kBlock) {
            const double near = static_cast<double>(k0) * s;
            const double far = static_cast<double>(k1) * s;
            if (blockCannotReach(m_.Se - far, m_.Se - near) && blockCannotReach(m_.Se + near, m_.Se + far))
                return;
            const int64_t mid = k0 + (k1 - k0) / 2;
            walkSteps(k0, mid);
            if (bracket_ != 0)
                walkSteps(mid + 1, k1);
            return;
        }
        for (int64_t k = k0; k <= k1 && bracket_ != 0; ++k) {
            const double d = static_cast<double>(k) * s;
            visit(m_.Se - d);
            if (bracket_ != 0)
                visit(m_.Se + d);
        }
    }

    void visit(double u)
    {
        const double A = m_.e * u;
        // D turns negative where the total passes A.
        const int64_t j1 = firstTrue(0, V_.last, std::ceil(V_.indexOf(A - u) + 0x1p-20), [&](int64_t j) { return D(u, A, j) < 0; });
        double smallest = std::numeric_limits<double>::infinity();
        if (j1 > 0)
            smallest = absValue(D(u, A, j1 - 1));
        if (j1 <= V_.last)
            smallest = std::min(smallest, absValue(D(u, A, j1)));
        if (smallest <= threshold()) {
            bracket_ = firstLevelNotBelow(levels_, smallest);
            answerU_ = u;
        }
    }

    // Every pair with u in [ua, ub] has |D| above the threshold: D follows
    // (e - 1) u - v, so only the maximised stakes within the threshold of
    // (e - 1) u over the block can come close, and often none is on the
    // grid.
    bool blockCannotReach(double ua, double ub) const
    {
        const double e1 = m_.e - 1;
        const double v0 = V_.first, v1 = V_.at(V_.last);
        const double size = std::fabs(m_.e) * std::max(std::fabs(ua), std::fabs(ub)) + std::fabs(ua) + std::fabs(ub)
            + std::fabs(v0) + std::fabs(v1);
        const double margin = threshold() + 0x1p-48 * size;
        const double low = std::min(e1 * ua, e1 * ub) - margin;
        const double high = std::max(e1 * ua, e1 * ub) + margin;
        if (high < v0 || low > v1)
            return true;
        const double first = std::ceil(V_.indexOf(low));
        const double last = std::floor(V_.indexOf(high));
        return last < first;
    }

    const MaximiseSetup& m_;
    const InnerGrid& V_;
    const Ladder& levels_;
    int bracket_ = -1; // index of the first level the smallest |D| so far is not above
    double answerU_ = 0;
};

} // namespace

namespace detail {

StakePairResult maximiseOneScan(const MaximiseQuery& query)
{
    MaximiseSetup m{};
    if (const auto refused = setUpMaximise(query, m))
        return {*refused, 0, 0};
    return maximiseOneScanOver(m);
}

StakePairResult maximiseFast(const MaximiseQuery& query)
{
    MaximiseSetup m{};
    if (const auto refused = setUpMaximise(query, m))
        return {*refused, 0, 0};
    return MaximiseWalk(m).run();
}

} // namespace detail

StakePairResult maximiseLegStakes(const MaximiseQuery& query) { return detail::maximiseFast(query); }

} // namespace calc
