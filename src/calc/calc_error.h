#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace calc {

// The one error type of the number work. The window shows what() in its
// error box, so the text is the user-facing message, not a diagnostic.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(const std::string& message)
        : std::runtime_error(message), message_(std::make_shared<const std::string>(message))
    {
    }
    // The whole message: what() ends at the first NUL, and a pasted text
    // quoted in the message may hold one.
    const std::string& message() const { return *message_; }

private:
    std::shared_ptr<const std::string> message_; // shared, so copies cannot throw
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
