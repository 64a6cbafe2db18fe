/*
 * Turns the window's texts into a Market with exact amounts, or into a message about the first
 * problem met. readMarket settles the outcomes first, from score classes where some row is on a
 * line and from names otherwise, then builds one Bet per row in row order and adds the cover ticks
 * last. The other read functions each take a single field of the window. Rows' odds are read once
 * and kept in odds_, which the const methods share. Out parameters count only when a read returns
 * true, since a failure can leave them partly filled.
 */
#include "market_form.h"

#include <algorithm>

#include "calc_error.h"
#include "field_text.h"
#include "odds.h"
#include "payoffs.h"

namespace calc {

namespace {

std::string rowNumber(size_t row) { return std::to_string(row + 1); }

// An amount the field holds exactly; the text is one parseFloat reads.
Exact exactAmount(const std::string& text)
{
    // Called for its throw alone: the double is dropped and the digits are read again exactly, so
    // 0.1 stays one tenth.
    parseFloat(text);
    return exactDecimal(text);
}

// An "on" text that makes the market one of lines. A bare match result
// ("home", "draw") names an outcome as it always has, and settles alike.
bool makesLineMarket(const std::string& on)
{
    if (!looksLikeLine(on))
        return false;
    try {
        return readLine(on).kind != Line::Kind::Result;
    } catch (const CalcError&) {
        return true; // meant as a line: the message says what is wrong
    }
}

// The outcome a row names: its "on" text, else its description.
std::string outcomeNameOf(const MarketRowTexts& row)
{
    // Blanks alone count as empty, but the text chosen is handed on untrimmed.
    return trimmedText(row.on).empty() ? row.description : row.on;
}

} // namespace

// A CalcError ends up in out.error instead of leaving the function. A blank text in a fixed format
// is no error: it gives no value, and readMarket then asks for the odds.
RowOdds readRowOdds(std::string_view text, OddsFormat format)
{
    RowOdds out;
    // The cast matters where char is signed: a UTF-8 byte above 0x7F would be negative there and
    // pass for a control character.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    try {
        if (control) {
            out.error = "the text holds control characters, which no price has";
        } else if (format == OddsFormat::Auto) {
            out.reading = readOddsText(text);
            if (out.reading.hasValue)
                out.price = exactOddsPrice(text);
        } else if (const std::string trimmed = trimmedText(text); !trimmed.empty()) {
            // The call that can refuse the text comes before hasValue is set.
            out.price = readPriceAs(trimmed, format);
            out.reading.hasValue = true;
            out.reading.decimalText = formatExactFixed(out.price, 4);
            out.reading.americanText = priceText(out.price, OddsFormat::American);
            out.reading.fractionalText = priceText(out.price, OddsFormat::Fractional);
        }
    } catch (const CalcError& error) {
        out.error = error.what();
        // The throw may come after part of the reading is filled, so it is emptied: an error and a
        // value never stand together. The price may stay behind, and counts only with hasValue.
        out.reading = OddsReading();
    }
    return out;
}

std::string priceHint(const RowOdds& odds)
{
    // Also keeps the division below away from a price of 1, where d - 1 is zero.
    if (!odds.reading.hasValue || !(odds.price > 1))
        return "Decimal odds";
    // The forms of the price itself, not of its label.
    const Exact& d = odds.price;
    // The lay price of the opposite side: 4 gives 4/3, shown as 1.3333, and 1.25 gives 5.
    const Exact lay = d / (d - 1);
    const std::string american
        = odds.reading.americanText.empty() ? priceText(d, OddsFormat::American) : odds.reading.americanText;
    const std::string fractional
        = odds.reading.fractionalText.empty() ? priceText(d, OddsFormat::Fractional) : odds.reading.fractionalText;
    return "USA " + american + ", British " + fractional + ", Lay=" + formatExactFixed(lay, 4) + ", Hong Kong "
        + priceText(d, OddsFormat::HongKong) + ", Malay " + priceText(d, OddsFormat::Malay) + ", Indonesian "
        + priceText(d, OddsFormat::Indonesian) + ", Probability " + priceText(d, OddsFormat::Probability);
}

