#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bets.h"
#include "exact.h"
#include "lines.h"
#include "odds_formats.h"
#include "odds_text.h"
#include "whole_stakes.h"

namespace calc {

// The multi-way window's fields as texts: what the market form reads into
// a Market, or into the message that says what the bettor still has to
// type or mend. No widget here; the window copies its fields in and shows
// what comes out.
struct MarketRowTexts {
    std::string description; // the outcome's name where "on" is empty
    std::string on;          // an outcome's name, or a line ("home -0.25")
    std::string odds;
    std::string commission;  // percent
    std::string currency;    // empty: the base currency
    std::string rate;        // base units one unit of the row's currency is worth
    std::string step;        // empty: the window's step
    std::string maximum;     // empty: no limit
    std::string minimum;     // empty: no minimum
    std::string stake;       // as shown, with the row's currency sign or none
    bool lay = false;
    bool fixed = false;
    bool freeBet = false;      // stake not returned
    bool freeReturned = false; // stake returned with the winnings
    bool roundNearest = false; // winnings paid to the nearest cent

    bool kept() const { return fixed || freeBet || freeReturned; }
};

struct MarketFormTexts {
    std::vector<MarketRowTexts> rows;
    OddsFormat oddsFormat = OddsFormat::Auto;
    bool allOutcomes = false;  // the rows' outcomes are every result
    bool paidRounding = false; // figures as bookmakers pay
    std::string baseCurrency;
    std::vector<bool> coverTicks; // per outcome, as many as the window holds
    std::string investment;
    std::string step; // the window's whole-amount step
    std::string target;
    std::string layShift;
};

// The largest stake or investment the window takes, in dollars.
inline const Exact kMostFormDollars(1'000'000'000);

// A row's odds text read in the window's odds format: the reading its
// decimal label shows and the exact price, or what is wrong with the text.
struct RowOdds {
    OddsReading reading;
    Exact price; // when reading.hasValue
    std::string error;
};
RowOdds readRowOdds(std::string_view text, OddsFormat format);
// The price in every form and its lay odds, for the decimal label's hint;
// "Decimal odds" where the text gives no price above 1.
std::string priceHint(const RowOdds& odds);

// A lay shift as typed: a whole number from -100 to 100, empty or "-" for
// 0; false and the message otherwise.
bool readLayShiftText(std::string_view typed, int& shift, std::string& problem);

// The market the fields hold.
struct MarketReading {
    Market market;
    OutcomeNames outcomes;
    bool hasLay = false;
    bool lines = false; // some row is on a line: the outcomes are score classes
};

// What the window shows of a market's figures, as texts.
struct RowShown {
    std::string liability; // a lay's; empty for a back bet
    std::string ret;
    std::string profit; // the trade's profit where the row wins, in its money
    std::string percent; // of the money; empty when nothing is staked
    bool profitRed = false;
    bool percentRed = false;
};
struct FiguresShown {
    std::vector<RowShown> rows;
    std::vector<std::string> outcomeProfits; // money per outcome
    std::vector<bool> outcomeRed;
    std::string total;
    std::string guaranteed;
    std::string guaranteedPercent;
    // With free bets: the smaller profit as shown over what they stake
    // ("79.30%"); empty without.
    std::string retention;
    bool guaranteedRed = false;
    bool guaranteedPercentRed = false;
};

// An outcome's name as its label shows it: cut to fit, longer for the
// score classes of lines, "Row n" for a row with no name.
std::string outcomeTitle(const OutcomeNames& outcomes, int outcome, bool lines);

// Each read* says the first problem in problem (the window's message) and
// returns false when the fields do not read.
class MarketForm {
public:
    // odds: the rows' odds as readRowOdds reads their texts, where the
    // caller has them already; otherwise the form reads them when needed.
    explicit MarketForm(MarketFormTexts texts, std::vector<RowOdds> odds = {});

    const MarketFormTexts& texts() const { return texts_; }
    const RowOdds& odds(size_t row) const;

    // The outcomes the rows are on (the score classes where a row is on a
    // line); none where a line cannot be read: readMarket says which.
    OutcomeNames outcomeNames() const;
    // The rows' "on" texts where some row is on a line; empty otherwise.
    std::vector<std::string> lineTexts() const;

    // Kept bets always carry their stakes; with withStakes every row's.
    bool readMarket(MarketReading& reading, bool withStakes, std::string& problem) const;
    bool readInvestment(Exact& investmentCents, std::string& problem) const;
    // nullopt when the target field is empty.
    bool readTarget(std::optional<Exact>& targetCents, std::string& problem) const;
    bool readStepCents(int64_t& cents, std::string& problem) const;
    bool readLayShift(int& shift, std::string& problem) const;

    // Where the market has a lay: false when the money the stakes need
    // does not fit the investment.
    bool layMoneyFits(const Market& market, const Exact& money, std::string& problem) const;
    // The lay shift moved to the one lay row whose stake is open; a note
    // when the shift is set but cannot apply.
    std::string shiftLayStake(Market& market, int shift, int& applied) const;

    FiguresShown figuresShown(const MarketReading& reading, const MarketFigures& figures) const;
    // Where some classes of a market of lines pay more than the guaranteed
    // profit by more than the cents of rounding: which, and how much more.
    std::string middleText(const MarketReading& reading, const MarketFigures& figures) const;
    // "Rows 1 and 2 are on Home." where rows share an outcome.
    std::string sharedOutcomesText(const MarketReading& reading) const;
    // Where the rows cover every outcome, a lay on an outcome no other row
    // names is likely an outcome typed wrong (a bookmaker's name, say): a
    // note for each such row. The figures stand: it may be meant.
    std::vector<std::string> layOutcomeNotes(const MarketReading& reading) const;
    // A stake above nothing and below its row's minimum, which the
    // bookmaker would not take: a note for each.
    std::vector<std::string> minimumNotes(const Market& market) const;
    // The notes of a split: rows held at their maximum, the target's stakes.
    std::vector<std::string> splitNotes(const Market& market, const std::optional<Exact>& targetCents) const;

    // A whole stake as its field shows it: no cents where the step has none.
    std::string wholeStakeText(size_t row, int64_t cents, int64_t stepCents) const;
    // What whole stakes cost against the exact split of the same money;
    // empty where there is no such split (the kept bets need more).
    std::string roundingCostText(const Market& market, const WholeStakes& best) const;
    // One line of the list of whole splits, numbered from 1.
    std::string alternativeText(size_t number, const Market& market, const WholeStakes& split, int64_t stepCents) const;

    // Money of a row in its own currency, and of the trade in the base.
    std::string baseSign() const;
    std::string rowSign(size_t row) const;
    std::string baseMoney(const Exact& cents) const;
    std::string rowMoney(size_t row, const Exact& cents) const;

private:
    struct LineMarket {
        bool any = false;    // some row's "on" text looks like a line
        std::string problem; // the first row that cannot be read, when any
        ScoreClasses classes;
        OutcomeNames outcomes;
    };
    LineMarket readLineMarket() const;
    bool readRowLimits(size_t row, Bet& bet, std::string& problem) const;

    MarketFormTexts texts_;
    mutable std::vector<RowOdds> odds_; // read at the first need
};

} // namespace calc
