#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bets.h"
#include "market_split.h"
#include "market_value.h"
#include "offer_jobs.h"

namespace calc {

// A matched bet: a back bet at the bookmaker (the qualifying bet, or a
// free bet with its stake returned or not) laid at an exchange on the
// same selection. A preset: the fields make a Market of two outcomes, the
// selection winning (the bookmaker bet wins) or not (the exchange bet
// wins), and the engine answers it.

inline constexpr int kSelectionWins = 0;
inline constexpr int kSelectionLoses = 1;
inline constexpr size_t kBookmakerBet = 0;
inline constexpr size_t kExchangeBet = 1;

// The form's fields as typed.
struct MatchedBetTexts {
    std::string backStake;
    std::string backOdds;
    std::string layOdds;
    std::string layCommission; // percent; empty is 0
    std::string layShift;      // -100 to 100; empty is 0
};

struct MatchedBet {
    OfferJob job = OfferJob::QualifyingBet;
    int64_t backStakeCents = 0;
    Exact backPrice;
    Exact layPrice;
    Exact layCommPercent;
    int layShift = 0;
};

// The first problem in problem (the window's message) and false when the
// fields do not read, or the job is not a matched bet.
bool readMatchedBet(OfferJob job, const MatchedBetTexts& texts, MatchedBet& bet, std::string& problem);

// The market behind the job: the bookmaker bet kept at its stake, the
// lay open (stake 0). Outcome names as the multi-way window names them.
Market matchedBetMarket(const MatchedBet& bet);
std::vector<std::string> matchedBetOutcomeNames();

struct MatchedBetAnswer {
    Market market;          // the lay at its stake, shifted
    int64_t evenLayCents = 0; // the equal-profit split's lay stake
    LayShift shift;         // the lay stake and the two ends
    MarketFigures figures;
    Exact liabilityCents;
    Exact retentionPercent; // of the free bet, or the qualifying loss of the stake
    ProfitChance value;     // at P(selection wins) = 1 / lay price
};
MatchedBetAnswer solveMatchedBet(const MatchedBet& bet);

// What the Offers window shows of an answer.
struct MatchedBetShown {
    std::string layStake;
    std::string liability;
    std::string ifBookmakerWins;
    std::string ifExchangeWins;
    bool bookmakerRed = false;
    bool exchangeRed = false;
    std::string retention;
    std::string shiftRange;    // the two ends
    std::string expectedValue; // mean and standard deviation
    std::vector<std::string> outcomes; // "name: profit"
    std::string message;
};
MatchedBetShown matchedBetShown(const MatchedBet& bet, const MatchedBetAnswer& answer);

} // namespace calc
