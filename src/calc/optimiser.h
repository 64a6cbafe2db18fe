#pragma once

#include <string>
#include <string_view>

namespace calc {

// --- The whole-amount grid ---------------------------------------------

// The next multiple of step strictly above x (0 gives the step itself; a
// multiple moves up a whole step).
double RoundToStep(double x, double step);
// Everything before the first "."; the text itself when it has none.
std::string TruncateAtPoint(std::string_view text);
// TruncateAtPoint, then every "$" removed.
std::string StripToWhole(std::string_view text);
// |a - b| with the difference stored first.
double AbsDifference(double a, double b);

// Stakes beyond this are not searched: past it the number of whole
// amounts to walk through would keep the window waiting, and nobody
// stakes more on one arbitrage.
inline constexpr double kMaxSearchStake = 1e7;

enum class SearchStatus {
    Found,
    NotFound, // the "cannot find" message
    TooLarge, // stakes too large to search in whole amounts
};

// --- Optimise one leg: keep the other stake, search this one ---------

struct OptimiseQuery {
    double searchedOdds; // o
    double keptOdds;     // k
    double keptStake;    // S, cents included
    double searchedComm; // cv, a fraction
    double keptComm;     // ck, a fraction
    double step;         // 1, 5 or 10
};
struct OptimiseResult {
    SearchStatus status;
    double stake; // the accepted X when found
};
OptimiseResult OptimiseLegStake(const OptimiseQuery& query);

// --- Maximise one leg: the other leg just breaks even ----------------

struct MaximiseQuery {
    double breakEvenOdds;  // b
    double maximisedWhole; // K
    double breakEvenWhole; // E
    double breakEvenComm;  // c, a fraction
    double step;
};
struct StakePairResult {
    SearchStatus status;
    double first;  // maximise: u, the break-even stake; best bet: x, leg 1
    double second; // maximise: v, the maximised stake; best bet: y, leg 2
};
StakePairResult MaximiseLegStakes(const MaximiseQuery& query);

// --- The best whole pair: both profits positive and as equal as can be

struct BestBetQuery {
    double odds1, odds2;
    double whole1, whole2; // K1, K2
    double comm1, comm2;   // fractions of the ticked legs, else 0
    double step;
};
StakePairResult FindBestWholeStakes(const BestBetQuery& query);

// The tolerance ladders, running sums as the searches accumulate them:
// 0.01 .. 0.99 for maximise, 0.00001 .. 1.99999 for the best bet.
const double* MaximiseLevels(int& count);
const double* BestBetLevels(int& count);

namespace detail {
// The two ways to the same answer, exposed for the differential tests:
// the plain one scan over every candidate, and the fast search that
// solves for the crossing along the inner leg.
OptimiseResult optimiseLiteral(const OptimiseQuery& query);
OptimiseResult optimiseFast(const OptimiseQuery& query);
StakePairResult maximiseOneScan(const MaximiseQuery& query);
StakePairResult maximiseFast(const MaximiseQuery& query);
StakePairResult bestBetOneScan(const BestBetQuery& query);
StakePairResult bestBetFast(const BestBetQuery& query);
} // namespace detail

} // namespace calc
