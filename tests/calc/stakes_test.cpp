/*
 * Checks the two-way arbitrage arithmetic on one worked market, odds 2.10 and 2.05, from the
 * summary through the split of a stake to the returns of each leg. Results are mostly compared as
 * formatted text, so the tests also depend on the rounding of formatMoney and formatPercent.
 * Arithmetic that would yield an infinity or a NaN must throw CalcError instead, and the message
 * tells the kinds of fault apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc_error.h"
#include "stakes.h"
#include "text_format.h"

using namespace calc;

TEST(ArbSummary, WorkedExampleAndLimits)
{
    // 1/2.10 + 1/2.05 = 0.963995, shown as 96.40%. The profit fraction is 1 minus that sum,
    // 0.0360046, not the return on the stake (1/0.963995 - 1 = 0.0374).
    const ArbSummary s = computeArbSummary(2.10, 2.05);
    EXPECT_EQ(formatPercent(s.arbPercent), "96.40%");
    EXPECT_EQ(formatPercent(100 - s.arbPercent), "3.60%");
    EXPECT_NEAR(s.profitFraction, 0.0360046, 1e-7);

    const ArbSummary none = computeArbSummary(1.90, 1.95);
    EXPECT_EQ(formatPercent(none.arbPercent), "103.91%");
    EXPECT_LT(none.profitFraction, 0);
    // Each half is exact in binary, so break-even must be exactly zero and needs no tolerance.
    EXPECT_EQ(computeArbSummary(2.0, 2.0).profitFraction, 0.0);
}

TEST(ArbSummary, ZeroOddsFaultWithDivisionByZero)
{
    try {
        computeArbSummary(0.0, 2.0);
        FAIL();
    } catch (const CalcError& e) {
        EXPECT_EQ(std::string(e.what()), "Floating point division by zero");
    }
}

TEST(SplitInvestment, ThreeVariantsOfTheWorkedExample)
{
    const struct {
        CommissionLeg leg;
        const char* s1;
        const char* s2;
    } cases[] = {
        {CommissionLeg::None, "$49.40", "$50.60"},
        {CommissionLeg::Leg1, "$50.06", "$49.94"},
        {CommissionLeg::Leg2, "$48.75", "$51.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s1);
        // Each stake is proportional to the other leg's odds after commission. With commission on
        // leg 1 its odds fall to 1 + 1.10 * 0.95 = 2.045, so s1 = 100 * 2.05 / (2.045 + 2.05) =
        // 50.06.
        const StakePair p = splitInvestment(2.10, 2.05, 100, c.leg, 5);
        EXPECT_EQ(formatMoney(p.s1), c.s1);
        EXPECT_EQ(formatMoney(p.s2), c.s2);
        EXPECT_EQ(formatMoney(p.s1 + p.s2), "$100.00");
    }
    EXPECT_EQ(adjustedOdds(2.10, 5), 2.045);
}

TEST(SplitInvestment, CommissionThatZeroesTheOddsFaults)
{
    // 2.0 at 100 % leaves adjusted odds of exactly 1; at 200 % they are 0.
    try {
        splitInvestment(2.0, 2.0, 100, CommissionLeg::Leg1, 200);
        FAIL();
    } catch (const CalcError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid floating point operation");
    }
    try {
        splitInvestment(3.0, 2.0, 100, CommissionLeg::Leg1, 250); // e1 = -2, e1 + x2 = 0
        FAIL();
    } catch (const CalcError& e) {
        EXPECT_EQ(std::string(e.what()), "Floating point division by zero");
    }
}

TEST(ComputeReturns, WorkedExamples)
{
    const LegReturns plain = computeReturns(2.10, 2.05, 49.40, 50.60, 0, 0);
    EXPECT_EQ(formatMoney(plain.r1), "$103.74");
    EXPECT_EQ(formatMoney(plain.r2), "$103.73");
    EXPECT_EQ(formatMoney(plain.total), "$100.00");
    EXPECT_EQ(formatMoney(plain.p1), "$3.74");

    // Commission is a fraction here, 0.05, where splitInvestment takes the percentage 5. Leg 2
    // returns 51.25 * (1 + 1.05 * 0.95) = 102.371875.
    const LegReturns leg2 = computeReturns(2.10, 2.05, 48.75, 51.25, 0, 0.05);
    EXPECT_EQ(leg2.r1, 102.375);
    EXPECT_EQ(formatMoney(leg2.r1), "$102.38");
    EXPECT_EQ(formatMoney(leg2.r2), "$102.37");

    // A stake typed by hand unbalances the legs: the total is 110.60 and leg 2 returns 103.73, a
    // loss of 6.87.
    const LegReturns typed = computeReturns(2.10, 2.05, 60, 50.60, 0, 0);
    EXPECT_EQ(formatMoney(typed.p2), "$-6.87");
    EXPECT_EQ(formatPercent(typed.p2 / typed.total * 100), "-6.21%");
}

TEST(CheckedArithmetic, FaultsInsteadOfInfinities)
{
    EXPECT_THROW(checkedDiv(0.0, 0.0), CalcError);
    EXPECT_THROW(checkedMul(1e308, 10.0), CalcError);
    EXPECT_EQ(checkedDiv(1.0, 4.0), 0.25);
}

TEST(Commission, UsableOnlyBelowAWhole)
{
    // 100 % leaves a winning bet its bare stake; beyond, it loses money.
    const struct {
        double percent;
        // NaN compares false with everything, so the check must accept what is below 100 rather
        // than reject what is not.
        bool usable;
    } rows[] = {{0, true}, {5, true}, {99.99, true}, {100, false}, {150, false}, {9999, false}, {NAN, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.percent);
        EXPECT_EQ(commissionUsable(r.percent), r.usable);
    }
}
