// The split of a market. Where every bet is a back bet on an outcome of
// its own (today's multi-way market) the closed form of splitMarket holds
// and is much faster. Every other market is a linear programme: stakes
// x >= 0 and a level t, each outcome's profit at least t; GLPK finds the
// optimal basis in doubles, and the vertex of that basis is then worked out
// and checked in exact arithmetic, so no figure rests on GLPK's rounding.
#include "market_split.h"

#include <glpk.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "calc_error.h"
#include "market_dispatch.h"
#include "multiway.h"
#include "payoffs.h"

namespace calc {

namespace {



struct ProblemDeleter {
    void operator()(glp_prob* p) const { glp_delete_prob(p); }
};

// Solves a x = b exactly for the unknowns, where the equations may repeat
// one another; nullopt when they contradict or leave an unknown open.
// Rational elimination spends its time on gcds; each equation is scaled
// to integers instead and eliminated fraction-free (Bareiss), whose
// divisions are exact, so only the back substitution is rational.
std::optional<std::vector<Exact>> solveExactly(const std::vector<std::vector<Exact>>& a, const std::vector<Exact>& b,
    size_t unknowns)
{
    const size_t rows = a.size();
    const size_t width = unknowns + 1; // b is the last column
    std::vector<std::vector<mpz_class>> m(rows, std::vector<mpz_class>(width));
    mpz_class scale;
    for (size_t r = 0; r < rows; ++r) {
        scale = b[r].get_den();
        for (size_t c = 0; c < unknowns; ++c)
            mpz_lcm(scale.get_mpz_t(), scale.get_mpz_t(), a[r][c].get_den_mpz_t());
        for (size_t c = 0; c <= unknowns; ++c) {
            const Exact& x = c < unknowns ? a[r][c] : b[r];
            if (sgn(x) == 0)
                continue;
            mpz_divexact(m[r][c].get_mpz_t(), scale.get_mpz_t(), x.get_den_mpz_t());
            m[r][c] *= x.get_num();
        }
    }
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
        for (size_t r = k + 1; r < rows; ++r) {
            for (size_t c = k + 1; c < width; ++c) {
                // m[r][c] = (m[k][k] m[r][c] - m[r][k] m[k][c]) / previous
                m[r][c] *= m[k][k];
                t = m[r][k] * m[k][c];
                m[r][c] -= t;
                mpz_divexact(m[r][c].get_mpz_t(), m[r][c].get_mpz_t(), previous.get_mpz_t());
            }
            m[r][k] = 0;
        }
        previous = m[k][k];
    }
    for (size_t r = unknowns; r < rows; ++r)
        if (sgn(m[r][unknowns]) != 0)
            return std::nullopt;
    std::vector<Exact> x(unknowns);
    for (size_t k = unknowns; k-- > 0;) {
        Exact sum(m[k][unknowns]);
        for (size_t c = k + 1; c < unknowns; ++c)
            if (sgn(m[k][c]) != 0)
                sum -= m[k][c] * x[c];
        x[k] = sum / m[k][k];
    }
    return x;
}

// max t (or, with a fixed level, min money) over the open stakes.
class SplitProgramme {
public:
    SplitProgramme(const Market& market) : market_(market)
    {
        for (size_t i = 0; i < market.bets.size(); ++i)
            if (!market.bets[i].setByUser())
                open_.push_back(i);
        base_.assign(static_cast<size_t>(market.outcomeCount), Exact(0));
        coef_.assign(base_.size(), std::vector<Exact>(open_.size()));
        Market kept = market;
        for (size_t k = 0; k < open_.size(); ++k)
            kept.bets[open_[k]].stakeCents = 0;
        const MarketFigures figures = evaluateBets(kept);
        base_ = figures.profits;
        keptMoney_ = figures.money;
        for (size_t k = 0; k < open_.size(); ++k) {
            const Bet& bet = market.bets[open_[k]];
            for (size_t o = 0; o < base_.size(); ++o)
                coef_[o][k] = netPerUnitIn(bet, static_cast<int>(o));
            money_.push_back(moneyPerUnit(bet));
        }
    }

    const std::vector<size_t>& open() const { return open_; }
    const Exact& keptMoney() const { return keptMoney_; }

    enum class Money { Equal, AtMost, Free };
    struct Answer {
        bool unbounded = false;
        std::vector<Exact> stakes; // of the open bets
        Exact level;
    };

