// The multi-way window's fields read as texts: a market, or the message the
// window shows, without a widget.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "market/bets.h"
#include "market/market_dispatch.h"
#include "market/market_form.h"
#include "market/market_split.h"
#include "market/field_text.h"

using namespace calc;

namespace {

// Sets only the odds and the stake; the other fields keep their defaults, so a test that needs a
// lay, a currency or a limit sets it on the row afterwards.
MarketRowTexts row(const char* odds, const char* stake = "")
{
    MarketRowTexts r;
    r.odds = odds;
    r.stake = stake;
    return r;
}

// Three outcomes at prices that make an arbitrage, split $100 as typed.
MarketFormTexts threeWay()
{
    MarketFormTexts texts;
    // Each stake is 100 divided by its odds, rounded to cents: 100 / 2.9 = 34.48. Whichever
    // outcome happens then returns about $100 for the 34.48 + 27.78 + 32.26 = $94.52 staked.
    texts.rows = {row("2.9", "34.48"), row("3.6", "27.78"), row("3.1", "32.26")};
    // With nothing typed in a row's outcome field, its description names its outcome, so three
    // different descriptions keep the three rows on three outcomes.
    for (size_t i = 0; i < texts.rows.size(); ++i)
        texts.rows[i].description = "Outcome " + std::to_string(i + 1);
    texts.baseCurrency = "USD";
    texts.investment = "100";
    texts.step = "1";
    return texts;
}

// Returns the message a form gives, or an empty text where the market reads. Each call also checks
// that the two answers agree: readMarket must return true exactly when it leaves no message.
std::string marketProblem(const MarketFormTexts& texts, bool withStakes)
{
    MarketReading reading;
    std::string problem;
    const bool read = MarketForm(texts).readMarket(reading, withStakes, problem);
    EXPECT_EQ(read, problem.empty()) << problem;
    return problem;
}

// One edit that turns the readable three-way form into the case under test, and the message
// expected of it. An empty message means that the form must still read; withStakes says whether
// the stakes are asked for too.
struct ProblemCase {
    const char* name;
    std::function<void(MarketFormTexts&)> edit;
    bool withStakes;
    const char* message;
};

} // namespace

