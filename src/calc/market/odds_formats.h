#pragma once

#include <string>
#include <string_view>

#include "exact.h"

namespace calc {

// The forms a price is quoted in. Auto tells decimal, American and
// fractional apart as an odds line does; the others read a text as that
// form only, which is how Hong Kong and Malay prices (both "0.95") are
// told apart.
enum class OddsFormat { Auto, Decimal, American, Fractional, HongKong, Malay, Indonesian, Probability };

// The decimal price a text stands for in a form, exactly. In the Hong
// Kong, Malay and Indonesian forms a comma is the decimal comma, signed or
// not ("-1,250" is -1.25). Throws CalcError saying what is wrong, or when
// the price is not above 1.
Exact readPriceAs(std::string_view text, OddsFormat format);

// A decimal price (above 1) in a form: Hong Kong d - 1; Malay d - 1 up to
// 2, else -1 / (d - 1); Indonesian d - 1 from 2, else -1 / (d - 1);
// probability 100 / d percent. Two decimals, as bookmakers print them.
std::string priceText(const Exact& decimal, OddsFormat format);

} // namespace calc
