#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Prices beyond this, either way, are not searched either: no bookmaker
// offers them, only a paste enters them, and with them the stakes the
// searches walk pass where a sum of whole amounts is still exact.
inline constexpr double kMaxSearchOdds = 1e6;

enum class SearchStatus {
    Found,
    NotFound,     // the "cannot find" message
    TooLarge,     // stakes too large to search in whole amounts
    OddsTooLarge, // a price beyond kMaxSearchOdds
};

struct StakePairResult {
    SearchStatus status;
    double first;  // maximise: u, the break-even stake; best bet: x, leg 1
    double second; // maximise: v, the maximised stake; best bet: y, leg 2
};

// A tolerance ladder: the running sum increment, + increment, ... while
// below limit, each sum stored as a double, as the searches accumulate
// them. Kept as runs of equal steps (a sum moves by one fixed amount
// while it stays in one binade), not as every level: two hundred thousand
// levels would cost the first search the memory they fill.
class Ladder {
public:
    Ladder(double increment, double limit);
    size_t size() const { return size_; }
    double operator[](size_t i) const;
    double front() const { return (*this)[0]; }
    double back() const { return (*this)[size_ - 1]; }

private:
    struct Run {
        size_t first; // index of the run's first level
        double value; // that level
        double step;  // the exact difference between its neighbours
    };
    std::vector<Run> runs_;
    size_t size_ = 0;
};

// 0.01 .. 0.99 for maximise, 0.00001 .. 1.99999 for the best bet.
const Ladder& maximiseLadder();
const Ladder& bestBetLadder();

} // namespace calc
