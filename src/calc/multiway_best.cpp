// The best whole split. For a target return R each row that is not kept
// has one least whole stake returning R or more; any split is beaten, or
// equalled with a larger total, by the least stakes for its own smallest
// return. So the answer is among these "level" splits. Two of them with the
// same profit and total have the same smallest return, so they are one:
// the best split is never a tie. Rows of exactly one price have the same
// least stakes at every level, so they are one row to the search, with a
// step on each: a market of one price is a single row.
//
// No level split beats R (1 - s) less the kept money, s the sum of 1/g over
// the rows not kept: with s of 1 or more nothing makes a profit. Otherwise
// the levels are sieved row by row, largest price first: row k's stake of
// m steps serves the levels ((m - 1) h g, m h g], which narrow the levels
// left by the rows before. A branch ends when even its highest level cannot
// beat the best split found, or when its least money passes the
// investment, so only levels where every row's rounding fits the margin
// are walked. The bounds are worked in doubles with a margin far above
// their rounding; a split that comes near the best is valued exactly.
//
// On a thin market that walk still covers every level of the first row
// from where the margin alone makes the floor, tens of millions in cents;
// there the levels whose gaps fit are found on a lattice instead
// (thinSearch, level_lattice) and valued the same way.
#include "multiway_best.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc_error.h"
#include "level_lattice.h"
#include "search_control.h"

namespace calc {

bool isProfit(const Exact& guaranteedCents) { return guaranteedCents * 2 >= 1; }

namespace {

struct OpenRow {
    size_t index = 0; // in the market
    Exact g;          // returnPerUnit
    // Rows of exactly this price: every level's least stakes are the same
    // on each, so they are one row here, staked alike. The first is index.
    std::vector<size_t> alike;
    int64_t count = 1;
    double gd = 0;
    double unit = 0;  // the return of one step, in cents
    double perUnit = 0; // 1 / unit
};

class Search {
public:
    Search(const WholeSplitQuery& q, size_t count) : q_(q), count_(count) {}

    std::vector<WholeSplit> run()
    {
        WholeSplit out;
        if (q_.investmentCents > kMaxWholeInvestmentCents) {
            out.status = WholeSplitStatus::TooLarge;
            return {out};
        }
        for (size_t i = 0; i < q_.rows.size(); ++i) {
            const MarketRow& row = q_.rows[i];
            Exact g = returnPerUnit(row);
            if (!row.kept()) {
                if (sgn(g) <= 0)
                    throw CalcError(kDivisionByZero);
                const double gd = g.get_d();
                const double unit = gd * static_cast<double>(q_.stepCents);
                auto same = std::find_if(open_.begin(), open_.end(), [&](const OpenRow& o) { return o.g == g; });
                if (same != open_.end()) {
                    same->alike.push_back(i);
                    ++same->count;
                    continue;
                }
                open_.push_back({i, std::move(g), {i}, 1, gd, unit, 1 / unit});
                continue;
            }
            if (!row.freeBet)
                keptMoney_ += row.stakeCents;
            const Exact r = g * row.stakeCents;
            if (!hasKeptLevel_ || r < keptLevel_)
                keptLevel_ = r;
            hasKeptLevel_ = true;
        }
        if (keptMoney_ > q_.investmentCents) {
            out.status = WholeSplitStatus::KeptOverInvestment;
            return {out};
        }
        room_ = q_.investmentCents - keptMoney_;
        if (hasKeptLevel_)
            keptLevelD_ = keptLevel_.get_d();
        try {
            searchOpenRows();
        } catch (const SearchStopped&) {
            out.stopped = true;
        }
        if (top_.empty())
            return {out};
        std::vector<WholeSplit> splits;
        for (Level& level : top_) {
            out.status = WholeSplitStatus::Found;
            out.stakes = std::move(level.stakes);
            out.total = level.total;
            out.guaranteed = level.profit;
            splits.push_back(out);
        }
        return splits;
    }

private:
    void searchOpenRows()
    {
        if (open_.empty()) {
            if (isProfit(keptLevel_ - keptMoney_))
                record(keptLevel_ - keptMoney_, keptMoney_);
        } else {
            Exact sigma = 0;
            for (const OpenRow& row : open_)
                sigma += row.count / row.g;
            if (sigma < 1) {
                // Fewest steps first: the first row's levels are the coarsest.
                std::stable_sort(open_.begin(), open_.end(), [](const OpenRow& a, const OpenRow& b) { return a.gd > b.gd; });
                restSigma_.assign(open_.size() + 1, 0.0);
                for (size_t k = open_.size(); k-- > 0;)
                    restSigma_[k] = restSigma_[k + 1] + static_cast<double>(open_[k].count) / open_[k].gd;
                steps_.assign(open_.size(), 0);
                // No level whose least stakes fit can be above room / s.
                const double top = std::min(static_cast<double>(room_) / sigma.get_d() * (1 + 1e-9) + 1, keptLevelD_);
                investmentD_ = static_cast<double>(q_.investmentCents);
                eps_ = margin(top, investmentD_);
                // No split beats top (1 - s) less the kept money.
                if (top * (1 - sigma.get_d()) - static_cast<double>(keptMoney_) >= 0.5 - eps_
                    && !thinSearch(sigma, top))
                    descend(0, 0.0, top, 0);
            }
        }
    }

