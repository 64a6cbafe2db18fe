#include "market_value.h"

#include <algorithm>

#include "calc_error.h"

namespace calc {

ProfitChance profitChance(const Market& market, const std::vector<Exact>& chances)
{
    if (chances.size() != static_cast<size_t>(market.outcomeCount))
        throw CalcError(kInvalidOperation);
    Exact sum = 0;
    for (const Exact& p : chances) {
        if (sgn(p) < 0 || p > 1)
            throw CalcError(kInvalidOperation);
        sum += p;
    }
    if (sum != 1)
        throw CalcError(kInvalidOperation);
    const MarketFigures figures = evaluateBets(market);
    ProfitChance out;
    for (size_t o = 0; o < chances.size(); ++o)
        out.expectedCents += chances[o] * figures.profits[o];
    for (size_t o = 0; o < chances.size(); ++o) {
        const Exact off = figures.profits[o] - out.expectedCents;
        out.varianceCents += chances[o] * off * off;
    }
    out.deviationCents = roundedSquareRoot(out.varianceCents);
    return out;
}

int64_t roundedSquareRoot(const Exact& x)
{
    if (sgn(x) < 0)
        throw CalcError(kInvalidOperation);
    // round(sqrt(x)) = n is the largest n with n - 1/2 <= sqrt(x), that is
    // (2n - 1)^2 <= 4x: 2n - 1 is at most the whole square root of 4x.
    mpz_class four;
    mpz_fdiv_q(four.get_mpz_t(), mpz_class(4 * x.get_num()).get_mpz_t(), x.get_den_mpz_t());
    mpz_class root;
    mpz_sqrt(root.get_mpz_t(), four.get_mpz_t());
    mpz_class n = (root + 1) / 2;
    return n.get_si();
}

Exact retentionPercent(const std::vector<Exact>& profitsCents, int64_t amountCents)
{
    if (profitsCents.empty() || amountCents <= 0)
        throw CalcError(kDivisionByZero);
    Exact least;
    for (size_t i = 0; i < profitsCents.size(); ++i) {
        // As shown: to the cent, a half cent away from zero.
        const Exact shown = roundToCents(profitsCents[i] / 100);
        if (i == 0 || shown < least)
            least = shown;
    }
    return least * 100 / amountCents;
}

} // namespace calc
