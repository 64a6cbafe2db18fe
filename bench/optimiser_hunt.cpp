// A hunt for slow inputs of the three whole-amount searches: random
// families over the awkward regions (odds near 1 and in the tens of
// thousands, commissions just below 100 %, hand-typed stakes, the window's own
// split) and constructed cases. Prints the slowest inputs per search and
// stake class; where the literal one scan is affordable it is run too and
// any disagreement is printed. Usage: optimiser_hunt [seconds] [seed]
#include <algorithm>
#include <array>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "best_bet_search.h"
#include "calc_error.h"
#include "maximise_search.h"
#include "optimise_search.h"
#include "stakes.h"
#include "text_format.h"
#include "whole_amounts.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Worst {
    // Zero, so that the first run with a measurable time takes the slot.
    double seconds = 0;
    std::string input;
};

// [search][0: stakes up to 999,999, 1: up to the limit]
Worst worst[3][2];
// Indexed by search in the order of searchNames: 0 optimise, 1 maximise, 2 best bet. The case
// functions pass these numbers to record() by hand.
long long runs[3] = {0, 0, 0};
long long checked[3] = {0, 0, 0};
// Counted over the three searches together; one is enough to make main return 1.
long long mismatches = 0;
const char* searchNames[3] = {"optimise", "maximise", "best bet"};