    // Far above the rounding of the few double operations behind a bound.
    static double margin(double a, double b) { return 1e-12 * (std::fabs(a) + std::fabs(b) + 1); }

    // Rows k on, for the levels (lo, hi], with money already staked. The
    // hot loop of the search: one margin for the whole search, and each
    // row's steps found by multiplying.
    void descend(size_t k, double lo, double hi, int64_t money)
    {
        searchCheckpoint();
        if (k == open_.size()) {
            leaf(money);
            return;
        }
        const OpenRow& row = open_[k];
        const int64_t h = q_.stepCents * row.count; // a step on each of its rows
        const int64_t left = room_ - money;
        const double rest = restSigma_[k + 1];
        const double keep = 1 - rest;
        // The steps whose levels ((m - 1) unit, m unit] meet (lo, hi],
        // give or take the margin.
        // In doubles until they are known to fit the steps the money allows.
        const int64_t most = left / h;
        const double above = std::floor((hi + eps_) * row.perUnit) + 1;
        const double below = std::ceil((lo - eps_) * row.perUnit);
        int64_t m = above < static_cast<double>(most) ? static_cast<int64_t>(above) : most;
        const int64_t least = below > static_cast<double>(m) ? m + 1 : std::max<int64_t>(1, static_cast<int64_t>(below));
        for (; m >= least; --m) {
            const double upper = static_cast<double>(m) * row.unit;
            const double newHi = std::min(hi, upper);
            const double newLo = std::max(lo, upper - row.unit);
            const int64_t newMoney = money + m * h;
            const double spent = static_cast<double>(keptMoney_ + newMoney);
            // The rows left take at least level / g each.
            if (newHi * keep - spent < floorD_ - eps_) {
                // Below hi the bound only falls with m.
                if (upper <= hi)
                    break;
                continue;
            }
            if (spent + newLo * rest > investmentD_ + eps_)
                continue;
            steps_[k] = m;
            descend(k + 1, newLo, newHi, newMoney);
        }
    }