MarketForm::MarketForm(MarketFormTexts texts, std::vector<RowOdds> odds) : texts_(std::move(texts)), odds_(std::move(odds))
{
    // Odds handed in are used only when there is one for each row; otherwise they are dropped and
    // odds() reads the texts. Whether they were read in the same format is not checked, so that is
    // up to the caller.
    if (odds_.size() != texts_.rows.size())
        odds_.clear();
}

const RowOdds& MarketForm::odds(size_t row) const
{
    // The first call reads every row, not just the one asked for. After that odds_ no longer
    // changes, so the reference lasts as long as the form. The row must be below the number of
    // rows.
    if (odds_.empty())
        for (const MarketRowTexts& r : texts_.rows)
            odds_.push_back(readRowOdds(r.odds, texts_.oddsFormat));
    return odds_[row];
}

// Has three results: any false for a market of plain names, any with a problem and no outcomes, or
// any with classes and outcomes filled.
MarketForm::LineMarket MarketForm::readLineMarket() const
{
    LineMarket market;
    // The kind of market is settled before any row is judged, as a later row can decide it: with
    // "home", an empty text and "over 2.5", row 3 makes it a market of lines, and row 2 is then
    // the problem.
    for (size_t i = 0; i < texts_.rows.size() && !market.any; ++i)
        market.any = makesLineMarket(texts_.rows[i].on);
    if (!market.any)
        return market;
    std::vector<Line> lines;
    for (size_t i = 0; i < texts_.rows.size(); ++i) {
        const std::string on = trimmedText(texts_.rows[i].on);
        const std::string n = rowNumber(i);
        if (on.empty()) {
            market.problem = "Row " + n
                + " is on no line: in a market with lines every row needs its outcome, such as home -0.25, over 2.5 "
                  "or X2.";
            return market;
        }
        try {
            // One line per row, in row order, which lets readMarket take settlements[i] for row i.
            lines.push_back(readLine(on));
        } catch (const CalcError& error) {
            market.problem = "Row " + n + " outcome: " + error.what() + '.';
            return market;
        }
    }
    market.classes = classifyScores(lines);
    market.outcomes.names = market.classes.names;
    // A row stands for the first class where it wins the most: where its
    // profit is shown and where checkMarket finds its outcome.
    for (const std::vector<Settlement>& settles : market.classes.settlements) {
        size_t best = 0;
        // The strict comparison keeps the first of equals: wins of 0, 0.5, 1 and 1 give class 2. A
        // row that wins nowhere stays on class 0.
        for (size_t o = 1; o < settles.size(); ++o)
            if (settles[o].won > settles[best].won)
                best = o;
        market.outcomes.outcomeOfRow.push_back(static_cast<int>(best));
    }
    return market;
}

OutcomeNames MarketForm::outcomeNames() const
{
    if (LineMarket lines = readLineMarket(); lines.any)
        return lines.outcomes;
    // One name per row, blank ones too, so that outcomeOfRow can be indexed by row.
    std::vector<std::string> names;
    for (const MarketRowTexts& row : texts_.rows)
        names.push_back(outcomeNameOf(row));
    return nameOutcomes(names, texts_.allOutcomes);
}

std::vector<std::string> MarketForm::lineTexts() const
{
    std::vector<std::string> texts;
    for (const MarketRowTexts& row : texts_.rows)
        texts.push_back(row.on);
    // The list is whole or empty: one line among the rows brings back all the texts, as typed, so
    // an index is still a row.
    const bool any = std::any_of(texts.begin(), texts.end(), makesLineMarket);
    return any ? texts : std::vector<std::string>();
}

