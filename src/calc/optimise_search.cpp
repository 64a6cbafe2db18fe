#include "optimise_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "calc_error.h"
#include "odds.h"
#include "search_grid.h"

namespace calc {

using namespace detail;

namespace {

struct OptimiseSetup {
    double step;
    double ev; // adjusted odds of the searched leg
    double S;
    double Rk;
    double L;
};

struct LegPoint {
    double pv, pk, gap;
    bool split;
};

LegPoint optimisePoint(const OptimiseSetup& o, double x)
{
    const double rv = o.ev * x;
    const double total = x + o.S;
    const double pv = rv - total;
    const double pk = o.Rk - total;
    return {pv, pk, absDifference(pv, pk), pv * pk < 0};
}

bool optimiseAccepts(const OptimiseSetup& o, double X)
{
    const LegPoint below = optimisePoint(o, X - o.step);
    const LegPoint here = optimisePoint(o, X);
    const LegPoint above = optimisePoint(o, X + o.step);
    if (here.split)
        return false;
    if (below.split && above.split)
        return true; // A
    if (!below.split && !above.split)
        return here.gap < below.gap && here.gap <= above.gap; // B
    if (below.split)
        return here.gap < above.gap; // C
    return here.gap < below.gap;     // D
}

// Validates the query and fills the setup; TooLarge when the stakes are
// beyond a meaningful whole-amount search.
bool setUpOptimise(const OptimiseQuery& q, OptimiseSetup& o)
{
    requireWholeStep(q.step);
    if (!searchable(q.keptStake) || !std::isfinite(q.searchedOdds) || !std::isfinite(q.keptOdds))
        return false;
    o.step = q.step;
    o.S = q.keptStake;
    o.ev = adjusted(q.searchedOdds, q.searchedComm);
    o.Rk = checkedMul(adjusted(q.keptOdds, q.keptComm), q.keptStake);
    const double W = checkedMul(checkedMul(q.keptOdds, q.keptStake), 1.5);
    // The bound is cut to a 64-bit integer and its whole amounts must stay
    // exact in a double.
    if (!(std::fabs(W) <= 1e15))
        return false;
    o.L = roundToStep(static_cast<double>(static_cast<int64_t>(W)), q.step);
    // Returns along the whole scan stay finite.
    checkedMul(o.ev, std::fabs(o.L) + 2 * q.step);
    return true;
}

OptimiseResult optimiseLiteralScan(const OptimiseSetup& o)
{
    double X = 2 * o.step;
    for (;;) {
        if (optimiseAccepts(o, X))
            return {SearchStatus::Found, X};
        X = X + o.step;
        if (!(X <= o.L))
            return {SearchStatus::NotFound, 0};
    }
}

double optimiseLiteralWork(const OptimiseSetup& o) { return 3 * std::max(1.0, (o.L - 2 * o.step) / o.step + 1); }

// Along the grid the searched leg's profit rises, the kept leg's falls and
// their difference rises, each crossing zero once, when the searched odds
// after commission clearly exceed 1. Away from those crossings all three
// stakes of a candidate are alike: all split-signed (never accepted) or
// all same-signed with a strictly monotone gap (never a local minimum).
// So only candidates near a crossing can be accepted, and those are
// tested exactly as the scan tests them.
bool optimiseFastApplies(const OptimiseSetup& o)
{
    const double magnitude = o.ev * (std::fabs(o.L) + o.step) + std::fabs(o.L) + std::fabs(o.S) + std::fabs(o.Rk);
    return o.ev > 1 && (o.ev - 1) * o.step > 16 * kRelativeNoise * magnitude;
}

OptimiseResult optimiseFastScan(const OptimiseSetup& o)
{
    const double s = o.step;
    // Candidates X = n * s for n = 2 .. nLast (n = 2 always).
    const int64_t nLast = std::max<int64_t>(2, static_cast<int64_t>(std::floor(o.L / s)));
    const int64_t lo = 1;
    const int64_t hi = nLast + 1;
    auto at = [&](int64_t n) { return optimisePoint(o, static_cast<double>(n) * s); };
    const double x0 = o.S / (o.ev - 1); // the searched leg breaks even
    const double x1 = o.Rk - o.S;       // the kept leg breaks even
    const double xe = o.Rk / o.ev;      // equal returns
    const int64_t crossings[] = {
        firstTrue(lo, hi, x0 / s, [&](int64_t n) { return at(n).pv >= 0; }),
        firstTrue(lo, hi, x0 / s, [&](int64_t n) { return at(n).pv > 0; }),
        firstTrue(lo, hi, x1 / s, [&](int64_t n) { return at(n).pk <= 0; }),
        firstTrue(lo, hi, x1 / s, [&](int64_t n) { return at(n).pk < 0; }),
        firstTrue(lo, hi, xe / s, [&](int64_t n) { const LegPoint p = at(n); return p.pv - p.pk >= 0; }),
        firstTrue(lo, hi, xe / s, [&](int64_t n) { const LegPoint p = at(n); return p.pv - p.pk > 0; }),
    };
    std::vector<int64_t> candidates;
    for (int64_t crossing : crossings)
        for (int64_t n = crossing - 3; n <= crossing + 3; ++n)
            if (n >= 2 && n <= nLast)
                candidates.push_back(n);
    candidates.push_back(2);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int64_t n : candidates) {
        const double X = static_cast<double>(n) * s;
        if (optimiseAccepts(o, X))
            return {SearchStatus::Found, X};
    }
    return {SearchStatus::NotFound, 0};
}

} // namespace

namespace detail {

OptimiseResult optimiseLiteral(const OptimiseQuery& query)
{
    OptimiseSetup o{};
    if (!setUpOptimise(query, o))
        return {SearchStatus::TooLarge, 0};
    return optimiseLiteralScan(o);
}

OptimiseResult optimiseFast(const OptimiseQuery& query)
{
    OptimiseSetup o{};
    if (!setUpOptimise(query, o))
        return {SearchStatus::TooLarge, 0};
    if (optimiseFastApplies(o))
        return optimiseFastScan(o);
    if (optimiseLiteralWork(o) > kMaxLiteralWork)
        return {SearchStatus::TooLarge, 0};
    return optimiseLiteralScan(o);
}

} // namespace detail

OptimiseResult optimiseLegStake(const OptimiseQuery& query) { return detail::optimiseFast(query); }

} // namespace calc
