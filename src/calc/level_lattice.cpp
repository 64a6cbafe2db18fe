// The points (m, n_j) with small gaps form a lattice cut by a polytope: a
// cone over the simplex {w >= 0, sum w <= A(m)}. Walking m one by one costs
// the whole range; instead the lattice is reduced (LLL) in the metric of
// the simplex's smallest enclosing ellipsoid and its points are enumerated
// coordinate by coordinate, each coordinate's range being the polytope's
// exact extent over the coordinates fixed so far (a small linear
// programme). Only a few thousand nodes are left where the walk took
// millions of levels.
#include "level_lattice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "search_control.h"

namespace calc {

namespace {

using Vec = std::vector<double>;
using Mat = std::vector<Vec>;

// Maximises c.x subject to A x <= b, x >= 0: two phases, the entering
// column the most negative with ties to the lowest index (after the
// well-known dense tableau of the Stanford notebook). The tableau is
// reused from one programme to the next: they are many and small.
class Simplex {
public:
    enum Outcome { Optimal, Infeasible, Trouble };

    // Rows of A, b and c are set through at(), rhs() and cost() after.
    void reset(int rows, int vars)
    {
        m_ = rows;
        n_ = vars;
        w_ = n_ + 2;
        d_.assign(static_cast<size_t>((m_ + 2) * w_), 0.0);
        base_.resize(static_cast<size_t>(m_));
        free_.resize(static_cast<size_t>(n_ + 1));
        for (int i = 0; i < m_; ++i) {
            base_[i] = n_ + i;
            at(i, n_) = -1;
        }
        for (int j = 0; j < n_; ++j)
            free_[j] = j;
        free_[n_] = -1;
        at(m_ + 1, n_) = 1;
    }
    double& at(int i, int j) { return d_[static_cast<size_t>(i * w_ + j)]; }

    // The constraints tight at the vertex reached, when every variable is
    // basic there.
    std::vector<int> tight() const
    {
        std::vector<int> rows;
        for (int j = 0; j <= n_; ++j) {
            if (free_[j] == -1)
                continue;
            if (free_[j] < n_)
                return {};
            rows.push_back(free_[j] - n_);
        }
        return rows;
    }
    double& rhs(int i) { return at(i, n_ + 1); }

    // How far short of feasible phase one may end and still count as
    // feasible: right-hand sides far from 1 round by more than kEps.
    void setFeasibility(double tolerance) { feasibility_ = tolerance; }

    Outcome solve(const double* c, double& value)
    {
        for (int j = 0; j < n_; ++j)
            at(m_, j) = -c[j];
        int r = 0;
        for (int i = 1; i < m_; ++i)
            if (rhs(i) < rhs(r))
                r = i;
        if (rhs(r) < -kEps) {
            pivot(r, n_);
            if (!run(1))
                return Trouble;
            if (rhs(m_ + 1) < -feasibility_)
                return Infeasible;
            for (int i = 0; i < m_; ++i) {
                if (base_[i] != -1)
                    continue;
                int s = -1;
                for (int j = 0; j <= n_; ++j)
                    if (s == -1 || at(i, j) < at(i, s) || (at(i, j) == at(i, s) && free_[j] < free_[s]))
                        s = j;
                pivot(i, s);
            }
        }
        if (!run(2))
            return Trouble;
        value = rhs(m_);
        return Optimal;
    }

    // The optimum of another objective over the same region, from here.
    bool resolve(const double* c, double& value)
    {
        for (int j = 0; j < w_; ++j)
            at(m_, j) = 0;
        for (int j = 0; j <= n_; ++j)
            if (free_[j] >= 0 && free_[j] < n_)
                at(m_, j) = -c[free_[j]];
        for (int i = 0; i < m_; ++i) {
            if (base_[i] < 0 || base_[i] >= n_)
                continue;
            const double ci = c[base_[i]];
            if (ci == 0)
                continue;
            for (int j = 0; j < w_; ++j)
                at(m_, j) += ci * at(i, j);
        }
        if (!run(2))
            return false;
        value = rhs(m_);
        return true;
    }

private:
    static constexpr double kEps = 1e-11;

    void pivot(int r, int s)
    {
        double* row = &d_[static_cast<size_t>(r * w_)];
        const double inv = 1.0 / row[s];
        for (int i = 0; i < m_ + 2; ++i) {
            double* other = &d_[static_cast<size_t>(i * w_)];
            if (i == r || other[s] == 0)
                continue;
            const double f = other[s] * inv;
            for (int j = 0; j < w_; ++j)
                other[j] -= row[j] * f;
            other[s] = -f;
        }
        for (int j = 0; j < w_; ++j)
            row[j] *= inv;
        row[s] = inv;
        std::swap(base_[r], free_[s]);
    }

    bool run(int phase)
    {
        const int x = phase == 1 ? m_ + 1 : m_;
        for (int guard = 0; guard < 1000; ++guard) {
            int s = -1;
            for (int j = 0; j <= n_; ++j) {
                if (phase == 2 && free_[j] == -1)
                    continue;
                if (s == -1 || at(x, j) < at(x, s) || (at(x, j) == at(x, s) && free_[j] < free_[s]))
                    s = j;
            }
            if (at(x, s) > -kEps)
                return true;
            int r = -1;
            double best = 0;
            for (int i = 0; i < m_; ++i) {
                if (at(i, s) < kEps)
                    continue;
                const double ratio = rhs(i) / at(i, s);
                if (r == -1 || ratio < best || (ratio == best && base_[i] < base_[r])) {
                    r = i;
                    best = ratio;
                }
            }
            if (r == -1)
                return false;
            pivot(r, s);
        }
        return false;
    }

