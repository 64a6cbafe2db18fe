#pragma once

#include <stdexcept>
#include <string>

namespace calc {

// The one error type of the number work. The window shows what() in its
// error box, so the text is the user-facing message, not a diagnostic.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";

// Arithmetic that faults the way the original floating-point unit did
// instead of quietly producing infinities or NaN.
double checkedDiv(double a, double b);
double checkedMul(double a, double b);
double checkedAdd(double a, double b);
double checkedSub(double a, double b);

} // namespace calc
