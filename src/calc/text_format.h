#pragma once

#include <string>

#include "odds.h"

namespace calc {

// Fixed-point text of x with the given decimals: x is first rounded to 18
// significant digits (ties to even), then to the decimals with a half
// rounded away from zero. No thousands separators, "." as the separator,
// and no minus sign on a value that rounds to zero.
std::string formatFixed(double x, int decimals);

std::string formatOdds4(double x);   // "%3.4f"
std::string formatOdds2(double x);   // "%3.2f"
std::string formatFraction(Fraction f); // "%d/%d"
std::string formatPercent(double x); // "%3.2f%%"
std::string formatMoney(double x);   // "$%3.2f"
std::string formatLay(double x);     // "Lay=%3.4f"
std::string layHint(double x);       // formatLay(layOdds(x))

} // namespace calc
