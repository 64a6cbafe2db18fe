#include "number_text.h"

#include <algorithm>

namespace calc {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSign(char c) { return c == '+' || c == '-'; }

// One to three digits, then groups of exactly three, each after a comma;
// a sign or "$" may lead, a point and decimals may follow. Blanks around
// it, and a "$" beside the sign as in "$-6.87", are let be too: " 1,000 "
// or "$-1,000" must not read as 1 by the decimal-comma rule.
bool isGroupedNumber(std::string_view t)
{
    size_t i = 0;
    const auto at = [&](size_t k) { return k < t.size() ? t[k] : '\0'; };
    while (isBlank(at(i)))
        ++i;
    if (at(i) == '$') {
        ++i;
        if (isSign(at(i)))
            ++i;
    } else if (isSign(at(i))) {
        ++i;
        if (at(i) == '$')
            ++i;
    }
    size_t lead = 0;
    while (isDigit(at(i))) {
        ++i;
        ++lead;
    }
    if (lead < 1 || lead > 3)
        return false;
    int groups = 0;
    while (at(i) == ',' && isDigit(at(i + 1)) && isDigit(at(i + 2)) && isDigit(at(i + 3))) {
        i += 4;
        ++groups;
    }
    if (groups == 0)
        return false;
    if (at(i) == '.') {
        ++i;
        if (!isDigit(at(i)))
            return false;
        while (isDigit(at(i)))
            ++i;
    }
    while (isBlank(at(i)))
        ++i;
    return i == t.size();
}
} // namespace

std::string normaliseNumberText(std::string_view text)
{
    std::string out(text);
    if (isGroupedNumber(text)) {
        std::erase(out, ',');
        return out;
    }
    if (std::count(out.begin(), out.end(), ',') == 1 && out.find('.') == std::string::npos)
        out[out.find(',')] = '.';
    return out;
}

std::string normaliseOddsText(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    const bool signedText = first != std::string_view::npos && isSign(text[first]);
    if (!signedText && std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string_view::npos) {
        std::string out(text);
        out[out.find(',')] = '.';
        return out;
    }
    // A sign makes it American, where a comma can only group: "-110,5"
    // is no price, and must not become the decimal -110.5.
    if (signedText && !isGroupedNumber(text))
        return std::string(text);
    return normaliseNumberText(text);
}

} // namespace calc