    // A thin market leaves the sieve a long walk over the first row's
    // levels: every level from where the margin alone makes the floor up to
    // the top. Then each row's levels are taken in turn as the smallest
    // return and only those whose gaps fit are enumerated (level_lattice),
    // first for a floor a step's worth of gaps below the top and lower
    // only when nothing makes it, so that every split above the floor has
    // been seen. False when the walk is short or the lattice gave up.
    bool thinSearch(const Exact& sigma, double top)
    {
        const double h = static_cast<double>(q_.stepCents);
        const double margin = Exact(1 - sigma).get_d();
        const double kept = static_cast<double>(keptMoney_);
        const double reach = top * margin - kept; // no split makes more
        // The sieve walks about min(top, 2 h / margin) / unit first levels,
        // then as many of the second row's under each: with one long price
        // first, the second row's unit is what the walk costs.
        if (open_.size() < 3 || std::min(top, 2 * h / margin) / open_[1].unit < 60000)
            return false;
        if (hasKeptLevel_)
            keptLevelSplit();
        const double sigmaD = sigma.get_d();
        // Levels whose gaps fit g, expected: (s / margin) G(g), G(g) the
        // integral of P(sum of n - 1 uniform gaps <= x) up to g. Start
        // where about a hundred are: fewer are found than expected, a pass
        // costs its lattice's nodes far more than its levels, and one that
        // finds none is paid again in full by the next.
        const double first = expectedGaps(open_.size() - 1, 100 * margin / sigmaD);
        for (double gaps = first;; gaps += 0.2 * first) {
            const double guess = std::max(0.5, reach - gaps * h);
            for (size_t k = 0; k < open_.size(); ++k) {
                const double floor = std::max(guess, floorD_);
                LevelLatticeQuery query;
                for (size_t j = 0; j < open_.size(); ++j)
                    if (j != k) {
                        query.beta.push_back(open_[k].gd / open_[j].gd);
                        query.weight.push_back(static_cast<double>(open_[j].count));
                    }
                query.unit = open_[k].unit;
                query.margin = margin;
                query.sigma = sigmaD;
                query.kept = kept;
                query.room = static_cast<double>(room_);
                query.step = h;
                const double lowest = (kept + floor) / (query.unit * margin) * (1 - 1e-9) - 1;
                const double highest =
                    std::min(static_cast<double>(room_) / (query.unit * sigmaD), keptLevelD_ / query.unit) * (1 + 1e-9) + 1;
                query.mLo = std::max<int64_t>(1, static_cast<int64_t>(std::max(0.0, lowest)));
                query.mHi = static_cast<int64_t>(std::min(highest, static_cast<double>(room_ / q_.stepCents)));
                if (!enumerateLevels(query, floor, [&](int64_t m) { return levelSplit(k, m); }))
                    return false;
            }
            if (guess <= 0.5 || (top_.size() == count_ && top_.back().profit >= Exact(guess)))
                return true;
        }
    }

    // The g with G(g) = target for `others` gaps (see thinSearch).
    static double expectedGaps(size_t others, double target)
    {
        auto integral = [others](double g) {
            double sum = 0;
            double choose = 1;
            double factorial = 1;
            for (size_t i = 2; i <= others + 1; ++i)
                factorial *= static_cast<double>(i);
            for (size_t k = 0; k <= others && static_cast<double>(k) < g; ++k) {
                sum += (k % 2 == 0 ? 1 : -1) * choose * std::pow(g - static_cast<double>(k), static_cast<double>(others + 1));
                choose = choose * static_cast<double>(others - k) / static_cast<double>(k + 1);
            }
            return sum / factorial;
        };
        double lo = 0;
        double hi = static_cast<double>(others) + 1;
        for (int i = 0; i < 50; ++i) {
            const double mid = (lo + hi) / 2;
            (integral(mid) < target ? lo : hi) = mid;
        }
        return std::max(hi, 0.05);
    }

    // The least stakes returning row k's m steps or more, valued exactly.
    double levelSplit(size_t k, int64_t m)
    {
        int64_t money = 0;
        for (size_t j = 0; j < open_.size(); ++j) {
            if (j == k) {
                steps_[j] = m;
            } else {
                const Exact steps = open_[k].g * m / open_[j].g;
                mpz_class least;
                mpz_cdiv_q(least.get_mpz_t(), steps.get_num_mpz_t(), steps.get_den_mpz_t());
                steps_[j] = least.get_si();
            }
            money += steps_[j] * q_.stepCents * open_[j].count;
            if (money > room_)
                return floorD_;
        }
        leaf(money);
        return floorD_;
    }

