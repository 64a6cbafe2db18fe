/*
 * Does plain double arithmetic, then throws CalcError when the result is NaN or infinite.
 */
#include "calc_error.h"

#include <cmath>

namespace calc {

namespace {
double checkedResult(double r)
{
    if (std::isnan(r))
        throw CalcError(kInvalidOperation);
    // An infinite operand carried through lands here too.
    if (std::isinf(r))
        throw CalcError(kOverflow);
    return r;
}
} // namespace

double checkedDiv(double a, double b)
{
    // Tested before dividing, since 5/0 gives infinity and would be reported as overflow.
    if (b == 0.0)
        throw CalcError(a == 0.0 || std::isnan(a) ? kInvalidOperation : kDivisionByZero);
    return checkedResult(a / b);
}

double checkedMul(double a, double b) { return checkedResult(a * b); }
double checkedAdd(double a, double b) { return checkedResult(a + b); }
double checkedSub(double a, double b) { return checkedResult(a - b); }

} // namespace calc
