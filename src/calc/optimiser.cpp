#include "optimiser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "calc_error.h"
#include "odds.h"

namespace calc {

double RoundToStep(double x, double step)
{
    const double t = x + step;
    const double q = t / step;
    const double n = std::trunc(q);
    return n * step;
}

std::string TruncateAtPoint(std::string_view text)
{
    const size_t point = text.find('.');
    return std::string(point == std::string_view::npos ? text : text.substr(0, point));
}

std::string StripToWhole(std::string_view text)
{
    std::string whole = TruncateAtPoint(text);
    std::erase(whole, '$');
    return whole;
}

double AbsDifference(double a, double b)
{
    const double d = a - b;
    return d >= 0 ? d : -d;
}

namespace {

// Literal scans above this many evaluations are not run; the fast
// searches cover everything a person types, so only absurd inputs get
// here.
constexpr double kMaxLiteralWork = 3e7;

// How far a computed double may stray from the exact value, relative to
// the magnitudes involved.
constexpr double kRelativeNoise = 2.3e-16;

std::vector<double> runningSums(double increment, double limit)
{
    std::vector<double> levels;
    double level = increment;
    do {
        levels.push_back(level);
        level = level + increment;
    } while (level < limit);
    return levels;
}

const std::vector<double>& maximiseLevels()
{
    static const std::vector<double> levels = runningSums(0.01, 1.0);
    return levels;
}

const std::vector<double>& bestBetLevels()
{
    static const std::vector<double> levels = runningSums(0.00001, 2.0);
    return levels;
}

// The first level the smallest difference passes: "not above" for
// maximise, "below" for the best bet. -1 when none does.
int firstLevelNotBelow(const std::vector<double>& levels, double smallest)
{
    const auto it = std::lower_bound(levels.begin(), levels.end(), smallest);
    return it == levels.end() ? -1 : static_cast<int>(it - levels.begin());
}

int firstLevelAbove(const std::vector<double>& levels, double smallest)
{
    const auto it = std::upper_bound(levels.begin(), levels.end(), smallest);
    return it == levels.end() ? -1 : static_cast<int>(it - levels.begin());
}

void requireWholeStep(double step)
{
    if (!(step >= 1 && step <= 1000 && step == std::trunc(step)))
        throw std::invalid_argument("the rounding step must be a whole amount");
}

bool searchable(double stake) { return std::isfinite(stake) && std::fabs(stake) <= kMaxSearchStake; }

// The searches walk the outer leg from its centre outward: c, c-s, c+s,
// c-2s, c+2s, ... until the last upper stake reaches the bound (the
// centre itself is visited twice, as the original loop does).
template <class Visit>
bool walkOutward(double centre, double upper, double step, Visit visit)
{
    double d = 0;
    for (;;) {
        if (visit(centre - d))
            return true;
        const double last = centre + d;
        if (visit(last))
            return true;
        d = d + step;
        if (!(last < upper))
            return false;
    }
}

double outwardCount(double centre, double upper, double step)
{
    return 2 * (std::max(0.0, upper - centre) / step + 1);
}

// The inner leg: first, first + step, ... while not above upper; the first
// stake is always tried. Whole amounts under the size limit are exact, so
// index j stands for first + j * step exactly as the running sum would.
struct InnerGrid {
    double first;
    double step;
    int64_t last; // index of the last stake

