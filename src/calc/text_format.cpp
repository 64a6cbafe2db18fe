/*
 * Turns numbers into display text, with formatFixed doing the rounding and the other formatters
 * adding a symbol or a label. formatFixed works on decimal digits held as text: it takes 18 of
 * them from to_chars, places the point by the exponent, rounds by carrying through the characters
 * and adds the sign last.
 */
#include "text_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace calc {

std::string formatFixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF");
    const bool negative = std::signbit(x);
    // 18 significant digits, correctly rounded from the exact binary value.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits += c;
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());

    // digits d0 d1 ... stand for d0.d1d2... x 10^exponent. Lay them out as
    // an integer part and a fraction part, padded with zeros.
    std::string integerPart;
    std::string fractionPart;
    // 123.45 has exponent 2, so three digits go before the point; 0.05 has exponent -2, so one
    // zero goes before its digits in the fraction.
    if (exponent >= 0) {
        const size_t intLen = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            integerPart = digits + std::string(intLen - digits.size(), '0');
        } else {
            integerPart = digits.substr(0, intLen);
            fractionPart = digits.substr(intLen);
        }
    } else {
        integerPart = "0";
        fractionPart = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    const size_t keep = static_cast<size_t>(decimals);
    // Read before the resize, which cuts this digit off.
    const bool roundUp = fractionPart.size() > keep && fractionPart[keep] >= '5';
    fractionPart.resize(keep, '0');

    std::string number = integerPart + fractionPart;
    if (roundUp) {
        // 9.999 to two decimals: "999" carries to "000", then a 1 goes in front, and "1000"
        // becomes 10.00.
        size_t i = number.size();
        while (i > 0) {
            --i;
            if (number[i] == '9') {
                number[i] = '0';
            } else {
                ++number[i];
                break;
            }
            if (i == 0)
                number.insert(number.begin(), '1');
        }
    }
    // Counted from the right, because a carry may have added a digit on the left.
    const size_t intLen = number.size() - keep;
    std::string out = number.substr(0, intLen);
    if (keep > 0)
        out += '.' + number.substr(intLen);
    const bool allZero = number.find_first_not_of('0') == std::string::npos;
    // -0.001 to two decimals has only zeros left and prints as 0.00.
    if (negative && !allZero)
        out.insert(out.begin(), '-');
    return out;
}

std::string formatOdds4(double x) { return formatFixed(x, 4); }
std::string formatOdds2(double x) { return formatFixed(x, 2); }

std::string formatFraction(Fraction f)
{
    return std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
}

std::string formatPercent(double x) { return formatFixed(x, 2) + "%"; }
// Appended rather than "$" + text: GCC 12 at -O3 warns falsely (-Wrestrict)
// on a literal prepended to a temporary string.
std::string formatMoney(double x)
{
    std::string text = "$";
    text += formatFixed(x, 2);
    return text;
}
std::string formatLay(double x) { return "Lay=" + formatFixed(x, 4); }
std::string layHint(double x) { return formatLay(layOdds(x)); }

} // namespace calc
