#pragma once

#include <string>
#include <string_view>

namespace calc {

// A pasted number as the fields read it. Commas that group thousands go
// ("1,000" -> "1000", "+2,100" -> "+2100", "12,345.67" -> "12345.67"); a
// single comma with no point is the decimal comma ("2,10" -> "2.10");
// anything else stays as it is and meets the field's usual error.
std::string normaliseNumberText(std::string_view text);

// A pasted price. European sites print "1,925": one comma, no point and no
// sign is the decimal comma ("1,000" -> "1.000"), since no bookmaker
// quotes an unsigned American price with grouping. A signed American price
// ("+1,000") keeps its grouping; any other signed text is left as it is
// ("-110,5" is no price); anything else follows normaliseNumberText.
std::string normaliseOddsText(std::string_view text);

} // namespace calc
