#include "lp.h"

#include <glpk.h>

#include <cmath>
#include <utility>

namespace calc::lp {

namespace {

// Far above the few dozen pivots a market of up to a dozen bets over a
// few dozen outcomes takes; reached only where GLPK cycles on a
// degenerate vertex (line markets have many), and then the retry from
// the standard basis by the dual simplex usually ends it.
constexpr int kAnswerIterations = 2000;
// A cut is one of many solves inside a search, each warm-started from the
// last; one that has not ended in this many is stalled.
constexpr int kCutIterations = 400;

int glpkType(double lower, double upper)
{
    const bool low = std::isfinite(lower);
    const bool high = std::isfinite(upper);
    if (low && high)
        return lower == upper ? GLP_FX : GLP_DB;
    if (low)
        return GLP_LO;
    return high ? GLP_UP : GLP_FR;
}

Standing standingOf(int stat)
{
    switch (stat) {
    case GLP_BS:
        return Standing::Basic;
    case GLP_NL:
        return Standing::AtLower;
    case GLP_NU:
        return Standing::AtUpper;
    case GLP_NS:
        return Standing::Fixed;
    default:
        return Standing::Free;
    }
}

glp_smcp parameters(int iterations)
{
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.presolve = GLP_OFF; // the final basis is what callers read
    parm.tol_bnd = kPrimalTolerance;
    parm.tol_dj = kDualTolerance;
    parm.tol_piv = kPivotTolerance;
    parm.it_lim = iterations;
    return parm;
}

Outcome outcomeOf(glp_prob* p, int ret)
{
    if (ret != 0)
        return Outcome::Failed;
    switch (glp_get_status(p)) {
    case GLP_OPT:
        return Outcome::Optimal;
    case GLP_NOFEAS:
        return Outcome::Infeasible;
    case GLP_UNBND:
        return Outcome::Unbounded;
    default:
        return Outcome::Failed;
    }
}

} // namespace

Programme::Programme(int rows, int columns) : p_(glp_create_prob()), rows_(rows), columns_(columns)
{
    glp_term_out(GLP_OFF);
    if (rows > 0)
        glp_add_rows(p_, rows);
    if (columns > 0)
        glp_add_cols(p_, columns);
}

Programme::~Programme()
{
    if (p_ != nullptr)
        glp_delete_prob(p_);
}

Programme::Programme(Programme&& other) noexcept
    : p_(std::exchange(other.p_, nullptr)), rows_(other.rows_), columns_(other.columns_)
{
}

Programme& Programme::operator=(Programme&& other) noexcept
{
    if (this != &other) {
        if (p_ != nullptr)
            glp_delete_prob(p_);
        p_ = std::exchange(other.p_, nullptr);
        rows_ = other.rows_;
        columns_ = other.columns_;
    }
    return *this;
}

void Programme::boundColumn(int column, double lower, double upper)
{
    glp_set_col_bnds(p_, column + 1, glpkType(lower, upper), std::isfinite(lower) ? lower : 0,
        std::isfinite(upper) ? upper : 0);
}

void Programme::boundRow(int row, double lower, double upper)
{
    glp_set_row_bnds(p_, row + 1, glpkType(lower, upper), std::isfinite(lower) ? lower : 0,
        std::isfinite(upper) ? upper : 0);
}

void Programme::setMatrix(const std::vector<Entry>& entries)
{
    std::vector<int> ia{0}, ja{0};
    std::vector<double> ar{0};
    for (const Entry& e : entries) {
        ia.push_back(e.row + 1);
        ja.push_back(e.column + 1);
        ar.push_back(e.value);
    }
    // Unscaled: the coefficients are prices and shares of a stake, within
    // a few orders of magnitude; what varies by orders is the amounts, and
    // those each caller puts in units of its own (GLPK's scaling would
    // also move which of several equal answers it ends at).
    glp_load_matrix(p_, static_cast<int>(entries.size()), ia.data(), ja.data(), ar.data());
}

void Programme::setCost(int column, double cost) { glp_set_obj_coef(p_, column + 1, cost); }

void Programme::clearCosts()
{
    for (int j = 1; j <= columns_; ++j)
        glp_set_obj_coef(p_, j, 0);
}

void Programme::setGoal(Goal goal) { glp_set_obj_dir(p_, goal == Goal::Maximise ? GLP_MAX : GLP_MIN); }

Outcome Programme::solve(Effort effort)
{
    glp_smcp parm = parameters(effort == Effort::Answer ? kAnswerIterations : kCutIterations);
    const Outcome first = outcomeOf(p_, glp_simplex(p_, &parm));
    if (first != Outcome::Failed)
        return first;
    glp_std_basis(p_);
    parm.meth = GLP_DUALP;
    return outcomeOf(p_, glp_simplex(p_, &parm));
}

Outcome Programme::solveExactly()
{
    glp_smcp parm = parameters(kAnswerIterations);
    return outcomeOf(p_, glp_exact(p_, &parm));
}

void releaseThreadMemory() { glp_free_env(); }

double Programme::objective() const { return glp_get_obj_val(p_); }
double Programme::value(int column) const { return glp_get_col_prim(p_, column + 1); }
Standing Programme::columnStanding(int column) const { return standingOf(glp_get_col_stat(p_, column + 1)); }
Standing Programme::rowStanding(int row) const { return standingOf(glp_get_row_stat(p_, row + 1)); }

namespace {

// The value a nonbasic variable sits at; nullopt for a bound it lacks.
std::optional<Exact> restingValue(Standing standing, const ExactBound& bound)
{
    switch (standing) {
    case Standing::AtLower:
    case Standing::Fixed:
        return bound.lower ? bound.lower : bound.upper;
    case Standing::AtUpper:
        return bound.upper;
    case Standing::Free:
        return Exact(0);
    case Standing::Basic:
        break;
    }
    return std::nullopt;
}

// A nonbasic variable's multiplier of sign s (reduced cost, or row dual)
// in a maximisation: at a lower bound raising it must not gain, at an
// upper bound lowering it must not, free it must be zero.
bool dualHolds(Standing standing, int s)
{
    switch (standing) {
    case Standing::AtLower:
        return s <= 0;
    case Standing::AtUpper:
        return s >= 0;
    case Standing::Free:
        return s == 0;
    default:
        return true;
    }
}

// x = numerators / denominator, the denominator above 0.
struct Fractions {
    std::vector<mpz_class> numerators;
    mpz_class denominator;
};

// Fraction-free elimination (Bareiss) of m, each row an integer equation
// with its right-hand side last, square or taller (the extra equations
// must repeat the others). Cramer's rule makes every unknown an integer
// over the last pivot (the determinant), so the back substitution divides
// exactly too and no gcd is ever taken.
std::optional<Fractions> eliminate(std::vector<std::vector<mpz_class>>& m, size_t unknowns)
{
    const size_t rows = m.size();
    const size_t width = unknowns + 1;
    mpz_class previous = 1;
    mpz_class t;
    for (size_t k = 0; k < unknowns; ++k) {
        if (k == rows)
            return std::nullopt;
        size_t found = k;
        while (found < rows && sgn(m[found][k]) == 0)
            ++found;
        if (found == rows)
            return std::nullopt; // an unknown the equations leave open
        std::swap(m[found], m[k]);
        const mpz_srcptr pivot = m[k][k].get_mpz_t();
        const bool first = previous == 1;
        for (size_t r = k + 1; r < rows; ++r) {
            const mpz_srcptr lead = m[r][k].get_mpz_t();
            const bool zeroLead = mpz_sgn(lead) == 0;
            for (size_t c = k + 1; c < width; ++c) {
                // m[r][c] = (m[k][k] m[r][c] - m[r][k] m[k][c]) / previous
                mpz_ptr out = m[r][c].get_mpz_t();
                const mpz_srcptr above = m[k][c].get_mpz_t();
                if (mpz_sgn(out) == 0 && (zeroLead || mpz_sgn(above) == 0))
                    continue;
                mpz_mul(t.get_mpz_t(), out, pivot);
                if (!zeroLead && mpz_sgn(above) != 0)
                    mpz_submul(t.get_mpz_t(), lead, above);
                if (first)
                    mpz_swap(out, t.get_mpz_t());
                else
                    mpz_divexact(out, t.get_mpz_t(), previous.get_mpz_t());
            }
            m[r][k] = 0;
        }
        previous = m[k][k];
    }
    for (size_t r = unknowns; r < rows; ++r)
        if (sgn(m[r][unknowns]) != 0)
            return std::nullopt;
    Fractions x;
    x.denominator = previous;
    x.numerators.resize(unknowns);
    for (size_t k = unknowns; k-- > 0;) {
        mpz_class sum = x.denominator * m[k][unknowns];
        for (size_t c = k + 1; c < unknowns; ++c)
            if (sgn(m[k][c]) != 0) {
                t = m[k][c] * x.numerators[c];
                sum -= t;
            }
        mpz_divexact(x.numerators[k].get_mpz_t(), sum.get_mpz_t(), m[k][k].get_mpz_t());
    }
    if (sgn(x.denominator) < 0) {
        x.denominator = -x.denominator;
        for (mpz_class& v : x.numerators)
            v = -v;
    }
    return x;
}

// Equations with rational coefficients, each scaled to whole numbers by
// its coefficients' common denominator; the right-hand sides are put over
// one denominator of their own at the end, so that a large one (a level
// worked out before) stays in the last column instead of scaling every
// coefficient of its row.
class IntegerSystem {
public:
    void add(const std::vector<const Exact*>& coefficients, const Exact& rhs)
    {
        mpz_class& scale = scale_;
        scale = 1;
        for (const Exact* a : coefficients)
            if (sgn(*a) != 0)
                mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), a->get_den_mpz_t());
        std::vector<mpz_class>& row = m_.emplace_back(coefficients.size() + 1);
        // Room for the minors elimination builds, so that it rarely
        // allocates: a dozen rows of prices come to a few hundred bits.
        for (mpz_class& x : row)
            mpz_realloc2(x.get_mpz_t(), 512);
        for (size_t c = 0; c < coefficients.size(); ++c) {
            const Exact& x = *coefficients[c];
            if (sgn(x) == 0)
                continue;
            mpz_divexact(row[c].get_mpz_t(), scale.get_mpz_t(), x.get_den_mpz_t());
            row[c] *= x.get_num();
        }
        rhs_.push_back(rhs * scale);
    }

