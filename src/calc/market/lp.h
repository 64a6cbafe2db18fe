#pragma once

// The one way calc sets up and runs GLPK: a handle that owns its problem,
// one policy for iteration limits, retries and tolerances, and the exact
// check of an answer that is used as a bound.

#include <limits>
#include <optional>
#include <vector>

#include "exact.h"

struct glp_prob;

namespace calc::lp {

// GLPK's tolerances, the same for every programme: GLPK's own defaults,
// which the searches' margins over a relaxation's optimum are measured
// against. They only steer GLPK to a basis; where a figure rests on it,
// the basis is proven exactly (provenOptimum), so none is tightened.
//
// A bound may be missed by this much (relative to the bound) and count
// as held: seven digits of the sixteen a double carries, room for the
// rounding of a few dozen pivots.
inline constexpr double kPrimalTolerance = 1e-7;
// A reduced cost this near zero counts as zero: as above, for the duals.
inline constexpr double kDualTolerance = 1e-7;
// No pivot smaller than this (relative to its column): below it the basis
// inverse keeps too few digits to be trusted.
inline constexpr double kPivotTolerance = 1e-10;
// How far a range read from a solve's objective is widened before it is
// rounded to whole steps: what the tolerances above can leave in an
// objective of a million steps, and more, so that no whole step inside is
// cut.
inline constexpr double kRangeSlack = 1e-6;

inline constexpr double kNoBound = std::numeric_limits<double>::infinity();

enum class Goal { Maximise, Minimise };
enum class Outcome { Optimal, Infeasible, Unbounded, Failed };

// How long a solve may take. An answer (a split, a relaxation's optimum)
// is needed; a cut (the range of one stake inside a search) only narrows
// a search, so a stalled cut costs little and is given up early.
enum class Effort { Answer, Cut };

// Where a variable (a column, or a row's value) stands in the basis.
enum class Standing { Basic, AtLower, AtUpper, Free, Fixed };

struct Entry {
    int row = 0;
    int column = 0;
    double value = 0;
};

// A linear programme in doubles, rows and columns from 0. Bounds are
// lower and upper, kNoBound (either sign) for none, equal for fixed.
class Programme {
public:
    Programme(int rows, int columns);
    ~Programme();
    Programme(Programme&& other) noexcept;
    Programme& operator=(Programme&& other) noexcept;
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    void boundColumn(int column, double lower, double upper);
    void boundRow(int row, double lower, double upper);
    // Replaces the whole matrix.
    void setMatrix(const std::vector<Entry>& entries);
    void setCost(int column, double cost);
    void clearCosts();
    void setGoal(Goal goal);

    // From the last basis (so a programme changed a little starts near
    // its answer), then once more from the standard basis by the dual
    // simplex. Failed when neither ends in an answer within the effort's
    // iterations.
    Outcome solve(Effort effort);
    // GLPK's simplex in rational arithmetic from the last basis, on the
    // programme's doubles: slow, for when the doubles stall.
    Outcome solveExactly();

    double objective() const;
    double value(int column) const;
    Standing columnStanding(int column) const;
    Standing rowStanding(int row) const;

private:
    glp_prob* p_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
};

// Frees GLPK's environment of this thread (made again at its next
// programme): a thread may end where nothing else frees it.
void releaseThreadMemory();

// The same programme in exact numbers, which the doubles approximate
// (possibly scaled: a basis does not depend on the units).
struct ExactBound {
    std::optional<Exact> lower, upper; // none: no bound that way
};
struct ExactProgramme {
    std::vector<std::vector<Exact>> rows; // [row][column]
    std::vector<ExactBound> rowBounds;
    std::vector<ExactBound> columnBounds;
    std::vector<Exact> costs;
    Goal goal = Goal::Maximise;
};

// The vertex of the basis that solved ended at, worked out exactly: the
// columns' values when that vertex holds every bound (primal feasible) and
// no reduced cost points out of it (dual feasible), that is, when it is
// proven optimal; nullopt otherwise.
std::optional<std::vector<Exact>> provenOptimum(const ExactProgramme& exact, const Programme& solved);

// a x = b exactly, a square or taller system whose extra equations repeat
// the others: nullopt when they contradict or leave an unknown open.
std::optional<std::vector<Exact>> solveLinear(const std::vector<std::vector<Exact>>& a, const std::vector<Exact>& b,
    size_t unknowns);

} // namespace calc::lp
