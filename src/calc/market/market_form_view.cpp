// What the window shows of a market it has read: the figures' texts, the
// notes of a split, middles, shared outcomes and the money a lay needs.
#include "market_form.h"

#include <algorithm>

#include "calc_error.h"
#include "field_text.h"
#include "lay_shift.h"
#include "market_split.h"
#include "payoffs.h"
#include "text_format.h"

namespace calc {

namespace {

// Rows are indexed from 0 in the code and numbered from 1 in the texts, so index 0 reads "1".
std::string rowNumber(size_t row) { return std::to_string(row + 1); }

} // namespace

// Compares the money a trade needs with the investment field, both in base cents. A false result
// leaves the reason in problem, whether readInvestment failed or the money is too much.
bool MarketForm::layMoneyFits(const Market& market, const Exact& money, std::string& problem) const
{
    Exact investmentCents;
    if (!readInvestment(investmentCents, problem))
        return false;
    // A split rounds each open stake to the cent, which may take its money
    // past the investment by half a cent times what a cent of it needs.
    Exact slack;
    // Kept stakes are not rounded by the split and free bets are left out, so neither adds slack.
    // An open lay whose liability takes 3 of money per unit of stake adds 1.5 cents.
    for (const Bet& bet : market.bets)
        if (!bet.kept && !bet.isFree())
            slack += moneyPerUnit(bet) / 2;
    if (money <= investmentCents + slack)
        return true;
    problem = "With the lay liabilities this trade needs " + baseMoney(money) + ", more than the investment of "
        + baseMoney(investmentCents) + ": raise the investment or lower the stakes.";
    return false;
}

// Moves the stake of the market's single open lay in place and returns the sentence that describes
// it. Figures worked out from the market before a shift no longer match its stakes. A shift of 0
// returns an empty text and changes nothing.
std::string MarketForm::shiftLayStake(Market& market, int shift, int& applied) const
{
    // Set before the early returns, so that the caller reads 0 on each path that leaves the stake
    // as it was.
    applied = 0;
    std::vector<size_t> openLays;
    for (size_t i = 0; i < market.bets.size(); ++i)
        if (market.bets[i].side == BetSide::Lay && !market.bets[i].kept)
            openLays.push_back(i);
    if (shift == 0 && openLays.size() == 1)
        return {};
    // With none or several open lays there is no single stake to move. The user is told so only
    // when a shift was asked for.
    if (openLays.size() != 1) {
        if (shift == 0)
            return {};
        return "The lay shift moves the stake of one lay row that is not fixed; this market has "
            + (openLays.empty() ? std::string("none") : std::to_string(openLays.size()))
            + ", so the shift is not applied.";
    }
    const size_t index = openLays.front();
    // The result carries the new stake and both ends of the range; the ends are used only in the
    // text, and the stake alone goes back into the market.
    const LayShift moved = shiftLayBetweenBreakEvens(market, index, shift);
    market.bets[index].stakeCents = moved.stakeCents;
    applied = shift;
    return "Lay shift " + std::to_string(shift) + ": row " + rowNumber(index) + "'s lay stake is "
        + rowMoney(index, Exact(moved.stakeCents)) + ", between " + rowMoney(index, Exact(moved.underlayCents))
        + " (underlay, -100) and " + rowMoney(index, Exact(moved.overlayCents)) + " (overlay, 100).";
}

// Turns exact figures into texts and red flags. The figures must belong to the same market as the
// reading, because profits are indexed by the outcome of each bet and by the position of its
// settlements.
FiguresShown MarketForm::figuresShown(const MarketReading& reading, const MarketFigures& figures) const
{
    FiguresShown shown;
    // Nothing staked (free bets only): the percentages have no base.
    const bool hasBase = figures.money > 0;
    // Profit and money are both base cents, so 250 on 10000 gives 2.5 percent. Without a base the
    // text stays empty, which also avoids a division by zero.
    auto percentOfMoney = [&](const Exact& profit) {
        return hasBase ? formatExactPercent(profit * 100 / figures.money) : std::string();
    };
    const Market& market = reading.market;
    for (size_t i = 0; i < market.bets.size(); ++i) {
        const Bet& bet = market.bets[i];
        Exact profit = figures.profits[static_cast<size_t>(bet.outcome)];
        // A line wins alike over several classes: the least of them.
        for (size_t o = 0; o < bet.settlements.size(); ++o)
            if (bet.settlements[o].won == bet.settlementIn(bet.outcome).won && figures.profits[o] < profit)
                profit = figures.profits[o];
        RowShown row;
        if (bet.side == BetSide::Lay)
            row.liability = rowMoney(i, liabilityCents(bet));
        row.ret = rowMoney(i, returnIfWonCents(bet, market.paidRounding));
        // The trade's profit, in the row's own money.
        row.profit = rowMoney(i, profit / bet.rate);
        // The sign comes from the exact profit, not from the formatted text.
        row.profitRed = profit < 0;
        row.percent = percentOfMoney(profit);
        row.percentRed = hasBase && profit < 0;
        shown.rows.push_back(std::move(row));
    }
    // Both lists get one entry per outcome in the same order, so an index means the same outcome
    // in each.
    for (const Exact& profit : figures.profits) {
        shown.outcomeProfits.push_back(baseMoney(profit));
        shown.outcomeRed.push_back(profit < 0);
    }
    shown.total = baseMoney(figures.money);
    shown.guaranteed = baseMoney(figures.guaranteed);
    shown.guaranteedRed = figures.guaranteed < 0;
    shown.guaranteedPercent = percentOfMoney(figures.guaranteed);
    shown.guaranteedPercentRed = hasBase && figures.guaranteed < 0;
    Exact freeCents;
    // Free stakes are added up at face value in base cents, kept ones included, so that rows in
    // different currencies can be summed.
    for (const Bet& bet : market.bets)
        if (bet.isFree())
            freeCents += Exact(bet.stakeCents) * bet.rate;
    if (freeCents > 0 && !figures.profits.empty()) {
        // As shown: each profit to the cent first.
        Exact least;
        for (size_t o = 0; o < figures.profits.size(); ++o) {
            // roundToCents takes whole money units and returns cents, hence the division by 100:
            // 1234.6 cents go in as 12.346 and come out as 1235.
            const Exact cents(roundToCents(figures.profits[o] / 100));
            if (o == 0 || cents < least)
                least = cents;
        }
        // A least profit of 7000 cents from free stakes of 10000 gives a retention of 70 percent.
        shown.retention = formatExactPercent(least * 100 / freeCents);
    }
    return shown;
}

// Names the classes of a lines market that pay more than the guaranteed profit by more than
// rounding can explain. The text is empty when there are none.
std::string MarketForm::middleText(const MarketReading& reading, const MarketFigures& figures) const
{
    if (!reading.lines || figures.profits.empty())
        return {};
    const auto lowest = static_cast<int>(std::min_element(figures.profits.begin(), figures.profits.end()) - figures.profits.begin());
    std::vector<std::string> pays;
    size_t most = 0;
    for (size_t o = 0; o < figures.profits.size(); ++o) {
        // Stakes rounded to the cent part classes the split made equal by
        // up to half a cent of each stake's result in both.
        Exact rounding;
        // The allowance is worked out per class against the lowest one. A stake that nets 0.9 per
        // unit here and loses 1 there adds 0.95 cents. When the user set all stakes it is zero,
        // and any profit above the guaranteed counts.
        for (const Bet& bet : reading.market.bets)
            if (!bet.setByUser())
                rounding += (abs(netPerUnitIn(bet, static_cast<int>(o))) + abs(netPerUnitIn(bet, lowest))) / 2;
        const Exact more = figures.profits[o] - figures.guaranteed;
        if (more > rounding) {
            pays.push_back(reading.outcomes.names[o] + " pays " + baseMoney(more) + " more");
            // The first class that pays more must replace the initial 0, which may be a class that
            // does not. On a tie the earlier class stays.
            if (pays.size() == 1 || figures.profits[o] > figures.profits[most])
                most = o;
        }
    }
    if (pays.empty())
        return {};
    const std::string guaranteed = baseMoney(figures.guaranteed);
    // More than a few would not fit the line: the panel shows them all.
    if (pays.size() > 3)
        return "A middle: beyond the guaranteed " + guaranteed + ", " + std::to_string(pays.size()) + " classes pay more, "
            + reading.outcomes.names[most] + " the most, " + baseMoney(figures.profits[most] - figures.guaranteed)
            + " more.";
    // The last entry is split off to be joined with "and": three give "A, B and C", one stands
    // alone.
    const std::string last = pays.back();
    pays.pop_back();
    const std::string list = pays.empty() ? last : joinedText(pays, ", ") + " and " + last;
    return "A middle: beyond the guaranteed " + guaranteed + ", " + list + '.';
}

// Collects the rows of each outcome and reports those with two or more, for example "Rows 1 and 3
// are on X; rows 2, 4 and 5 are on Y."
std::string MarketForm::sharedOutcomesText(const MarketReading& reading) const
{
    if (reading.lines)
        return {}; // the rows are on lines, not on outcomes
    std::vector<std::string> groups;
    for (int outcome = 0; outcome < reading.outcomes.count(); ++outcome) {
        std::vector<std::string> rows;
        for (size_t i = 0; i < reading.outcomes.outcomeOfRow.size(); ++i)
            if (reading.outcomes.outcomeOfRow[i] == outcome)
                rows.push_back(rowNumber(i));
        if (rows.size() < 2)
            continue;
        const std::string last = rows.back();
        rows.pop_back();
        const std::string name = shortenedText(simplifiedText(reading.outcomes.names[static_cast<size_t>(outcome)]), 30);
        groups.push_back("rows " + joinedText(rows, ", ") + " and " + last + " are on " + name);
    }
    if (groups.empty())
        return {};
    std::string text = joinedText(groups, "; ") + '.';
    // Each group begins with "rows" and there is at least one group here, so the first character
    // is that "r".
    text[0] = 'R';
    return text;
}

// Asks about lay rows that stand alone on their outcome, and only when the allOutcomes setting is
// on and the rows are not on lines.
std::vector<std::string> MarketForm::layOutcomeNotes(const MarketReading& reading) const
{
    std::vector<std::string> notes;
    if (reading.lines || !texts_.allOutcomes)
        return notes;
    const std::vector<int>& outcomeOf = reading.outcomes.outcomeOfRow;
    for (size_t i = 0; i < reading.market.bets.size() && i < outcomeOf.size(); ++i) {
        if (reading.market.bets[i].side != BetSide::Lay)
            continue;
        // The count includes the row itself, so 1 means no company. Any other row on the outcome,
        // back or lay, suppresses the note.
        const bool alone = std::count(outcomeOf.begin(), outcomeOf.end(), outcomeOf[i]) == 1;
        if (!alone)
            continue;
        const std::string name = shortenedText(simplifiedText(reading.outcomes.names[static_cast<size_t>(outcomeOf[i])]), 30);
        notes.push_back("Row " + rowNumber(i) + " lays \"" + name + "\", an outcome no other row backs; is the outcome right?");
    }
    return notes;
}

std::vector<std::string> MarketForm::minimumNotes(const Market& market) const
{
    std::vector<std::string> notes;
    for (size_t i = 0; i < market.bets.size() && i < texts_.rows.size(); ++i) {
        const std::optional<int64_t> least = centsOf(bareAmount(texts_.rows[i].minimum), 9);
        const int64_t stake = market.bets[i].stakeCents;
        // A minimum that does not read as an amount gives no note, nor does a stake of 0. With a
        // minimum of 500 cents, 499 is noted and 500 is not.
        if (least && stake > 0 && stake < *least)
            notes.push_back("Row " + rowNumber(i) + "'s stake of " + rowMoney(i, Exact(stake)) + " is below its minimum of "
                + rowMoney(i, Exact(*least)) + '.');
    }
    return notes;
}

std::string outcomeTitle(const OutcomeNames& outcomes, int outcome, bool lines)
{
    std::string name = simplifiedText(outcomes.names[static_cast<size_t>(outcome)]);
    if (name.empty()) {
        // A row with neither name is an outcome of its own.
        const auto row = std::find(outcomes.outcomeOfRow.begin(), outcomes.outcomeOfRow.end(), outcome);
        name = "Row " + std::to_string(row - outcomes.outcomeOfRow.begin() + 1);
    }
    // The classes' plain names are worth their length.
    return shortenedText(std::move(name), lines ? 60 : 24);
}

std::vector<std::string> MarketForm::splitNotes(const Market& market, const std::optional<Exact>& targetCents) const
{
    std::vector<std::string> notes;
    for (size_t i = 0; i < market.bets.size(); ++i) {
        const Bet& bet = market.bets[i];
        // A negative maximum means no limit, while 0 is a real one and is noted. Kept stakes are
        // skipped, as the split did not choose them.
        if (!bet.kept && bet.maxCents >= 0 && bet.stakeCents >= bet.maxCents)
            notes.push_back("Row " + rowNumber(i) + " is held at its maximum of " + rowMoney(i, Exact(bet.maxCents)) + '.');
    }
    if (targetCents)
        notes.push_back("The least stakes in cents that guarantee the target of " + baseMoney(*targetCents)
            + "; the investment is not used while the target holds an amount.");
    return notes;
}

std::string MarketForm::wholeStakeText(size_t row, int64_t cents, int64_t stepCents) const
{
    std::string money = rowMoney(row, Exact(cents));
    // Cents are dropped only when the step is in whole units: with a step of 500 a text ending in
    // "120.00" ends in "120", with a step of 50 it stays.
    if (stepCents % 100 == 0 && money.ends_with(".00"))
        money.resize(money.size() - 3);
    return money;
}

std::string MarketForm::roundingCostText(const Market& market, const WholeStakes& best) const
{
    // The exact split of the same money, unrounded: what whole stakes cost.
    Exact exact;
    try {
        // This throws when the kept stakes alone exceed the money or no stakes solve the market;
        // the note is then left out instead of failing the whole view.
        exact = exactSplitLevel(market, best.money);
    } catch (const CalcError&) {
        return {}; // no exact split of that money: nothing to measure
    }
    // The word carries the sign and the amount is shown without it. An exact level of 350 against
    // 320 reads as a cost of 30 cents, or 0.3 percent of 10000.
    const Exact cost = exact - best.level;
    const bool hasBase = best.money > 0;
    std::string text = "The exact split of " + baseMoney(best.money) + " guarantees " + baseMoney(exact);
    if (hasBase)
        text += " (" + formatExactPercent(exact * 100 / best.money) + ')';
    text += std::string("; these whole stakes ") + (cost >= 0 ? "cost " : "gain ") + baseMoney(abs(cost));
    if (hasBase)
        text += " (" + formatExactPercent(abs(cost) * 100 / best.money) + ')';
    return text + '.';
}

std::string MarketForm::alternativeText(size_t number, const Market& market, const WholeStakes& split, int64_t stepCents) const
{
    std::vector<std::string> stakes;
    // Position i in the split must be row i of the market, since the row decides how its stake is
    // written.
    for (size_t i = 0; i < split.stakes.size(); ++i)
        stakes.push_back(wholeStakeText(i, split.stakes[i], stepCents));
    // With covers the list ranks the profit where no covered outcome happens.
    return std::to_string(number) + ". " + (market.covered.empty() ? "" : "at least ") + baseMoney(split.level) + " on "
        + baseMoney(split.money) + ": " + joinedText(stakes, ", ");
}

} // namespace calc
