#include "odds_text.h"

#include <cstdint>

#include "odds.h"
#include "text_format.h"

namespace calc {

namespace {
// UTF-16 units, as the fields count characters.
size_t utf16Length(std::string_view text)
{
    size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++units;
        if (byte >= 0xF0)
            ++units; // a character beyond the basic plane takes two
    }
    return units;
}
} // namespace

OddsReading readOddsText(std::string_view text)
{
    OddsReading r;
    const size_t length = utf16Length(text);
    const bool signOnly = length <= 2 && !text.empty() && (text.front() == '-' || text.front() == '+');
    if (text.empty() || signOnly)
        return r;
    const bool hasPoint = text.find('.') != std::string_view::npos;
    const size_t slash = text.find('/');
    const bool hasMinus = text.find('-') != std::string_view::npos;
    double x = 0;
    // Everything is read and converted before anything is shown, so a text
    // that cannot be read leaves the line as it was.
    if (hasPoint || (slash == std::string_view::npos && !hasMinus && length <= 2)) {
        x = parseFloat(text);
        r.decimalText = std::string(text);
        r.americanText = formatOdds2(decimalToAmerican(x));
        r.fractionalText = formatFraction(decimalToFraction(x));
    } else if (slash != std::string_view::npos) {
        if (slash == text.size() - 1)
            return r;
        const int32_t numerator = parseInt(text.substr(0, slash));
        const int32_t denominator = parseInt(text.substr(slash + 1));
        x = fractionalToDecimal(numerator, denominator);
        r.fractionalText = std::string(text);
        r.decimalText = formatOdds4(x);
        r.americanText = formatOdds2(decimalToAmerican(x));
    } else {
        // American form; the line shows the price converted back.
        x = americanToDecimal(parseInt(text));
        r.decimalText = formatOdds4(x);
        r.fractionalText = formatFraction(decimalToFraction(x));
        r.americanText = formatOdds2(decimalToAmerican(x));
    }
    r.hasValue = true;
    r.exact = x;
    // The figures use the value as shown, four decimals for a conversion.
    r.decimal = parseFloat(r.decimalText);
    return r;
}

} // namespace calc
