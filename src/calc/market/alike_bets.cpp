/*
 * Joins open bets that pay alike into one row, so that a search over stakes has fewer rows, and
 * splits the result back. mergeAlikeBets groups the bets, decides which groups may be joined and
 * builds a smaller market. The rows, mostSteps and steps it fills run parallel to that market's
 * bets. stakesOf uses them to turn stakes on the smaller market into stakes on the original bets,
 * and mergedStakes sums the other way.
 */
#include "alike_bets.h"

#include "payoffs.h"

namespace calc {

namespace {

int64_t stepOf(const Bet& bet, int64_t stepCents) { return bet.stepCents > 0 ? bet.stepCents : stepCents; }

// Rounds down to whole steps, with -1 for no limit: 1050 cents at a step of 100 gives 10. The step
// must not be zero.
int64_t limitSteps(const Bet& bet, int64_t step) { return bet.maxCents < 0 ? -1 : bet.maxCents / step; }

bool sameSettlements(const Bet& a, const Bet& b)
{
    if (a.settlements.size() != b.settlements.size())
        return false;
    for (size_t o = 0; o < a.settlements.size(); ++o)
        if (a.settlements[o].won != b.settlements[o].won || a.settlements[o].lost != b.settlements[o].lost)
            return false;
    // Without settlements only the outcome tells the two bets apart.
    return a.settlements.empty() ? a.outcome == b.outcome : true;
}

// Paid as bookmakers round, a step's winnings and their commission are
// whole cents of the bet's currency in every outcome: any number of steps
// is paid exactly as its linear figure.
bool paidExactly(const Bet& bet, int64_t step, int outcomes)
{
    for (int o = 0; o < outcomes; ++o) {
        const PayoffParts parts = payoffPartsPerUnit(bet, bet.settlementIn(o));
        const Exact winnings = parts.winnings * step;
        if (winnings.get_den() != 1)
            return false;
        // Whole winnings are not enough: 150 cents a step at 5 percent commission gives 7.5 cents
        // and fails, at 2 percent 3 cents and passes.
        const Exact commission = winnings * bet.commPercent / 100;
        if (commission.get_den() != 1)
            return false;
    }
    return true;
}

bool alike(const Market& market, const Bet& a, const Bet& b, int64_t stepCents)
{
    if (a.side != b.side || a.kind != b.kind || !sameSettlements(a, b))
        return false;
    const int64_t step = stepOf(a, stepCents);
    // Limits are compared in steps, so 1000 and 1050 cents are alike at a step of 100.
    if (step != stepOf(b, stepCents) || limitSteps(a, step) != limitSteps(b, step))
        return false;
    if (moneyPerUnit(a) != moneyPerUnit(b))
        return false;
    for (int o = 0; o < market.outcomeCount; ++o)
        if (netPerUnitIn(a, o) != netPerUnitIn(b, o))
            return false;
    return true;
}

// A bet's figures a unit, every outcome's and its money.
std::vector<Exact> figuresOf(const Market& market, const Bet& bet)
{
    std::vector<Exact> v;
    for (int o = 0; o < market.outcomeCount; ++o)
        v.push_back(netPerUnitIn(bet, o));
    v.push_back(moneyPerUnit(bet));
    return v;
}

// Whether v is a combination of the columns, exactly.
bool inSpan(std::vector<std::vector<Exact>> columns, std::vector<Exact> v)
{
    // Reduced to echelon form, each column's leading entry eliminated from v.
    const size_t rows = v.size();
    size_t rank = 0;
    std::vector<size_t> lead;
    for (size_t c = 0; c < columns.size(); ++c) {
        std::vector<Exact>& col = columns[c];
        // An earlier column is zero at the leads before its own, so going in order never brings
        // back an entry already cleared.
        for (size_t r = 0; r < rank; ++r)
            if (sgn(col[lead[r]]) != 0) {
                const Exact f = col[lead[r]] / columns[r][lead[r]];
                for (size_t i = 0; i < rows; ++i)
                    col[i] -= f * columns[r][i];
            }
        size_t at = rows;
        for (size_t i = 0; i < rows && at == rows; ++i)
            if (sgn(col[i]) != 0)
                at = i;
        // Nothing left: the column depends on the earlier ones and adds no rank.
        if (at == rows)
            continue;
        std::swap(columns[rank], col);
        lead.push_back(at);
        ++rank;
    }
    for (size_t r = 0; r < rank; ++r)
        if (sgn(v[lead[r]]) != 0) {
            const Exact f = v[lead[r]] / columns[r][lead[r]];
            for (size_t i = 0; i < rows; ++i)
                v[i] -= f * columns[r][i];
        }
    // A remainder no column can clear means v lies outside the span. The zero tests hold because
    // the arithmetic is exact.
    for (const Exact& x : v)
        if (sgn(x) != 0)
            return false;
    return true;
}

} // namespace

std::vector<int64_t> AlikeBets::stakesOf(const std::vector<int64_t>& merged, size_t rowCount) const
{
    std::vector<int64_t> stakes(rowCount, 0);
    for (size_t b = 0; b < rows.size() && b < merged.size(); ++b) {
        const std::vector<size_t>& set = rows[b];
        if (set.size() == 1) {
            stakes[set[0]] = merged[b];
            continue;
        }
        // The last row takes the most up to its limit, then the one before.
        int64_t left = merged[b];
        for (size_t r = set.size(); r-- > 0;) {
            int64_t take = left;
            // The first row takes whatever is left, unchecked, so the shares always add up to the
            // merged stake. With 2500 cents, a step of 100 and 10 steps at most, three rows get
            // 500, 1000 and 1000 in row order.
            if (mostSteps[b] >= 0 && r > 0)
                take = std::min(take, mostSteps[b] * steps[b]);
            stakes[set[r]] = take;
            left -= take;
        }
    }
    return stakes;
}

std::vector<int64_t> AlikeBets::mergedStakes(const std::vector<int64_t>& stakes) const
{
    std::vector<int64_t> merged;
    for (const std::vector<size_t>& set : rows) {
        int64_t sum = 0;
        for (size_t i : set)
            sum += stakes[i];
        merged.push_back(sum);
    }
    return merged;
}

std::optional<AlikeBets> mergeAlikeBets(const Market& market, int64_t stepCents)
{
    const size_t count = market.bets.size();
    std::vector<std::vector<size_t>> sets;
    std::vector<long> setOf(count, -1);
    bool allPaidExactly = true;
    for (size_t i = 0; i < count; ++i) {
        const Bet& bet = market.bets[i];
        if (bet.setByUser())
            continue;
        const bool exact = !market.paidRounding || paidExactly(bet, stepOf(bet, stepCents), market.outcomeCount);
        allPaidExactly = allPaidExactly && exact;
        if (!exact)
            continue;
        // Comparing with the first member is enough, since alike tests only equalities.
        for (size_t s = 0; s < sets.size() && setOf[i] < 0; ++s)
            if (alike(market, market.bets[sets[s][0]], bet, stepCents)) {
                sets[s].push_back(i);
                setOf[i] = static_cast<long>(s);
            }
        if (setOf[i] < 0) {
            setOf[i] = static_cast<long>(sets.size());
            sets.push_back({i});
        }
    }
    // A limited set merges only where no other open bets make its figures.
    std::vector<bool> merge(sets.size(), false);
    bool any = false;
    for (size_t s = 0; s < sets.size(); ++s) {
        if (sets[s].size() < 2)
            continue;
        const Bet& bet = market.bets[sets[s][0]];
        if (bet.maxCents >= 0) {
            // The span test reads linear figures, which hold to the cent only if every open bet is
            // paid exactly.
            if (!allPaidExactly)
                continue;
            std::vector<std::vector<Exact>> others;
            // Open bets with the same figures but another limit are in other sets, so they count
            // here and block the merge.
            for (size_t i = 0; i < count; ++i)
                if (!market.bets[i].setByUser() && setOf[i] != static_cast<long>(s))
                    others.push_back(figuresOf(market, market.bets[i]));
            if (inSpan(std::move(others), figuresOf(market, bet)))
                continue;
        }
        merge[s] = true;
        any = true;
    }
    if (!any)
        return std::nullopt;
    AlikeBets out;
    out.market = market;
    out.market.bets.clear();
    for (size_t i = 0; i < count; ++i) {
        const long s = setOf[i];
        if (s < 0 || !merge[static_cast<size_t>(s)]) {
            out.market.bets.push_back(market.bets[i]);
            out.rows.push_back({i});
            // A row passed through keeps any limit in its own bet; stakesOf copies its stake
            // without reading this entry.
            out.mostSteps.push_back(-1);
            out.steps.push_back(stepOf(market.bets[i], stepCents));
            continue;
        }
        const std::vector<size_t>& set = sets[static_cast<size_t>(s)];
        // The merged row stands at the place of its last member, and the earlier ones are dropped.
        if (i != set.back())
            continue;
        Bet bet = market.bets[i];
        const int64_t step = stepOf(bet, stepCents);
        const int64_t most = limitSteps(bet, step);
        // Built from whole steps, so the total can be shared out within each limit: three bets of
        // 1050 cents at a step of 100 give 3000, not 3150.
        if (most >= 0)
            bet.maxCents = most * step * static_cast<int64_t>(set.size());
        bet.stakeCents = 0;
        out.market.bets.push_back(bet);
        out.rows.push_back(set);
        out.mostSteps.push_back(most);
        out.steps.push_back(step);
    }
    return out;
}

} // namespace calc