    // The largest level, with the money as asked; then, when minimiseMoney,
    // the least money at that level.
    Answer solve(Money money, const Exact& room, bool minimiseMoney) const
    {
        Answer answer;
        std::unique_ptr<glp_prob, ProblemDeleter> lp(glp_create_prob());
        const int n = static_cast<int>(open_.size());
        const int outcomes = static_cast<int>(base_.size());
        const int tCol = n + 1;
        glp_add_cols(lp.get(), n + 1);
        for (int j = 1; j <= n; ++j)
            if (const int64_t most = market_.bets[open_[static_cast<size_t>(j - 1)]].maxCents; most >= 0)
                glp_set_col_bnds(lp.get(), j, most > 0 ? GLP_DB : GLP_FX, 0, static_cast<double>(most));
            else
                glp_set_col_bnds(lp.get(), j, GLP_LO, 0, 0);
        glp_set_col_bnds(lp.get(), tCol, GLP_FR, 0, 0);
        glp_add_rows(lp.get(), outcomes + (money == Money::Free ? 0 : 1));
        std::vector<int> ia{0}, ja{0};
        std::vector<double> ar{0};
        for (int o = 1; o <= outcomes; ++o) {
            glp_set_row_bnds(lp.get(), o, GLP_LO, -base_[static_cast<size_t>(o - 1)].get_d(), 0);
            for (int j = 1; j <= n; ++j) {
                ia.push_back(o), ja.push_back(j), ar.push_back(coef_[static_cast<size_t>(o - 1)][static_cast<size_t>(j - 1)].get_d());
            }
            if (!market_.isCovered(o - 1))
                ia.push_back(o), ja.push_back(tCol), ar.push_back(-1);
        }
        if (money != Money::Free) {
            const int r = outcomes + 1;
            glp_set_row_bnds(lp.get(), r, money == Money::Equal ? GLP_FX : GLP_UP, room.get_d(), room.get_d());
            for (int j = 1; j <= n; ++j)
                ia.push_back(r), ja.push_back(j), ar.push_back(money_[static_cast<size_t>(j - 1)].get_d());
        }
        glp_load_matrix(lp.get(), static_cast<int>(ia.size()) - 1, ia.data(), ja.data(), ar.data());
        glp_set_obj_dir(lp.get(), GLP_MAX);
        glp_set_obj_coef(lp.get(), tCol, 1);
        if (!runSimplex(lp.get())) {
            if (glp_get_status(lp.get()) == GLP_UNBND) {
                answer.unbounded = true;
                return answer;
            }
            throw CalcError("The market could not be solved");
        }
        std::vector<Exact> x = exactVertex(lp.get(), money, room, std::nullopt);
        if (minimiseMoney && money != Money::Equal) {
            const Exact level = x.back();
            // The level found, held exactly, with the least money.
            glp_set_col_bnds(lp.get(), tCol, GLP_FX, level.get_d(), level.get_d());
            glp_set_obj_coef(lp.get(), tCol, 0);
            glp_set_obj_dir(lp.get(), GLP_MIN);
            for (int j = 1; j <= n; ++j)
                glp_set_obj_coef(lp.get(), j, money_[static_cast<size_t>(j - 1)].get_d());
            if (!runSimplex(lp.get()))
                throw CalcError("The market could not be solved");
            x = exactVertex(lp.get(), money, room, level);
        }
        answer.level = x.back();
        x.pop_back();
        answer.stakes = std::move(x);
        return answer;
    }

private:
    static bool runSimplex(glp_prob* lp)
    {
        glp_term_out(GLP_OFF);
        glp_smcp parm;
        glp_init_smcp(&parm);
        parm.msg_lev = GLP_MSG_OFF;
        parm.presolve = GLP_OFF; // the basis is what is checked
        parm.it_lim = 5000;
        const int ret = glp_simplex(lp, &parm);
        return ret == 0 && glp_get_status(lp) == GLP_OPT;
    }