    int m_ = 0, n_ = 0, w_ = 0;
    double feasibility_ = kEps;
    std::vector<int> base_, free_;
    std::vector<double> d_;
};

// The extent of one coordinate over G eta <= h, eta free, from the dual:
// min h.y over y >= 0, G' y = c. Its feasible set depends on G and c only,
// which are the same at every node of a level, so the last optimal basis
// starts the next programme and usually is optimal again. Any basis kept
// feasible bounds the extent from outside (weak duality), so rounding can
// only widen a range.
class DualBasis {
public:
    bool ready() const { return !rows_.empty(); }

    // A basis from the constraints tight at an optimal vertex. g holds
    // the constraints' rows, `stride` apart.
    bool start(const double* g, int stride, int count, int vars, const std::vector<int>& tight, const Vec& c)
    {
        rows_.clear();
        if (static_cast<int>(tight.size()) != vars)
            return false;
        d_ = vars;
        Mat work(static_cast<size_t>(d_), Vec(static_cast<size_t>(2 * d_), 0));
        for (int l = 0; l < d_; ++l) {
            for (int p = 0; p < d_; ++p)
                work[l][p] = g[tight[p] * stride + l];
            work[l][d_ + l] = 1;
        }
        for (int col = 0; col < d_; ++col) {
            int best = col;
            for (int r = col + 1; r < d_; ++r)
                if (std::fabs(work[r][col]) > std::fabs(work[best][col]))
                    best = r;
            if (std::fabs(work[best][col]) < 1e-12)
                return false;
            std::swap(work[col], work[best]);
            const double inv = 1 / work[col][col];
            for (double& x : work[col])
                x *= inv;
            for (int r = 0; r < d_; ++r) {
                if (r == col || work[r][col] == 0)
                    continue;
                const double f = work[r][col];
                for (int t = 0; t < 2 * d_; ++t)
                    work[r][t] -= f * work[col][t];
            }
        }
        inverse_.assign(static_cast<size_t>(d_ * d_), 0);
        for (int p = 0; p < d_; ++p)
            for (int l = 0; l < d_; ++l)
                inverse_[p * d_ + l] = work[p][d_ + l];
        y_.assign(static_cast<size_t>(d_), 0);
        for (int p = 0; p < d_; ++p) {
            for (int l = 0; l < d_; ++l)
                y_[p] += inverse_[p * d_ + l] * c[l];
            if (y_[p] < -1e-9)
                return false;
            y_[p] = std::max(y_[p], 0.0);
        }
        in_.assign(static_cast<size_t>(count), 0);
        for (int r : tight)
            in_[r] = 1;
        eta_.assign(static_cast<size_t>(d_), 0);
        dir_.assign(static_cast<size_t>(d_), 0);
        rows_ = tight;
        return true;
    }

    // The maximum of c.eta, or false when the dual runs away (the node is
    // then likely empty; the caller asks the two-phase method).
    bool solve(const double* g, int stride, int count, const double* h, double& value)
    {
        const int d = d_;
        double* eta = eta_.data();
        double* dir = dir_.data();
        double* inverse = inverse_.data();
        for (int guard = 0; guard < 200; ++guard) {
            for (int l = 0; l < d; ++l)
                eta[l] = 0;
            for (int p = 0; p < d; ++p) {
                const double hp = h[rows_[p]];
                const double* row = inverse + p * d;
                for (int l = 0; l < d; ++l)
                    eta[l] += row[l] * hp;
            }
            int enter = -1;
            double worst = -1e-12;
            for (int r = 0; r < count; ++r) {
                if (in_[r])
                    continue;
                const double* gr = g + r * stride;
                double slack = h[r];
                for (int l = 0; l < d; ++l)
                    slack -= gr[l] * eta[l];
                if (slack < worst) {
                    worst = slack;
                    enter = r;
                }
            }
            if (enter < 0)
                break;
            const double* ge = g + enter * stride;
            int leave = -1;
            double ratio = 0;
            for (int p = 0; p < d; ++p) {
                const double* row = inverse + p * d;
                double x = 0;
                for (int l = 0; l < d; ++l)
                    x += row[l] * ge[l];
                dir[p] = x;
                if (x > 1e-12 && (leave < 0 || y_[p] / x < ratio)) {
                    leave = p;
                    ratio = y_[p] / x;
                }
            }
            if (leave < 0)
                return false;
            for (int p = 0; p < d; ++p)
                y_[p] = std::max(0.0, y_[p] - ratio * dir[p]);
            y_[leave] = ratio;
            double* pivotRow = inverse + leave * d;
            const double pivot = dir[leave];
            for (int l = 0; l < d; ++l)
                pivotRow[l] /= pivot;
            for (int p = 0; p < d; ++p) {
                if (p == leave || dir[p] == 0)
                    continue;
                double* row = inverse + p * d;
                for (int l = 0; l < d; ++l)
                    row[l] -= dir[p] * pivotRow[l];
            }
            in_[rows_[leave]] = 0;
            rows_[leave] = enter;
            in_[enter] = 1;
        }
        // h.y over the basis: an upper bound whether or not optimal.
        value = 0;
        for (int p = 0; p < d; ++p)
            value += h[rows_[p]] * y_[p];
        return true;
    }

private:
    int d_ = 0;
    std::vector<int> rows_;
    Vec inverse_, y_, eta_, dir_;
    std::vector<char> in_;
};

class Enumeration {
public:
    Enumeration(const LevelLatticeQuery& q, double floorCents, const std::function<double(int64_t)>& visit)
        : q_(q), visit_(visit), floor_(floorCents)
    {
    }

