// The best whole split. For a target return R each row that is not kept
// has one least whole stake returning R or more; any split is beaten, or
// equalled with a larger total, by the least stakes for its own smallest
// return. So the answer is among these "level" splits, one per distinct
// return a row can make. They are walked from the highest level the
// investment allows downwards, each one step of one row below the last,
// until the profit bound R x (1 - sum 1/g) - fixed money falls below the
// best found.
#include "multiway_best.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "calc_error.h"

namespace calc {

double wholeStake(int64_t steps, int64_t stepCents)
{
    return static_cast<double>(steps * stepCents) / 100.0;
}

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

struct Candidate {
    double guaranteed = kNone;
    double total = 0;
    std::vector<int64_t> steps; // rows not kept, in row order
};

class Search {
public:
    explicit Search(const WholeSplitQuery& q) : q_(q)
    {
        for (size_t i = 0; i < q.rows.size(); ++i) {
            const MarketRow& row = q.rows[i];
            g_.push_back(returnPerUnit(row));
            if (!row.kept()) {
                open_.push_back(i);
                continue;
            }
            if (!row.freeBet)
                keptMoney_ = checkedAdd(keptMoney_, row.stake);
            keptLevel_ = std::min(keptLevel_, checkedMul(g_[i], row.stake));
        }
    }

    WholeSplit run()
    {
        WholeSplit out;
        if (!(keptMoney_ <= q_.investment)) {
            out.status = WholeSplitStatus::KeptOverInvestment;
            return out;
        }
        const double stepDollars = static_cast<double>(q_.stepCents) / 100.0;
        const double room = (q_.investment - keptMoney_) / stepDollars;
        if (q_.investment > kMaxWholeInvestment || room > static_cast<double>(kMaxWholeSteps)) {
            out.status = WholeSplitStatus::TooLarge;
            return out;
        }
        // One step past the room is surely too much; the last whole step below
        // it is judged by the exact total.
        cap_ = static_cast<int64_t>(std::floor(room)) + 2;

        Candidate best;
        if (open_.empty()) {
            consider({}, best);
        } else {
            std::vector<int64_t> steps(open_.size());
            leastSteps(std::min(highestFeasibleLevel(), keptLevel_), steps);
            walkDown(steps, best);
        }
        if (best.guaranteed < kLeastProfit)
            return out;
        out.status = WholeSplitStatus::Found;
        out.stakes = stakesOf(best.steps);
        out.total = best.total;
        out.guaranteed = best.guaranteed;
        return out;
    }

private:
    double rowReturn(size_t open, int64_t steps) const
    {
        return g_[open_[open]] * wholeStake(steps, q_.stepCents);
    }

    // The least steps of each open row returning at least level; false
    // when some row would need more than the investment holds.
    bool leastSteps(double level, std::vector<int64_t>& steps) const
    {
        bool fits = true;
        for (size_t j = 0; j < open_.size(); ++j) {
            int64_t m = 0;
            if (level > 0) {
                const double guess = std::ceil(level / (g_[open_[j]] * static_cast<double>(q_.stepCents) / 100.0));
                m = guess >= static_cast<double>(cap_) ? cap_ : std::max<int64_t>(0, static_cast<int64_t>(guess));
                while (m > 0 && rowReturn(j, m - 1) >= level)
                    --m;
                while (m < cap_ && rowReturn(j, m) < level)
                    ++m;
            }
            steps[j] = m;
            fits = fits && m < cap_;
        }
        return fits;
    }

    std::vector<double> stakesOf(const std::vector<int64_t>& steps) const
    {
        std::vector<double> stakes;
        size_t j = 0;
        for (const MarketRow& row : q_.rows)
            stakes.push_back(row.kept() ? row.stake : wholeStake(steps[j++], q_.stepCents));
        return stakes;
    }