    // The least stakes returning what the smallest kept row does.
    void keptLevelSplit()
    {
        int64_t money = 0;
        for (size_t j = 0; j < open_.size(); ++j) {
            const Exact steps = keptLevel_ / (open_[j].g * q_.stepCents);
            mpz_class least;
            mpz_cdiv_q(least.get_mpz_t(), steps.get_num_mpz_t(), steps.get_den_mpz_t());
            if (!least.fits_slong_p() || least > room_)
                return;
            steps_[j] = least.get_si();
            money += steps_[j] * q_.stepCents * open_[j].count;
            if (money > room_)
                return;
        }
        leaf(money);
    }

    void leaf(int64_t money)
    {
        const int64_t total = keptMoney_ + money;
        const double h = static_cast<double>(q_.stepCents);
        double smallest = keptLevelD_;
        for (size_t k = 0; k < open_.size(); ++k)
            smallest = std::min(smallest, static_cast<double>(steps_[k]) * h * open_[k].gd);
        const double rough = smallest - static_cast<double>(total);
        if (rough < floorD_ - margin(smallest, static_cast<double>(total)))
            return;
        Exact level = hasKeptLevel_ ? keptLevel_ : Exact(open_[0].g * (steps_[0] * q_.stepCents));
        for (size_t k = 0; k < open_.size(); ++k) {
            const Exact r = open_[k].g * (steps_[k] * q_.stepCents);
            if (r < level)
                level = r;
        }
        const Exact profit = level - total;
        if (isProfit(profit))
            record(profit, total);
    }

    std::vector<int64_t> stakesNow() const
    {
        std::vector<int64_t> stakes(q_.rows.size());
        for (size_t i = 0; i < q_.rows.size(); ++i)
            stakes[i] = q_.rows[i].stakeCents;
        for (size_t k = 0; k < open_.size(); ++k)
            for (size_t i : open_[k].alike)
                stakes[i] = steps_[k] * q_.stepCents;
        return stakes;
    }

    // Into the best count, in order: the larger profit, then the smaller
    // total. Two level splits alike in both are one.
    void record(const Exact& profit, int64_t total)
    {
        size_t at = 0;
        for (; at < top_.size(); ++at) {
            const int order = cmp(profit, top_[at].profit);
            if (order > 0 || (order == 0 && total < top_[at].total))
                break;
            if (order == 0 && total == top_[at].total)
                return;
        }
        if (at >= count_)
            return;
        top_.insert(top_.begin() + static_cast<long>(at), Level{profit, total, stakesNow()});
        if (top_.size() > count_)
            top_.pop_back();
        if (top_.size() == count_)
            floorD_ = top_.back().profit.get_d();
        if (at == 0 && q_.onBetterSplit) {
            q_.onBetterSplit(top_.front().stakes);
            searchCheckpoint();
        }
    }

    const WholeSplitQuery& q_;
    std::vector<OpenRow> open_;     // rows not kept, largest price first
    std::vector<double> restSigma_; // sum of 1/g over open_[k..]
    std::vector<int64_t> steps_;    // of each open_ row, in the branch now
    int64_t keptMoney_ = 0;
    int64_t room_ = 0; // cents the open rows may take
    double investmentD_ = 0;
    double eps_ = 0; // the margin of every bound: no level is above top
    bool hasKeptLevel_ = false;
    Exact keptLevel_; // the smallest return of a kept row
    double keptLevelD_ = std::numeric_limits<double>::infinity();

    struct Level {
        Exact profit;
        int64_t total = 0;
        std::vector<int64_t> stakes;
    };
    const size_t count_;     // how many of the best are wanted
    std::vector<Level> top_; // the best found, best first
    // What a branch must reach: half a cent until count_ splits make a
    // profit, then the last of them.
    double floorD_ = 0.5;
};

} // namespace

WholeSplit bestWholeSplit(const WholeSplitQuery& query)
{
    if (query.stepCents <= 0)
        throw CalcError(kInvalidOperation);
    return Search(query, 1).run().front();
}

std::vector<WholeSplit> bestLevelSplits(const WholeSplitQuery& query, size_t count)
{
    if (query.stepCents <= 0 || count == 0)
        throw CalcError(kInvalidOperation);
    return Search(query, count).run();
}

} // namespace calc
