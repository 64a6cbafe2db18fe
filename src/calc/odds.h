#pragma once

#include <cstdint>
#include <string_view>

namespace calc {

struct Fraction {
    int32_t numerator = 0;
    int32_t denominator = 0;
    bool operator==(const Fraction&) const = default;
};

// Reads a decimal number: blanks, optional sign, digits with at most one
// ".", optional exponent, blanks. Throws CalcError
// "'<text>' is not a valid floating point value" otherwise.
double parseFloat(std::string_view text);

// Reads a signed 32-bit decimal integer (blanks, one optional sign,
// digits). Throws CalcError "'<text>' is not a valid integer value".
int32_t parseInt(std::string_view text);

double absValue(double x);
double fractionalToDecimal(int32_t numerator, int32_t denominator);
double americanToDecimal(int32_t american);
double decimalToAmerican(double x);
double layOdds(double x);

// First n/d (both at most 100) within a widening tolerance of x, in the
// fixed search order; {0, 0} when none fits.
Fraction decimalToFraction(double x);

} // namespace calc
