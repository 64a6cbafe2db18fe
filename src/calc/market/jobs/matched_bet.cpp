/*
 * Carries a matched bet from typed fields to the texts shown for it, in three steps that run in
 * order. readMatchedBet checks the fields and fills a MatchedBet, solveMatchedBet builds a
 * two-outcome Market from it and finds the lay stake, and matchedBetShown formats the answer. The
 * solving step relies on the ranges the reading step enforces, such as prices above 1 and
 * commission below 100 %. Money stays in cents and exact fractions until it is formatted.
 */
#include "matched_bet.h"

#include "calc_error.h"
#include "field_text.h"
#include "lay_shift.h"
#include "market_form.h"
#include "odds.h"

namespace calc {

namespace {

// Odds above this are no price a bookmaker or an exchange offers, as the
// multi-way window refuses them.
const Exact kMostPrice(1'000'000);

// Writes price only on success and problem only on failure. field opens the messages about a bad
// value, while named completes "Type the ...", hence the two spellings of the same field.
bool readPrice(const std::string& text, const std::string& field, const std::string& named, Exact& price,
    std::string& problem)
{
    const RowOdds odds = readRowOdds(text, OddsFormat::Auto);
    if (!odds.error.empty()) {
        problem = field + ": " + odds.error + '.';
        return false;
    }
    if (!odds.reading.hasValue) {
        problem = "Type the " + named + '.';
        return false;
    }
    if (!(odds.price > 1)) {
        problem = field + " must be above 1.";
        return false;
    }
    if (odds.price > kMostPrice) {
        problem = field + " above 1000000 are not taken.";
        return false;
    }
    price = odds.price;
    return true;
}

} // namespace

bool readMatchedBet(OfferJob job, const MatchedBetTexts& texts, MatchedBet& bet, std::string& problem)
{
    // Cleared first, so nothing of an earlier bet remains. After a failure bet holds the fields
    // read up to that point and is not ready to solve.
    bet = MatchedBet();
    bet.job = job;
    if (job != OfferJob::QualifyingBet && job != OfferJob::FreeBetNotReturned && job != OfferJob::FreeBetReturned) {
        problem = "Not yet available";
        return false;
    }
    const bool free = job != OfferJob::QualifyingBet;
    const std::string stake = bareAmount(texts.backStake);
    if (stake.empty()) {
        problem = free ? "Type the free bet's amount." : "Type the back stake.";
        return false;
    }
    // Nine whole digits give the upper bound in the message, 999999999.99. Zero reads as a number,
    // so "0.00" is turned away by the test for a positive stake.
    const std::optional<int64_t> cents = centsOf(stake, 9);
    if (!cents || *cents <= 0) {
        problem = std::string(free ? "Free bet" : "Back stake") + ": type an amount from 0.01 to 999999999.99, with at most two decimals.";
        return false;
    }
    bet.backStakeCents = *cents;
    // The || stops at the first failure, so a bad lay price cannot overwrite the message about the
    // back price.
    if (!readPrice(texts.backOdds, "Back odds", "back odds", bet.backPrice, problem)
        || !readPrice(texts.layOdds, "Lay odds", "lay odds", bet.layPrice, problem))
        return false;
    if (const std::string comm = trimmedText(texts.layCommission); !comm.empty()) {
        try {
            // The number parseFloat returns is dropped; the call matters for the CalcError it may
            // throw, which is shown before exactDecimal reads the same text.
            parseFloat(comm);
            bet.layCommPercent = exactDecimal(comm);
        } catch (const CalcError& error) {
            problem = std::string("Lay commission: ") + error.what() + '.';
            return false;
        }
        // shiftLayBetweenBreakEvens divides by what a cent of lay stake wins after commission,
        // which would be 0 at 100 %.
        if (!(bet.layCommPercent >= 0 && bet.layCommPercent < 100)) {
            problem = "Lay commission must be from 0 to below 100 %, or the lay can win nothing.";
            return false;
        }
    }
    return readLayShiftText(texts.layShift, bet.layShift, problem);
}

std::vector<std::string> matchedBetOutcomeNames() { return {"Selection", "anything else"}; }

Market matchedBetMarket(const MatchedBet& bet)
{
    // Both bets name the same outcome on opposite sides. Their order in the Market must match
    // kBookmakerBet and kExchangeBet, which solveMatchedBet uses as indexes.
    Bet back;
    back.outcome = kSelectionWins;
    back.side = BetSide::Back;
    back.price = bet.backPrice;
    back.kind = bet.job == OfferJob::FreeBetNotReturned ? BetKind::FreeBet
        : bet.job == OfferJob::FreeBetReturned          ? BetKind::FreeBetStakeReturned
                                                        : BetKind::Money;
    back.kept = true;
    back.stakeCents = bet.backStakeCents;
    Bet lay;
    lay.outcome = kSelectionWins;
    lay.side = BetSide::Lay;
    lay.price = bet.layPrice;
    lay.commPercent = bet.layCommPercent;
    return Market(2, {back, lay});
}

MatchedBetAnswer solveMatchedBet(const MatchedBet& bet)
{
    MatchedBetAnswer answer;
    answer.market = matchedBetMarket(bet);
    // The equal-profit lay lies at or below the larger break-even stake,
    // so a form whose ends the window takes has a lay it takes too.
    const LayShift ends = shiftLayBetweenBreakEvens(answer.market, kExchangeBet, 0);
    if (Exact(ends.overlayCents) > kMostFormDollars * 100)
        throw CalcError("The lay stakes come to more than $1000000000: lower the stake or check the odds");
    // The even stake goes into the market before the shift, because the shift starts from the
    // stake it finds there. With an even stake of 5000 cents, an overlay end of 6000 and a shift
    // of 50, the lay becomes 5000 + 0.5 * 1000 = 5500.
    answer.evenLayCents = mostGuaranteedLayCents(answer.market, kExchangeBet);
    answer.market.bets[kExchangeBet].stakeCents = answer.evenLayCents;
    answer.shift = shiftLayBetweenBreakEvens(answer.market, kExchangeBet, bet.layShift);
    answer.market.bets[kExchangeBet].stakeCents = answer.shift.stakeCents;
    // The figures, the liability and the chance all read the market, so the shifted stake has to
    // be in place before them.
    answer.figures = evaluateBets(answer.market);
    answer.liabilityCents = liabilityCents(answer.market.bets[kExchangeBet]);
    answer.retentionPercent = retentionPercent(answer.figures.profits, bet.backStakeCents);
    // A lay price of 4 gives the selection 1/4 and the other outcome 3/4, in the order of
    // kSelectionWins and kSelectionLoses. Prices above 1 keep both between 0 and 1.
    const Exact wins = 1 / bet.layPrice;
    answer.value = profitChance(answer.market, {wins, 1 - wins});
    return answer;
}

MatchedBetShown matchedBetShown(const MatchedBet& bet, const MatchedBetAnswer& answer)
{
    MatchedBetShown shown;
    const std::vector<Exact>& profits = answer.figures.profits;
    shown.layStake = formatCents(answer.shift.stakeCents);
    shown.liability = formatExactMoney(answer.liabilityCents);
    shown.ifBookmakerWins = formatExactMoney(profits[kSelectionWins]);
    shown.ifExchangeWins = formatExactMoney(profits[kSelectionLoses]);
    // Judged on the rounded amount, so a loss that rounds to zero cents is not marked red.
    shown.bookmakerRed = roundToCents(profits[kSelectionWins] / 100) < 0;
    shown.exchangeRed = roundToCents(profits[kSelectionLoses] / 100) < 0;
    shown.retention = formatExactPercent(answer.retentionPercent);
    shown.shiftRange = "(-100 " + formatCents(answer.shift.underlayCents) + ", 100 " + formatCents(answer.shift.overlayCents)
        + ')';
    shown.expectedValue = formatExactMoney(answer.value.expectedCents) + ", standard deviation "
        + formatCents(answer.value.deviationCents);
    const std::vector<std::string> names = matchedBetOutcomeNames();
    for (size_t o = 0; o < names.size(); ++o)
        shown.outcomes.push_back(names[o] + ": " + formatExactMoney(profits[o]));
    // The worst of the two outcomes. Profits are in cents; roundToCents takes an amount in whole
    // money, hence the division by 100.
    const Exact least = roundToCents((profits[0] < profits[1] ? profits[0] : profits[1]) / 100);
    if (bet.job == OfferJob::QualifyingBet)
        shown.message = "Qualifying bet: " + formatExactMoney(least) + " at the worst, " + shown.retention + " of the stake.";
    else
        shown.message = "Retention " + shown.retention + ": " + formatExactMoney(least) + " of the "
            + formatCents(bet.backStakeCents) + " free bet at the worst.";
    // The even stake is repeated only when a shift has moved the lay away from it.
    if (bet.layShift != 0)
        shown.message += " Lay shift " + std::to_string(bet.layShift) + ": the lay stake is " + shown.layStake
            + " (the even split lays " + formatCents(answer.evenLayCents) + ").";
    return shown;
}

} // namespace calc
