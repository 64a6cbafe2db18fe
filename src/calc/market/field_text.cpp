/*
 * Cleans, reads and formats short UTF-8 texts: names, typed amounts and currency codes. The
 * functions share no state; each takes a text and returns a new text or a value. Decoding goes
 * through codePointAt and codePointBefore, which fall back to a single byte on malformed input, so
 * loops that step by their lengths keep moving. trimmedText serves several of the others:
 * bareAmount uses it to strip a typed amount down to what centsOf can read, and the sign lookups
 * trim a code and put it in capitals before they search for it.
 */
#include "field_text.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace calc {

namespace {

// The code point that starts at text[at] and its length in bytes; a byte
// that starts no character stands for itself.
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The high bits of the lead byte give the length: 110 is two bytes, 1110 three, 11110 four. A
    // continuation byte or an impossible lead gets length 1 and is returned as its own value
    // below.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
    if (length == 1 || at + length > text.size())
        return {lead, 1};
    // The mask keeps the payload bits of the lead, and each later byte adds six. For the euro
    // sign, E2 82 AC, the mask is 0x0f: 2, then 0x82, then 0x20ac.
    char32_t c = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return {lead, 1};
        c = (c << 6) | (byte(at + i) & 0x3f);
    }
    return {c, length};
}

// The code point that ends just before text[end], and its length.
std::pair<char32_t, size_t> codePointBefore(std::string_view text, size_t end)
{
    // Needs end above 0. Steps back over at most three continuation bytes, as no character is
    // longer than four.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
        --start;
    const auto [c, length] = codePointAt(text, start);
    // The character found must end exactly at end. In "a" followed by a stray 0x80 the step back
    // lands on the "a", whose length is 1, so the stray byte is returned alone.
    if (start + length == end)
        return {c, length};
    return {static_cast<unsigned char>(text[end - 1]), 1};
}

// Takes a code point, not a byte. The zero-width space U+200B lies just past the 0x2000 to 0x200a
// range and is not a blank.
bool isBlank(char32_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0)
        return true;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f
        || c == 0x3000;
}

// Writes one to three bytes, enough for upperText, whose largest capital is 0x39c, written CE 9C.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

bool isAsciiUpper(std::string_view text, size_t i) { return i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; }


// The length of a text as the window's fields count it (UTF-16 units), and
// its first units up to a count, each character whole.
size_t unitLength(std::string_view text)
{
    size_t units = 0;
    for (const char c : text) {
        // Continuation bytes add nothing. A lead from 0xf0 up starts a four-byte character, which
        // UTF-16 holds as a surrogate pair, so it counts 2.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xc0) != 0x80)
            units += byte >= 0xf0 ? 2 : 1;
    }
    return units;
}

std::string leftUnits(std::string_view text, size_t most)
{
    size_t units = 0;
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const size_t width = byte >= 0xf0 ? 2 : 1;
        size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xc0) == 0x80)
            ++length;
        // Tested before the character is added, so one that would pass the limit is left out
        // whole: with most 3, two letters and a four-byte character give just the two letters.
        if (units + width > most)
            break;
        units += width;
        at += length;
    }
    return std::string(text.substr(0, at));
}

} // namespace

std::string trimmedText(std::string_view text)
{
    // from and to close in on the text from both ends. A text of blanks alone brings from up to
    // to, the second loop does not run, and the result is empty.
    size_t from = 0;
    size_t to = text.size();
    while (from < to) {
        const auto [c, length] = codePointAt(text, from);
        if (!isBlank(c))
            break;
        from += length;
    }
    while (to > from) {
        const auto [c, length] = codePointBefore(text, to);
        if (!isBlank(c))
            break;
        to -= length;
    }
    return std::string(text.substr(from, to - from));
}

std::string bareAmount(std::string_view text)
{
    std::string bare = trimmedText(text);
    // The sign a row's currency writes in front: "€", "A$", "CHF ".
    static constexpr std::array<char32_t, 4> kSigns{U'\u20ac', U'\u00a3', U'\u00a5', U'\u20b9'};
    // At most one prefix goes, by the first branch that fits: a single sign, three capitals and a
    // space, or one or two capitals before "$". An empty text has no first character to decode,
    // hence the placeholder pair.
    const auto [first, firstLength] = bare.empty() ? std::pair<char32_t, size_t>{0, 0} : codePointAt(bare, 0);
    if (!bare.empty() && std::find(kSigns.begin(), kSigns.end(), first) != kSigns.end())
        bare.erase(0, firstLength);
    else if (isAsciiUpper(bare, 0) && isAsciiUpper(bare, 1) && isAsciiUpper(bare, 2) && bare.size() > 3 && bare[3] == ' ')
        bare.erase(0, 4);
    else if (isAsciiUpper(bare, 0)
        && ((bare.size() > 1 && bare[1] == '$') || (isAsciiUpper(bare, 1) && bare.size() > 2 && bare[2] == '$')))
        bare.erase(0, bare.find('$'));
    // Removes each "$" wherever it stands, so "-$5" becomes "-5". The last branch above leaves its
    // "$" for this step: "NZ$12" is "$12" here, then "12". Trimming again drops a blank that
    // followed the sign, as in "$ 5".
    std::erase(bare, '$');
    return trimmedText(bare);
}