// Runs each edit on a form that otherwise reads, so the message can come only from the fields the
// edit touched. Texts are compared whole, so changing any wording in the form means changing it
// here.
TEST(MarketForm, RowsThatDoNotReadSayWhatTheWindowSays)
{
    // Empty odds and odds of spaces only take different paths: the first asks for the odds, the
    // second is handed on as a text and quoted back in the message. Rows are counted from 1 in
    // messages and from 0 in the edits.
    const ProblemCase cases[] = {
        {"no odds", [](MarketFormTexts& t) { t.rows[0].odds = ""; }, false, "Type the odds of row 1."},
        {"blank odds", [](MarketFormTexts& t) { t.rows[2].odds = "   "; }, false,
            "Row 3 odds: '   ' is not a valid integer value."},
        {"control character", [](MarketFormTexts& t) { t.rows[1].odds = "2.1\t"; }, false,
            "Row 2 odds: the text holds control characters, which no price has."},
        {"commission 100", [](MarketFormTexts& t) { t.rows[0].commission = "100"; }, false,
            "Row 1 commission must be from 0 to below 100 %."},
        {"lay commission 100",
            [](MarketFormTexts& t) {
                t.rows[1].lay = true;
                // The spaces around 100 must not matter: the text still reads as the number 100
                // and fails on its range. A lay has its own wording for the same limit a back has.
                t.rows[1].commission = " 100 ";
            },
            false, "Row 2 is a lay: its commission must be from 0 to below 100 %, or it can win nothing."},
        {"odds too high", [](MarketFormTexts& t) { t.rows[0].odds = "1000000.5"; }, false,
            "Row 1: odds above 1000000 are not taken."},
        {"back at 1", [](MarketFormTexts& t) { t.rows[2].odds = "1.00"; }, false,
            "Row 3: the odds after commission must be above 1."},
        {"lay at 1",
            [](MarketFormTexts& t) {
                t.rows[2].odds = "1";
                t.rows[2].lay = true;
            },
            false, "Row 3 is a lay: its price must be above 1."},
        {"fixed without stake",
            [](MarketFormTexts& t) {
                // A fixed row needs its stake even when stakes are not asked for, because the
                // others are worked out around it; hence withStakes is false here.
                t.rows[0].fixed = true;
                t.rows[0].stake = "";
            },
            false, "Row 1 is fixed: type its stake."},
        {"free bet without amount",
            [](MarketFormTexts& t) {
                t.rows[1].freeBet = true;
                // A currency sign with no number after it counts as no amount at all, so the form
                // asks for the amount and does not complain of a bad number.
                t.rows[1].stake = "$";
            },
            false, "Row 2 is a free bet: type its amount."},
        {"stake missing", [](MarketFormTexts& t) { t.rows[2].stake = ""; }, true, "Type the stake of row 3."},
        {"stake missing but not asked", [](MarketFormTexts& t) { t.rows[2].stake = ""; }, false, ""},
        {"stake too large", [](MarketFormTexts& t) { t.rows[0].stake = "1000000000.01"; }, true,
            "Row 1 stake must be an amount from 0 to $1000000000."},
        {"stake too large in euros",
            [](MarketFormTexts& t) {
                // The code is typed in small letters and still recognised, and the message states
                // the limit with the row's own sign, not the dollar of the base currency.
                t.rows[0].currency = "eur";
                t.rows[0].rate = "1.1";
                t.rows[0].stake = "€2000000000";
            },
            true, "Row 1 stake must be an amount from 0 to \u20ac1000000000."},
        {"currency not a code", [](MarketFormTexts& t) { t.rows[1].currency = "E1"; }, false,
            "Row 2 currency: type a three-letter code such as EUR, or leave it empty for the base currency."},
        {"currency without rate", [](MarketFormTexts& t) { t.rows[1].currency = "eur"; }, false,
            "Row 2 is in EUR: type its rate, how many USD one EUR is worth."},
        {"currency without rate or base",
            [](MarketFormTexts& t) {
                // With no base currency there is no code to put in the message, so it speaks of
                // base units.
                t.baseCurrency = "";
                t.rows[1].currency = "gbp";
            },
            false, "Row 2 is in GBP: type its rate, how many base units one GBP is worth."},
        {"base currency with a rate",
            [](MarketFormTexts& t) {
                // Currency codes match whatever their case, so usd is the base USD. The base is
                // worth 1 of itself, and a rate of 1.5 contradicts that; the form asks instead of
                // choosing one of the two.
                t.rows[1].currency = "usd";
                t.rows[1].rate = "1.5";
            },
            false, "Row 2 is in the base currency, whose rate is 1: clear its rate or type its currency."},
        {"rate 0",
            [](MarketFormTexts& t) {
                t.rows[1].currency = "EUR";
                // Zero is a readable number but no usable rate: profits shown in a row's currency
                // are divided by its rate.
                t.rows[1].rate = "0";
            },
            false, "Row 2 rate must be above 0 and at most 1000000."},
        {"row step 0", [](MarketFormTexts& t) { t.rows[0].step = "0"; }, false,
            "Row 1 step: type an amount from 0.01 to 9999999.99, with at most two decimals, or leave it empty for the "
            "window's step."},
        {"maximum in fractions of a cent", [](MarketFormTexts& t) { t.rows[2].maximum = "$1.234"; }, false,
            "Row 3 maximum: type an amount from 0 to 999999999.99, with at most two decimals, or leave it empty for no "
            "limit."},
        {"minimum in fractions of a cent", [](MarketFormTexts& t) { t.rows[1].minimum = "0.005"; }, false,
            "Row 2 minimum: type an amount from 0 to 999999999.99, with at most two decimals, or leave it empty for no "
            "minimum."},
        {"minimum above the maximum",
            [](MarketFormTexts& t) {
                // Each amount is valid alone, and they differ by one cent, so only a comparison of
                // the two can catch this.
                t.rows[0].minimum = "20";
                t.rows[0].maximum = "19.99";
            },
            false, "Row 1 minimum is above its maximum: no stake is both."},
        {"lines: a row on none",
            [](MarketFormTexts& t) {
                // A line on some rows makes the whole market one of lines. Row 3 has only its
                // description, Outcome 3, which is no line, and so it is the row complained of.
                t.rows[0].on = "home -0.5";
                t.rows[1].on = "away +0.5";
            },
            false,
            "Row 3 is on no line: in a market with lines every row needs its outcome, such as home -0.25, over 2.5 "
            "or X2."},
    };
    for (const ProblemCase& c : cases) {
        // A fresh copy for each case keeps one edit from leaking into the next.
        MarketFormTexts texts = threeWay();
        c.edit(texts);
        EXPECT_EQ(marketProblem(texts, c.withStakes), c.message) << c.name;
    }
}