    // The total and guaranteed profit exactly as evaluateMarket works them.
    void value(const std::vector<int64_t>& steps, double& total, double& guaranteed) const
    {
        total = 0;
        double smallest = 0;
        size_t j = 0;
        for (size_t i = 0; i < q_.rows.size(); ++i) {
            const MarketRow& row = q_.rows[i];
            const double stake = row.kept() ? row.stake : wholeStake(steps[j++], q_.stepCents);
            const double r = checkedMul(g_[i], stake);
            smallest = i == 0 ? r : std::min(smallest, r);
            if (!row.freeBet)
                total = checkedAdd(total, stake);
        }
        guaranteed = checkedSub(smallest, total);
    }

    bool feasible(double level) const
    {
        std::vector<int64_t> steps(open_.size());
        if (!leastSteps(level, steps))
            return false;
        double total = 0;
        double guaranteed = 0;
        value(steps, total, guaranteed);
        return total <= q_.investment;
    }

    // The largest level whose least stakes fit the investment: a bisection
    // over the ordered bit patterns of non-negative doubles.
    double highestFeasibleLevel() const
    {
        double top = 0;
        for (size_t j = 0; j < open_.size(); ++j)
            top = std::max(top, rowReturn(j, cap_));
        uint64_t lo = 0;
        uint64_t hi = std::bit_cast<uint64_t>(top * 2 + 1);
        while (hi - lo > 1) {
            const uint64_t mid = lo + (hi - lo) / 2;
            if (feasible(std::bit_cast<double>(mid)))
                lo = mid;
            else
                hi = mid;
        }
        return std::bit_cast<double>(lo);
    }

    void consider(const std::vector<int64_t>& steps, Candidate& best) const
    {
        double total = 0;
        double guaranteed = 0;
        value(steps, total, guaranteed);
        const bool better = guaranteed > best.guaranteed
            || (guaranteed == best.guaranteed
                && (total < best.total || (total == best.total && steps < best.steps)));
        if (better)
            best = {guaranteed, total, steps};
    }

    void walkDown(std::vector<int64_t>& steps, Candidate& best) const
    {
        const size_t n = open_.size();
        const double stepDollars = static_cast<double>(q_.stepCents) / 100.0;
        double sigma = 0;
        for (size_t idx : open_)
            sigma += 1.0 / g_[idx];
        std::vector<double> below(n);
        int64_t count = 0;
        double level = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < n; ++j) {
            below[j] = steps[j] > 0 ? rowReturn(j, steps[j] - 1) : kNone;
            count += steps[j];
            level = std::min(level, rowReturn(j, steps[j]));
        }
        // No level below r can beat r (1 - sigma) - kept money, give or
        // take rounding far smaller than the slack.
        auto bound = [&](double r) { return r - keptMoney_ - r * sigma + 1e-9 * (r * (1 + sigma) + keptMoney_ + 1); };
        for (;;) {
            const double roughTotal = keptMoney_ + stepDollars * static_cast<double>(count);
            const double rough = std::min(keptLevel_, level) - roughTotal;
            if (rough + 1e-9 * (std::fabs(level) + roughTotal + 1) >= best.guaranteed)
                consider(steps, best);
            const double most = std::max(bound(0), bound(level));
            if (most < best.guaranteed || (most < kLeastProfit && best.guaranteed < kLeastProfit))
                return;
            const double next = *std::max_element(below.begin(), below.end());
            if (next == kNone)
                return;
            for (size_t j = 0; j < n; ++j) {
                while (below[j] == next) {
                    --steps[j];
                    --count;
                    below[j] = steps[j] > 0 ? rowReturn(j, steps[j] - 1) : kNone;
                }
            }
            level = next;
        }
    }

    const WholeSplitQuery& q_;
    std::vector<double> g_;
    std::vector<size_t> open_; // rows not kept
    double keptMoney_ = 0;
    double keptLevel_ = std::numeric_limits<double>::infinity();
    int64_t cap_ = 0;
};

} // namespace

WholeSplit bestWholeSplit(const WholeSplitQuery& query)
{
    if (query.stepCents <= 0)
        throw CalcError(kInvalidOperation);
    return Search(query).run();
}

} // namespace calc