std::optional<int64_t> centsOf(std::string_view text, int wholeDigits)
{
    // Splits at the first point, so a second one lands in the fraction and fails the digit test.
    // Either part may be empty, but not both: ".5" is 50 cents and "5." is 500.
    const size_t point = text.find('.');
    const std::string_view whole = point == std::string_view::npos ? text : text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // The limit on whole digits also keeps the sum below in range: up to 16 digits, the cents fit
    // 64 bits.
    bool ok = !text.empty() && text != "." && whole.size() <= static_cast<size_t>(wholeDigits) && fraction.size() <= 2;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            ok = ok && c >= '0' && c <= '9';
    if (!ok)
        return std::nullopt;
    int64_t cents = 0;
    for (const char c : whole)
        cents = cents * 10 + (c - '0');
    cents *= 100;
    // The first decimal is tens of cents, so "12.5" gives 1200 + 50 = 1250 and "12.05" gives 1200
    // + 0 + 5 = 1205.
    if (!fraction.empty())
        cents += (fraction[0] - '0') * 10;
    if (fraction.size() > 1)
        cents += fraction[1] - '0';
    return cents;
}

bool isCurrencyCode(std::string_view code)
{
    return code.size() == 3
        && std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool sameCurrency(std::string_view a, std::string_view b)
{
    // Blanks count here, so rowCurrencySign trims both codes before it asks.
    return upperText(a) == upperText(b);
}

// Three letters have a capital that is not 0x20 below them and are tested on their own: sharp s
// becomes "SS", the micro sign U+039C and y with diaeresis U+0178. In the range that does shift by
// 0x20, the division sign 0xf7 is no letter and stays.
std::string upperText(std::string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const auto [c, length] = codePointAt(text, at);
        if (c >= 'a' && c <= 'z')
            out += static_cast<char>(c - 'a' + 'A');
        else if (c == 0xdf)
            out += "SS";
        else if (c == 0xb5)
            appendUtf8(out, 0x39c);
        else if (c == 0xff)
            appendUtf8(out, 0x178);
        else if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
            appendUtf8(out, c - 0x20);
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string currencySign(std::string_view code)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kSigns{{
        {"USD", "$"},
        {"EUR", "\u20ac"},
        {"GBP", "\u00a3"},
        {"AUD", "A$"},
        {"CAD", "C$"},
        {"NZD", "NZ$"},
        {"JPY", "\u00a5"},
        {"INR", "\u20b9"},
    }};
    // The table holds capitals, so the code is trimmed and raised first: " eur" finds the euro
    // sign, and "chf", which has no entry, comes back as "CHF ".
    const std::string key = upperText(trimmedText(code));
    if (key.empty())
        return "$";
    for (const auto& [name, sign] : kSigns)
        if (name == key)
            return std::string(sign);
    return key + ' ';
}

std::string rowCurrencySign(std::string_view rowCode, std::string_view baseCode)
{
    const std::string code = trimmedText(rowCode);
    if (code.empty() || sameCurrency(code, trimmedText(baseCode)))
        return currencySign(baseCode);
    return currencySign(code);
}

std::string moneyWithSign(const Exact& cents, std::string_view sign)
{
    return std::string(sign) + formatExactFixed(cents / 100, 2);
}

std::string simplifiedText(std::string_view text)
{
    std::string out;
    // A blank is remembered rather than written, and becomes one space when the next visible
    // character arrives. Leading blanks are dropped because out is still empty then, trailing ones
    // because nothing follows them.
    bool blank = false;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xc0) == 0x80)
            ++length;
        const std::string_view character = text.substr(at, length);
        at += length;
        if (trimmedText(character).empty()) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out.append(character);
    }
    return out;
}

std::string shortenedText(std::string name, size_t most)
{
    // The ellipsis takes one unit itself, so the name is cut to most - 1: "abcdef" with most 4
    // becomes "abc" and the ellipsis. Needs most of at least 1.
    if (unitLength(name) > most)
        name = leftUnits(name, most - 1) + "\u2026";
    return name;
}

std::string joinedText(const std::vector<std::string>& parts, std::string_view between)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += between;
        out += parts[i];
    }
    return out;
}

} // namespace calc
