/*
 * Pins down number parsing, odds conversion and the search that turns a decimal price into a
 * fraction. The parsers are held to exact values and to error messages that quote the whole input.
 * Conversions are checked at their branch points and at the ends of the 32-bit range. The fraction
 * search is checked against a table and then against a plain pass-by-pass version over thousands
 * of prices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc_error.h"
#include "odds.h"

using namespace calc;

TEST(ParseFloat, ReadsTheGrammar)
{
    // A lone point, signed or not, reads as zero, and a value too small for a double becomes 0
    // instead of an error.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.45", 1.45}, {"1.", 1.0}, {".5", 0.5}, {".", 0.0}, {"+.", 0.0}, {"-.", 0.0},
        {"  2.5  ", 2.5}, {"-3", -3.0}, {"+7", 7.0}, {"1e3", 1000.0}, {"1E-2", 0.01},
        {"2.5e+1", 25.0}, {"007", 7.0}, {"1e-400", 0.0}, {"0.1", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFloat(c.text), c.value);
    }
}

TEST(ParseFloat, RejectsEverythingElseWithTheWholeText)
{
    // Spaces around a number are accepted but a tab is not, and overflow is an error where
    // underflow is not.
    const char* bad[] = {"", "   ", "1.2.3", "1/2", "--5", "+-1", "1,5", "1e", "1e+", "e5", "$5", "nan",
                         "inf", "1e999", "-1e999", "1 2", "\t1", "0x10", "1.5/", "\xc3\xa9"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            parseFloat(text);
            // FAIL returns from the test, so the texts after a wrongly accepted one are not tried.
            FAIL() << "accepted";
        } catch (const CalcError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(ParseFloat, HugeInputEndsQuickly)
{
    EXPECT_THROW(parseFloat(std::string(1 << 20, '9') + "x"), CalcError);
    EXPECT_THROW(parseFloat(std::string(1 << 20, '9')), CalcError); // beyond the double range
    EXPECT_EQ(parseFloat("0." + std::string(1 << 20, '0') + "1"), 0.0);
    // The exponent itself exceeds 64 bits, so it must not wrap: its sign alone decides between an
    // error and zero.
    EXPECT_THROW(parseFloat("1e99999999999999999999"), CalcError);
    EXPECT_EQ(parseFloat("1e-99999999999999999999"), 0.0);
}

TEST(ParseInt, ReadsSigned32BitDecimal)
{
    EXPECT_EQ(parseInt("-110"), -110);
    EXPECT_EQ(parseInt("+150"), 150);
    EXPECT_EQ(parseInt("  42"), 42);
    EXPECT_EQ(parseInt("2147483647"), 2147483647);
    EXPECT_EQ(parseInt("-2147483648"), INT32_MIN);
    // Unlike parseFloat, a trailing space is refused; the two ten-digit values lie one past each
    // end of the range.
    for (const char* text : {"", "-", "--5", "2147483648", "-2147483649", "1.5", "12 ", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        try {
            parseInt(text);
            FAIL() << "accepted";
        } catch (const CalcError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(Conversions, FractionalAndAmericanToDecimal)
{
    EXPECT_EQ(fractionalToDecimal(1, 2), 1.5);
    EXPECT_EQ(fractionalToDecimal(5, 2), 3.5);
    EXPECT_EQ(fractionalToDecimal(11, 10), 2.1);
    EXPECT_EQ(fractionalToDecimal(7, 0), 0.0);
    // The sum of the two arguments does not fit in 32 bits, so it has to be formed as a double.
    EXPECT_EQ(fractionalToDecimal(INT32_MAX, INT32_MAX), 2.0); // no integer overflow
    const struct {
        int32_t american;
        double decimal;
    } cases[] = {{150, 2.5}, {100, 2.0}, {0, 1.0}, {50, 1.5}, {-200, 1.5}, {-100, 2.0}, {-50, 3.0}, {-1, 101.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.american);
        EXPECT_EQ(americanToDecimal(c.american), c.decimal);
    }
    EXPECT_NEAR(americanToDecimal(-110), 1.909090909, 1e-9);
    // The magnitude of INT32_MIN has no 32-bit form, so it must be widened before it is negated.
    EXPECT_EQ(americanToDecimal(INT32_MIN), (100.0 + 2147483648.0) / 2147483648.0);
}

TEST(Conversions, DecimalToAmericanAndLay)
{
    // From 2.0 up the result is 100(d - 1), below it -100/(d - 1), so 0.5 gives +200; 1.0 would
    // divide by zero and yields 0.
    EXPECT_EQ(decimalToAmerican(2.0), 100.0);
    EXPECT_EQ(decimalToAmerican(2.5), 150.0);
    EXPECT_EQ(decimalToAmerican(1.5), -200.0);
    EXPECT_NEAR(decimalToAmerican(1.99), -101.0101, 1e-4);
    EXPECT_EQ(decimalToAmerican(1.0), 0.0);
    EXPECT_EQ(decimalToAmerican(0.5), 200.0);
    EXPECT_EQ(decimalToAmerican(0.0), 100.0);
    EXPECT_DOUBLE_EQ(layOdds(1.5), 3.0); // 1 / (1 - 1/1.5) lands one ulp below 3
    EXPECT_EQ(layOdds(2.0), 2.0);
    EXPECT_EQ(layOdds(0.5), -1.0);
    EXPECT_EQ(layOdds(0.0), 0.0);
    EXPECT_EQ(layOdds(1.0), 0.0);
    EXPECT_NEAR(layOdds(3.75), 1.363636, 1e-6);
}

TEST(DecimalToFraction, FirstFractionInSearchOrder)
{
    // The first hit wins, not the nearest: 1.91 takes 10/11, as 21/11 is 0.00091 away. 0.9 finds
    // nothing, since the lowest candidate, 1.01, is 0.11 away.
    const struct {
        double x;
        Fraction f;
    } cases[] = {
        {1.5, {1, 2}},     {2.0, {1, 1}},      {2.5, {3, 2}},    {1.91, {10, 11}}, {3.75, {11, 4}},
        {4.2, {16, 5}},    {2.05, {21, 20}},   {1.33, {26, 79}}, {1.01, {1, 91}},  {1.0, {1, 91}},
        {101.05, {100, 1}}, {0.91, {1, 100}},  {0.9, {0, 0}},    {60.5, {0, 0}},   {60.05, {59, 1}},
        {150.0, {0, 0}},   {2.0005, {1, 1}},   {50.0, {49, 1}},  {0.5, {0, 0}},    {1e300, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(decimalToFraction(c.x), c.f);
    }
}

namespace {
// The search exactly as the passes run it, kept as the reference.
Fraction literalDecimalToFraction(double x)
{
    // Repeated addition carries rounding error that decides borderline prices, so the tolerance
    // must be built up this way, not computed as a multiple.
    double tolerance = 0.0;
    do {
        tolerance += 0.001;
        for (int outer = 1; outer <= 100; ++outer) {
            for (int inner = 1; inner <= outer; ++inner) {
                // Above 2.0 the numerator is the larger part, otherwise the denominator; the
                // larger part grows slowest, so small fractions come first.
                const int n = x > 2.0 ? outer : inner;
                const int d = x > 2.0 ? inner : outer;
                if (absValue(x - static_cast<double>(n + d) / d) < tolerance)
                    return {n, d};
            }
        }
    } while (tolerance <= 0.1);
    return {0, 0};
}
} // namespace

TEST(DecimalToFraction, SameAsThePassByPassSearch)
{
    std::vector<double> prices;
    for (int i = 0; i <= 4000; ++i)
        prices.push_back(0.85 + i * 0.0265); // 0.85 .. 106.85 in uneven steps
    for (int n = 1; n <= 100; ++n)
        for (int d = 1; d <= 100; d += 7) {
            const double exact = static_cast<double>(n + d) / d;
            // The offsets sit on and beside the first tolerance and the last, where a different
            // pass or no match could result.
            for (double offset : {0.0, 0.0009999, 0.001, 0.0010001, -0.05, 0.0999, 0.1, 0.1001})
                prices.push_back(exact + offset);
        }
    for (double x : {2.0, 2.0005, 1.0, 0.91, 0.9099, 101.1, 101.0999, 51.0, 51.05})
        prices.push_back(x);
    for (double x : prices) {
        SCOPED_TRACE(x);
        ASSERT_EQ(decimalToFraction(x), literalDecimalToFraction(x));
    }
}