    // False when the lattice cannot be set up in doubles: the caller then
    // walks the levels another way.
    bool run()
    {
        const int64_t span = q_.mHi - q_.mLo;
        if (span < 0)
            return true;
        if (span < 64) {
            walk();
            return true;
        }
        n_ = static_cast<int>(q_.beta.size()) + 1;
        if (!setUp())
            return false;
        eta_.assign(n_, 0);
        z_.assign(n_, 0);
        partial_.assign(n_ + 1, Vec(a_.size(), 0));
        upper_.assign(static_cast<size_t>(n_), DualBasis());
        lower_.assign(static_cast<size_t>(n_), DualBasis());
        rhs_.assign(static_cast<size_t>(n_), Vec());
        descend(n_ - 1);
        return !failed_;
    }

private:
    double slack(double rhs) const { return 1e-4 + 1e-11 * std::fabs(rhs); }

    double profitRhs() const { return -(q_.kept + floor_) / q_.step; }

    double weight(size_t j) const { return q_.weight.empty() ? 1.0 : q_.weight[j]; }

    bool fits(int64_t m) const
    {
        double gaps = 0;
        for (size_t j = 0; j < q_.beta.size(); ++j) {
            const double x = static_cast<double>(m) * q_.beta[j];
            gaps += weight(j) * (std::ceil(x) - x);
        }
        const double md = static_cast<double>(m);
        const double profit = profitRhs() + md * q_.unit * q_.margin / q_.step;
        const double money = q_.room / q_.step - md * q_.unit * q_.sigma / q_.step;
        return gaps <= profit + slack(profit) + 1 && gaps <= money + slack(money) + 1;
    }

    // Few levels: each one, with a loose filter (a gap may be off by one).
    void walk()
    {
        for (int64_t m = q_.mLo; m <= q_.mHi; ++m) {
            searchCheckpoint();
            if (fits(m))
                floor_ = std::max(floor_, visit_(m));
        }
    }

    bool setUp()
    {
        const int n = n_;
        const double s = 1.0 / static_cast<double>(q_.mHi);
        const double perT = q_.unit / (q_.step * s); // cents per step per unit t
        // The cone's simplex: apex where the profit bound meets the floor,
        // base at the top level.
        const double apexM = (q_.kept + floor_) / (q_.unit * q_.margin);
        const double tTop = s * static_cast<double>(q_.mHi);
        const double tApex = std::min(s * apexM, tTop - s);
        const double aTop = std::max(perT * q_.margin * tTop + profitRhs(), 1e-3);
        Mat vertices;
        vertices.push_back(Vec(n, 0));
        vertices.back()[0] = tApex;
        vertices.push_back(Vec(n, 0));
        vertices.back()[0] = tTop;
        for (int j = 1; j < n; ++j) {
            vertices.push_back(Vec(n, 0));
            vertices.back()[0] = tTop;
            vertices.back()[j] = aTop / weight(static_cast<size_t>(j - 1));
        }
        Vec centre(n, 0);
        for (const Vec& v : vertices)
            for (int t = 0; t < n; ++t)
                centre[t] += v[t] / static_cast<double>(vertices.size());
        Mat cov(n, Vec(n, 0));
        for (const Vec& v : vertices)
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                    cov[a][b] += (v[a] - centre[a]) * (v[b] - centre[b]) / static_cast<double>(vertices.size());
        // The ellipsoid (x - c)' cov^-1 (x - c) <= n holds the simplex;
        // with cov = L L' it is the ball of radius sqrt(n) in L^-1 x.
        chol_.assign(n, Vec(n, 0));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double d = cov[i][j];
                for (int t = 0; t < j; ++t)
                    d -= chol_[i][t] * chol_[j][t];
                if (i == j) {
                    if (!(d > 0))
                        return false;
                    chol_[i][i] = std::sqrt(d);
                } else {
                    chol_[i][j] = d / chol_[j][j];
                }
            }
        // The basis (s, -beta), e_j: row i is point (m, n) = e_i.
        Mat basis(n, Vec(n, 0));
        basis[0][0] = s;
        for (int j = 1; j < n; ++j) {
            basis[0][j] = -q_.beta[static_cast<size_t>(j - 1)];
            basis[j][j] = 1;
        }
        unimodular_.assign(n, std::vector<int64_t>(n, 0));
        for (int i = 0; i < n; ++i)
            unimodular_[i][i] = 1;
        Mat reduced(n);
        for (int i = 0; i < n; ++i)
            reduced[i] = toBall(basis[i]);
        if (!reduce(reduced))
            return false;
        // Again from the integers, so rounding in the reduction is not kept.
        for (int i = 0; i < n; ++i) {
            Vec row(n, 0);
            const long double m = static_cast<long double>(unimodular_[i][0]);
            row[0] = static_cast<double>(m * s);
            for (int j = 1; j < n; ++j)
                row[j] = static_cast<double>(static_cast<long double>(unimodular_[i][j])
                    - m * static_cast<long double>(q_.beta[static_cast<size_t>(j - 1)]));
            reduced[i] = toBall(row);
        }
        gramSchmidt(reduced);
        // The polytope, a x <= b, in the ball's coordinates: a' = L' a.
        auto add = [&](Vec a, double b) {
            Vec t(n, 0);
            for (int i = 0; i < n; ++i)
                for (int k = i; k < n; ++k)
                    t[i] += chol_[k][i] * a[k];
            double norm = 0;
            for (double x : t)
                norm += x * x;
            norm = std::sqrt(norm);
            for (double& x : t)
                x /= norm;
            a_.push_back(t);
            scale_.push_back(norm);
            b_.push_back((b + slack(b)) / norm);
        };
        for (int j = 1; j < n; ++j) {
            Vec a(n, 0);
            a[j] = -1;
            add(a, 0);
        }
        profitRow_ = a_.size();
        Vec weights(n, 1);
        for (int j = 1; j < n; ++j)
            weights[j] = weight(static_cast<size_t>(j - 1));
        {
            Vec a = weights;
            a[0] = -perT * q_.margin;
            add(a, profitRhs());
        }
        {
            Vec a = weights;
            a[0] = perT * q_.sigma;
            add(a, q_.room / q_.step);
        }
        {
            Vec a(n, 0);
            a[0] = -1;
            add(a, -s * (static_cast<double>(q_.mLo) - 0.5));
            a[0] = 1;
            add(a, s * (static_cast<double>(q_.mHi) + 0.5));
        }
        // Each free coordinate's least value: the ellipsoid, widened.
        const Vec c = toBall(centre);
        lowest_.assign(n, 0);
        for (int l = 0; l < n; ++l) {
            double d = 0;
            for (int t = 0; t < n; ++t)
                d += c[t] * star_[l][t];
            lowest_[l] = d / norm2_[l] - 2 * std::sqrt(n / norm2_[l]) - 1;
        }
        along_.assign(a_.size(), Vec(n, 0));
        for (size_t r = 0; r < a_.size(); ++r)
            for (int l = 0; l < n; ++l)
                for (int t = 0; t < n; ++t)
                    along_[r][l] += a_[r][t] * star_[l][t];
        flat_.clear();
        for (const Vec& row : along_)
            flat_.insert(flat_.end(), row.begin(), row.end());
        return true;
    }