// The investment, target, step and lay shift are each read by their own method, so each case
// carries the reader to call besides its edit and its message.
TEST(MarketForm, TheWindowsOtherFieldsSayWhatTheWindowSays)
{
    struct Case {
        const char* name;
        std::function<void(MarketFormTexts&)> edit;
        std::function<bool(const MarketForm&, std::string&)> read;
        const char* message;
    };
    // The four readers are wrapped to one signature so that a single table can hold them. The
    // values they read are dropped, as the table checks only messages.
    auto investment = [](const MarketForm& form, std::string& problem) {
        Exact cents;
        return form.readInvestment(cents, problem);
    };
    auto target = [](const MarketForm& form, std::string& problem) {
        // The target is optional: an empty field reads well and holds no amount, which means that
        // the investment is split instead.
        std::optional<Exact> cents;
        return form.readTarget(cents, problem);
    };
    auto step = [](const MarketForm& form, std::string& problem) {
        int64_t cents = 0;
        return form.readStepCents(cents, problem);
    };
    auto shift = [](const MarketForm& form, std::string& problem) {
        int by = 0;
        return form.readLayShift(by, problem);
    };
    // Cases with an empty message must read. Among them are an empty target and a lay shift of a
    // lone minus sign, whereas an empty step is refused. The shift limits are tried from both
    // sides: 101 fails and -100 passes.
    const Case cases[] = {
        {"no investment", [](MarketFormTexts& t) { t.investment = " $ "; }, investment, "Type the investment."},
        {"investment below 0", [](MarketFormTexts& t) { t.investment = "-5"; }, investment,
            "The investment must be an amount from 0 to $1000000000."},
        {"investment too large", [](MarketFormTexts& t) { t.investment = "1e10"; }, investment,
            "The investment must be an amount from 0 to $1000000000."},
        {"investment in dollars", [](MarketFormTexts& t) { t.investment = "$250.50"; }, investment, ""},
        {"no target", [](MarketFormTexts& t) { t.target = ""; }, target, ""},
        {"target 0", [](MarketFormTexts& t) { t.target = "0"; }, target,
            "Target profit: type an amount from 0.01 to 999999999.99, with at most two decimals, or leave it empty to "
            "split the investment."},
        {"step empty", [](MarketFormTexts& t) { t.step = ""; }, step,
            "Step: type an amount from 0.01 to 9999999.99, with at most two decimals, such as 1, 5 or 10."},
        {"step in cents", [](MarketFormTexts& t) { t.step = "0.05"; }, step, ""},
        {"shift 101", [](MarketFormTexts& t) { t.layShift = "101"; }, shift, "Lay shift: type a whole number from -100 to 100."},
        {"shift a word", [](MarketFormTexts& t) { t.layShift = "abc"; }, shift,
            "Lay shift: type a whole number from -100 to 100."},
        {"shift a minus sign", [](MarketFormTexts& t) { t.layShift = "-"; }, shift, ""},
        {"shift of many digits", [](MarketFormTexts& t) { t.layShift = "99999999999999"; }, shift,
            "Lay shift: type a whole number from -100 to 100."},
        {"shift -100", [](MarketFormTexts& t) { t.layShift = "-100"; }, shift, ""},
    };
    for (const Case& c : cases) {
        MarketFormTexts texts = threeWay();
        c.edit(texts);
        std::string problem;
        const bool read = c.read(MarketForm(texts), problem);
        EXPECT_EQ(read, problem.empty()) << c.name;
        EXPECT_EQ(problem, c.message) << c.name;
    }
    MarketFormTexts texts = threeWay();
    // The table never looks at a value, so this checks one: a leading plus sign is taken and the
    // number behind it arrives.
    texts.layShift = "+7";
    int by = 0;
    std::string problem;
    ASSERT_TRUE(MarketForm(texts).readLayShift(by, problem));
    EXPECT_EQ(by, 7);
}

