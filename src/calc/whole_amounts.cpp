#include "whole_amounts.h"

#include <cmath>
#include <vector>

namespace calc {

double roundToStep(double x, double step)
{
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

namespace {

std::vector<double> runningSums(double increment, double limit)
{
    std::vector<double> levels;
    double level = increment;
    do {
        levels.push_back(level);
        level = level + increment;
    } while (level < limit);
    return levels;
}

} // namespace

std::span<const double> maximiseLadder()
{
    static const std::vector<double> levels = runningSums(0.01, 1.0);
    return levels;
}

std::span<const double> bestBetLadder()
{
    static const std::vector<double> levels = runningSums(0.00001, 2.0);
    return levels;
}

} // namespace calc
