/*
 * Reads decimal and odds texts into GMP rationals and turns rationals back into whole cents or
 * text. parseFloat only decides whether a decimal text is readable and not zero; the value itself
 * is built from the digits, so no binary rounding gets in. Rounding to cents and formatting share
 * roundHalfAway, which drops the sign, so each caller puts it back.
 */
#include "exact.h"

#include "calc_error.h"
#include "odds.h"

namespace calc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// |x| rounded to a whole number, a half away from zero.
mpz_class roundHalfAway(const Exact& x)
{
    const mpz_class twice = 2 * abs(x.get_num());
    const mpz_class den = x.get_den();
    mpz_class q = (twice + den) / (2 * den);
    return q;
}

} // namespace

Exact exactDecimal(std::string_view text)
{
    // Returning here also guarantees a digit other than 0 further down, where the leading zeros
    // are cut off.
    if (parseFloat(text) == 0)
        return 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The digits are gathered without their point and scaled afterwards: "-1.25e1" gives 125 with
    // two fraction digits and exponent 1, so 125 / 10, then the sign, -12.5.
    std::string digits;
    long long fractionDigits = 0;
    bool dot = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            digits += text[i];
            fractionDigits += dot ? 1 : 0;
        } else if (text[i] == '.') {
            dot = true;
        } else {
            break;
        }
    }
    // The exponent stops growing once it reaches 100000000, so a long run of digits cannot
    // overflow it.
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        // parseFloat has turned away every exponent that matters past this.
        for (; i < text.size() && isDigit(text[i]); ++i)
            if (exponent < 100000000)
                exponent = exponent * 10 + (text[i] - '0');
        if (expNegative)
            exponent = -exponent;
    }
    // Leading zeros must go: mpz_class detects the base from the text by default and would read
    // "025", the digits of 0.25, as octal.
    const size_t first = digits.find_first_not_of('0');
    Exact value(mpz_class(digits.substr(first)));
    const long long scale = exponent - fractionDigits;
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(scale < 0 ? -scale : scale));
    if (scale < 0)
        value /= power;
    else
        value *= power;
    value.canonicalize();
    return negative ? Exact(-value) : value;
}

// Signs, blanks and exponents are refused, while ".5" and "5." pass. The point counts towards
// longest, so "12.345" needs 6.
std::optional<Exact> plainDecimal(std::string_view digits, size_t longest)
{
    bool point = false, any = false;
    for (const char c : digits) {
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9')
            any = true;
        else
            return std::nullopt;
    }
    if (!any || digits.size() > longest)
        return std::nullopt;
    return exactDecimal(digits);
}

Exact exactOddsPrice(std::string_view text)
{
    const bool hasPoint = text.find('.') != std::string_view::npos;
    const size_t slash = text.find('/');
    const bool hasMinus = text.find('-') != std::string_view::npos;
    // Without a point, slash or minus, length decides: "15" is the decimal price 15, "150" is
    // American and gives 5/2.
    if (hasPoint || (slash == std::string_view::npos && !hasMinus && text.size() <= 2))
        return exactDecimal(text);
    if (slash != std::string_view::npos) {
        const int32_t numerator = parseInt(text.substr(0, slash));
        const int32_t denominator = parseInt(text.substr(slash + 1));
        if (denominator == 0)
            return 0;
        // "6/4" gives 10/4. GMP expects rationals in lowest terms, hence the canonicalize.
        Exact price{mpz_class(static_cast<long>(numerator) + denominator), mpz_class(static_cast<long>(denominator))};
        price.canonicalize();
        return price;
    }
    const long american = parseInt(text);
    // 0 takes the first branch, so the second never divides by 0; -200 gives 300/200 = 3/2.
    Exact price = american >= 0 ? Exact(mpz_class(american + 100), mpz_class(100))
                                : Exact(mpz_class(100 - american), mpz_class(-american));
    price.canonicalize();
    return price;
}

// -0.125 dollars is 12.5 cents without its sign, rounded to 13 and returned as -13. The cents must
// fit a long, as get_si reports no overflow.
int64_t roundToCents(const Exact& dollars)
{
    const mpz_class cents = roundHalfAway(dollars * 100);
    const int64_t magnitude = cents.get_si();
    return sgn(dollars) < 0 ? -magnitude : magnitude;
}

int64_t floorToCents(const Exact& dollars)
{
    mpz_class cents;
    const Exact scaled = dollars * 100;
    // mpz_fdiv_q rounds towards minus infinity, where the plain operator would cut towards zero:
    // -12.5 cents must become -13, not -12.
    mpz_fdiv_q(cents.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    return cents.get_si();
}

std::string formatExactFixed(const Exact& x, int decimals)
{
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
    const mpz_class units = roundHalfAway(x * scale);
    std::string number = units.get_str();
    // Pads so that a digit is left before the point: 0.05 with two decimals is 5 units, made "005"
    // and split into "0" and ".05".
    if (number.size() <= static_cast<size_t>(decimals))
        number.insert(0, static_cast<size_t>(decimals) + 1 - number.size(), '0');
    std::string out = number.substr(0, number.size() - static_cast<size_t>(decimals));
    if (decimals > 0)
        out += '.' + number.substr(number.size() - static_cast<size_t>(decimals));
    // Testing units as well keeps -0.001 with two decimals at "0.00".
    if (sgn(x) < 0 && units != 0)
        out.insert(out.begin(), '-');
    return out;
}

std::string formatCents(int64_t cents) { return formatExactMoney(Exact(cents)); }

// The sign follows the dollar sign: -5 cents reads "$-0.05".
std::string formatExactMoney(const Exact& cents)
{
    std::string text = "$";
    text += formatExactFixed(cents / 100, 2);
    return text;
}

std::string formatExactPercent(const Exact& percent) { return formatExactFixed(percent, 2) + "%"; }

Exact exactDiv(const Exact& a, const Exact& b)
{
    if (sgn(b) == 0)
        throw CalcError(kDivisionByZero);
    return a / b;
}

} // namespace calc