    Vec toBall(Vec x) const
    {
        for (int i = 0; i < n_; ++i) {
            for (int t = 0; t < i; ++t)
                x[i] -= chol_[i][t] * x[t];
            x[i] /= chol_[i][i];
        }
        return x;
    }

    void gramSchmidt(const Mat& basis)
    {
        const int n = n_;
        star_ = basis;
        mu_.assign(n, Vec(n, 0));
        norm2_.assign(n, 0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                double d = 0;
                for (int t = 0; t < n; ++t)
                    d += basis[i][t] * star_[j][t];
                mu_[i][j] = d / norm2_[j];
                for (int t = 0; t < n; ++t)
                    star_[i][t] -= mu_[i][j] * star_[j][t];
            }
            double d = 0;
            for (int t = 0; t < n; ++t)
                d += star_[i][t] * star_[i][t];
            norm2_[i] = d;
        }
    }

    // LLL with delta 0.99; the integer rows follow every step. Only the
    // final basis counts (its Gram-Schmidt is worked afresh), so the
    // swaps update mu in place and a large reduction starts it over.
    bool reduce(Mat& basis)
    {
        const int n = n_;
        gramSchmidt(basis);
        int k = 1;
        for (int guard = 0; k < n; ++guard) {
            if (guard > 100000)
                return false;
            bool large = false;
            for (int j = k - 1; j >= 0; --j) {
                const double q = std::round(mu_[k][j]);
                if (q == 0)
                    continue;
                if (std::fabs(q) > 1e15)
                    return false;
                large = large || std::fabs(q) > 1e6;
                const auto qi = static_cast<int64_t>(q);
                for (int t = 0; t < n; ++t) {
                    basis[k][t] -= q * basis[j][t];
                    int64_t product = 0;
                    if (__builtin_mul_overflow(qi, unimodular_[j][t], &product)
                        || __builtin_sub_overflow(unimodular_[k][t], product, &unimodular_[k][t]))
                        return false;
                }
                for (int t = 0; t < j; ++t)
                    mu_[k][t] -= q * mu_[j][t];
                mu_[k][j] -= q;
            }
            if (large) {
                gramSchmidt(basis);
                continue;
            }
            const double m = mu_[k][k - 1];
            const double merged = norm2_[k] + m * m * norm2_[k - 1];
            if (merged >= 0.99 * norm2_[k - 1]) {
                ++k;
                continue;
            }
            std::swap(basis[k], basis[k - 1]);
            std::swap(unimodular_[k], unimodular_[k - 1]);
            mu_[k][k - 1] = m * norm2_[k - 1] / merged;
            norm2_[k] = norm2_[k - 1] * norm2_[k] / merged;
            norm2_[k - 1] = merged;
            for (int j = 0; j < k - 1; ++j)
                std::swap(mu_[k - 1][j], mu_[k][j]);
            for (int i = k + 1; i < n; ++i) {
                const double t = mu_[i][k];
                mu_[i][k] = mu_[i][k - 1] - m * t;
                mu_[i][k - 1] = t + mu_[k][k - 1] * mu_[i][k];
            }
            k = std::max(k - 1, 1);
        }
        return true;
    }