    std::optional<Fractions> solve(size_t unknowns)
    {
        mpz_class common = 1;
        for (const Exact& b : rhs_)
            mpz_lcm(common.get_mpz_t(), common.get_mpz_t(), b.get_den_mpz_t());
        for (size_t r = 0; r < m_.size(); ++r) {
            mpz_divexact(m_[r][unknowns].get_mpz_t(), common.get_mpz_t(), rhs_[r].get_den_mpz_t());
            m_[r][unknowns] *= rhs_[r].get_num();
        }
        std::optional<Fractions> x = eliminate(m_, unknowns);
        if (x)
            x->denominator *= common;
        return x;
    }

private:
    std::vector<std::vector<mpz_class>> m_;
    std::vector<Exact> rhs_;
    mpz_class scale_;
};

} // namespace

std::optional<std::vector<Exact>> solveLinear(const std::vector<std::vector<Exact>>& a, const std::vector<Exact>& b,
    size_t unknowns)
{
    IntegerSystem system;
    std::vector<const Exact*> coefficients(unknowns);
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < unknowns; ++c)
            coefficients[c] = &a[r][c];
        system.add(coefficients, b[r]);
    }
    const std::optional<Fractions> f = system.solve(unknowns);
    if (!f)
        return std::nullopt;
    std::vector<Exact> x;
    for (const mpz_class& v : f->numerators) {
        x.emplace_back(v, f->denominator);
        x.back().canonicalize();
    }
    return x;
}

