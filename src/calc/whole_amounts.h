#pragma once

#include <span>
#include <string>
#include <string_view>

namespace calc {

// The next multiple of step strictly above x (0 gives the step itself; a
// multiple moves up a whole step).
double roundToStep(double x, double step);
// Everything before the first "."; the text itself when it has none.
std::string truncateAtPoint(std::string_view text);
// truncateAtPoint, then every "$" removed.
std::string stripToWhole(std::string_view text);
// |a - b| with the difference stored first.
double absDifference(double a, double b);

// Stakes beyond this are not searched: past it the number of whole
// amounts to walk through would keep the window waiting, and nobody
// stakes more on one arbitrage.
inline constexpr double kMaxSearchStake = 1e7;

enum class SearchStatus {
    Found,
    NotFound, // the "cannot find" message
    TooLarge, // stakes too large to search in whole amounts
};

struct StakePairResult {
    SearchStatus status;
    double first;  // maximise: u, the break-even stake; best bet: x, leg 1
    double second; // maximise: v, the maximised stake; best bet: y, leg 2
};

// The tolerance ladders, running sums as the searches accumulate them:
// 0.01 .. 0.99 for maximise, 0.00001 .. 1.99999 for the best bet.
std::span<const double> maximiseLadder();
std::span<const double> bestBetLadder();

} // namespace calc
