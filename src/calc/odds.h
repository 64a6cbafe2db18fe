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
double ParseFloat(std::string_view text);

// Reads a signed 32-bit decimal integer (blanks, one optional sign,
// digits). Throws CalcError "'<text>' is not a valid integer value".
int32_t ParseInt(std::string_view text);

double AbsValue(double x);
double FractionalToDecimal(int32_t numerator, int32_t denominator);
double AmericanToDecimal(int32_t american);
double DecimalToAmerican(double x);
double LayOdds(double x);

// First n/d (both at most 100) within a widening tolerance of x, in the
// fixed search order; {0, 0} when none fits.
Fraction DecimalToFraction(double x);

} // namespace calc
