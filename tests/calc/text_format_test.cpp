/*
 * Pins the exact text the program shows for numbers: the rounding rule of formatFixed first, then
 * the signs and words the other formatters put around it. Tests elsewhere compare amounts through
 * these formatters, so a change of rounding here shows up there too.
 */
#include <gtest/gtest.h>

#include "odds.h"
#include "text_format.h"

using namespace calc;

TEST(FormatFixed, EighteenDigitsThenHalfAwayFromZero)
{
    // 0.125 is exact in binary, a true tie, and goes away from zero to 0.13. 2.675 is stored as
    // 2.67499999999999982, still below the tie at eighteen digits, and gives 2.67. A negative that
    // rounds to zero loses its sign.
    const struct {
        double x;
        int decimals;
        const char* text;
    } cases[] = {
        {0.125, 2, "0.13"},      {-0.125, 2, "-0.13"},  {2.675, 2, "2.67"},     {-0.004, 2, "0.00"},
        {-0.0, 2, "0.00"},       {0.0, 4, "0.0000"},    {1.5, 4, "1.5000"},     {-109.890109, 2, "-109.89"},
        {9.995, 2, "9.99"},      {9.9951, 2, "10.00"},  {99.999999, 4, "100.0000"}, {1.0 / 3.0, 4, "0.3333"},
        {4900.0, 2, "4900.00"},  {1e18, 2, "1000000000000000000.00"}, {1.23e-10, 4, "0.0000"},
        {0.00005, 4, "0.0001"},  {123456789.125, 2, "123456789.13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatFixed(c.x, c.decimals), c.text);
    }
}

TEST(FormatFixed, EveryFiniteDoubleGivesDigits)
{
    // 1e308 has 309 digits before the point; the point and two decimals add three.
    EXPECT_EQ(formatFixed(1e308, 2).size(), 309u + 3u);
    EXPECT_EQ(formatFixed(-1e308, 2).front(), '-');
    EXPECT_EQ(formatFixed(5e-324, 4), "0.0000");
}

TEST(TextFormats, LiteralsAroundTheNumber)
{
    EXPECT_EQ(formatMoney(0.125), "$0.13");
    EXPECT_EQ(formatMoney(-0.001), "$0.00");
    EXPECT_EQ(formatMoney(-5), "$-5.00");
    EXPECT_EQ(formatPercent(3.6004), "3.60%");
    EXPECT_EQ(formatPercent(-3.91), "-3.91%");
    EXPECT_EQ(formatLay(-1), "Lay=-1.0000");
    EXPECT_EQ(formatOdds4(1.5), "1.5000");
    EXPECT_EQ(formatOdds2(-200), "-200.00");
    EXPECT_EQ(formatFraction({1, 2}), "1/2");
    EXPECT_EQ(formatFraction({0, 0}), "0/0");
    EXPECT_EQ(formatFraction({-3, 2}), "-3/2");
    EXPECT_EQ(layHint(0), "Lay=0.0000");
    // The lay odds are x / (x - 1): 1.91 / 0.91 = 2.0989.
    EXPECT_EQ(layHint(1.91), "Lay=2.0989");
    EXPECT_EQ(layHint(2.5), "Lay=1.6667");
}
