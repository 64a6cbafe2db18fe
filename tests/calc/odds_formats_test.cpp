/*
 * Checks price conversion both ways: text in a named form is read into an exact fraction, and an
 * exact decimal price is written out in each form. Reads are compared as fractions, so a rounding
 * error fails them. Writes are compared as text, which also pins the signs and the two-decimal
 * rounding.
 */
#include <gtest/gtest.h>

#include "calc_error.h"
#include "market/odds_formats.h"

using namespace calc;

TEST(OddsFormats, ReadEachFormExactly)
{
    // A negative Malay or Indonesian price is the stake that wins 1, so -0.80 gives 1 + 1/0.80 =
    // 9/4. The comma is a decimal mark, so -1,250 gives 1 + 1/1.25 = 9/5.
    const struct {
        const char* text;
        OddsFormat format;
        const char* decimal; // as a fraction n/d or a decimal
    } rows[] = {
        {"0.95", OddsFormat::HongKong, "39/20"},   {"0,95", OddsFormat::HongKong, "39/20"},
        {"1.00", OddsFormat::HongKong, "2"},       {"0.95", OddsFormat::Malay, "39/20"},
        {"-0.80", OddsFormat::Malay, "9/4"},      {"1", OddsFormat::Malay, "2"},
        {"-1", OddsFormat::Malay, "2"},            {"-1,250", OddsFormat::Indonesian, "9/5"},
        {"-1.25", OddsFormat::Indonesian, "9/5"},  {"1.50", OddsFormat::Indonesian, "5/2"},
        {"1", OddsFormat::Indonesian, "2"},        {"-1", OddsFormat::Indonesian, "2"},
        {"52.4%", OddsFormat::Probability, "250/131"}, {"50", OddsFormat::Probability, "2"},
        {"150", OddsFormat::Decimal, "150"},       {"-110", OddsFormat::American, "21/11"},
        {"150", OddsFormat::American, "5/2"},      {"9/20", OddsFormat::Fractional, "29/20"},
        {"-110", OddsFormat::Auto, "21/11"},       {"1.45", OddsFormat::Auto, "29/20"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        Exact expected(r.decimal);
        // Rationals must be in lowest terms to compare equal, and building one from text does not
        // reduce it.
        expected.canonicalize();
        EXPECT_EQ(readPriceAs(r.text, r.format), expected);
    }
    // Malay ends at 1 in size and Indonesian starts there, so 1.2 and 0.5 fail; 100% would be
    // decimal 1, which wins nothing.
    const struct {
        const char* text;
        OddsFormat format;
    } bad[] = {
        {"0", OddsFormat::HongKong},     {"-0.5", OddsFormat::HongKong}, {"1.2", OddsFormat::Malay},
        {"0", OddsFormat::Malay},        {"0.5", OddsFormat::Indonesian}, {"-0.99", OddsFormat::Indonesian},
        {"100%", OddsFormat::Probability}, {"0", OddsFormat::Probability}, {"1.0", OddsFormat::Decimal},
        {"99", OddsFormat::American},    {"5", OddsFormat::Fractional},  {"abc", OddsFormat::Malay},
        {"1,2,3", OddsFormat::HongKong},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_THROW(readPriceAs(b.text, b.format), CalcError);
    }
}

TEST(OddsFormats, ShowAPriceInEveryForm)
{
    // At 1.95 the profit 0.95 is below evens, so Indonesian is -1/0.95 = -1.05 and American
    // -100/0.95 = -105.26.
    const struct {
        const char* decimal;
        const char *hk, *malay, *indo, *probability, *american, *fractional;
    } rows[] = {
        {"2", "1.00", "1.00", "1.00", "50.00%", "+100.00", "1/1"},
        {"1.95", "0.95", "0.95", "-1.05", "51.28%", "-105.26", "19/20"},
        {"2.25", "1.25", "-0.80", "1.25", "44.44%", "+125.00", "5/4"},
        {"1.8", "0.80", "0.80", "-1.25", "55.56%", "-125.00", "4/5"},
    };
    for (const auto& r : rows) {
        const Exact d = exactDecimal(r.decimal);
        SCOPED_TRACE(r.decimal);
        EXPECT_EQ(priceText(d, OddsFormat::HongKong), r.hk);
        EXPECT_EQ(priceText(d, OddsFormat::Malay), r.malay);
        EXPECT_EQ(priceText(d, OddsFormat::Indonesian), r.indo);
        EXPECT_EQ(priceText(d, OddsFormat::Probability), r.probability);
        EXPECT_EQ(priceText(d, OddsFormat::American), r.american);
        EXPECT_EQ(priceText(d, OddsFormat::Fractional), r.fractional);
    }
}