    // Coordinate i of the reduced basis, the ones above it fixed.
    void descend(int i)
    {
        searchCheckpoint();
        if (failed_)
            return;
        const size_t rows = a_.size();
        b_[profitRow_] = (profitRhs() + slack(profitRhs())) / scale_[profitRow_];
        double c = 0;
        for (int j = i + 1; j < n_; ++j)
            c += mu_[j][i] * static_cast<double>(z_[j]);
        const Vec& above = partial_[i + 1];
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        if (i == 0) {
            for (size_t r = 0; r < rows; ++r) {
                const double a = along_[r][0];
                const double rhs = b_[r] - above[r];
                if (a > 1e-12)
                    hi = std::min(hi, rhs / a);
                else if (a < -1e-12)
                    lo = std::max(lo, rhs / a);
                else if (rhs < -1e-9)
                    return;
            }
        } else if (!range(i, above, lo, hi)) {
            return;
        }
        const double widen = 1e-7 * (1 + std::fabs(lo) + std::fabs(hi));
        const double first = std::ceil(lo - widen - c);
        const double last = std::floor(hi + widen - c);
        if (!(first <= last))
            return;
        if (last - first > 1e6) {
            failed_ = true;
            return;
        }
        for (auto zi = static_cast<int64_t>(first); zi <= static_cast<int64_t>(last); ++zi) {
            z_[i] = zi;
            eta_[i] = static_cast<double>(zi) + c;
            for (size_t r = 0; r < rows; ++r)
                partial_[i][r] = above[r] + eta_[i] * along_[r][i];
            if (i > 0) {
                descend(i - 1);
                continue;
            }
            int64_t m = 0;
            for (int j = 0; j < n_; ++j)
                m += z_[j] * unimodular_[j][0];
            if (m >= q_.mLo && m <= q_.mHi)
                floor_ = std::max(floor_, visit_(m));
        }
    }

    // The extent of coordinate i over the polytope with the coordinates
    // above i fixed: two linear programmes in the free ones.
    bool range(int i, const Vec& above, double& lo, double& hi)
    {
        const int vars = i + 1;
        const int rows = static_cast<int>(a_.size());
        Vec& h = rhs_[static_cast<size_t>(i)];
        h.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            h[r] = b_[r] - above[r];
        DualBasis& up = upper_[static_cast<size_t>(i)];
        DualBasis& down = lower_[static_cast<size_t>(i)];
        double top = 0;
        double bottom = 0;
        const double* g = flat_.data();
        if (up.ready() && down.ready() && up.solve(g, n_, rows, h.data(), top) && down.solve(g, n_, rows, h.data(), bottom)) {
            hi = top;
            lo = -bottom;
            return true;
        }
        lp_.reset(rows, vars);
        for (int r = 0; r < rows; ++r) {
            double rhs = h[r];
            for (int l = 0; l < vars; ++l) {
                lp_.at(r, l) = along_[r][l];
                rhs -= along_[r][l] * lowest_[l];
            }
            lp_.rhs(r) = rhs;
        }
        Vec objective(static_cast<size_t>(vars), 0);
        objective[i] = 1;
        const Simplex::Outcome outcome = lp_.solve(objective.data(), top);
        if (outcome != Simplex::Optimal) {
            // Infeasible is the usual answer; anything else is not trusted.
            failed_ = outcome == Simplex::Trouble;
            return false;
        }
        up.start(g, n_, rows, vars, lp_.tight(), objective);
        objective[i] = -1;
        if (!lp_.resolve(objective.data(), bottom)) {
            failed_ = true;
            return false;
        }
        down.start(g, n_, rows, vars, lp_.tight(), objective);
        hi = lowest_[i] + top;
        lo = lowest_[i] - bottom;
        return true;
    }

    const LevelLatticeQuery& q_;
    const std::function<double(int64_t)>& visit_;
    double floor_;
    int n_ = 0;
    Mat chol_, star_, mu_;
    Vec norm2_;
    std::vector<std::vector<int64_t>> unimodular_;
    Mat a_, along_;
    Vec b_, scale_, lowest_, eta_;
    size_t profitRow_ = 0;
    std::vector<int64_t> z_;
    Mat partial_;
    Simplex lp_;
    Vec flat_; // along_, row after row
    std::vector<DualBasis> upper_, lower_; // per level
    Mat rhs_;
    bool failed_ = false;
};


// LLL with delta 0.99 over rows of doubles; the integer rows follow every
// step. Only the final basis counts (its Gram-Schmidt is worked afresh),
// so the swaps update mu in place and a large reduction starts it over.
struct Reduction {
    int n = 0;
    Mat star, mu;
    Vec norm2;
    std::vector<std::vector<int64_t>> unimodular;

