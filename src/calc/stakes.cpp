/*
 * Works out a two-way arbitrage: the margin of two prices, the split of an investment over both
 * legs and what each leg then returns. The functions keep no state, and their arithmetic goes
 * through the checked helpers. Commission is a percent in splitInvestment but a fraction in
 * computeReturns.
 */
#include "stakes.h"

#include "calc_error.h"

namespace calc {

double adjustedOdds(double x, double commPercent)
{
    // Odds 3 at 5 %: 0.95 * 2 + 1 = 2.9.
    const double keep = checkedSub(1.0, checkedDiv(commPercent, 100.0));
    return checkedAdd(checkedMul(keep, checkedSub(x, 1.0)), 1.0);
}

bool commissionUsable(double commPercent) { return commPercent < 100; }

ArbSummary computeArbSummary(double x1, double x2)
{
    const double arb = checkedMul(checkedAdd(checkedDiv(1.0, x1), checkedDiv(1.0, x2)), 100.0);
    const double fraction = checkedDiv(checkedSub(100.0, arb), 100.0);
    return {arb, fraction};
}

StakePair splitInvestment(double x1, double x2, double investment, CommissionLeg leg, double commPercent)
{
    switch (leg) {
    case CommissionLeg::Leg1: {
        // Equal returns mean s1 * e1 = s2 * x2. With e1 = 2, x2 = 3 and 100 invested, s2 = 200 / 5
        // = 40 and s1 = 120 / 2 = 60; both return 120.
        const double e1 = adjustedOdds(x1, commPercent);
        const double s2 = checkedDiv(checkedMul(investment, e1), checkedAdd(e1, x2));
        const double s1 = checkedDiv(checkedMul(s2, x2), e1);
        return {s1, s2};
    }
    case CommissionLeg::Leg2: {
        const double e2 = adjustedOdds(x2, commPercent);
        const double s1 = checkedDiv(checkedMul(investment, e2), checkedAdd(e2, x1));
        const double s2 = checkedDiv(checkedMul(s1, x1), e2);
        return {s1, s2};
    }
    case CommissionLeg::None:
        break;
    }
    const double s2 = checkedDiv(checkedMul(investment, x1), checkedAdd(x2, x1));
    const double s1 = checkedDiv(checkedMul(x2, s2), x1);
    return {s1, s2};
}

LegReturns computeReturns(double x1, double x2, double s1, double s2, double f1, double f2)
{
    LegReturns r{};
    r.total = checkedAdd(s1, s2);
    // adjustedOdds again, from a fraction instead of a percent.
    const double e1 = checkedAdd(checkedMul(checkedSub(1.0, f1), checkedSub(x1, 1.0)), 1.0);
    r.r1 = checkedMul(e1, s1);
    const double e2 = checkedAdd(checkedMul(checkedSub(1.0, f2), checkedSub(x2, 1.0)), 1.0);
    r.r2 = checkedMul(e2, s2);
    r.p1 = checkedSub(r.r1, r.total);
    r.p2 = checkedSub(r.r2, r.total);
    return r;
}

} // namespace calc
