#pragma once

#include <string>

#include "odds.h"

namespace calc {

// Fixed-point text of x with the given decimals: x is first rounded to 18
// significant digits (ties to even), then to the decimals with a half
// rounded away from zero. No thousands separators, "." as the separator,
// and no minus sign on a value that rounds to zero.
std::string FormatFixed(double x, int decimals);

std::string FormatOdds4(double x);   // "%3.4f"
std::string FormatOdds2(double x);   // "%3.2f"
std::string FormatFraction(Fraction f); // "%d/%d"
std::string FormatPercent(double x); // "%3.2f%%"
std::string FormatMoney(double x);   // "$%3.2f"
std::string FormatLay(double x);     // "Lay=%3.4f"
std::string LayHint(double x);       // FormatLay(LayOdds(x))

} // namespace calc