std::optional<std::vector<Exact>> provenOptimum(const ExactProgramme& exact, const Programme& solved)
{
    const size_t n = exact.columnBounds.size();
    const size_t m = exact.rowBounds.size();
    std::vector<Standing> column(n), row(m);
    std::vector<size_t> basic, tight; // basic columns; nonbasic rows
    std::vector<Exact> x(n);
    for (size_t j = 0; j < n; ++j) {
        column[j] = solved.columnStanding(static_cast<int>(j));
        if (column[j] == Standing::Basic) {
            basic.push_back(j);
        } else if (auto v = restingValue(column[j], exact.columnBounds[j])) {
            x[j] = *v;
        } else {
            return std::nullopt;
        }
    }
    for (size_t i = 0; i < m; ++i) {
        row[i] = solved.rowStanding(static_cast<int>(i));
        if (row[i] != Standing::Basic)
            tight.push_back(i);
    }
    if (tight.size() != basic.size())
        return std::nullopt; // not a basis
    // What the nonbasic columns add to each row.
    std::vector<Exact> resting(m);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j)
            if (column[j] != Standing::Basic && sgn(x[j]) != 0 && sgn(exact.rows[i][j]) != 0)
                resting[i] += exact.rows[i][j] * x[j];

    // Primal: the nonbasic rows at their bounds fix the basic columns;
    // those rows and the nonbasic columns then hold by construction.
    IntegerSystem system;
    std::vector<const Exact*> coefficients(basic.size());
    for (size_t i : tight) {
        std::optional<Exact> target = restingValue(row[i], exact.rowBounds[i]);
        if (!target)
            return std::nullopt;
        *target -= resting[i];
        for (size_t k = 0; k < basic.size(); ++k)
            coefficients[k] = &exact.rows[i][basic[k]];
        system.add(coefficients, *target);
    }
    const std::optional<Fractions> primal = system.solve(basic.size());
    if (!primal)
        return std::nullopt;
    // x = X / D: each check multiplied through by D (and by the least
    // common denominator of the coefficients it weighs), so that only
    // whole numbers are added.
    const mpz_class& d = primal->denominator;
    mpz_class lcd, sum, t;
    for (size_t k = 0; k < basic.size(); ++k) {
        const ExactBound& bound = exact.columnBounds[basic[k]];
        const mpz_class& v = primal->numerators[k];
        if (bound.lower && cmp(Exact(v), d * *bound.lower) < 0)
            return std::nullopt;
        if (bound.upper && cmp(Exact(v), d * *bound.upper) > 0)
            return std::nullopt;
    }
    for (size_t i = 0; i < m; ++i) {
        if (row[i] != Standing::Basic)
            continue;
        lcd = 1;
        for (size_t j : basic)
            if (sgn(exact.rows[i][j]) != 0)
                mpz_lcm(lcd.get_mpz_t(), lcd.get_mpz_t(), exact.rows[i][j].get_den_mpz_t());
        sum = 0;
        for (size_t k = 0; k < basic.size(); ++k) {
            const Exact& a = exact.rows[i][basic[k]];
            if (sgn(a) == 0 || sgn(primal->numerators[k]) == 0)
                continue;
            mpz_divexact(t.get_mpz_t(), lcd.get_mpz_t(), a.get_den_mpz_t());
            t *= a.get_num();
            t *= primal->numerators[k];
            sum += t;
        }
        // sum / (D lcd) + resting against the row's bounds.
        const mpz_class scale = d * lcd;
        const ExactBound& bound = exact.rowBounds[i];
        if (bound.lower && cmp(Exact(sum), scale * Exact(*bound.lower - resting[i])) < 0)
            return std::nullopt;
        if (bound.upper && cmp(Exact(sum), scale * Exact(*bound.upper - resting[i])) > 0)
            return std::nullopt;
    }
    for (size_t k = 0; k < basic.size(); ++k) {
        x[basic[k]] = Exact(primal->numerators[k], d);
        x[basic[k]].canonicalize();
    }

    // Dual: duals y of the nonbasic rows that price every basic column at
    // its cost; then no nonbasic row or column may gain.
    IntegerSystem prices;
    coefficients.assign(tight.size(), nullptr);
    for (size_t j : basic) {
        for (size_t k = 0; k < tight.size(); ++k)
            coefficients[k] = &exact.rows[tight[k]][j];
        prices.add(coefficients, exact.costs[j]);
    }
    const std::optional<Fractions> dual = prices.solve(tight.size());
    if (!dual)
        return std::nullopt;
    const int direction = exact.goal == Goal::Maximise ? 1 : -1;
    for (size_t k = 0; k < tight.size(); ++k)
        if (!dualHolds(row[tight[k]], direction * sgn(dual->numerators[k])))
            return std::nullopt;
    // The reduced costs c - y A of the nonbasic columns, y = Z / E, each
    // multiplied through by E and its column's common denominator.
    const mpz_class& e = dual->denominator;
    for (size_t j = 0; j < n; ++j) {
        if (column[j] == Standing::Basic || column[j] == Standing::Fixed)
            continue;
        lcd = exact.costs[j].get_den();
        for (size_t i : tight)
            if (sgn(exact.rows[i][j]) != 0)
                mpz_lcm(lcd.get_mpz_t(), lcd.get_mpz_t(), exact.rows[i][j].get_den_mpz_t());
        mpz_divexact(sum.get_mpz_t(), lcd.get_mpz_t(), exact.costs[j].get_den_mpz_t());
        sum *= exact.costs[j].get_num();
        sum *= e;
        for (size_t k = 0; k < tight.size(); ++k) {
            const Exact& a = exact.rows[tight[k]][j];
            if (sgn(a) == 0 || sgn(dual->numerators[k]) == 0)
                continue;
            mpz_divexact(t.get_mpz_t(), lcd.get_mpz_t(), a.get_den_mpz_t());
            t *= a.get_num();
            t *= dual->numerators[k];
            sum -= t;
        }
        if (!dualHolds(column[j], direction * sgn(sum)))
            return std::nullopt;
    }
    return x;
}

} // namespace calc::lp