    // The vertex of GLPK's final basis, in exact arithmetic, checked
    // against every constraint; once more from an exact simplex when the
    // doubles led to a basis that is not feasible.
    std::vector<Exact> exactVertex(glp_prob* lp, Money money, const Exact& room, const std::optional<Exact>& level) const
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (auto x = vertexOfBasis(lp, money, room, level); x && feasible(*x, money, room, level))
                return *x;
            glp_smcp parm;
            glp_init_smcp(&parm);
            parm.msg_lev = GLP_MSG_OFF;
            if (glp_exact(lp, &parm) != 0)
                break;
        }
        throw CalcError("The market could not be solved exactly");
    }

    std::optional<std::vector<Exact>> vertexOfBasis(glp_prob* lp, Money money, const Exact& room,
        const std::optional<Exact>& level) const
    {
        const size_t n = open_.size();
        const size_t unknowns = n + 1;
        std::vector<std::vector<Exact>> a;
        std::vector<Exact> b;
        auto unit = [&](size_t col, const Exact& value) {
            std::vector<Exact> row(unknowns);
            row[col] = 1;
            a.push_back(std::move(row));
            b.push_back(value);
        };
        for (size_t j = 0; j < n; ++j)
            if (const int stat = glp_get_col_stat(lp, static_cast<int>(j) + 1); stat != GLP_BS)
                unit(j, stat == GLP_NU ? Exact(market_.bets[open_[j]].maxCents) : Exact(0));
        if (level)
            unit(n, *level);
        else if (glp_get_col_stat(lp, static_cast<int>(n) + 1) != GLP_BS)
            unit(n, 0);
        for (size_t o = 0; o < base_.size(); ++o) {
            if (glp_get_row_stat(lp, static_cast<int>(o) + 1) == GLP_BS)
                continue;
            std::vector<Exact> row(coef_[o]);
            row.push_back(market_.isCovered(static_cast<int>(o)) ? 0 : -1);
            a.push_back(std::move(row));
            b.push_back(-base_[o]);
        }
        if (money != Money::Free && glp_get_row_stat(lp, static_cast<int>(base_.size()) + 1) != GLP_BS) {
            std::vector<Exact> row(money_);
            row.push_back(0);
            a.push_back(std::move(row));
            b.push_back(room);
        }
        return solveExactly(a, b, unknowns);
    }

    bool feasible(const std::vector<Exact>& x, Money money, const Exact& room, const std::optional<Exact>& level) const
    {
        const size_t n = open_.size();
        Exact spent = 0;
        for (size_t j = 0; j < n; ++j) {
            const int64_t most = market_.bets[open_[j]].maxCents;
            if (sgn(x[j]) < 0 || (most >= 0 && x[j] > most))
                return false;
            spent += money_[j] * x[j];
        }
        if ((money == Money::Equal && spent != room) || (money == Money::AtMost && spent > room))
            return false;
        if (level && x[n] != *level)
            return false;
        for (size_t o = 0; o < base_.size(); ++o) {
            Exact profit = base_[o];
            for (size_t j = 0; j < n; ++j)
                profit += coef_[o][j] * x[j];
            if (profit < (market_.isCovered(static_cast<int>(o)) ? Exact(0) : x[n]))
                return false;
        }
        return true;
    }

    const Market& market_;
    std::vector<size_t> open_;
    std::vector<Exact> base_;              // each outcome's profit from the kept bets
    std::vector<std::vector<Exact>> coef_; // [outcome][open bet]: profit per unit
    std::vector<Exact> money_;             // per unit, of each open bet
    Exact keptMoney_;
};

} // namespace