// A refusal by CalcError is timed like an answer, so an input that takes long to be refused still
// counts as slow. Other exceptions are not caught here and would end the hunt.
double timeOnce(const std::function<void()>& call)
{
    const auto start = Clock::now();
    try {
        call();
    } catch (const calc::CalcError&) {
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The slowest of a run is timed again, keeping the least, so that a
// moment's load on the machine does not count.
void record(int search, bool large, const std::function<void()>& call, const std::string& input)
{
    // One per input: the repeat timings below are not counted.
    ++runs[search];
    double seconds = timeOnce(call);
    Worst& w = worst[search][large ? 1 : 0];
    if (seconds <= w.seconds)
        return;
    // Up to two more timings, ended as soon as one falls to the stored worst. With 5 ms stored,
    // timings of 9 and 4 ms end the loop and nothing is recorded; 9, 7 and 8 ms record 7 ms.
    for (int i = 0; i < 2 && seconds > w.seconds; ++i)
        seconds = std::min(seconds, timeOnce(call));
    if (seconds > w.seconds)
        w = {seconds, input};
}

// Runs both searches and compares how they ended. If either threw, they agree only when both threw
// with the same message; the results are compared only when neither did. Callers name R
// themselves, because it cannot be deduced from a lambda passed as a std::function.
template <class R>
bool sameOutcome(const std::function<R()>& a, const std::function<R()>& b, bool (*equal)(const R&, const R&))
{
    std::string errA, errB;
    R ra{}, rb{};
    try {
        ra = a();
    } catch (const calc::CalcError& e) {
        errA = e.what();
    }
    try {
        rb = b();
    } catch (const calc::CalcError& e) {
        errB = e.what();
    }
    if (!errA.empty() || !errB.empty())
        return errA == errB;
    return equal(ra, rb);
}

// Compared without a tolerance: the fast search must give the very stakes of the literal one, not
// merely stakes as good.
bool equalPair(const calc::StakePairResult& a, const calc::StakePairResult& b)
{
    return a.status == b.status && a.first == b.first && a.second == b.second;
}
bool equalStake(const calc::OptimiseResult& a, const calc::OptimiseResult& b)
{
    return a.status == b.status && a.stake == b.stake;
}

// The attribute lets the compiler check the arguments against the format at each call. It stands
// on a separate declaration because GCC does not take it in this place on a definition.
std::string describe(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string describe(const char* format, ...)
{
    // Longer text would be cut, not overrun. A number in %.17g takes at most 24 characters, so
    // even the seven values of a best bet case fit; 17 digits also bring back the same double when
    // the input is replayed.
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

constexpr double kLiteralBudget = 4e6; // evaluations the literal scan may take in the hunt

void optimiseCase(double o, double k, double S, double cv, double ck, double step)
{
    const calc::OptimiseQuery q{o, k, S, cv, ck, step};
    const std::string input = describe("o=%.17g k=%.17g S=%.17g cv=%.17g ck=%.17g step=%g", o, k, S, cv, ck, step);
    // The stake class goes by size alone, so a stake of -2,000,000 counts as large.
    record(0, std::fabs(S) > 999999, [&] { (void)calc::optimiseLegStake(q); }, input);
    calc::OptimiseResult fast{};
    try {
        // Run again outside the timing, because its answer tells how far the literal scan would
        // have to go. An input refused here is timed but not compared.
        fast = calc::optimiseLegStake(q);
    } catch (const calc::CalcError&) {
        return;
    }
    // With a stake found, the literal scan is taken to reach that stake; without one, half as far
    // again as the product of k and S. For k = 2.05, S = 50,000 and step 1 that is 153,750
    // candidates, times 3 is 461,250, so it is checked; at S = 500,000 it is 4,612,500 and
    // skipped.
    const double candidates = fast.status == calc::SearchStatus::Found ? fast.stake / step : 1.5 * std::fabs(k * S) / step;
    // Written as a negated "less than" so that an estimate that is not a number also skips the
    // scan.
    if (!(candidates * 3 < kLiteralBudget))
        return;
    ++checked[0];
    if (!sameOutcome<calc::OptimiseResult>([&] { return calc::optimiseLegStake(q); },
            [&] { return calc::detail::optimiseLiteral(q); }, equalStake)) {
        ++mismatches;
        std::printf("MISMATCH optimise %s\n", input.c_str());
    }
}

void maximiseCase(double b, double K, double E, double c, double step)
{
    const calc::MaximiseQuery q{b, K, E, c, step};
    const std::string input = describe("b=%.17g K=%.17g E=%.17g c=%.17g step=%g", b, K, E, c, step);
    record(1, std::max(std::fabs(K), std::fabs(E)) > 999999, [&] { (void)calc::maximiseLegStakes(q); }, input);
    // Outer stakes times inner stakes. With K and E both 1,000 at step 1 this is 202 * 1,502 =
    // 303,404 and the scan runs; with both 5,000 it is 7,517,004 and it does not. There is no
    // early return on CalcError as in optimiseCase, so refusals are compared too.
    const double work = (0.2 * std::fabs(E) / step + 2) * (1.5 * std::fabs(K) / step + 2);
    if (!(work < kLiteralBudget))
        return;
    ++checked[1];
    if (!sameOutcome<calc::StakePairResult>([&] { return calc::maximiseLegStakes(q); },
            [&] { return calc::detail::maximiseOneScan(q); }, equalPair)) {
        ++mismatches;
        std::printf("MISMATCH maximise %s\n", input.c_str());
    }
}

void bestBetCase(double o1, double o2, double K1, double K2, double c1, double c2, double step)
{
    const calc::BestBetQuery q{o1, o2, K1, K2, c1, c2, step};
    const std::string input
        = describe("o1=%.17g o2=%.17g K1=%.17g K2=%.17g c1=%.17g c2=%.17g step=%g", o1, o2, K1, K2, c1, c2, step);
    record(2, std::max(std::fabs(K1), std::fabs(K2)) > 999999, [&] { (void)calc::findBestWholeStakes(q); }, input);
    // Grows with the product of both stakes and falls with the square of the step: stakes of 3,000
    // give 6,498,012 at step 1, over the budget, but 262,812 at step 5.
    const double work = 2 * (0.6 * std::fabs(K1) / step + 3) * (0.6 * std::fabs(K2) / step + 2);
    if (!(work < kLiteralBudget))
        return;
    ++checked[2];
    if (!sameOutcome<calc::StakePairResult>([&] { return calc::findBestWholeStakes(q); },
            [&] { return calc::detail::bestBetOneScan(q); }, equalPair)) {
        ++mismatches;
        std::printf("MISMATCH best bet %s\n", input.c_str());
    }
}

// Makes the inputs and feeds them to the three case functions. All draws come from one generator,
// so adding or removing a draw changes the cases that follow it for a given seed.
class Hunt {
public:
    explicit Hunt(unsigned seed) : rng_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    // Both ends are included, so pick(0, 2) has three outcomes.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Gives each power of ten the same share: from 1 to 1e7, as many draws fall between 1 and 10
    // as between 1e6 and 1e7. Both bounds must be above 0.
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }

    // A price as the decimal label shows it: typed with up to four
    // decimals, from near 1 to the tens of thousands.
    double odds()
    {
        // Eleven outcomes: five fall to the default, everyday prices with two decimals, and two to
        // pasted prices.
        switch (pick(0, 10)) {
        case 0: return std::round(logUniform(100, 100000) * 10000) / 10000;
        case 1: return 1 + std::round(logUniform(0.000001, 0.01) * 1e6) / 1e6;
        case 2: return std::round(logUniform(100, 100000));
        case 3: return 1.0;
        case 4: return pastedOdds();
        case 5: return pastedOdds();
        default: return std::round(logUniform(1.01, 400) * 100) / 100;
        }
    }
    // Pasted prices, which keep every digit: near 1 to ten decimals, up to
    // the million the searches take, below 1 and below 0.
    double pastedOdds()
    {
        switch (pick(0, 5)) {
        // Twelve decimals, so that even the smallest draw, 1e-9, does not round to 0.
        case 4: return std::round(logUniform(1e-9, 1) * 1e12) / 1e12; // below 1, down to nearly 0
        case 5: return -std::round(logUniform(0.01, 1000000) * 100) / 100;
        case 0: return 1 + std::round(logUniform(1e-10, 1e-3) * 1e10) / 1e10;
        case 1: return std::round(logUniform(10000, 1000000) * 100) / 100;
        // The limit itself half the time, to try the edge of the range.
        case 2: return pick(0, 1) ? 1000000.0 : std::round(logUniform(100000, 1000000));
        // 0x1p-52 is the distance between neighbouring doubles from 1 to 2, so half of these
        // prices lie one double above the rounded decimal.
        default: return 1 + std::round(logUniform(1e-10, 1e-6) * 1e10) / 1e10 + (pick(0, 1) ? 0 : 0x1p-52);
        }
    }
    // Returns a fraction, not a percentage, and stays below 1: 95.25 % is 9525 / 10000 = 0.9525,
    // and 99.995 % is 99,995,000 / 1e8 = 0.99995.
    double comm()
    {
        switch (pick(0, 5)) {
        case 0: return 0;
        case 1: return std::round(uniform(90, 99.99) * 100) / 10000;
        case 2: return pick(0, 1) ? 0.9999 : std::round(uniform(99.99, 99.999999) * 1e6) / 1e8;
        case 3: return std::round(uniform(0, 99.999999) * 1e6) / 1e8; // pasted
        default: return std::round(uniform(0, 20) * 100) / 10000;
        }
    }
    double step() { return std::array<double, 3>{1, 5, 10}[static_cast<size_t>(pick(0, 2))]; }
    // Half below a million and half above, so that both stake classes get inputs.
    double investment() { return pick(0, 1) ? std::round(logUniform(100, 999999)) : std::round(logUniform(1e6, 1e7)); }

    // The optimise search is given the stakes with cents, the other two the whole ones. When ok is
    // false the split gave no usable stakes and the caller drops the case.
    struct Stakes {
        double cents1, cents2, whole1, whole2;
        bool ok;
    };
    // The window's split, as its stake texts hold it.
    Stakes split(double o1, double o2, double I, int leg, double c1, double c2)
    {
        try {
            // The split takes a percentage and one leg, hence the factor of 100 and the choice of
            // a single commission.
            const calc::StakePair p = calc::splitInvestment(o1, o2, I,
                leg == 1 ? calc::CommissionLeg::Leg1 : leg == 2 ? calc::CommissionLeg::Leg2 : calc::CommissionLeg::None,
                leg == 1 ? c1 * 100 : c2 * 100);
            const std::string t1 = calc::formatMoney(p.s1);
            const std::string t2 = calc::formatMoney(p.s2);
            const std::string w1 = calc::stripToWhole(t1), w2 = calc::stripToWhole(t2);
            // Such a text has no digits to read as a stake.
            if (w1.empty() || w2.empty() || w1 == "-" || w2 == "-")
                return {0, 0, 0, 0, false};
            return {std::stod(t1.substr(1)), std::stod(t2.substr(1)), std::stod(w1), std::stod(w2), true};
        } catch (...) {
            // Whatever is thrown, by std::stod on text without a number for instance, costs this
            // one case and not the hunt.
            return {0, 0, 0, 0, false};
        }
    }

    void randomCase()
    {
        const double o1 = odds(), o2 = odds();
        // No commission on a leg at least two times in three.
        const double c1 = pick(0, 2) ? 0 : comm(), c2 = pick(0, 2) ? 0 : comm();
        const double s = step();
        Stakes st{};
        if (pick(0, 3) == 0) {
            // Typed by hand, up to the limit, sometimes zero or negative.
            const double lim = pick(0, 1) ? 999999 : 1e7;
            auto stake = [&] {
                // One stake in ten is zero and one in ten negative; the rest are positive, with
                // cents.
                const int kind = pick(0, 9);
                if (kind == 0)
                    return 0.0;
                if (kind == 1)
                    return -std::round(logUniform(1, lim) * 100) / 100;
                return std::round(logUniform(1, lim) * 100) / 100;
            };
            const double a = stake(), b = stake();
            // Truncation drops the cents towards zero: 12.75 becomes 12 and -12.75 becomes -12.
            st = {a, b, std::trunc(a), std::trunc(b), true};
        } else {
            st = split(o1, o2, investment(), pick(0, 2), c1, c2);
            if (!st.ok)
                return;
        }
        // Each leg is searched in turn against the other. Odds, stake and commission have to
        // change places together, or the case would mix the two legs.
        optimiseCase(o1, o2, st.cents2, c1, c2, s);
        optimiseCase(o2, o1, st.cents1, c2, c1, s);
        maximiseCase(o2, st.whole1, st.whole2, c2, s);
        maximiseCase(o1, st.whole2, st.whole1, c1, s);
        bestBetCase(o1, o2, st.whole1, st.whole2, c1, c2, s);
    }

    // Inputs built to break monotonicity or to defeat early answers:
    // adjusted odds of exactly 0 and 1, prices whose ratio is a small
    // fraction, thin margins, stakes at the limit.
    void constructedCase()
    {
        const double s = step();
        const double I = investment();
        switch (pick(0, 5)) {
        case 0: { // adjusted odds a sliver above 1: commission just below 100 %
            const double o = std::array<double, 4>{3, 2, 5, 1.5}[static_cast<size_t>(pick(0, 3))];
            // One minus a power of two, which a double holds exactly. With 2^-14 and odds of 3 the
            // adjusted odds are 1 + 2 * 0.000061 = 1.000122; with 2^-45 they are far closer to 1.
            const double c = 1 - std::ldexp(1.0, -pick(14, 45));
            const double k = odds();
            // Split at the plain prices: here the commission reaches only the searches.
            const Stakes st = split(o, k, I, 0, 0, 0);
            if (!st.ok)
                return;
            optimiseCase(o, k, st.cents2, c, 0, s);
            maximiseCase(o, st.whole2, st.whole1, c, s);
            bestBetCase(o, k, st.whole1, st.whole2, c, 0, s);
            return;
        }
        case 1: { // adjusted odds of 1 on the searched leg
            const double k = odds();
            const double S = std::round(logUniform(1, 1e7) * 100) / 100;
            // At a price of 1 there are no winnings for a commission to reduce, so the adjusted
            // odds stay 1 with 0.9999 as well.
            optimiseCase(1.0, k, S, pick(0, 1) ? 0.0 : 0.9999, 0, s);
            optimiseCase(1.0, k, pick(0, 1) ? 0.0 : S, 0, 0, s);
            return;
        }
        case 2: { // a small-fraction ratio of prices, large on one leg
            const double p = pick(1, 40) * 0.5 + 1, q = pick(1, 9) * 1000.0;
            const Stakes st = split(p, q, I, 0, 0, 0);
            if (!st.ok)
                return;
            // Both orders of the legs, with the stakes exchanged to match, as the search need not
            // cost the same both ways.
            bestBetCase(p, q, st.whole1, st.whole2, 0, 0, s);
            bestBetCase(q, p, st.whole2, st.whole1, 0, 0, s);
            return;
        }
        case 3: { // a thin margin: 1/o1 + 1/o2 just under 1
            const double o1 = std::round(logUniform(1.05, 50) * 100) / 100;
            // o1 / (o1 - 1) is the other leg's break-even price. For 2.5 it is 1.666667; a margin
            // of 0.001 makes it 1.6683, and 1/2.5 + 1/1.6683 = 0.99941. o1 starts at 1.05, so the
            // divisor is never 0.
            const double o2 = std::round(o1 / (o1 - 1) * (1 + logUniform(1e-5, 1e-3)) * 10000) / 10000;
            const Stakes st = split(o1, o2, I, 0, 0, 0);
            if (!st.ok)
                return;
            bestBetCase(o1, o2, st.whole1, st.whole2, 0, 0, s);
            maximiseCase(o2, st.whole1, st.whole2, 0, s);
            optimiseCase(o1, o2, st.cents2, 0, 0, s);
            return;
        }
        case 4: { // commission of 90 to 99.99 % on the break-even or searched leg
            const double o1 = odds(), o2 = odds();
            const double c = std::round(uniform(90, 99.99) * 100) / 10000;
            // Unlike the first case, the split itself counts the commission, on leg 1, and the
            // searches below get the same c for that leg.
            const Stakes st = split(o1, o2, I, 1, c, 0);
            if (!st.ok)
                return;
            maximiseCase(o1, st.whole2, st.whole1, c, s);
            optimiseCase(o1, o2, st.cents2, c, 0, s);
            bestBetCase(o1, o2, st.whole1, st.whole2, c, 0, s);
            return;
        }
        default: { // hand-typed stakes at the limit on skewed prices
            const double o1 = odds(), o2 = odds();
            // Up to 1,000 below the top. Only a has cents: the optimise search gets them, the
            // other two get it truncated, 9999999.99 as 9999999.
            const double a = 9999999.99 - pick(0, 1000), b = 9999999 - pick(0, 1000) * 1.0;
            bestBetCase(o1, o2, std::trunc(a), b, 0, 0, s);
            optimiseCase(o1, o2, a, 0, 0, s);
            maximiseCase(o1, std::trunc(a), b, 0, s);
            return;
        }
        }
    }

private:
    std::mt19937_64 rng_;
};

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 seconds, which leaves only the fixed inputs below.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 13;
    // The inputs once found slow or refused, each time the hunt runs.
    optimiseCase(1.000000004, 100000000, 9999997.22, 0, 0.9999, 1);
    optimiseCase(1.000000004, 999999.99, 9999997.22, 0, 0.9999, 1);
    optimiseCase(1.0000000040000001, 250017582.78, 9999997.22, 0.3, 0.9999, 1);
    optimiseCase(1.0000000040000001, 250017.58278, 9999997.22, 0.3, 0.9999, 1);
    optimiseCase(1.000000001, 999999917.26, 9999997.22, 0, 0, 1);
    optimiseCase(1.000000001, 999999.26, 9999997.22, 0, 0, 1);
    optimiseCase(0.000058030455306112994, 814723.52, 2123212.32, 0, 0, 5);
    // Two negative values whose product is positive, about 2.8e18. The stake is only 14.92 in
    // size, so it counts in the smaller class.
    optimiseCase(372.55, -1.8759383601301974e17, -14.92, 0.08129187, 0, 5);
    Hunt hunt(seed);
    // Taken after the fixed inputs, so that they use up none of the time asked for.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    long long cases = 0;
    while (Clock::now() < end) {
        // The clock is read once per 50 cases, so the hunt may run past its end by the rest of a
        // batch. Of each 50, 17 are constructed and 33 random.
        for (int i = 0; i < 50; ++i, ++cases) {
            if (i % 3 == 0)
                hunt.constructedCase();
            else
                hunt.randomCase();
        }
    }
    // The case count includes those dropped for want of a split but not the fixed inputs, while
    // the run counts include the fixed inputs.
    std::printf("%lld cases; searches run: optimise %lld, maximise %lld, best bet %lld\n", cases, runs[0], runs[1],
        runs[2]);
    std::printf("checked against the literal one scan: optimise %lld, maximise %lld, best bet %lld; mismatches %lld\n",
        checked[0], checked[1], checked[2], mismatches);
    // A class that recorded nothing prints 0.000 ms and no input.
    for (int search = 0; search < 3; ++search)
        for (int large = 0; large < 2; ++large)
            std::printf("worst %-8s %s: %9.3f ms  %s\n", searchNames[search],
                large ? "up to 10,000,000" : "up to 999,999   ", worst[search][large].seconds * 1e3,
                worst[search][large].input.c_str());
    // Only a disagreement fails the run; a slow input is just printed.
    return mismatches == 0 ? 0 : 1;
}