    InnerGrid(double first_, double upper, double step_) : first(first_), step(step_)
    {
        last = upper >= first ? static_cast<int64_t>(std::floor((upper - first) / step)) : 0;
    }
    double at(int64_t j) const { return first + static_cast<double>(j) * step; }
    // The index a stake value would have, for estimates.
    double indexOf(double stake) const { return (stake - first) / step; }
};

int64_t clampIndex(double estimate, int64_t lo, int64_t hi)
{
    if (!(estimate >= static_cast<double>(lo)))
        return lo;
    if (!(estimate <= static_cast<double>(hi)))
        return hi;
    return static_cast<int64_t>(estimate);
}

// The first index in [lo, hi] where pred holds (hi + 1 when none), for a
// pred that is false and then true along the range. Starts at an estimate
// and gallops, so a good estimate costs two evaluations.
template <class Pred>
int64_t firstTrue(int64_t lo, int64_t hi, double estimate, Pred pred)
{
    if (lo > hi)
        return lo;
    const int64_t start = clampIndex(estimate, lo, hi);
    int64_t bad;  // pred false here, or lo - 1
    int64_t good; // pred true here, or hi + 1
    if (pred(start)) {
        good = start;
        bad = lo - 1;
        for (int64_t stride = 1;; stride *= 2) {
            const int64_t probe = good - stride;
            if (probe < lo)
                break;
            if (!pred(probe)) {
                bad = probe;
                break;
            }
            good = probe;
        }
    } else {
        bad = start;
        good = hi + 1;
        for (int64_t stride = 1;; stride *= 2) {
            const int64_t probe = bad + stride;
            if (probe > hi)
                break;
            if (pred(probe)) {
                good = probe;
                break;
            }
            bad = probe;
        }
    }
    while (good - bad > 1) {
        const int64_t mid = bad + (good - bad) / 2;
        if (pred(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

double adjusted(double odds, double commFraction)
{
    return checkedAdd(checkedMul(checkedSub(1.0, commFraction), checkedSub(odds, 1.0)), 1.0);
}

// ---------------------------------------------------------------------
// Optimise one leg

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
    return {pv, pk, AbsDifference(pv, pk), pv * pk < 0};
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
    o.L = RoundToStep(static_cast<double>(static_cast<int64_t>(W)), q.step);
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

// ---------------------------------------------------------------------
// Maximise one leg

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
    m.Ue = RoundToStep(1.1 * q.breakEvenWhole, s);
    const double Uk = RoundToStep(q.maximisedWhole * 2, s);
    m.Se = RoundToStep(q.breakEvenWhole, s);
    const double Sk = RoundToStep(q.maximisedWhole, s);
    const double B0 = RoundToStep(std::trunc(Sk / 2), s);
    m.v = InnerGrid(B0, Uk, s);
    m.e = adjusted(q.breakEvenOdds, q.breakEvenComm);
    // Returns along the whole scan stay finite.
    checkedMul(m.e, std::fabs(m.Se) + std::fabs(m.Ue) + 2 * s);
    return true;
}

StakePairResult maximiseScan(const MaximiseSetup& m, bool fast)
{
    const std::vector<double>& levels = maximiseLevels();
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
                smallest = std::min(smallest, AbsValue(D(u, A, j1 - 1)));
            if (j1 <= v.last)
                smallest = std::min(smallest, AbsValue(D(u, A, j1)));
        } else {
            for (int64_t j = 0; j <= v.last; ++j)
                smallest = std::min(smallest, AbsValue(D(u, A, j)));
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
            if (AbsValue(D(u, A, j)) <= r) {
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

// ---------------------------------------------------------------------
// The best whole bet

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
    return {F1, F2, AbsValue(F1 - F2), F1 > 0 && F2 > 0};
}

bool setUpBestBet(const BestBetQuery& q, BestBetSetup& b)
{
    requireWholeStep(q.step);
    if (!searchable(q.whole1) || !searchable(q.whole2) || !std::isfinite(q.odds1) || !std::isfinite(q.odds2))
        return false;
    const double s = q.step;
    b.step = s;
    b.S1 = RoundToStep(q.whole1, s);
    const double S2 = RoundToStep(q.whole2, s);
    const double m1 = b.S1 > S2 ? 1.1 : 1.3;
    const double m2 = b.S1 > S2 ? 1.3 : 1.1;
    b.U1 = RoundToStep(std::trunc(b.S1 * m1), s);
    const double U2 = RoundToStep(std::trunc(S2 * m2), s);
    const double Y0 = RoundToStep(S2 / m2, s);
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
    const std::vector<double>& levels = bestBetLevels();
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
    const std::vector<double>& levels = bestBetLevels();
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

const double* MaximiseLevels(int& count)
{
    count = static_cast<int>(maximiseLevels().size());
    return maximiseLevels().data();
}

const double* BestBetLevels(int& count)
{
    count = static_cast<int>(bestBetLevels().size());
    return bestBetLevels().data();
}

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

OptimiseResult OptimiseLegStake(const OptimiseQuery& query) { return detail::optimiseFast(query); }

StakePairResult MaximiseLegStakes(const MaximiseQuery& query) { return detail::maximiseFast(query); }

StakePairResult FindBestWholeStakes(const BestBetQuery& query) { return detail::bestBetFast(query); }

} // namespace calc
