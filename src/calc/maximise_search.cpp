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

bool setUpMaximise(const MaximiseQuery& q, MaximiseSetup& m)
{
    requireWholeStep(q.step);
    if (!searchable(q.maximisedWhole) || !searchable(q.breakEvenWhole) || !std::isfinite(q.breakEvenOdds))
        return false;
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
    return true;
}

StakePairResult maximiseScan(const MaximiseSetup& m, bool fast)
{
    const std::span<const double> levels = maximiseLadder();
    const InnerGrid& v = m.v;
    // D = A - (u + v) falls as v rises, so along v the distance |D| falls
    // to the crossing of zero and rises after it.
    auto D = [&](double u, double A, int64_t j) { return A - (u + v.at(j)); };

    double smallest = std::numeric_limits<double>::infinity();
    walkOutward(m.Se, m.Ue, m.step, [&](double u) {
        const double A = m.e * u;
        if (fast) {
            const int64_t j1 = firstTrue(0, v.last, v.indexOf(A - u) + 1, [&](int64_t j) { return D(u, A, j) < 0; });
            if (j1 > 0)
                smallest = std::min(smallest, absValue(D(u, A, j1 - 1)));
            if (j1 <= v.last)
                smallest = std::min(smallest, absValue(D(u, A, j1)));
        } else {
            for (int64_t j = 0; j <= v.last; ++j)
                smallest = std::min(smallest, absValue(D(u, A, j)));
        }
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
        int64_t j = 0;
        if (fast)
            j = firstTrue(0, v.last, std::ceil(v.indexOf(A - u - r)), [&](int64_t k) { return D(u, A, k) <= r; });
        for (; j <= v.last; ++j) {
            if (absValue(D(u, A, j)) <= r) {
                result = {SearchStatus::Found, u, v.at(j)};
                return true;
            }
            if (fast)
                break;
        }
        return false;
    });
    return result;
}

} // namespace

namespace detail {

StakePairResult maximiseOneScan(const MaximiseQuery& query)
{
    MaximiseSetup m{};
    if (!setUpMaximise(query, m))
        return {SearchStatus::TooLarge, 0, 0};
    return maximiseScan(m, false);
}

StakePairResult maximiseFast(const MaximiseQuery& query)
{
    MaximiseSetup m{};
    if (!setUpMaximise(query, m))
        return {SearchStatus::TooLarge, 0, 0};
    return maximiseScan(m, true);
}

} // namespace detail

StakePairResult maximiseLegStakes(const MaximiseQuery& query) { return detail::maximiseFast(query); }

} // namespace calc
