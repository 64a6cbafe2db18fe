/*
 * Computes stakes by brute force from the same query structs the fast searches take, so that a
 * test can compare the two answers. Each function first derives its grid bounds with roundToStep,
 * then walks the grid and returns the first hit, or nullopt when nothing passes. The two ladder
 * functions share outward for the outer stake and run their own loop for the inner one. The order
 * of arithmetic matters throughout, since regrouping a sum could change the last bit and so the
 * winner.
 */
#pragma once

// The searches exactly as the tolerance ladders define them: level after
// level, every candidate in scan order, the first that passes wins. Slow
// on purpose; the fast searches must agree with them bit for bit.

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "odds.h"
#include "best_bet_search.h"
#include "maximise_search.h"
#include "optimise_search.h"

namespace reference {

using calc::absDifference;
using calc::absValue;
using calc::roundToStep;

inline double adjusted(double odds, double comm) { return (1 - comm) * (odds - 1) + 1; }

inline std::optional<double> optimise(const calc::OptimiseQuery& q)
{
    const double s = q.step;
    const double S = q.keptStake;
    const double W = q.keptOdds * S * 1.5;
    const double L = roundToStep(static_cast<double>(static_cast<int64_t>(W)), s);
    // Commission comes off the winnings alone: 2.10 at 5 % pays 0.95 * 1.10 + 1 = 2.045 per unit
    // staked.
    const double Rk = ((1 - q.keptComm) * (q.keptOdds - 1) + 1) * S;
    struct Point {
        double gap;
        bool split;
    };
    auto at = [&](double x) {
        const double Rv = ((1 - q.searchedComm) * (q.searchedOdds - 1) + 1) * x;
        const double T = x + S;
        const double Pv = Rv - T;
        const double Pk = Rk - T;
        // Split means one outcome wins while the other loses. Two losses are not split: 1.90 at 51
        // against 1.95 at 50 gives -4.1 and -3.5, a positive product.
        return Point{absDifference(Pv, Pk), Pv * Pk < 0};
    };
    double X = 2 * s;
    for (;;) {
        const Point a = at(X - s), b = at(X), c = at(X + s);
        if (!b.split) {
            // A split neighbour is no rival, so its gap is ignored. With 2.10 against 50.60 at
            // 2.05 and step 5, both 45 and 55 are split and 50 is returned.
            if (a.split && c.split)
                return X;
            if (!a.split && !c.split && b.gap < a.gap && b.gap <= c.gap)
                return X;
            if (a.split && !c.split && b.gap < c.gap)
                return X;
            if (!a.split && c.split && b.gap < a.gap)
                return X;
        }
        X = X + s;
        if (!(X <= L))
            return std::nullopt;
    }
}

// Visits the outer stakes centre, centre - s, centre + s, ... as the
// original loops do; stops when visit returns true.
template <class Visit>
bool outward(double centre, double upper, double s, Visit visit)
{
    // The centre is visited twice, at d = 0. From 51 with upper 56 and step 1 the order is 51, 51,
    // 50, 52 and so on to 46, 56.
    double d = 0;
    for (;;) {
        if (visit(centre - d))
            return true;
        const double last = centre + d;
        if (visit(last))
            return true;
        d = d + s;
        if (!(last < upper))
            return false;
    }
}

inline std::optional<std::pair<double, double>> maximiseLadder(const calc::MaximiseQuery& q)
{
    const double s = q.step;
    const double Ue = roundToStep(1.1 * q.breakEvenWhole, s);
    const double Uk = roundToStep(q.maximisedWhole * 2, s);
    const double Se = roundToStep(q.breakEvenWhole, s);
    const double Sk = roundToStep(q.maximisedWhole, s);
    const double B0 = roundToStep(std::trunc(Sk / 2), s);
    for (double r = 0.01; r < 1; r = r + 0.01) {
        std::optional<std::pair<double, double>> found;
        outward(Se, Ue, s, [&](double u) {
            const double A = ((1 - q.breakEvenComm) * (q.breakEvenOdds - 1) + 1) * u;
            double v = B0;
            for (;;) {
                // The break-even leg's return must match the total outlay within r. At 2.05, u =
                // 56 returns 114.8 against 56 + 59 = 115, a miss of 0.2.
                if (absValue(A - (u + v)) <= r) {
                    found = {u, v};
                    return true;
                }
                v = v + s;
                if (!(v <= Uk))
                    return false;
            }
        });
        if (found)
            return found;
    }
    return std::nullopt;
}

// Runs at most maxLevels levels; the caller knows from the one scan how
// many are needed.
inline std::optional<std::pair<double, double>> bestBetLadder(const calc::BestBetQuery& q, int maxLevels)
{
    const double s = q.step;
    const double S1 = roundToStep(q.whole1, s);
    const double S2 = roundToStep(q.whole2, s);
    // The larger stake gets the narrower margin; equal stakes take the second branch, 1.3 for leg
    // 1 and 1.1 for leg 2.
    const double m1 = S1 > S2 ? 1.1 : 1.3;
    const double m2 = S1 > S2 ? 1.3 : 1.1;
    const double U1 = roundToStep(std::trunc(S1 * m1), s);
    const double U2 = roundToStep(std::trunc(S2 * m2), s);
    const double Y0 = roundToStep(S2 / m2, s);
    int level = 0;
    // An empty result can mean that the level budget ran out, so it does not prove that no pair
    // exists.
    for (double t = 0.00001; t < 2 && level < maxLevels; t = t + 0.00001, ++level) {
        std::optional<std::pair<double, double>> found;
        outward(S1, U1, s, [&](double x) {
            const double R1 = ((1 - q.comm1) * (q.odds1 - 1) + 1) * x;
            double y = Y0;
            for (;;) {
                const double R2 = ((1 - q.comm2) * (q.odds2 - 1) + 1) * y;
                const double T = x + y;
                const double P1 = R1 - T;
                const double P2 = R2 - T;
                const double F1 = P1 / T;
                const double F2 = P2 / T;
                if (F1 > 0 && F2 > 0 && absValue(F1 - F2) < t) {
                    found = {x, y};
                    return true;
                }
                y = y + s;
                if (!(y <= U2))
                    return false;
            }
        });
        if (found)
            return found;
    }
    return std::nullopt;
}

} // namespace reference