bool MarketForm::readMarket(MarketReading& reading, bool withStakes, std::string& problem) const
{
    // Emptied first, so a reading used before brings no old bets or cover along.
    reading = MarketReading();
    const LineMarket lines = readLineMarket();
    if (!lines.problem.empty()) {
        problem = lines.problem;
        return false;
    }
    reading.lines = lines.any;
    reading.outcomes = lines.any ? lines.outcomes : outcomeNames();
    reading.market.outcomeCount = reading.outcomes.count();
    for (size_t i = 0; i < texts_.rows.size(); ++i) {
        const MarketRowTexts& row = texts_.rows[i];
        const RowOdds& odds = this->odds(i);
        const std::string n = rowNumber(i);
        // Must come before the test for a missing value: odds that failed to read have no value
        // either, and would be reported as not typed.
        if (!odds.error.empty()) {
            problem = "Row " + n + " odds: " + odds.error + '.';
            return false;
        }
        if (!odds.reading.hasValue) {
            problem = "Type the odds of row " + n + '.';
            return false;
        }
        Bet bet;
        // In a market of lines this is only the class that stands for the row; the settlements
        // carry its result in every class. Elsewhere they stay empty.
        bet.outcome = reading.outcomes.outcomeOfRow[i];
        if (reading.lines)
            bet.settlements = lines.classes.settlements[i];
        bet.side = row.lay ? BetSide::Lay : BetSide::Back;
        const bool lay = bet.side == BetSide::Lay;
        // The price the bookmaker pays; the row shows its label.
        bet.price = odds.price;
        // An exchange gives no free bets: a lay's free ticks do not count.
        bet.kind = lay ? BetKind::Money
            : row.freeBet ? BetKind::FreeBet
            : row.freeReturned ? BetKind::FreeBetStakeReturned
                               : BetKind::Money;
        // A free bet is kept even without the fixed tick, so its amount is asked for below
        // whatever withStakes says.
        bet.kept = row.fixed || bet.isFree();
        const std::string comm = trimmedText(row.commission);
        if (!comm.empty()) {
            try {
                bet.commPercent = exactAmount(comm);
            } catch (const CalcError& error) {
                problem = "Row " + n + " commission: " + error.what() + '.';
                return false;
            }
            if (!(bet.commPercent >= 0 && bet.commPercent < 100)) {
                problem = lay ? "Row " + n + " is a lay: its commission must be from 0 to below 100 %, or it can win nothing."
                              : "Row " + n + " commission must be from 0 to below 100 %.";
                return false;
            }
        }
        if (bet.price > 1'000'000) {
            problem = "Row " + n + ": odds above 1000000 are not taken.";
            return false;
        }
        if (lay && !(bet.price > 1)) {
            problem = "Row " + n + " is a lay: its price must be above 1.";
            return false;
        }
        // Needs the price, kind and commission set above. The bound is 1 where a free bet's stake
        // is returned and 0 for other back bets, which brings both to the one rule the message
        // gives.
        if (!lay && !(netIfWinsPerUnit(bet) > (bet.kind == BetKind::FreeBetStakeReturned ? 1 : 0))) {
            problem = "Row " + n + ": the odds after commission must be above 1.";
            return false;
        }
        const std::string stake = bareAmount(row.stake);
        // The stake of an open row is ignored unless withStakes asks for it, so leftover text in
        // its field does no harm to the reading.
        if (bet.kept || withStakes) {
            if (stake.empty()) {
                problem = bet.isFree() ? "Row " + n + " is a free bet: type its amount."
                    : bet.kept         ? "Row " + n + " is fixed: type its stake."
                                       : "Type the stake of row " + n + '.';
                return false;
            }
            Exact amount;
            try {
                amount = exactAmount(stake);
            } catch (const CalcError& error) {
                problem = "Row " + n + " stake: " + error.what() + '.';
                return false;
            }
            if (!(amount >= 0 && amount <= kMostFormDollars)) {
                // rowMoney takes cents, hence the 100; the cut below counts on a text that ends in
                // a point and two digits.
                std::string most = rowMoney(i, kMostFormDollars * 100);
                most.resize(most.size() - 3); // whole dollars
                problem = "Row " + n + " stake must be an amount from 0 to " + most + '.';
                return false;
            }
            // What the bettor places: whole cents.
            bet.stakeCents = roundToCents(amount);
        }
        // Has to run before the push below, which copies the bet with its rate, step and limits.
        if (!readRowLimits(i, bet, problem))
            return false;
        if (lay)
            reading.hasLay = true;
        reading.market.bets.push_back(bet);
    }
    std::vector<bool> covered(static_cast<size_t>(reading.market.outcomeCount), false);
    bool anyCovered = false;
    // The window may hold more ticks than there are outcomes: with three outcomes and five ticks
    // the last two are ignored. The assignment stands left of the || so that it runs for each
    // outcome; the other way round, copying would stop after the first tick found.
    for (size_t k = 0; k < covered.size() && k < texts_.coverTicks.size(); ++k)
        anyCovered = (covered[k] = texts_.coverTicks[k]) || anyCovered;
    // With no tick the market's own list stays empty, the same state backRowsCovered makes with
    // clear().
    if (anyCovered)
        reading.market.covered = std::move(covered);
    reading.market.paidRounding = texts_.paidRounding;
    return true;
}

