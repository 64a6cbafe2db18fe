#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace calc {

// The levels m * unit of one row whose least stakes on the other rows
// waste little: for each other row j the steps n_j = ceil(m beta_j) leave
// a gap w_j = n_j - m beta_j, and the split can make `floor` only if
//   step * sum c w <= m unit margin - kept - floor    (the profit)
//   step * sum c w <= room - m unit sigma              (the investment)
// c_j the rows row j stands for (weight).
// All in doubles: a filter, widened far past its rounding. The caller
// values every level it is handed exactly.
struct LevelLatticeQuery {
    std::vector<double> beta; // g_row / g_j for each other open row j
    // Per other row j, how many rows of its price it stands for (their
    // gaps are one gap, counted that often); empty: one each.
    std::vector<double> weight;
    double unit = 0;          // the row's return of one step, in cents
    double margin = 0;        // 1 - sum 1/g over the open rows
    double sigma = 0;         // sum 1/g over the open rows
    double kept = 0;          // cents staked on kept rows
    double room = 0;          // cents the open rows may take
    double step = 0;          // cents
    int64_t mLo = 1, mHi = 0; // the row's steps to search
};

// Calls visit(m) for every m in [mLo, mHi] that may make the floor; visit
// returns the floor to make from then on (it only rises). False when the
// doubles could not be trusted: some levels may then not have been seen.
bool enumerateLevels(const LevelLatticeQuery& query, double floorCents, const std::function<double(int64_t m)>& visit);

// The integer points x of a polytope, rows . x <= rhs + perFloor * floor,
// where the floor rises as points are valued. Each row and every x_k >=
// lowest_k must already hold the margins the caller needs: the doubles
// here only widen them.
struct LatticePolytope {
    int vars = 0;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<double> perFloor;
    std::vector<double> lowest; // per variable, a bound the rows imply
    long mostNodes = 2'000'000; // a line's point counts a quarter, a visit one
    // Where set, the one point of a line of points, from x in count steps
    // of u, that could come first of all: its step, -1 when none can, -2
    // when it cannot tell (the line is then scored point by point).
    std::function<int64_t(const std::vector<int64_t>& x, const std::vector<int64_t>& u, int64_t count)> lineBest;
};

// Calls visit(x) for the points of the polytope whose score(x), a cheap
// estimate of the value visit finds, is at least the floor less margin,
// along each line of points the highest scores first; visit returns the
// floor from then on (it only rises). With lineBest, only that point of
// each line is visited. False when the doubles could not be trusted or the
// nodes ran out: some points may then not have been seen.
bool enumeratePoints(const LatticePolytope& polytope, double floor, double margin,
    const std::function<double(const std::vector<int64_t>& x)>& score,
    const std::function<double(const std::vector<int64_t>& x)>& visit);

} // namespace calc
