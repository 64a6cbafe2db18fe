#include "odds.h"

#include "calc_error.h"

#include <charconv>
#include <cmath>
#include <string>

namespace calc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void failFloat(std::string_view text)
{
    throw CalcError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void failInt(std::string_view text)
{
    throw CalcError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

double parseFloat(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t mantissaStart = i;
    bool anyDigit = false;
    bool nonZeroDigit = false;
    bool dot = false;
    // Decimal position of the first significant digit, to tell an
    // underflow (reads as zero) from an overflow (an error).
    long long integerDigits = 0;
    long long zerosAfterDot = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (c != '0')
                nonZeroDigit = true;
            if (!dot && nonZeroDigit)
                ++integerDigits;
            if (dot && !nonZeroDigit)
                ++zerosAfterDot;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!anyDigit && !dot)
        failFloat(text);
    long long exponent = 0;
    bool exponentOverflow = false;
    size_t exponentEnd = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const size_t expDigits = i;
        while (i < n && isDigit(text[i])) {
            if (exponent < 100000000)
                exponent = exponent * 10 + (text[i] - '0');
            else
                exponentOverflow = true;
            ++i;
        }
        if (i == expDigits)
            failFloat(text);
        if (expNegative)
            exponent = -exponent;
        exponentEnd = i;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        failFloat(text);

    if (!nonZeroDigit)
        return negative ? -0.0 : 0.0;
    long long leadingExponent = (integerDigits > 0 ? integerDigits - 1 : -(zerosAfterDot + 1)) + exponent;
    if (exponentOverflow)
        leadingExponent = exponent > 0 ? 1000000000 : -1000000000;
    if (leadingExponent < -400)
        return negative ? -0.0 : 0.0;
    if (leadingExponent > 400)
        failFloat(text);

    double value = 0;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + exponentEnd;
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        if (leadingExponent < 0)
            return negative ? -0.0 : 0.0;
        failFloat(text);
    }
    if (result.ec != std::errc() || result.ptr != last)
        failFloat(text);
    return negative ? -value : value;
}

int32_t parseInt(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        failInt(text);
    long long value = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i]))
            failInt(text);
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL)
            failInt(text);
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        failInt(text);
    return static_cast<int32_t>(value);
}

double absValue(double x) { return x >= 0 ? x : -x; }

double fractionalToDecimal(int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return 0.0;
    const double sum = static_cast<double>(static_cast<int64_t>(numerator) + denominator);
    return sum / static_cast<double>(denominator);
}

double americanToDecimal(int32_t american)
{
    const double a = american;
    if (american >= 0)
        return (a + 100.0) / 100.0;
    return (100.0 - a) / -a;
}

double decimalToAmerican(double x)
{
    if (x >= 2.0)
        return 100.0 * x - 100.0;
    if (x != 1.0)
        return 100.0 / (1.0 - x);
    return 0.0;
}

double layOdds(double x)
{
    if (x == 0.0 || x == 1.0)
        return 0.0;
    const double inverse = 1.0 / x;
    return 1.0 / (1.0 - inverse);
}

namespace {

// The tolerance of each pass: a running sum of 0.001 steps, which ends just
// above 0.1 after the hundredth, so there are exactly 100 passes.
struct Tolerances {
    double value[100];
    Tolerances()
    {
        double t = 0.0;
        for (double& v : value) {
            t += 0.001;
            v = t;
        }
    }
};

template <class Visit>
bool forEachCandidate(double x, Visit visit)
{
    for (int outer = 1; outer <= 100; ++outer) {
        for (int inner = 1; inner <= outer; ++inner) {
            // Above evens the numerator leads, so only fractions >= 1; at
            // or below evens the denominator leads, fractions <= 1.
            const int n = x > 2.0 ? outer : inner;
            const int d = x > 2.0 ? inner : outer;
            const double value = static_cast<double>(n + d) / static_cast<double>(d);
            if (visit(n, d, absValue(x - value)))
                return true;
        }
    }
    return false;
}

} // namespace

Fraction decimalToFraction(double x)
{
    // Pass by pass, the answer is the first candidate in search order
    // closer than that pass's tolerance. So the pass that answers is the
    // first whose tolerance exceeds the smallest distance of any
    // candidate, and one more scan finds the first candidate inside it:
    // two scans instead of up to a hundred.
    static const Tolerances tolerances;
    double nearest = INFINITY;
    Fraction found;
    // Everyday prices are answered by the first pass, during the first scan.
    if (forEachCandidate(x, [&](int n, int d, double distance) {
            if (distance < tolerances.value[0]) {
                found = {n, d};
                return true;
            }
            if (distance < nearest)
                nearest = distance;
            return false;
        }))
        return found;
    const double* pass = nullptr;
    for (const double& t : tolerances.value) {
        if (nearest < t) {
            pass = &t;
            break;
        }
    }
    if (!pass)
        return found;
    forEachCandidate(x, [&](int n, int d, double distance) {
        if (distance < *pass) {
            found = {n, d};
            return true;
        }
        return false;
    });
    return found;
}

} // namespace calc