namespace {

// Back bets, one on each outcome, some in other currencies, none kept:
// each returns the same in the base currency, staked in its own.
std::vector<int64_t> splitInCurrencies(const Market& market, const Exact& investmentCents)
{
    std::vector<Exact> returns;
    Exact units = 0;
    for (const Bet& bet : market.bets) {
        Bet inBase = bet;
        inBase.rate = 1;
        returns.push_back(netIfWinsPerUnit(inBase) + 1);
        units += 1 / returns.back();
    }
    std::vector<int64_t> stakes;
    for (size_t i = 0; i < market.bets.size(); ++i)
        stakes.push_back(roundToCents(investmentCents / (returns[i] * units) / market.bets[i].rate / 100));
    return stakes;
}

std::vector<int64_t> splitOnce(const Market& market, const Exact& investmentCents)
{
    switch (methodFor(MarketQuestion::Split, market)) {
    case MarketMethod::BackOnly:
        return splitMarket(*asBackRows(market), investmentCents);
    case MarketMethod::ClosedForm:
        return splitInCurrencies(market, investmentCents);
    default:
        break;
    }
    std::vector<int64_t> stakes;
    for (const Bet& bet : market.bets)
        stakes.push_back(bet.stakeCents);
    const SplitProgramme programme(market);
    if (programme.open().empty())
        return stakes;
    const bool anyKept = programme.open().size() < market.bets.size();
    SplitProgramme::Answer answer;
    if (!anyKept) {
        answer = programme.solve(SplitProgramme::Money::Equal, investmentCents, false);
    } else {
        answer = programme.solve(SplitProgramme::Money::Free, 0, true);
        if (answer.unbounded) {
            const Exact room = investmentCents - programme.keptMoney();
            answer = programme.solve(SplitProgramme::Money::AtMost, room > 0 ? room : Exact(0), true);
        }
    }
    for (size_t k = 0; k < programme.open().size(); ++k)
        stakes[programme.open()[k]] = roundToCents(answer.stakes[k] / 100);
    return stakes;
}

// Stakes rounded to the cent can leave a covered outcome a cent short of
// breaking even; a cent more on the bet that wins most there mends it.
std::vector<int64_t> keepCoversWhole(const Market& market, std::vector<int64_t> stakes)
{
    if (market.covered.empty())
        return stakes;
    Market placed = market;
    for (size_t i = 0; i < stakes.size(); ++i)
        placed.bets[i].stakeCents = stakes[i];
    for (int round = 0; round < 1000; ++round) {
        const MarketFigures figures = evaluateBets(placed);
        int shortOf = -1;
        for (int o = 0; o < market.outcomeCount && shortOf < 0; ++o)
            if (placed.isCovered(o) && figures.profits[static_cast<size_t>(o)] < 0)
                shortOf = o;
        if (shortOf < 0)
            break;
        std::optional<size_t> best;
        Exact most = 0;
        for (size_t i = 0; i < placed.bets.size(); ++i) {
            const Bet& bet = placed.bets[i];
            if (bet.setByUser() || (bet.maxCents >= 0 && bet.stakeCents >= bet.maxCents))
                continue;
            const Exact gain = netPerUnitIn(bet, shortOf);
            if (gain > most) {
                most = gain;
                best = i;
            }
        }
        if (!best)
            break;
        ++placed.bets[*best].stakeCents;
    }
    for (size_t i = 0; i < stakes.size(); ++i)
        stakes[i] = placed.bets[i].stakeCents;
    return stakes;
}

} // namespace

std::vector<int64_t> splitBets(const Market& market, const Exact& investmentCents)
{
    checkMarket(market);
    // A bet over the bookmaker's limit is held at it, as if placed, and
    // the others are split again.
    Market held = market;
    for (Bet& bet : held.bets)
        bet.maxCents = -1;
    for (;;) {
        const std::vector<int64_t> stakes = splitOnce(held, investmentCents);
        bool capped = false;
        for (size_t i = 0; i < stakes.size(); ++i) {
            const int64_t most = market.bets[i].maxCents;
            if (!held.bets[i].setByUser() && most >= 0 && stakes[i] > most) {
                held.bets[i].kept = true;
                held.bets[i].stakeCents = most;
                capped = true;
            }
        }
        if (!capped)
            return keepCoversWhole(market, stakes);
    }
}

std::optional<Exact> mostGuaranteed(const Market& market, const Exact& investmentCents)
{
    checkMarket(market);
    const SplitProgramme programme(market);
    const Exact room = investmentCents - programme.keptMoney();
    if (sgn(room) < 0)
        throw CalcError("The kept stakes alone come to more");
    if (programme.open().empty())
        return evaluateBets(market).level;
    const SplitProgramme::Answer answer = programme.solve(SplitProgramme::Money::AtMost, room, false);
    if (answer.unbounded)
        return std::nullopt;
    return answer.level;
}

Exact exactSplitLevel(const Market& market, const Exact& moneyCents)
{
    checkMarket(market);
    const SplitProgramme programme(market);
    const Exact room = moneyCents - programme.keptMoney();
    if (sgn(room) < 0)
        throw CalcError("The kept stakes alone come to more");
    if (programme.open().empty()) {
        return evaluateBets(market).level;
    }
    if (methodFor(MarketQuestion::ExactLevel, market) == MarketMethod::ClosedForm) {
        // Every outcome returns the same: room / sum of 1/g, less the room.
        const std::vector<MarketRow> rows = *asBackRows(market);
        Exact unitsPerReturn = 0;
        for (const MarketRow& row : rows)
            unitsPerReturn += 1 / returnPerUnit(row);
        return room / unitsPerReturn - room;
    }
    return programme.solve(SplitProgramme::Money::Equal, room, false).level;
}

