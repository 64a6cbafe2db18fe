#pragma once

#include <string>
#include <string_view>

namespace calc {

// One odds text read the way an odds line reads it: decimal, American or
// fractional form, with the texts the line shows for all three.
struct OddsReading {
    bool hasValue = false;         // false: the line shows "-"
    double exact = 0;              // the price as converted, for the lay odds
    double decimal = 0;            // the value of decimalText
    std::string decimalText = "-"; // as typed for decimal form, else 4 decimals
    std::string americanText = "-";
    std::string fractionalText = "-";
};
// Throws CalcError with the conversion message on a text that cannot be
// read ('1.5/', '--5'). The text is UTF-8; its length counts as a Qt
// string counts it, so a pasted text takes the form the window gives it.
OddsReading readOddsText(std::string_view text);

} // namespace calc