    void gramSchmidt(const Mat& basis)
    {
        star = basis;
        mu.assign(n, Vec(n, 0));
        norm2.assign(n, 0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                double d = 0;
                for (int t = 0; t < n; ++t)
                    d += basis[i][t] * star[j][t];
                mu[i][j] = d / norm2[j];
                for (int t = 0; t < n; ++t)
                    star[i][t] -= mu[i][j] * star[j][t];
            }
            double d = 0;
            for (int t = 0; t < n; ++t)
                d += star[i][t] * star[i][t];
            norm2[i] = d;
        }
    }

    bool reduce(Mat& basis)
    {
        unimodular.assign(n, std::vector<int64_t>(n, 0));
        for (int i = 0; i < n; ++i)
            unimodular[i][i] = 1;
        gramSchmidt(basis);
        int k = 1;
        for (int guard = 0; k < n; ++guard) {
            if (guard > 100000)
                return false;
            bool large = false;
            for (int j = k - 1; j >= 0; --j) {
                const double q = std::round(mu[k][j]);
                if (q == 0)
                    continue;
                if (std::fabs(q) > 1e15)
                    return false;
                large = large || std::fabs(q) > 1e6;
                const auto qi = static_cast<int64_t>(q);
                for (int t = 0; t < n; ++t) {
                    basis[k][t] -= q * basis[j][t];
                    int64_t product = 0;
                    if (__builtin_mul_overflow(qi, unimodular[j][t], &product)
                        || __builtin_sub_overflow(unimodular[k][t], product, &unimodular[k][t]))
                        return false;
                }
                for (int t = 0; t < j; ++t)
                    mu[k][t] -= q * mu[j][t];
                mu[k][j] -= q;
            }
            if (large) {
                gramSchmidt(basis);
                continue;
            }
            const double m = mu[k][k - 1];
            const double merged = norm2[k] + m * m * norm2[k - 1];
            if (merged >= 0.99 * norm2[k - 1]) {
                ++k;
                continue;
            }
            std::swap(basis[k], basis[k - 1]);
            std::swap(unimodular[k], unimodular[k - 1]);
            mu[k][k - 1] = m * norm2[k - 1] / merged;
            norm2[k] = norm2[k - 1] * norm2[k] / merged;
            norm2[k - 1] = merged;
            for (int j = 0; j < k - 1; ++j)
                std::swap(mu[k - 1][j], mu[k][j]);
            for (int i = k + 1; i < n; ++i) {
                const double t = mu[i][k];
                mu[i][k] = mu[i][k - 1] - m * t;
                mu[i][k - 1] = t + mu[k][k - 1] * mu[i][k];
            }
            k = std::max(k - 1, 1);
        }
        return true;
    }
};

// The integer points of a general polytope, thin in most directions and
// long in a few (splits that trade one bet for others at nearly the same
// profit). The lattice is reduced in the metric of an ellipsoid around
// the polytope, Dikin-like: each row's spread over the polytope, found by
// a linear programme per row. The points are then enumerated as the
// levels are, coordinate by coordinate, the innermost line scored and
// visited best first.
class PointEnumeration {
public:
    PointEnumeration(const LatticePolytope& p, double floor, double margin, const std::function<double(const std::vector<int64_t>&)>& score,
        const std::function<double(const std::vector<int64_t>&)>& visit)
        : p_(p), score_(score), visit_(visit), floor_(floor), margin_(margin)
    {
    }

    bool run()
    {
        n_ = p_.vars;
        if (n_ == 0)
            return false;
        bool empty = false;
        if (!setUp(empty))
            return false;
        if (empty)
            return true;
        const size_t rows = a_.size();
        z_.assign(n_, 0);
        partial_.assign(n_ + 1, Vec(rows, 0));
        xs_.assign(n_ + 1, std::vector<int64_t>(n_, 0));
        upper_.assign(static_cast<size_t>(n_), DualBasis());
        lower_.assign(static_cast<size_t>(n_), DualBasis());
        rhs_.assign(static_cast<size_t>(n_), Vec());
        descend(n_ - 1);
        return !failed_;
    }

private:
    static double slack(double rhs) { return 1e-4 + 1e-11 * std::fabs(rhs); }

    double rowRhs(size_t r) const { return p_.rhs[r] + p_.perFloor[r] * floor_; }