std::optional<std::vector<std::optional<Exact>>> backBreakEvenPrices(const Market& market)
{
    Market open = market;
    for (Bet& b : open.bets) {
        b.kept = false;
        b.kind = BetKind::Money;
        b.stakeCents = 0;
    }
    const auto rows = asBackRows(open);
    if (!rows)
        return std::nullopt;
    // One sum for all: each row's others are the sum less its own.
    std::vector<Exact> inverse;
    Exact all = 0;
    for (const MarketRow& row : *rows) {
        inverse.push_back(1 / adjustedOdds(row));
        all += inverse.back();
    }
    std::vector<std::optional<Exact>> prices;
    for (size_t i = 0; i < rows->size(); ++i) {
        const Exact others = all - inverse[i];
        if (others >= 1) {
            prices.emplace_back();
            continue;
        }
        const Exact keep = 1 - market.bets[i].commPercent / 100;
        prices.emplace_back(Exact(1 + (1 / (1 - others) - 1) / keep));
    }
    return prices;
}

std::optional<Exact> breakEvenPrice(const Market& market, size_t index)
{
    checkMarket(market);
    if (index >= market.bets.size())
        throw CalcError(kInvalidOperation);
    const Bet& bet = market.bets[index];
    const Exact keep = 1 - bet.commPercent / 100;
    Market open = market;
    for (Bet& b : open.bets) {
        b.kept = false;
        b.kind = BetKind::Money;
        b.stakeCents = 0;
    }
    if (auto rows = asBackRows(open)) {
        // 1 / (1 - the others' 1 / o'), o' after commission.
        Exact others = 0;
        for (size_t j = 0; j < rows->size(); ++j)
            if (j != index)
                others += 1 / adjustedOdds((*rows)[j]);
        if (others >= 1)
            return std::nullopt;
        const Exact adjusted = 1 / (1 - others);
        return 1 + (adjusted - 1) / keep;
    }
    // An arbitrage where a split of a dollar guarantees more than nothing;
    // a back bet gains as its price rises, a lay as it falls.
    auto arbitrageAt = [&](const Exact& price) {
        open.bets[index].price = price;
        return exactSplitLevel(open, 100) > 0;
    };
    const bool lay = bet.side == BetSide::Lay;
    Exact lo(1), hi(1'000'000);
    lo += Exact(1, 10000);
    if (lay ? !arbitrageAt(lo) : !arbitrageAt(hi))
        return std::nullopt;
    if (lay ? arbitrageAt(hi) : arbitrageAt(lo))
        return lay ? hi : lo;
    while (hi - lo > Exact(1, 20000)) {
        Exact mid = (lo + hi) / 2;
        // Halve on ten-thousandths so the answer reads as a price.
        const Exact scaled = mid * 10000;
        mid = Exact(mpz_class(scaled.get_num() / scaled.get_den()), 10000);
        mid.canonicalize();
        if (mid <= lo || mid >= hi)
            break;
        if (arbitrageAt(mid) != lay)
            hi = mid;
        else
            lo = mid;
    }
    return lay ? lo : hi;
}

LayShift shiftLay(const Market& market, size_t layIndex, const Exact& shift)
{
    checkMarket(market);
    if (layIndex >= market.bets.size() || market.bets[layIndex].side != BetSide::Lay)
        throw CalcError(kInvalidOperation);
    const Bet& lay = market.bets[layIndex];
    if (!lay.settlements.empty())
        throw CalcError("Only a lay that wins or loses whole can be shifted");
    Market others = market;
    others.bets[layIndex].stakeCents = 0;
    const MarketFigures without = evaluateBets(others);
    // Where its outcome happens the lay pays its liability; elsewhere it
    // wins the backer's stake after commission.
    const Exact under = -without.profits[static_cast<size_t>(lay.outcome)] / netIfWinsPerUnit(lay);
    std::optional<Exact> over;
    const Exact keep = netIfLosesPerUnit(lay);
    for (int o = 0; o < market.outcomeCount; ++o) {
        if (o == lay.outcome)
            continue;
        const Exact needed = -without.profits[static_cast<size_t>(o)] / keep;
        if (!over || needed > *over)
            over = needed;
    }
    const Exact even = lay.stakeCents;
    const Exact underStake = under > 0 ? under : Exact(0);
    const Exact overStake = over && *over > 0 ? *over : Exact(0);
    const Exact clamped = shift < -100 ? Exact(-100) : shift > 100 ? Exact(100) : shift;
    const Exact stake = clamped < 0 ? Exact(even + (-clamped / 100) * (underStake - even))
                                    : Exact(even + (clamped / 100) * (overStake - even));
    LayShift out;
    out.stakeCents = roundToCents(stake / 100);
    out.underlayCents = roundToCents(underStake / 100);
    out.overlayCents = roundToCents(overStake / 100);
    return out;
}

} // namespace calc