// Follows one form through readMarket into the market it yields, with a different mixture of
// fields on each row, then reads it again without stakes.
TEST(MarketForm, RowsReadIntoTheMarketTheyHold)
{
    MarketFormTexts texts = threeWay();
    texts.rows[0].on = "Home";
    // Row 1 names its outcome in its outcome field and row 2 by its description. Spaces around the
    // name and its case are ignored, so Home and home are one outcome.
    texts.rows[1].description = " home ";
    texts.rows[1].lay = true;
    texts.rows[1].commission = "5";
    texts.rows[1].stake = "$20";
    texts.rows[2].currency = "eur";
    texts.rows[2].rate = "1.08";
    // 10.005 euros is 1000.5 cents, a tie chosen to show which way the stake is rounded.
    texts.rows[2].stake = "\u20ac10.005";
    texts.rows[2].step = "2.5";
    texts.rows[2].maximum = "300";
    texts.rows[2].roundNearest = true;
    // This flag alone makes the row a free bet whose stake is returned, without freeBet set. The
    // bet is then kept as well, though fixed was never ticked.
    texts.rows[2].freeReturned = true;
    // There are four ticks but only three outcomes; the last must be dropped, so that covered has
    // one entry for each outcome.
    texts.coverTicks = {false, true, false, false};
    texts.paidRounding = true;
    MarketReading reading;
    std::string problem;
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, true, problem)) << problem;
    const Market& market = reading.market;
    // Rows 1 and 2 name the same outcome; the results not named are one more.
    EXPECT_EQ(reading.outcomes.outcomeOfRow, (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(market.outcomeCount, 3);
    EXPECT_TRUE(reading.outcomes.anythingElse);
    EXPECT_TRUE(reading.hasLay);
    EXPECT_FALSE(reading.lines);
    ASSERT_EQ(market.bets.size(), 3u);
    EXPECT_EQ(market.bets[0].price, Exact(29, 10));
    EXPECT_EQ(market.bets[0].stakeCents, 3448);
    EXPECT_EQ(market.bets[1].side, BetSide::Lay);
    EXPECT_EQ(market.bets[1].commPercent, Exact(5));
    EXPECT_EQ(market.bets[1].stakeCents, 2000);
    const Bet& euro = market.bets[2];
    EXPECT_EQ(euro.kind, BetKind::FreeBetStakeReturned);
    EXPECT_TRUE(euro.kept);
    // 1.08 is held as the exact fraction 27/25, so sums in another currency gather no rounding
    // error.
    EXPECT_EQ(euro.rate, Exact(27, 25));
    EXPECT_EQ(euro.stakeCents, 1001); // half a cent rounds up
    EXPECT_EQ(euro.stepCents, 250);
    EXPECT_EQ(euro.maxCents, 30000);
    EXPECT_TRUE(euro.roundNearest);
    EXPECT_EQ(market.covered, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(market.paidRounding);
    // A kept stake is read whether or not the others are.
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, false, problem));
    // Row 1 still has 34.48 typed, yet its stake is 0 when stakes are not asked for. The same
    // reading held 3448 a moment ago, so a second read must replace what the first one left.
    EXPECT_EQ(reading.market.bets[0].stakeCents, 0);
    EXPECT_EQ(reading.market.bets[2].stakeCents, 1001);
}

TEST(MarketForm, EveryCoverTickedCounts)
{
    // A cover after the first is as much a cover as the first.
    MarketFormTexts texts = threeWay();
    // Naming every outcome leaves no extra one for the remaining results, so the market has three
    // outcomes for the four ticks below.
    texts.allOutcomes = true;
    texts.coverTicks = {true, false, true, false};
    MarketReading reading;
    std::string problem;
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, false, problem)) << problem;
    EXPECT_EQ(reading.market.covered, (std::vector<bool>{true, false, true}));
    texts.coverTicks = {false, false, false, true}; // an outcome the market lacks
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, false, problem)) << problem;
    // When no tick falls on an outcome of the market, covered is left empty, not filled with
    // false: an empty list stands for no covers.
    EXPECT_TRUE(reading.market.covered.empty());
}

