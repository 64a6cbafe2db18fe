#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "exact.h"
#include "multiway.h"

namespace calc {

// A market is a set of outcomes, the states of the world at settlement,
// numbered from 0; a bet is on one of them. Every bet's net result is
// linear in its stake, so the market is a payoff matrix.

enum class BetSide { Back, Lay };

enum class BetKind {
    Money,              // the stake is the bettor's money
    FreeBet,            // a win pays the winnings only; a loss costs nothing
    FreeBetStakeReturned, // a win pays the stake too; a loss costs nothing
};

// How a bet settles where some outcome happens: the share of its stake
// that wins and the share that loses; the rest is returned (a push).
struct Settlement {
    Exact won;
    Exact lost;
};

struct Bet {
    int outcome = 0;      // where it wins, unless it settles by parts
    // Per outcome, for a bet that settles in parts (a line): empty for one
    // that wins on its outcome and loses on every other.
    std::vector<Settlement> settlements;
    BetSide side = BetSide::Back;
    Exact price;          // decimal, above 1
    Exact commPercent;    // taken from the winnings, from 0 to below 100
    BetKind kind = BetKind::Money; // a lay is always money
    bool kept = false;    // the stake is the user's: no solver changes it
    int64_t stakeCents = 0; // for a lay, the backer's stake; in the bet's currency
    Exact rate = 1;       // base currency units per unit of the bet's currency
    int64_t stepCents = 0; // whole stakes in steps of this; 0: the search's step
    int64_t maxCents = -1; // the most the bookmaker takes; below 0: no limit
    bool roundNearest = false; // paid winnings to the nearest cent, not down

    bool isFree() const { return kind != BetKind::Money; }
    // No solver changes the stake: the user's, or a free bet's.
    bool setByUser() const { return kept || kind != BetKind::Money; }
    Settlement settlementIn(int o) const;
};

struct Market {
    Market() = default;
    Market(int outcomes, std::vector<Bet> bets_) : outcomeCount(outcomes), bets(std::move(bets_)) {}

    int outcomeCount = 0;
    std::vector<Bet> bets;
    // Per outcome: brought to break-even rather than to the level the
    // others share. Empty, or every outcome covered, means none is.
    std::vector<bool> covered;
    // Figures as bookmakers pay: each bet's winnings rounded once to the
    // cent of its currency (down, or to the nearest for a bet marked so),
    // an exchange's commission to the nearest cent, half up; liabilities,
    // lost stakes and a free bet's returned stake as staked (payoffs.h).
    bool paidRounding = false;

    bool isCovered(int o) const;
};

// The money the bet needs per unit of stake, in the base currency: 1 for a
// money back bet, 0 for a free bet, its liability l - 1 for a lay.
Exact moneyPerUnit(const Bet& bet);
// The money a bet needs in the base currency: its stake, its liability,
// or nothing.
Exact moneyNeeded(const Bet& bet);
// A lay's liability in cents of its currency: stake (l - 1), exactly.
Exact liabilityCents(const Bet& bet);

struct MarketFigures {
    std::vector<Exact> profits; // per outcome, in cents of the base currency
    Exact money;                // cents the trade needs
    Exact guaranteed;           // the smallest profit
    Exact level;                // the smallest over outcomes not covered
    bool coversHold = true;     // every covered outcome at 0 or more
};
// Throws CalcError when the market is not one the solvers take (see
// checkMarket).
MarketFigures evaluateBets(const Market& market);

// Throws CalcError "Internal error: ..." when a bet cannot be priced: a
// price at or below 1, a commission outside [0, 100), an outcome out of
// range, a lay that is a free bet. The bettor never sees it: the market
// form (market_form.h) refuses such rows with the window's own messages.
void checkMarket(const Market& market);

// The outcomes that rows name. Names are equal when they are equal
// ignoring case and blanks; an empty name matches none (it is an outcome
// of its own). When allCovered is false, or when only one outcome is
// named, the other results count as one more outcome, "anything else",
// numbered last.
struct OutcomeNames {
    std::vector<int> outcomeOfRow;
    std::vector<std::string> names; // per outcome as first written; the last
                                    // is "anything else" when added
    bool anythingElse = false;
    int count() const { return static_cast<int>(names.size()); }
};
OutcomeNames nameOutcomes(const std::vector<std::string>& rowNames, bool allCovered);

// The market as plain multi-way rows, when it is one: a back bet on
// each outcome, each winning or losing whole, in the base currency, with
// no limit of its own, and no free bet whose stake is returned.
std::optional<std::vector<MarketRow>> asBackRows(const Market& market);

} // namespace calc