bool MarketForm::readRowLimits(size_t index, Bet& bet, std::string& problem) const
{
    const MarketRowTexts& row = texts_.rows[index];
    const std::string n = rowNumber(index);
    const std::string code = trimmedText(row.currency);
    const std::string base = trimmedText(texts_.baseCurrency);
    if (!code.empty() && !isCurrencyCode(code)) {
        problem = "Row " + n + " currency: type a three-letter code such as EUR, or leave it empty for the base currency.";
        return false;
    }
    const std::string rateText = bareAmount(row.rate);
    const bool foreign = !code.empty() && !sameCurrency(code, base);
    if (!rateText.empty()) {
        try {
            bet.rate = exactAmount(rateText);
        } catch (const CalcError& error) {
            problem = "Row " + n + " rate: " + error.what() + '.';
            return false;
        }
        // The rate is base units for one unit of the row's currency: at 1.1, a stake of 100 counts
        // as 110 in the base.
        if (!(bet.rate > 0 && bet.rate <= 1'000'000)) {
            problem = "Row " + n + " rate must be above 0 and at most 1000000.";
            return false;
        }
        // A row in the base currency may spell out a rate of 1, but any other would value the same
        // money in two ways.
        if (!foreign && bet.rate != 1) {
            problem = "Row " + n + " is in the base currency, whose rate is 1: clear its rate or type its currency.";
            return false;
        }
    } else if (foreign) {
        // A foreign row has no rate to fall back on; going on would leave the bet at its default.
        problem = "Row " + n + " is in " + upperText(code) + ": type its rate, how many "
            + (base.empty() ? std::string("base units") : upperText(base)) + " one " + upperText(code) + " is worth.";
        return false;
    }
    if (const std::string step = bareAmount(row.step); !step.empty()) {
        // The 7 goes with the seven whole digits of 9999999.99 in the message, as the 9 does for
        // the limits below; change them together.
        const std::optional<int64_t> cents = centsOf(step, 7);
        // Zero is refused because a stepCents of 0 already means that the row has no step of its
        // own.
        if (!cents || *cents <= 0) {
            problem = "Row " + n
                + " step: type an amount from 0.01 to 9999999.99, with at most two decimals, or leave it empty for the "
                  "window's step.";
            return false;
        }
        bet.stepCents = *cents;
    }
    if (const std::string most = bareAmount(row.maximum); !most.empty()) {
        const std::optional<int64_t> cents = centsOf(most, 9);
        // Unlike a step, a maximum of 0 is taken, and is not the same as an empty field.
        if (!cents) {
            problem = "Row " + n
                + " maximum: type an amount from 0 to 999999999.99, with at most two decimals, or leave it empty for no "
                  "limit.";
            return false;
        }
        bet.maxCents = *cents;
    }
    if (const std::string least = bareAmount(row.minimum); !least.empty()) {
        const std::optional<int64_t> cents = centsOf(least, 9);
        if (!cents) {
            problem = "Row " + n
                + " minimum: type an amount from 0 to 999999999.99, with at most two decimals, or leave it empty for no "
                  "minimum.";
            return false;
        }
        // The maximum must be read before this; a negative maxCents stands for no limit. A minimum
        // of 50 against a maximum of 20 fails as 5000 > 2000, while equal amounts pass.
        if (bet.maxCents >= 0 && *cents > bet.maxCents) {
            problem = "Row " + n + " minimum is above its maximum: no stake is both.";
            return false;
        }
    }
    bet.roundNearest = row.roundNearest;
    return true;
}