// Compares shown texts with sums done by hand. The market holds a back in dollars, a lay in
// dollars and a back in pounds, so signs, liabilities and conversion all come into play.
TEST(MarketForm, FiguresAndNotesAsTheWindowShowsThem)
{
    MarketFormTexts texts = threeWay();
    texts.allOutcomes = true;
    texts.rows[1].lay = true;
    texts.rows[1].stake = "50";
    texts.rows[2].currency = "GBP";
    texts.rows[2].rate = "1.25";
    texts.rows[2].stake = "\u00a38";
    const MarketForm form(texts);
    MarketReading reading;
    std::string problem;
    ASSERT_TRUE(form.readMarket(reading, true, problem)) << problem;
    const MarketFigures figures = evaluateBets(reading.market);
    const FiguresShown shown = form.figuresShown(reading, figures);
    ASSERT_EQ(shown.rows.size(), 3u);
    EXPECT_EQ(shown.rows[0].liability, "");
    EXPECT_EQ(shown.rows[0].ret, "$99.99"); // 34.48 x 2.9 = 99.992
    // A lay risks its stake times the price less 1: 50 x 2.6 = 130. What comes back if it wins is
    // that liability plus the stake, 180.
    EXPECT_EQ(shown.rows[1].liability, "$130.00");
    EXPECT_EQ(shown.rows[1].ret, "$180.00");
    EXPECT_EQ(shown.rows[2].ret, "\u00a324.80");
    // Money 34.48 + 130 + 10 = 174.48; where outcome 1 happens:
    // 65.512 + 50 - 10 = 105.512.
    EXPECT_EQ(shown.total, "$174.48");
    EXPECT_EQ(shown.rows[0].profit, "$105.51");
    // The percentage is taken of all the money at risk, liability included: 105.512 / 174.48 =
    // 60.47%.
    EXPECT_EQ(shown.rows[0].percent, "60.47%");
    EXPECT_FALSE(shown.rows[0].profitRed);
    // Outcome 2: -34.48 - 130 - 10 = -174.48, in pounds -139.58.
    EXPECT_EQ(shown.outcomeProfits[1], "$-174.48");
    EXPECT_TRUE(shown.outcomeRed[1]);
    EXPECT_EQ(shown.rows[1].profit, "$-174.48");
    // Outcome 3 in pounds: (-34.48 + 50 + 16.80 x 1.25) / 1.25.
    EXPECT_EQ(shown.rows[2].profit, "\u00a329.22");
    // The guaranteed figure is the worst outcome: of 105.51, -174.48 and 36.52 dollars, the
    // second.
    EXPECT_EQ(shown.guaranteed, "$-174.48");
    EXPECT_TRUE(shown.guaranteedRed);
    EXPECT_TRUE(shown.guaranteedPercentRed);

    // Whole stakes drop the cents only where the step has none.
    EXPECT_EQ(form.wholeStakeText(2, 1200, 100), "\u00a312");
    EXPECT_EQ(form.wholeStakeText(2, 1200, 50), "\u00a312.00");
    EXPECT_EQ(form.wholeStakeText(0, 1250, 100), "$12.50");

    std::string fits;
    EXPECT_FALSE(form.layMoneyFits(reading.market, figures.money, fits));
    EXPECT_EQ(fits, "With the lay liabilities this trade needs $174.48, more than the investment of $100.00: raise the "
                    "investment or lower the stakes.");
    // Works on a copy, so that a shift cannot alter the market the figures above came from.
    Market shifted = reading.market;
    int applied = 0;
    EXPECT_EQ(form.shiftLayStake(shifted, 0, applied), "");
    // Marks the only lay as kept, which leaves no row the shift may move. A shift of 0 gives no
    // message, but a shift of 10 must explain why nothing happened.
    shifted.bets[1].kept = true;
    EXPECT_EQ(form.shiftLayStake(shifted, 10, applied),
        "The lay shift moves the stake of one lay row that is not fixed; this market has none, so the shift is not "
        "applied.");
    EXPECT_EQ(applied, 0);
}

// Covers the sentences about outcomes: the middle between two lines, rows that share an outcome,
// and long names cut short for display.
TEST(MarketForm, MiddlesSharedOutcomesAndTitles)
{
    MarketFormTexts texts = threeWay();
    texts.rows.pop_back();
    // Three goals win both bets. Each returns 50 x 2.1 = 105, so any other score pays 105 - 100 =
    // 5 and three goals pay 210 - 100 = 110, which is 105 more.
    texts.rows[0].on = "over 2.5";
    texts.rows[1].on = "under 3.5";
    texts.rows[0].odds = "2.1";
    texts.rows[1].odds = "2.1";
    texts.rows[0].stake = "50";
    texts.rows[1].stake = "50";
    const MarketForm form(texts);
    MarketReading reading;
    std::string problem;
    ASSERT_TRUE(form.readMarket(reading, true, problem)) << problem;
    ASSERT_TRUE(reading.lines);
    const MarketFigures figures = evaluateBets(reading.market);
    EXPECT_EQ(form.middleText(reading, figures), "A middle: beyond the guaranteed $5.00, 3 goals pays $105.00 more.");
    EXPECT_EQ(form.sharedOutcomesText(reading), "");

    MarketFormTexts named = threeWay();
    // Runs of spaces shrink to one and case is ignored when names are matched; the sentence then
    // shows the name as row 1 spells it.
    named.rows[0].on = "  Real   Madrid  ";
    named.rows[1].on = "real madrid";
    named.rows[2].on = std::string(40, 'x');
    const MarketForm names(named);
    ASSERT_TRUE(names.readMarket(reading, false, problem)) << problem;
    EXPECT_EQ(names.sharedOutcomesText(reading), "Rows 1 and 2 are on Real Madrid.");
    // Index 1 is row 3's outcome, as rows 1 and 2 share index 0. The short title keeps 23
    // characters and adds an ellipsis; the full one keeps all 40.
    EXPECT_EQ(outcomeTitle(reading.outcomes, 1, false), std::string(23, 'x') + "\u2026");
    EXPECT_EQ(outcomeTitle(reading.outcomes, 1, true), std::string(40, 'x'));
}

