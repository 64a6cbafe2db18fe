#pragma once

namespace calc {

// Commission comes off the winnings only: (1 - c/100) * (x - 1) + 1.
double adjustedOdds(double x, double commPercent);

// Below 100 %. At 100 % or more a winning bet returns no more than its
// stake, and the split stakes a negative amount on one leg.
bool commissionUsable(double commPercent);

struct ArbSummary {
    double arbPercent;     // (1/x1 + 1/x2) * 100
    double profitFraction; // (100 - arbPercent) / 100
};
ArbSummary computeArbSummary(double x1, double x2);

enum class CommissionLeg { None, Leg1, Leg2 };

struct StakePair {
    double s1;
    double s2;
};

// Splits investment I so that both legs return the same, after commission
// on the named leg. The commission percent belongs to that leg.
StakePair splitInvestment(double x1, double x2, double investment, CommissionLeg leg, double commPercent);

struct LegReturns {
    double r1, r2;      // returns after commission
    double total;       // s1 + s2
    double p1, p2;      // returns less the total
};
// f1, f2: commission fractions (percent / 100) of the ticked legs, else 0.
LegReturns computeReturns(double x1, double x2, double s1, double s2, double f1, double f2);

} // namespace calc
