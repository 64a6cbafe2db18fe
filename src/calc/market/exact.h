#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

// Prices and money of the multi-way market without rounding: rationals,
// and amounts of money in whole cents.
using Exact = mpq_class;

// The value a decimal text stands for, digit for digit. The text must be
// one parseFloat reads (its error otherwise); what parseFloat reads as 0
// (an exponent far below any price) is 0 here too.
Exact exactDecimal(std::string_view text);

// Digits with at most one point and at least one digit, no longer than
// longest: their value exactly; nullopt for any other text.
std::optional<Exact> plainDecimal(std::string_view digits, size_t longest);

// The price an odds text stands for, told apart as readOddsText tells the
// forms apart: a decimal text's own digits, (n + d) / d for a fraction
// (0 for a denominator of 0), 1 + a / 100 for American a >= 0 and
// 1 + 100 / -a below. The text must be one readOddsText reads.
Exact exactOddsPrice(std::string_view text);

// Whole cents of an amount of dollars: a half cent rounds away from zero.
int64_t roundToCents(const Exact& dollars);
// Whole cents not above an amount of dollars.
int64_t floorToCents(const Exact& dollars);

// x with the given decimals, a half rounded away from zero, and no minus
// sign on what rounds to zero: formatFixed's text of the exact value.
std::string formatExactFixed(const Exact& x, int decimals);
std::string formatCents(int64_t cents);        // "$12.34"
std::string formatExactMoney(const Exact& cents); // "$12.34", cents rounded
std::string formatExactPercent(const Exact& percent); // "12.34%"

// Throws CalcError on a division by zero, which GMP would not survive.
Exact exactDiv(const Exact& a, const Exact& b);

} // namespace calc