// A lay alone on its outcome, where the rows cover every outcome, is
// likely an outcome typed wrong: noted, the figures left as they are.
TEST(MarketForm, ALayOnAnOutcomeNoOtherRowNamesIsNoted)
{
    const struct {
        const char* name;
        std::function<void(MarketFormTexts&)> edit;
        std::vector<std::string> notes;
    } cases[] = {
        {"backs only", [](MarketFormTexts&) {}, {}},
        {"a lay named by its bookmaker",
            [](MarketFormTexts& t) {
                t.rows[1].lay = true;
                // With the outcome field empty, this description becomes the outcome laid, and no
                // other row has that name.
                t.rows[1].description = "Betfair";
            },
            {"Row 2 lays \"Betfair\", an outcome no other row backs; is the outcome right?"}},
        {"a lay beside the back of its outcome",
            [](MarketFormTexts& t) {
                t.rows[2].lay = true;
                // Matches row 1's description, Outcome 1, despite its case, so the lay has a back
                // on the same outcome and needs no note.
                t.rows[2].on = "outcome 1";
            },
            {}},
        {"not every outcome", [](MarketFormTexts& t) {
             t.rows[1].lay = true;
             // Some results are unnamed here, so a lay that stands alone is nothing odd.
             t.allOutcomes = false;
         },
            {}},
        {"two lays alone",
            [](MarketFormTexts& t) {
                t.rows[0].lay = true;
                t.rows[2].lay = true;
            },
            {"Row 1 lays \"Outcome 1\", an outcome no other row backs; is the outcome right?",
                "Row 3 lays \"Outcome 3\", an outcome no other row backs; is the outcome right?"}},
        {"lines", [](MarketFormTexts& t) {
             // The third row has no line and would stop the read, so it goes before the other two
             // get theirs.
             t.rows.pop_back();
             t.rows[0].on = "over 2.5";
             t.rows[1].on = "over 2.5";
             t.rows[1].lay = true;
         },
            {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarketFormTexts texts = threeWay();
        // Set before the edit, so that a case can switch it off again.
        texts.allOutcomes = true;
        c.edit(texts);
        const MarketForm form(texts);
        MarketReading reading;
        std::string problem;
        ASSERT_TRUE(form.readMarket(reading, false, problem)) << problem;
        EXPECT_EQ(form.layOutcomeNotes(reading), c.notes);
    }
}

// A stake the bookmaker would not take, above nothing and below the row's
// minimum, is told; nothing staked, or the minimum itself, is not.
TEST(MarketForm, AStakeBelowItsRowsMinimumIsNoted)
{
    MarketFormTexts texts = threeWay();
    // One cent above the stake of 34.48, the smallest shortfall there can be. Row 2's minimum
    // equals its stake and row 3 stakes nothing, so only row 1 is noted.
    texts.rows[0].minimum = "34.49";
    texts.rows[1].minimum = "27.78";
    texts.rows[2].minimum = "40";
    texts.rows[2].stake = "0";
    // Stake and minimum are both in the row's currency. If the minimum alone were turned into
    // dollars, 27.78 x 1.08 = 30.00 would stand above the stake and bring a false note.
    texts.rows[1].currency = "EUR";
    texts.rows[1].rate = "1.08";
    const MarketForm form(texts);
    MarketReading reading;
    std::string problem;
    ASSERT_TRUE(form.readMarket(reading, true, problem)) << problem;
    EXPECT_EQ(form.minimumNotes(reading.market),
        std::vector<std::string>{"Row 1's stake of $34.48 is below its minimum of $34.49."});
}

TEST(MarketForm, OddsInAFormatChosen)
{
    // Negative Malay odds give the stake needed to win 1, so -0.5 is 1 + 1 / 0.5 = 3 in decimal
    // odds.
    const RowOdds malay = readRowOdds(" -0.5 ", OddsFormat::Malay);
    ASSERT_TRUE(malay.reading.hasValue) << malay.error;
    EXPECT_EQ(malay.price, Exact(3));
    EXPECT_EQ(malay.reading.decimalText, "3.0000");
    EXPECT_EQ(priceHint(readRowOdds("", OddsFormat::Auto)), "Decimal odds");
    // Decimal 2 is even money in each format shown, and a lay at 2 mirrors it. Only the first 31
    // characters are compared, which leaves the rest of the hint free to change.
    EXPECT_EQ(priceHint(readRowOdds("2", OddsFormat::Auto)).substr(0, 31), "USA 100.00, British 1/1, Lay=2.");
}

TEST(MoneyText, AmountsAndSignsAsTheFieldsHoldThem)
{
    // Signs and codes come off before or after the number, and so do the wider Unicode spaces. A
    // text with no number in it is left whole, so that a later message can still quote it.
    const std::pair<const char*, const char*> bare[] = {
        {" $12.50 ", "12.50"}, {"\u20ac3", "3"}, {"A$5", "5"}, {"NZ$7", "7"}, {"CHF 12", "12"}, {"\u00a0 4 \u3000", "4"},
        {"12$", "12"}, {"abc", "abc"},
    };
    for (const auto& [text, amount] : bare)
        EXPECT_EQ(bareAmount(text), amount) << text;
    EXPECT_EQ(currencySign(" eur "), "\u20ac");
    // A currency shown by its code gets a space after it, so that the amount does not run into the
    // letters.
    EXPECT_EQ(currencySign("chf"), "CHF ");
    EXPECT_EQ(currencySign(""), "$");
    EXPECT_EQ(moneyWithSign(Exact(-1234), "A$"), "A$-12.34");
    // The second argument limits the digits before the point: eight digits fail against 7. At most
    // two decimals are taken, and a lone point is no number. A refused text gives no value, not 0.
    EXPECT_EQ(centsOf("12.5", 7), 1250);
    EXPECT_EQ(centsOf(".05", 7), 5);
    EXPECT_FALSE(centsOf(".", 7));
    EXPECT_FALSE(centsOf("12345678", 7));
    EXPECT_FALSE(centsOf("1.234", 7));
}

TEST(MarketDispatch, TheArbitragePercentageOnlyOfOneBackBetOnEachOutcome)
{
    MarketFormTexts texts = threeWay();
    texts.allOutcomes = true;
    MarketReading reading;
    std::string problem;
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, false, problem));
    const std::optional<Exact> arbs = arbitragePercent(reading.market);
    ASSERT_TRUE(arbs);
    // The sum is 34.48 + 27.78 + 32.26, about 94.52; below 100 means an arbitrage. Exact fractions
    // allow a test for equality with no tolerance.
    EXPECT_EQ(*arbs, Exact(100) / Exact(29, 10) + Exact(100) / Exact(36, 10) + Exact(100) / Exact(31, 10));
    EXPECT_EQ(methodFor(MarketQuestion::Split, reading.market), MarketMethod::BackOnly);
    EXPECT_TRUE(breakEvenPricesAtOnce(reading.market));
    // Not named as every result: one outcome more, with no bet on it.
    texts.allOutcomes = false;
    // The unnamed results now form a fourth outcome that no bet covers, so the three prices no
    // longer add up to a percentage that means anything.
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, false, problem));
    EXPECT_FALSE(arbitragePercent(reading.market));
    texts.allOutcomes = true;
    // One lay is enough to leave the back-only method: both the split and the break-even prices
    // then go to the linear programme, and the prices no longer come at once.
    texts.rows[1].lay = true;
    ASSERT_TRUE(MarketForm(texts).readMarket(reading, false, problem));
    EXPECT_FALSE(arbitragePercent(reading.market));
    EXPECT_EQ(methodFor(MarketQuestion::Split, reading.market), MarketMethod::LinearProgramme);
    EXPECT_EQ(methodFor(MarketQuestion::BreakEven, reading.market), MarketMethod::LinearProgramme);
    EXPECT_FALSE(breakEvenPricesAtOnce(reading.market));
}

