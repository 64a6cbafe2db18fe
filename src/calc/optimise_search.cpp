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
    double rv, total, pv, pk;
    double d; // pv - pk as the gap computes it
    double gap;
    bool split;
};

LegPoint optimisePoint(const OptimiseSetup& o, double x)
{
    const double rv = o.ev * x;
    const double total = x + o.S;
    const double pv = rv - total;
    const double pk = o.Rk - total;
    const double d = pv - pk;
    return {rv, total, pv, pk, d, d >= 0 ? d : -d, pv * pk < 0};
}

bool accepts(const LegPoint& below, const LegPoint& here, const LegPoint& above)
{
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

bool optimiseAccepts(const OptimiseSetup& o, double X)
{
    return accepts(optimisePoint(o, X - o.step), optimisePoint(o, X), optimisePoint(o, X + o.step));
}

// Validates the query and fills the setup; the refusal when it is not
// searched, TooLarge also when the bound cannot even be cut to a whole
// amount.
std::optional<SearchStatus> setUpOptimise(const OptimiseQuery& q, OptimiseSetup& o)
{
    requireWholeStep(q.step);
    requireCommissionBelowWhole(q.searchedComm);
    requireCommissionBelowWhole(q.keptComm);
    if (const auto refused = refusal({q.searchedOdds, q.keptOdds}, {q.keptStake}))
        return refused;
    o.step = q.step;
    o.S = q.keptStake;
    o.ev = adjusted(q.searchedOdds, q.searchedComm);
    o.Rk = checkedMul(adjusted(q.keptOdds, q.keptComm), q.keptStake);
    const double W = checkedMul(checkedMul(q.keptOdds, q.keptStake), 1.5);
    if (!(std::fabs(W) < 0x1p62))
        return SearchStatus::TooLarge;
    o.L = roundToStep(static_cast<double>(static_cast<int64_t>(W)), q.step);
    // Returns along the whole scan stay finite.
    checkedMul(o.ev, std::fabs(o.L) + 2 * q.step);
    return std::nullopt;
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

int sign(double v) { return (v > 0) - (v < 0); }

// Both ends of a range of a monotone quantity in one binade below 2^52,
// so the whole range is too: every stake is then a multiple of its ulp.
bool oneBinade(double a, double b)
{
    if (a == 0 && b == 0)
        return true;
    if (sign(a) != sign(b) || a == 0 || !(std::fabs(a) < 0x1p52) || !(std::fabs(b) < 0x1p52))
        return false;
    return std::ilogb(a) == std::ilogb(b);
}

double ulpOf(double v) { return v == 0 ? 0 : std::ldexp(1.0, std::ilogb(v) - 52); }

// The first accepted candidate, found without visiting the candidates a
// range can be shown to hold none of. Along the stakes the kept leg's
// profit never rises (its total only grows) and, away from a few places,
// the searched leg's profit and the gap follow the straight lines they
// round: where the rounding error is bounded below the change from one
// stake to the next, or where every quantity stays in one binade (then
// each is a multiple of its ulp plus a monotone rounding), the signs and
// the gap move one way only. A range of stakes all split-signed, or all
// same-signed with a gap that only rises or only falls strictly, holds no
// accepted candidate; a range whose gap falls in steps and flats is
// searched for its first step into a flat; everything else is halved
// until it is small enough to test candidate by candidate.
class OptimiseWalk {
public:
    explicit OptimiseWalk(const OptimiseSetup& o) : o_(o)
    {
        const double s = o.step;
        const double marks[] = {o.S / (o.ev - 1), o.Rk - o.S, o.Rk / o.ev, -o.S};
        for (double x : marks)
            if (std::isfinite(x) && x / s > 0 && x / s < 0x1p52)
                marks_.push_back(std::floor(x / s));
        std::sort(marks_.begin(), marks_.end());
    }

    OptimiseResult run()
    {
        const double s = o_.step;
        const int64_t nBound = o_.L >= 2 * s ? static_cast<int64_t>(o_.L / s) : 2;
        // Beyond this the running sum of stakes would no longer be exact.
        const int64_t cap = static_cast<int64_t>(0x1p52 / s) - 2;
        const int64_t n = firstIn(2, std::min(nBound, cap));
        if (n >= 0)
            return {SearchStatus::Found, static_cast<double>(n) * s};
        return {nBound > cap ? SearchStatus::TooLarge : SearchStatus::NotFound, 0};
    }

private:
    static constexpr int64_t kLeaf = 16;
    static constexpr int64_t kHalf = 4;

    enum class Verdict { Unknown, NoneAccepted, Steps };

    LegPoint at(int64_t n) const { return optimisePoint(o_, static_cast<double>(n) * o_.step); }

    int64_t firstIn(int64_t a, int64_t b)
    {
        if (a > b)
            return -1;
        if (b - a < kLeaf)
            return scan(a, b);
        const Verdict verdict = classify(a, b);
        if (verdict == Verdict::NoneAccepted)
            return -1;
        if (verdict == Verdict::Steps)
            return firstStepIntoFlat(a, b);
        for (double mark : marks_)
            if (mark > static_cast<double>(a + kHalf) && mark < static_cast<double>(b - kHalf)) {
                const auto p = static_cast<int64_t>(mark);
                int64_t n = firstIn(a, p - kHalf - 1);
                if (n < 0)
                    n = scan(p - kHalf, p + kHalf);
                return n >= 0 ? n : firstIn(p + kHalf + 1, b);
            }
        const int64_t mid = a + (b - a) / 2;
        const int64_t n = firstIn(a, mid);
        return n >= 0 ? n : firstIn(mid + 1, b);
    }

    int64_t scan(int64_t a, int64_t b) const
    {
        LegPoint below = at(a - 1);
        LegPoint here = at(a);
        for (int64_t n = a; n <= b; ++n) {
            const LegPoint above = at(n + 1);
            if (accepts(below, here, above))
                return n;
            below = here;
            here = above;
        }
        return -1;
    }

    // The candidates a .. b look at the stakes a - 1 .. b + 1.
    Verdict classify(int64_t a, int64_t b) const
    {
        const double s = o_.step;
        const double xa = static_cast<double>(a - 1) * s;
        const double xb = static_cast<double>(b + 1) * s;
        // A zero total may let the product of the profits underflow.
        if (-o_.S >= xa && -o_.S <= xb)
            return Verdict::Unknown;
        const LegPoint A = at(a - 1);
        const LegPoint B = at(b + 1);
        const int kept = sign(A.pk);
        if (kept != sign(B.pk))
            return Verdict::Unknown;

        const double ev = o_.ev;
        const double S = o_.S;
        const double eR = 0x1p-53 * std::fabs(ev) * xb;
        const double eT = 0x1p-53 * (xb + std::fabs(S));
        const double slack = 0x1p-58 * (std::fabs(ev) * xb + xb + std::fabs(S) + std::fabs(o_.Rk));
        const long double pvA = static_cast<long double>(ev) * xa - xa - S;
        const long double pvB = static_cast<long double>(ev) * xb - xb - S;
        const double pvMargin = eR + eT + slack;

        int searched = sign(A.pv);
        if (searched != sign(B.pv))
            return Verdict::Unknown;
        const bool pvSure = (searched > 0 && pvA > pvMargin && pvB > pvMargin)
            || (searched < 0 && pvA < -pvMargin && pvB < -pvMargin)
            || (oneBinade(A.rv, B.rv) && oneBinade(A.total, B.total));
        if (!pvSure)
            return Verdict::Unknown;
        if (kept * searched < 0)
            return Verdict::NoneAccepted; // all split-signed

        // All same-signed: only pattern B is left, a strict fall into a
        // candidate whose next gap is not lower.
        const double pvMax = static_cast<double>(std::max(std::fabs(pvA), std::fabs(pvB))) + pvMargin;
        const double pkMax = std::max(std::fabs(A.pk), std::fabs(B.pk));
        const double noise = eR + 0x1p-52 * (pvMax + pkMax) * (1 + 0x1p-40) + slack;
        const long double dA = static_cast<long double>(ev) * xa - o_.Rk;
        const long double dB = static_cast<long double>(ev) * xb - o_.Rk;
        if (std::fabs(ev) * s > 2.01 * noise
            && ((dA > noise && dB > noise) || (dA < -noise && dB < -noise)))
            return Verdict::NoneAccepted; // the gap strictly monotone

        // One binade for the total, both profits and the difference: the
        // difference is then monotone in the direction of ev.
        const long double pvLow = std::min(pvA, pvB) - pvMargin;
        const long double pvHigh = std::max(pvA, pvB) + pvMargin;
        if (!oneBinade(A.total, B.total) || !oneBinade(A.pk, B.pk)
            || !oneBinade(static_cast<double>(pvLow), static_cast<double>(pvHigh)))
            return Verdict::Unknown;
        const int dir = sign(ev);
        if (dir == 0)
            return Verdict::NoneAccepted; // the gap is constant
        const bool gapRises = dir > 0 ? A.d >= 0 : A.d <= 0;
        if (gapRises)
            return Verdict::NoneAccepted;
        const bool gapFalls = dir > 0 ? B.d <= 0 : B.d >= 0;
        if (!gapFalls)
            return Verdict::Unknown;
        const double uR = ulpOf(std::max(std::fabs(A.rv), std::fabs(B.rv)));
        const double uv = ulpOf(static_cast<double>(pvHigh > 0 ? pvHigh : -pvLow));
        const double ud = ulpOf(std::max(std::fabs(A.d), std::fabs(B.d)));
        if (std::fabs(ev) * s > uR + uv + ud)
            return Verdict::NoneAccepted; // every step falls
        // Sharper where the step is a whole number of every grid: the total
        // and the kept profit then move by exactly one step, so the
        // searched profit, shifted back by a step, moves by the change of
        // the searched return less its rounding. More than an ulp of it
        // moves it at least an ulp, and the difference with it, which is
        // then exact or on a finer grid, strictly.
        const double uT = ulpOf(std::max(std::fabs(A.total), std::fabs(B.total)));
        const double uk = ulpOf(std::max(std::fabs(A.pk), std::fabs(B.pk)));
        // The kept profit lies on its own grid, or, finer than the return
        // and the total, is their exact difference and lies on theirs.
        const double kGrid = std::max(uk, std::min(ulpOf(std::fabs(o_.Rk)), uT));
        const bool differenceFollows = uv > ud || (uv == ud && kGrid >= ud);
        if (differenceFollows && std::max({uv, uT, uk}) <= 0.5 && std::fabs(ev) * s * (1 - 0x1p-50) - uR > uv
            && oneBinade(A.total - s, B.total + s) && oneBinade(A.pk + s, B.pk - s)
            && oneBinade(static_cast<double>(pvLow) - s - uv, static_cast<double>(pvHigh) + s + uv)
            && oneBinade(std::min(A.d, B.d) - ud, std::max(A.d, B.d) + ud))
            return Verdict::NoneAccepted;
        return Verdict::Steps;
    }

    // The gap never rises over a .. b, all stakes same-signed: pattern B
    // is the first fall into a flat.
    int64_t firstStepIntoFlat(int64_t a, int64_t b) const
    {
        int64_t p = a - 1;
        double dp = at(p).d;
        for (;;) {
            const int64_t n = firstTrue(p + 1, b + 1, static_cast<double>(p + 1),
                [&](int64_t k) { return at(k).d != dp; });
            if (n > b)
                return -1;
            const double dn = at(n).d;
            if (at(n + 1).d == dn)
                return n;
            p = n;
            dp = dn;
        }
    }

    const OptimiseSetup& o_;
    std::vector<double> marks_; // where a profit or the gap crosses zero, and a zero total
};

} // namespace

namespace detail {

OptimiseResult optimiseLiteral(const OptimiseQuery& query)
{
    OptimiseSetup o{};
    if (const auto refused = setUpOptimise(query, o))
        return {*refused, 0};
    return optimiseLiteralScan(o);
}

OptimiseResult optimiseFast(const OptimiseQuery& query)
{
    OptimiseSetup o{};
    if (const auto refused = setUpOptimise(query, o))
        return {*refused, 0};
    return OptimiseWalk(o).run();
}

} // namespace detail

OptimiseResult optimiseLegStake(const OptimiseQuery& query) { return detail::optimiseFast(query); }

} // namespace calc
