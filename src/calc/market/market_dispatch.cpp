/*
 * Picks, from the shape of a market, the method that answers a question about it, and serves the
 * arbitrage and break-even questions on top of that choice. Small tests look at the bets, some on
 * a copy with rates, cover or stakes taken out, and kRules ties each test to a question and a
 * method. methodFor takes the first match, so the order of the table is part of its meaning.
 * rowBreakEvenPrices tries the closed form for all bets at once and falls back to one price per
 * bet.
 */
#include "market_dispatch.h"

#include <algorithm>
#include <iterator>

#include "calc_error.h"
#include "market_split.h"
#include "multiway.h"

namespace calc {

namespace {

bool always(const Market&) { return true; }

// Counts the bets on each outcome and wants every count at exactly 1: with three outcomes, bets on
// 0, 1 and 2 pass, while bets on 0, 1 and 1 give the counts 1, 2, 0 and fail.
bool backOnEach(const Market& market)
{
    std::vector<int> backsOn(static_cast<size_t>(std::max(market.outcomeCount, 0)), 0);
    for (const Bet& bet : market.bets) {
        // The range test must stay ahead of the count below, which uses the outcome as an index.
        if (bet.side != BetSide::Back || !bet.settlements.empty() || bet.outcome < 0 || bet.outcome >= market.outcomeCount)
            return false;
        ++backsOn[static_cast<size_t>(bet.outcome)];
    }
    return std::all_of(backsOn.begin(), backsOn.end(), [](int count) { return count == 1; });
}

// The older engine's rows: see asBackRows.
bool takesBackRows(const Market& market) { return asBackRows(market).has_value(); }

bool nothingKept(const Market& market)
{
    return std::none_of(market.bets.begin(), market.bets.end(), [](const Bet& bet) { return bet.setByUser(); });
}

bool backRowsNothingKept(const Market& market) { return nothingKept(market) && takesBackRows(market); }

// Back rows but for their currencies, none kept: each returns the same in
// the base currency, staked in its own.
bool backRowsInCurrencies(const Market& market)
{
    if (!nothingKept(market))
        return false;
    // Only the copy loses its rates: the test sees the rest of the shape, and the caller's market
    // still has them for the split.
    Market base = market;
    for (Bet& bet : base.bets)
        bet.rate = 1;
    return takesBackRows(base);
}

// Back rows in any currency with some outcomes covered, none kept: the
// covered outcomes return what is staked, the others alike.
bool backRowsCovered(const Market& market)
{
    if (!nothingKept(market))
        return false;
    Market base = market;
    base.covered.clear();
    for (Bet& bet : base.bets)
        bet.rate = 1;
    return takesBackRows(base);
}

// The older engine's whole search knows one step for every row.
bool backRowsOneStep(const Market& market)
{
    return std::none_of(market.bets.begin(), market.bets.end(), [](const Bet& bet) { return bet.stepCents != 0; })
        && takesBackRows(market);
}

bool paid(const Market& market) { return market.paidRounding; }

// A break-even price asks of the market with every stake open.
Market allOpen(const Market& market)
{
    // Prices, commissions, rates and limits stay as they are; only what fixes a stake is undone.
    Market open = market;
    for (Bet& bet : open.bets) {
        bet.kept = false;
        bet.kind = BetKind::Money;
        bet.stakeCents = 0;
    }
    return open;
}

bool backRowsAllOpen(const Market& market) { return takesBackRows(allOpen(market)); }

struct Rule {
    MarketQuestion question;
    bool (*fits)(const Market&);
    MarketMethod method;
};

// Read top down: the first rule of a question that fits the market wins.
const Rule kRules[] = {
    {MarketQuestion::Split, takesBackRows, MarketMethod::BackOnly},
    {MarketQuestion::Split, backRowsInCurrencies, MarketMethod::ClosedForm},
    {MarketQuestion::Split, backRowsCovered, MarketMethod::ClosedForm},
    {MarketQuestion::Split, always, MarketMethod::LinearProgramme},

    {MarketQuestion::ExactLevel, backRowsNothingKept, MarketMethod::ClosedForm},
    {MarketQuestion::ExactLevel, always, MarketMethod::LinearProgramme},

    {MarketQuestion::WholeStakes, backRowsOneStep, MarketMethod::BackOnly},
    {MarketQuestion::WholeStakes, paid, MarketMethod::Paid},
    {MarketQuestion::WholeStakes, always, MarketMethod::General},

    {MarketQuestion::Alternatives, backRowsOneStep, MarketMethod::BackOnly},
    {MarketQuestion::Alternatives, paid, MarketMethod::Paid},
    {MarketQuestion::Alternatives, always, MarketMethod::General},

    {MarketQuestion::BreakEven, backRowsAllOpen, MarketMethod::ClosedForm},
    {MarketQuestion::BreakEven, always, MarketMethod::LinearProgramme},

    {MarketQuestion::ArbitragePercent, backOnEach, MarketMethod::BackOnly},
    {MarketQuestion::ArbitragePercent, always, MarketMethod::None},
};

} // namespace

MarketMethod methodFor(MarketQuestion question, const Market& market)
{
    // The question is compared first, so the tests that copy the market run only for the question
    // asked. Each question in the table ends in an always rule, which leaves the last return to a
    // question with no rule.
    for (const Rule& rule : kRules)
        if (rule.question == question && rule.fits(market))
            return rule.method;
    return MarketMethod::None;
}

std::optional<Exact> arbitragePercent(const Market& market)
{
    if (methodFor(MarketQuestion::ArbitragePercent, market) != MarketMethod::BackOnly)
        return std::nullopt;
    std::vector<MarketRow> rows;
    for (const Bet& bet : market.bets)
        rows.push_back({bet.price, bet.commPercent, false, false, 0});
    return marketArbPercent(rows);
}

std::optional<std::vector<std::optional<Exact>>> breakEvenPricesAtOnce(const Market& market)
{
    if (methodFor(MarketQuestion::BreakEven, market) != MarketMethod::ClosedForm)
        return std::nullopt;
    return backBreakEvenPrices(market);
}

std::optional<RowBreakEvens> rowBreakEvenPrices(const Market& market, const SearchControl* control)
{
    RowBreakEvens prices;
    try {
        if (const auto all = breakEvenPricesAtOnce(market)) {
            // Wraps each answer: an empty price becomes a full entry holding nullopt, unlike the
            // bare nullopt pushed for a failure below.
            for (const std::optional<Exact>& price : *all)
                prices.emplace_back(price);
            return prices;
        }
    } catch (const CalcError&) {
        // Not in closed form after all: bet by bet.
    }
    for (size_t i = 0; i < market.bets.size(); ++i) {
        // Asked before each bet, so a stop waits for the price in hand; the prices found so far
        // are dropped.
        if (control && control->stopRequested())
            return std::nullopt;
        try {
            prices.emplace_back(breakEvenPrice(market, i));
        } catch (const CalcError&) {
            // A failed bet still takes its place, so that prices[i] goes on belonging to bet i.
            prices.emplace_back(std::nullopt);
        }
    }
    return prices;
}

} // namespace calc