bool MarketForm::readInvestment(Exact& investmentCents, std::string& problem) const
{
    const std::string text = bareAmount(texts_.investment);
    if (text.empty()) {
        problem = "Type the investment.";
        return false;
    }
    double investment = 0;
    try {
        // The double serves only to refuse bad text and negative amounts; the upper limit and the
        // result use the exact value.
        investment = parseFloat(text);
    } catch (const CalcError& error) {
        problem = std::string("Investment: ") + error.what() + '.';
        return false;
    }
    if (!(investment >= 0 && exactDecimal(text) <= kMostFormDollars)) {
        problem = "The investment must be an amount from 0 to $1000000000.";
        return false;
    }
    // Not rounded to whole cents, unlike a row's stake: 10.005 becomes 1000.5 cents.
    investmentCents = exactDecimal(text) * 100;
    return true;
}

bool MarketForm::readTarget(std::optional<Exact>& targetCents, std::string& problem) const
{
    // Cleared first, so that an empty field, which is a success, leaves no earlier target
    // standing.
    targetCents.reset();
    const std::string text = bareAmount(texts_.target);
    if (text.empty())
        return true;
    const std::optional<int64_t> cents = centsOf(text, 9);
    if (!cents || *cents <= 0) {
        problem = "Target profit: type an amount from 0.01 to 999999999.99, with at most two decimals, or leave it empty to "
                  "split the investment.";
        return false;
    }
    targetCents = Exact(*cents);
    return true;
}

bool MarketForm::readStepCents(int64_t& cents, std::string& problem) const
{
    // Unreadable text and a typed zero both become 0 and share one message. There is no way out
    // for an empty field here, as there is for a row's own step.
    cents = centsOf(bareAmount(texts_.step), 7).value_or(0);
    if (cents <= 0) {
        problem = "Step: type an amount from 0.01 to 9999999.99, with at most two decimals, such as 1, 5 or 10.";
        return false;
    }
    return true;
}

bool MarketForm::readLayShift(int& shift, std::string& problem) const
{
    return readLayShiftText(texts_.layShift, shift, problem);
}

bool readLayShiftText(std::string_view typed, int& shift, std::string& problem)
{
    const std::string text = trimmedText(typed);
    shift = 0;
    bool ok = true;
    // A lone "-" passes as 0, while a lone "+" goes on to the test below and fails for want of
    // digits.
    if (!text.empty() && text != "-") {
        // A whole number, one sign at most; beyond nine digits it is out
        // of range all the same.
        const bool sign = text[0] == '-' || text[0] == '+';
        std::string digits = text.substr(sign ? 1 : 0);
        // Checked before the zeros are stripped, as "000" would otherwise look like a text without
        // digits.
        ok = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        // For zeros alone the search finds nothing and the min erases the whole text, which then
        // counts as 0; "007" becomes "7".
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        // Nine digits fit an int, so stoi cannot overflow; a longer number is refused without
        // being converted.
        if (ok && digits.size() <= 9) {
            const int magnitude = digits.empty() ? 0 : std::stoi(digits);
            shift = text[0] == '-' ? -magnitude : magnitude;
        } else {
            ok = false;
        }
    }
    // Checked after shift is written: "250" returns false with 250 still in it.
    if (!ok || shift < -100 || shift > 100) {
        problem = "Lay shift: type a whole number from -100 to 100.";
        return false;
    }
    return true;
}

std::string MarketForm::baseSign() const { return currencySign(texts_.baseCurrency); }

std::string MarketForm::rowSign(size_t row) const
{
    return rowCurrencySign(texts_.rows[row].currency, texts_.baseCurrency);
}

std::string MarketForm::baseMoney(const Exact& cents) const { return moneyWithSign(cents, baseSign()); }

// Nothing is converted here: the cents must already be in the row's own currency.
std::string MarketForm::rowMoney(size_t row, const Exact& cents) const { return moneyWithSign(cents, rowSign(row)); }

} // namespace calc