    bool setUp(bool& empty)
    {
        const int n = n_;
        const int rows = static_cast<int>(p_.rows.size());
        // A row no variable moves holds or fails alone: phase one's
        // tolerance would let a failing one through.
        for (int r = 0; r < rows; ++r)
            if (std::all_of(p_.rows[r].begin(), p_.rows[r].end(), [](double a) { return a == 0; })
                && rowRhs(static_cast<size_t>(r)) + slack(rowRhs(static_cast<size_t>(r))) < 0) {
                empty = true;
                return true;
            }
        // Each row's least value over the polytope, in w = x - lowest >= 0.
        lp_.reset(rows, n);
        Vec shifted(static_cast<size_t>(rows));
        double largest = 1;
        for (int r = 0; r < rows; ++r) {
            double rhs = rowRhs(static_cast<size_t>(r)) + slack(rowRhs(static_cast<size_t>(r)));
            for (int l = 0; l < n; ++l) {
                lp_.at(r, l) = p_.rows[r][l];
                rhs -= p_.rows[r][l] * p_.lowest[l];
            }
            shifted[r] = rhs;
            largest = std::max(largest, std::fabs(rhs));
        }
        // The corner x = lowest may lie far off, and phase one rounds as
        // far as the right-hand sides are large: the rows are widened ten
        // times past the tolerance it is given, so that empty is empty.
        const double tolerance = 1e-9 * largest;
        for (int r = 0; r < rows; ++r)
            lp_.rhs(r) = shifted[r] + 10 * tolerance;
        lp_.setFeasibility(tolerance);
        Vec spread(static_cast<size_t>(rows)), objective(static_cast<size_t>(n)), w;
        for (int r = 0; r < rows; ++r) {
            for (int l = 0; l < n; ++l)
                objective[l] = -p_.rows[r][l];
            double top = 0;
            if (r == 0) {
                const Simplex::Outcome outcome = lp_.solve(objective.data(), top);
                if (outcome == Simplex::Infeasible) {
                    empty = true;
                    return true;
                }
                if (outcome != Simplex::Optimal)
                    return false;
            } else if (!lp_.resolve(objective.data(), top)) {
                return false;
            }
            double least = -top;
            for (int l = 0; l < n; ++l)
                least += p_.rows[r][l] * p_.lowest[l];
            spread[r] = std::max(0.0, rowRhs(static_cast<size_t>(r)) - least);
        }
        // H = sum a a' / h^2 over the rows, h half the spread (widened so
        // that a flat polytope still has a metric).
        Mat h(n, Vec(n, 0));
        Vec pull(n, 0);
        for (int r = 0; r < rows; ++r) {
            const Vec& a = p_.rows[r];
            double norm = 0;
            for (double x : a)
                norm += x * x;
            norm = std::sqrt(norm);
            if (norm == 0)
                continue;
            const double half = spread[r] / 2 + 1e-3 * norm;
            const double mid = rowRhs(static_cast<size_t>(r)) - spread[r] / 2;
            for (int i = 0; i < n; ++i) {
                pull[i] += a[i] * mid / (half * half);
                for (int j = 0; j < n; ++j)
                    h[i][j] += a[i] * a[j] / (half * half);
            }
        }
        m_.assign(n, Vec(n, 0)); // h = M M', M lower
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                double d = h[i][j];
                for (int t = 0; t < j; ++t)
                    d -= m_[i][t] * m_[j][t];
                if (i == j) {
                    if (!(d > 0))
                        return false;
                    m_[i][i] = std::sqrt(d);
                } else {
                    m_[i][j] = d / m_[j][j];
                }
            }
        // The ellipsoid's centre: H e = pull.
        Vec centre = lowerSolve(pull);
        {
            Vec e(n, 0);
            for (int i = n - 1; i >= 0; --i) {
                double d = centre[i];
                for (int k = i + 1; k < n; ++k)
                    d -= m_[k][i] * e[k];
                e[i] = d / m_[i][i];
            }
            centre = e;
        }
        // The lattice Z^n in ball coordinates y = M' x: row i is M's row i.
        Mat basis(n, Vec(n, 0));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                basis[i][j] = m_[i][j];
        lll_.n = n;
        if (!lll_.reduce(basis))
            return false;
        for (int i = 0; i < n; ++i) {
            Vec x(n);
            for (int t = 0; t < n; ++t)
                x[t] = static_cast<double>(lll_.unimodular[i][t]);
            basis[i] = toBall(x);
        }
        lll_.gramSchmidt(basis);
        // Rows in ball coordinates: a . x = (M^-1 a) . y.
        for (int r = 0; r < rows; ++r) {
            Vec t = lowerSolve(p_.rows[r]);
            double norm = 0;
            for (double x : t)
                norm += x * x;
            norm = std::sqrt(norm);
            if (norm == 0)
                continue;
            for (double& x : t)
                x /= norm;
            a_.push_back(t);
            which_.push_back(static_cast<size_t>(r));
            scale_.push_back(norm);
        }
        b_.assign(a_.size(), 0);
        const Vec c = toBall(centre);
        const double radius = std::sqrt(static_cast<double>(rows));
        lowest_.assign(n, 0);
        for (int l = 0; l < n; ++l) {
            double d = 0;
            for (int t = 0; t < n; ++t)
                d += c[t] * lll_.star[l][t];
            lowest_[l] = d / lll_.norm2[l] - 2 * radius / std::sqrt(lll_.norm2[l]) - 1;
        }
        along_.assign(a_.size(), Vec(n, 0));
        for (size_t r = 0; r < a_.size(); ++r)
            for (int l = 0; l < n; ++l)
                for (int t = 0; t < n; ++t)
                    along_[r][l] += a_[r][t] * lll_.star[l][t];
        flat_.clear();
        for (const Vec& row : along_)
            flat_.insert(flat_.end(), row.begin(), row.end());
        return true;
    }

    // M^-1 v.
    Vec lowerSolve(const Vec& v) const
    {
        Vec t(static_cast<size_t>(n_), 0);
        for (int i = 0; i < n_; ++i) {
            double d = v[i];
            for (int k = 0; k < i; ++k)
                d -= m_[i][k] * t[k];
            t[i] = d / m_[i][i];
        }
        return t;
    }

    // M' x.
    Vec toBall(const Vec& x) const
    {
        Vec y(static_cast<size_t>(n_), 0);
        for (int i = 0; i < n_; ++i)
            for (int k = i; k < n_; ++k)
                y[i] += m_[k][i] * x[k];
        return y;
    }

    void descend(int i)
    {
        if (failed_)
            return;
        searchCheckpoint();
        if ((nodes_ += 16) > p_.mostNodes) {
            failed_ = true;
            return;
        }
        const size_t rows = a_.size();
        for (size_t r = 0; r < rows; ++r) {
            const double b = rowRhs(which_[r]);
            b_[r] = (b + slack(b)) / scale_[r];
        }
        double c = 0;
        for (int j = i + 1; j < n_; ++j)
            c += lll_.mu[j][i] * static_cast<double>(z_[j]);
        const Vec& above = partial_[i + 1];
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        if (i == 0) {
            for (size_t r = 0; r < rows; ++r) {
                const double a = along_[r][0];
                const double rhs = b_[r] - above[r];
                if (a > 1e-12)
                    hi = std::min(hi, rhs / a);
                else if (a < -1e-12)
                    lo = std::max(lo, rhs / a);
                else if (rhs < -1e-9)
                    return;
            }
        } else if (!range(i, above, lo, hi)) {
            return;
        }
        const double widen = 1e-7 * (1 + std::fabs(lo) + std::fabs(hi));
        const double first = std::ceil(lo - widen - c);
        const double last = std::floor(hi + widen - c);
        if (!(first <= last))
            return;
        // A line solved whole may be long; one walked point by point not.
        if (last - first > (i == 0 && p_.lineBest ? 1e12 : 1e6)) {
            failed_ = true;
            return;
        }
        const std::vector<int64_t>& xAbove = xs_[i + 1];
        std::vector<int64_t>& x = xs_[i];
        const std::vector<int64_t>& u = lll_.unimodular[i];
        if (i > 0) {
            for (auto zi = static_cast<int64_t>(first); zi <= static_cast<int64_t>(last); ++zi) {
                z_[i] = zi;
                const double eta = static_cast<double>(zi) + c;
                for (size_t r = 0; r < rows; ++r)
                    partial_[i][r] = above[r] + eta * along_[r][i];
                for (int t = 0; t < n_; ++t)
                    x[t] = xAbove[t] + zi * u[t];
                descend(i - 1);
                if (failed_)
                    return;
            }
            return;
        }
        if (p_.lineBest) {
            for (int t = 0; t < n_; ++t)
                x[t] = xAbove[t] + static_cast<int64_t>(first) * u[t];
            const int64_t best = p_.lineBest(x, u, static_cast<int64_t>(last - first) + 1);
            nodes_ += 4;
            if (best >= 0) {
                for (int t = 0; t < n_; ++t)
                    x[t] += best * u[t];
                floor_ = std::max(floor_, visit_(x));
            }
            if (best != -2)
                return;
            if (last - first > 1e6) {
                failed_ = true;
                return;
            }
        }
        // The innermost line: scored, then visited best first.
        line_.clear();
        for (auto zi = static_cast<int64_t>(first); zi <= static_cast<int64_t>(last); ++zi) {
            for (int t = 0; t < n_; ++t)
                x[t] = xAbove[t] + zi * u[t];
            const double s = score_(x);
            if (s >= floor_ - margin_)
                line_.emplace_back(s, zi);
        }
        nodes_ += static_cast<long>(last - first) / 4;
        std::sort(line_.begin(), line_.end(), [](const auto& p, const auto& q) { return p.first > q.first; });
        for (const auto& [s, zi] : line_) {
            if (s < floor_ - margin_)
                break;
            for (int t = 0; t < n_; ++t)
                x[t] = xAbove[t] + zi * u[t];
            floor_ = std::max(floor_, visit_(x));
            searchCheckpoint();
            if (++nodes_ > p_.mostNodes) {
                failed_ = true;
                return;
            }
        }
    }

    // The extent of coordinate i over the polytope with the coordinates
    // above i fixed: two linear programmes in the free ones.
    bool range(int i, const Vec& above, double& lo, double& hi)
    {
        const int vars = i + 1;
        const int rows = static_cast<int>(a_.size());
        Vec& h = rhs_[static_cast<size_t>(i)];
        h.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            h[r] = b_[r] - above[r];
        DualBasis& up = upper_[static_cast<size_t>(i)];
        DualBasis& down = lower_[static_cast<size_t>(i)];
        double top = 0;
        double bottom = 0;
        const double* g = flat_.data();
        if (up.ready() && down.ready() && up.solve(g, n_, rows, h.data(), top) && down.solve(g, n_, rows, h.data(), bottom)) {
            hi = top;
            lo = -bottom;
            return true;
        }
        lp_.reset(rows, vars);
        for (int r = 0; r < rows; ++r) {
            double rhs = h[r];
            for (int l = 0; l < vars; ++l) {
                lp_.at(r, l) = along_[r][l];
                rhs -= along_[r][l] * lowest_[l];
            }
            lp_.rhs(r) = rhs;
        }
        Vec objective(static_cast<size_t>(vars), 0);
        objective[i] = 1;
        lp_.setFeasibility(1e-11);
        const Simplex::Outcome outcome = lp_.solve(objective.data(), top);
        if (outcome != Simplex::Optimal) {
            failed_ = outcome == Simplex::Trouble;
            return false;
        }
        up.start(g, n_, rows, vars, lp_.tight(), objective);
        objective[i] = -1;
        if (!lp_.resolve(objective.data(), bottom)) {
            failed_ = true;
            return false;
        }
        down.start(g, n_, rows, vars, lp_.tight(), objective);
        hi = lowest_[i] + top;
        lo = lowest_[i] - bottom;
        return true;
    }

    const LatticePolytope& p_;
    const std::function<double(const std::vector<int64_t>&)>& score_;
    const std::function<double(const std::vector<int64_t>&)>& visit_;
    double floor_;
    const double margin_;
    int n_ = 0;
    Mat m_;
    Reduction lll_;
    Mat a_, along_;
    std::vector<size_t> which_; // the polytope's row of each of a_
    Vec b_, scale_, lowest_;
    std::vector<int64_t> z_;
    Mat partial_;
    std::vector<std::vector<int64_t>> xs_; // x from the coordinates above i
    std::vector<std::pair<double, int64_t>> line_;
    Simplex lp_;
    Vec flat_;
    std::vector<DualBasis> upper_, lower_;
    Mat rhs_;
    long nodes_ = 0;
    bool failed_ = false;
};

} // namespace

bool enumeratePoints(const LatticePolytope& polytope, double floor, double margin,
    const std::function<double(const std::vector<int64_t>&)>& score, const std::function<double(const std::vector<int64_t>&)>& visit)
{
    return PointEnumeration(polytope, floor, margin, score, visit).run();
}

bool enumerateLevels(const LevelLatticeQuery& query, double floorCents, const std::function<double(int64_t m)>& visit)
{
    return Enumeration(query, floorCents, visit).run();
}

} // namespace calc
