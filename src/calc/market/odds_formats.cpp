/*
 * Converts between quoted odds and one exact decimal price, the common form for both directions.
 * Reading trims the text, parses it by the rules of the requested form, checks the range before
 * any division, then turns it into a decimal price that must exceed 1. Printing starts from such a
 * price and picks the formula by its size. Nothing is shared between calls, and refusals are
 * thrown as CalcError quoting the caller's untrimmed text.
 */
#include "odds_formats.h"

#include <cctype>

#include "calc_error.h"
#include "odds_text.h"
#include "text_format.h"

namespace calc {

namespace {

[[noreturn]] void refuse(std::string_view text, const char* form, const char* why)
{
    throw CalcError("'" + std::string(text) + "' is not " + form + " price: " + why);
}

// A signed decimal number, digit for digit.
Exact readSigned(std::string_view original, std::string text, const char* form, bool commaIsPoint)
{
    // Only a lone comma with no point becomes the decimal point, so "0,95" reads as 0.95 while
    // "1,234.5" goes to the parser unchanged.
    if (commaIsPoint && text.find('.') == std::string::npos && text.find(',') == text.rfind(',')) {
        if (const size_t comma = text.find(','); comma != std::string::npos)
            text[comma] = '.';
    }
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    const std::optional<Exact> read = plainDecimal(std::string_view(text).substr(i), 20);
    if (!read)
        refuse(original, form, "it is not a number");
    const Exact value = *read;
    // GMP's negation yields an expression type, so the wrapper gives both arms of the conditional
    // the same type.
    return negative ? Exact(-value) : value;
}

std::string trimmed(std::string_view text)
{
    size_t a = 0, b = text.size();
    // The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return std::string(text.substr(a, b - a));
}

} // namespace

Exact readPriceAs(std::string_view original, OddsFormat format)
{
    const std::string text = trimmed(original);
    Exact price;
    switch (format) {
    case OddsFormat::Auto:
        // Called only for the errors it throws; its result is dropped.
        readOddsText(text); // its own messages
        price = exactOddsPrice(text);
        break;
    case OddsFormat::Decimal:
        price = readSigned(original, text, "a decimal", false);
        break;
    case OddsFormat::American: {
        const Exact a = readSigned(original, text, "an American", false);
        // Also keeps zero away from the division below. +150 gives 2.5 and -200 gives 1.5.
        if (abs(a) < 100)
            refuse(original, "an American", "it is +100 or more, or -100 or less");
        price = sgn(a) > 0 ? Exact(1 + a / 100) : Exact(1 - 100 / a);
        break;
    }
    case OddsFormat::Fractional: {
        const size_t slash = text.find('/');
        if (slash == std::string::npos)
            refuse(original, "a fractional", "it is written as 5/2");
        const Exact n = readSigned(original, text.substr(0, slash), "a fractional", false);
        const Exact d = readSigned(original, text.substr(slash + 1), "a fractional", false);
        if (sgn(n) <= 0 || sgn(d) <= 0)
            refuse(original, "a fractional", "both numbers are above 0");
        price = 1 + n / d;
        break;
    }
    case OddsFormat::HongKong: {
        const Exact h = readSigned(original, text, "a Hong Kong", true);
        if (sgn(h) <= 0)
            refuse(original, "a Hong Kong", "it is above 0");
        price = 1 + h;
        break;
    }
    case OddsFormat::Malay: {
        const Exact m = readSigned(original, text, "a Malay", true);
        // Zero must go before the division. 0.8 gives 1.8, -0.8 gives 2.25, and both 1 and -1 give
        // 2.
        if (sgn(m) == 0 || abs(m) > 1)
            refuse(original, "a Malay", "it is from -1 to 1, and not 0");
        price = sgn(m) > 0 ? Exact(1 + m) : Exact(1 - 1 / m);
        break;
    }
    case OddsFormat::Indonesian: {
        const Exact i = readSigned(original, text, "an Indonesian", true);
        if (abs(i) < 1)
            refuse(original, "an Indonesian", "it is 1 or more, or -1 or less");
        price = sgn(i) > 0 ? Exact(1 + i) : Exact(1 - 1 / i);
        break;
    }
    case OddsFormat::Probability: {
        std::string number = text;
        if (!number.empty() && number.back() == '%')
            number.pop_back();
        // Trimmed again because removing the sign can leave a space, as in "40 %", which gives
        // 2.5.
        const Exact p = readSigned(original, trimmed(number), "a probability", false);
        if (!(sgn(p) > 0 && p < 100))
            refuse(original, "a probability", "it is above 0 % and below 100 %");
        price = 100 / p;
        break;
    }
    }
    // The range checks above already ensure this for the other forms; Auto and Decimal rely on it.
    if (!(price > 1))
        throw CalcError("'" + std::string(original) + "' is a price of 1 or less, which pays nothing");
    return price;
}

std::string priceText(const Exact& d, OddsFormat format)
{
    switch (format) {
    case OddsFormat::HongKong:
        return formatExactFixed(d - 1, 2);
    case OddsFormat::Malay:
        // At exactly 2 the positive form is chosen, 1.00 rather than -1.00. 2.25 gives -0.80.
        return formatExactFixed(d <= 2 ? Exact(d - 1) : Exact(-1 / (d - 1)), 2);
    case OddsFormat::Indonesian:
        return formatExactFixed(d >= 2 ? Exact(d - 1) : Exact(-1 / (d - 1)), 2);
    case OddsFormat::Probability:
        return formatExactFixed(100 / d, 2) + "%";
    case OddsFormat::American:
        // Only the plus is added by hand, as the negative figure brings its own sign: 2.5 gives
        // +150.00, 1.5 gives -200.00.
        return (d >= 2 ? "+" : "") + formatExactFixed(d >= 2 ? Exact((d - 1) * 100) : Exact(-100 / (d - 1)), 2);
    case OddsFormat::Fractional: {
        const Exact f = d - 1;
        // Exact and in lowest terms, never rounded: 2.5 prints 3/2, and 3 prints 2/1.
        return f.get_num().get_str() + "/" + f.get_den().get_str();
    }
    case OddsFormat::Auto:
    case OddsFormat::Decimal:
        break;
    }
    return formatExactFixed(d, 4);
}

} // namespace calc
