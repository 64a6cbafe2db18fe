/*
 * Holds the arithmetic for whole amounts: stepping a stake up, cutting text down to its whole part
 * and the tolerance ladders. A Ladder adds up its levels once, in the constructor, and keeps runs
 * of equal steps from which operator[] rebuilds a level.
 */
#include "whole_amounts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace calc {

double roundToStep(double x, double step)
{
    // 7 with step 5: 12 / 5 truncates to 2, giving 10. 10 gives 15.
    const double t = x + step;
    const double q = t / step;
    const double n = std::trunc(q);
    return n * step;
}

std::string truncateAtPoint(std::string_view text)
{
    const size_t point = text.find('.');
    return std::string(point == std::string_view::npos ? text : text.substr(0, point));
}

std::string stripToWhole(std::string_view text)
{
    std::string whole = truncateAtPoint(text);
    std::erase(whole, '$');
    return whole;
}

double absDifference(double a, double b)
{
    const double d = a - b;
    return d >= 0 ? d : -d;
}

Ladder::Ladder(double increment, double limit)
{
    double level = increment;
    double previous = 0;
    size_t index = 0;
    bool lone = true; // the last run holds only its first level
    do {
        if (index == 0) {
            runs_.push_back({0, level, 0});
        } else {
            const double step = level - previous; // exact: the two lie within a factor two
            if (lone) {
                runs_.back().step = step;
                lone = false;
            } else if (step != runs_.back().step) {
                // The step changed, so this level opens a run whose own step is known at the next
                // level.
                runs_.push_back({index, level, 0});
                lone = true;
            }
        }
        previous = level;
        level = level + increment;
        ++index;
    } while (level < limit);
    size_ = index;
}

double Ladder::operator[](size_t i) const
{
    // Finds the first run that starts after i; the one before it holds i. i must be below size().
    auto run = std::upper_bound(runs_.begin(), runs_.end(), i, [](size_t k, const Run& r) { return k < r.first; });
    --run;
    // The level is value + n * step exactly, and a double: one rounding
    // gives it back.
    return std::fma(static_cast<double>(i - run->first), run->step, run->value);
}

const Ladder& maximiseLadder()
{
    static const Ladder levels(0.01, 1.0);
    return levels;
}

const Ladder& bestBetLadder()
{
    static const Ladder levels(0.00001, 2.0);
    return levels;
}

} // namespace calc