// Builds forms at random from pools of good and bad texts. Whatever readMarket accepts must pass
// checkMarket and evaluateBets without an exception; whatever it refuses must carry a message.
TEST(MarketForm, EveryMarketItReadsPassesTheEnginesOwnCheck)
{
    // The engine's check speaks only of the program's faults: whatever the
    // fields hold, the form either says what is wrong or hands over a
    // market the engine takes.
    const std::vector<std::string> odds{"", "1", "1.01", "2.1", "3.6", "-110", "+150", "1/2", "0.5", "abc", "1000000"};
    const std::vector<std::string> comms{"", "0", "5", "99.99", "100", "-1", "x"};
    const std::vector<std::string> currencies{"", "EUR", "usd", "E1"};
    const std::vector<std::string> rates{"", "1", "0", "1.2", "2000000"};
    const std::vector<std::string> amounts{"", "0", "10", "$12.345", "-3", "1e12", "0.01"};
    // The empty text stands twice so that it is drawn twice as often as any other.
    const std::vector<std::string> ons{"", "", "home", "Home", "draw", "over 2.5", "home -0.25", "X2", "under x"};
    // A fixed seed gives the same forms on each run, so the trial number printed on a failure is
    // enough to find the form again.
    std::mt19937 random(31);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    int read = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        MarketFormTexts texts;
        const size_t rows = 2 + random() % 4;
        for (size_t i = 0; i < rows; ++i) {
            MarketRowTexts r;
            r.description = "Outcome " + std::to_string(i + 1);
            // Mostly fields that read, now and then any text of the pools.
            auto sometimes = [&](const std::vector<std::string>& from, const std::string& usual) {
                return random() % 8 == 0 ? pick(from) : usual;
            };
            r.on = random() % 4 == 0 ? pick(ons) : "";
            // The usual odds are entries 3 to 5 of the pool, 2.1, 3.6 and -110, which keeps most
            // rows readable. Putting new entries before them would shift that choice.
            r.odds = random() % 8 == 0 ? pick(odds) : odds[3 + random() % 3];
            r.commission = sometimes(comms, random() % 2 ? "" : "2");
            r.currency = sometimes(currencies, "");
            // A row with a currency draws from the whole pool, since the usual empty rate would
            // have it refused nearly every time.
            r.rate = r.currency.empty() ? sometimes(rates, "") : pick(rates);
            r.step = sometimes(amounts, "");
            r.maximum = sometimes(amounts, "");
            r.stake = sometimes(amounts, "10");
            r.lay = random() % 3 == 0;
            r.fixed = random() % 4 == 0;
            r.freeBet = random() % 5 == 0;
            r.freeReturned = random() % 5 == 0;
            r.roundNearest = random() % 2 == 0;
            texts.rows.push_back(r);
        }
        texts.allOutcomes = random() % 2 == 0;
        texts.paidRounding = random() % 2 == 0;
        texts.baseCurrency = random() % 2 ? "USD" : "eur";
        // Five rows and one unnamed result make at most six outcomes without lines, so ticks
        // beyond the last outcome are tried as well.
        for (int k = 0; k < 13; ++k)
            texts.coverTicks.push_back(random() % 6 == 0);
        MarketReading reading;
        std::string problem;
        // Each form is read both ways, as one refused for a missing stake may well read when
        // stakes are not asked for.
        for (const bool withStakes : {false, true}) {
            if (!MarketForm(texts).readMarket(reading, withStakes, problem)) {
                EXPECT_FALSE(problem.empty());
                continue;
            }
            ++read;
            EXPECT_NO_THROW(checkMarket(reading.market)) << trial;
            EXPECT_NO_THROW(evaluateBets(reading.market)) << trial;
        }
    }
    EXPECT_GT(read, 1000); // the table reaches markets, not only messages
}

TEST(MarketDispatch, EveryRowsBreakEvenPriceInOneCall)
{
    // Without the lay, the prices come from a closed form; with it, they need a search. Both must
    // match breakEvenPrice asked row by row.
    for (const bool withLay : {false, true}) {
        MarketFormTexts texts = threeWay();
        texts.allOutcomes = true;
        texts.rows[1].lay = withLay;
        MarketReading reading;
        std::string problem;
        ASSERT_TRUE(MarketForm(texts).readMarket(reading, true, problem)) << problem;
        const std::optional<RowBreakEvens> prices = rowBreakEvenPrices(reading.market);
        ASSERT_TRUE(prices);
        ASSERT_EQ(prices->size(), 3u);
        // The closed form and the halving agree with the price bet by bet.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ((*prices)[i], std::optional<std::optional<Exact>>(breakEvenPrice(reading.market, i))) << i;
        // The stop is requested before the call begins. The closed form has no search to interrupt
        // and still answers, while the search for the market with a lay gives up and returns
        // nothing.
        SearchControl stopped;
        stopped.requestStop();
        EXPECT_EQ(rowBreakEvenPrices(reading.market, &stopped).has_value(), !withLay); // at once, or stopped
    }
}
