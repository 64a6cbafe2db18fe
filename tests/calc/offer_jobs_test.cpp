#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_error.h"
#include "market/jobs/matched_bet.h"
#include "market/market_value.h"

using namespace calc;

namespace {

MatchedBet readOrFail(OfferJob job, const MatchedBetTexts& texts)
{
    MatchedBet bet;
    std::string problem;
    EXPECT_TRUE(readMatchedBet(job, texts, bet, problem)) << problem;
    return bet;
}

} // namespace

// Worked by hand, S the back stake (or the free bet), b and l the back and
// lay odds, c the lay's commission; lay stake L, profit if the bookmaker
// bet wins B, if the exchange bet wins E.
//  Qualifying, L = S b / (l - c); B = S (b - 1) - L (l - 1); E = L (1 - c) - S.
//  Free bet not returned, L = S (b - 1) / (l - c); B = S (b - 1) - L (l - 1); E = L (1 - c).
//  Free bet returned, L = S b / (l - c); B = S b - L (l - 1); E = L (1 - c).
// The shift's ends: B = 0 at L = B-side / (l - 1), rounded down; E = 0 at
// L = S / (1 - c) for a qualifying bet (rounded up), at L = 0 for a free bet.
TEST(OfferJobs, MatchedBetWorkedExamples)
{
    const struct {
        OfferJob job;
        MatchedBetTexts texts;
        const char *layStake, *liability, *ifBookmaker, *ifExchange, *retention, *range;
    } rows[] = {
        // $10 at 3.0, lay 3.1 with 2 %: L = 30 / 3.08 = 9.7403; liability
        // 9.74 x 2.1 = 20.454; B = 20 - 20.454 = -0.454; E = 9.5452 - 10 =
        // -0.4548; -0.45 / 10 = -4.50 %. Ends 20 / 2.1 = 9.5238 and
        // 10 / 0.98 = 10.2041.
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "2", "0"}, "$9.74", "$20.45", "$-0.45", "$-0.45", "-4.50%",
            "(-100 $9.52, 100 $10.21)"},
        // $25 at 2.0, lay 2.04 with 5 %: L = 50 / 1.99 = 25.1256; liability
        // 25.13 x 1.04 = 26.1352; B = 25 - 26.1352 = -1.1352; E = 23.8735 -
        // 25 = -1.1265; -1.14 / 25 = -4.56 %. Ends 25 / 1.04 = 24.0385 and
        // 25 / 0.95 = 26.3158.
        {OfferJob::QualifyingBet, {"25", "2.0", "2.04", "5", ""}, "$25.13", "$26.14", "$-1.14", "$-1.13", "-4.56%",
            "(-100 $24.03, 100 $26.32)"},
        // The same $10 qualifying bet shifted: -100 lays $9.52 (B = 20 -
        // 19.992 = 0.008, E = 9.3296 - 10 = -0.6704); 100 lays $10.21 (B =
        // 20 - 21.441 = -1.441, E = 10.0058 - 10 = 0.0058); 50 lays 974 +
        // 0.5 x 47 = 997.5, $9.98 (B = 20 - 20.958 = -0.958, E = 9.7804 - 10).
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "2", "-100"}, "$9.52", "$19.99", "$0.01", "$-0.67", "-6.70%",
            "(-100 $9.52, 100 $10.21)"},
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "2", "100"}, "$10.21", "$21.44", "$-1.44", "$0.01", "-14.40%",
            "(-100 $9.52, 100 $10.21)"},
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "2", "50"}, "$9.98", "$20.96", "$-0.96", "$-0.22", "-9.60%",
            "(-100 $9.52, 100 $10.21)"},
        // $10 free bet at 6.0, lay 6.2 with 2 %: L = 50 / 6.18 = 8.0906;
        // liability 8.09 x 5.2 = 42.068; B = 50 - 42.068 = 7.932; E = 8.09 x
        // 0.98 = 7.9282; 7.93 / 10 = 79.30 %. Ends 0 (not laying) and
        // 50 / 5.2 = 9.6154.
        {OfferJob::FreeBetNotReturned, {"10", "6.0", "6.2", "2", "0"}, "$8.09", "$42.07", "$7.93", "$7.93", "79.30%",
            "(-100 $0.00, 100 $9.61)"},
        // Underlaid all the way: no lay, B = 50, E = 0; half way 809 / 2 =
        // 404.5, $4.05: B = 50 - 21.06 = 28.94, E = 3.969. Overlaid: $9.61,
        // B = 50 - 49.972 = 0.028, E = 9.4178.
        {OfferJob::FreeBetNotReturned, {"10", "6.0", "6.2", "2", "-100"}, "$0.00", "$0.00", "$50.00", "$0.00", "0.00%",
            "(-100 $0.00, 100 $9.61)"},
        {OfferJob::FreeBetNotReturned, {"10", "6.0", "6.2", "2", "-50"}, "$4.05", "$21.06", "$28.94", "$3.97", "39.70%",
            "(-100 $0.00, 100 $9.61)"},
        {OfferJob::FreeBetNotReturned, {"10", "6.0", "6.2", "2", "100"}, "$9.61", "$49.97", "$0.03", "$9.42", "0.30%",
            "(-100 $0.00, 100 $9.61)"},
        // $20 free bet at 5.5, lay 5.7 with 5 %: L = 90 / 5.65 = 15.9292;
        // liability 15.93 x 4.7 = 74.871; B = 90 - 74.871 = 15.129; E =
        // 15.93 x 0.95 = 15.1335; 15.13 / 20 = 75.65 %. End 90 / 4.7 = 19.1489.
        {OfferJob::FreeBetNotReturned, {"20", "5.5", "5.7", "5", "0"}, "$15.93", "$74.87", "$15.13", "$15.13", "75.65%",
            "(-100 $0.00, 100 $19.14)"},
        // $10 free bet, stake returned, at 6.0, lay 6.2 with 2 %: L = 60 /
        // 6.18 = 9.7087; liability 50.492; B = 60 - 50.492 = 9.508; E = 9.71 x
        // 0.98 = 9.5158; 9.51 / 10. End 60 / 5.2 = 11.5385: B = 60 - 59.956
        // = 0.044, E = 11.53 x 0.98 = 11.2994.
        {OfferJob::FreeBetReturned, {"10", "6.0", "6.2", "2", "0"}, "$9.71", "$50.49", "$9.51", "$9.52", "95.10%",
            "(-100 $0.00, 100 $11.53)"},
        {OfferJob::FreeBetReturned, {"10", "6.0", "6.2", "2", "100"}, "$11.53", "$59.96", "$0.04", "$11.30", "0.40%",
            "(-100 $0.00, 100 $11.53)"},
        // Fractional and American odds read as in the multi-way window: 2/1
        // is 3.0, +210 is 3.1.
        {OfferJob::QualifyingBet, {"$10", "2/1", "+210", "2", "0"}, "$9.74", "$20.45", "$-0.45", "$-0.45", "-4.50%",
            "(-100 $9.52, 100 $10.21)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(offerJobName(r.job) + " " + r.texts.backStake + " at " + r.texts.backOdds + ", shift " + r.texts.layShift);
        const MatchedBet bet = readOrFail(r.job, r.texts);
        const MatchedBetShown shown = matchedBetShown(bet, solveMatchedBet(bet));
        EXPECT_EQ(shown.layStake, r.layStake);
        EXPECT_EQ(shown.liability, r.liability);
        EXPECT_EQ(shown.ifBookmakerWins, r.ifBookmaker);
        EXPECT_EQ(shown.ifExchangeWins, r.ifExchange);
        EXPECT_EQ(shown.retention, r.retention);
        EXPECT_EQ(shown.shiftRange, r.range);
    }
}

// Each end breaks its own side even in truth, and one cent further does not.
TEST(OfferJobs, ShiftEndsBreakEvenExactly)
{
    const OfferJob jobs[] = {OfferJob::QualifyingBet, OfferJob::FreeBetNotReturned, OfferJob::FreeBetReturned};
    const char* odds[][2] = {{"3.0", "3.1"}, {"6.0", "6.2"}, {"1.5", "1.52"}, {"11", "12.5"}, {"2.2", "2.22"}};
    for (OfferJob job : jobs)
        for (const auto& o : odds) {
            SCOPED_TRACE(offerJobName(job) + " " + o[0] + "/" + o[1]);
            MatchedBet bet = readOrFail(job, {"17.35", o[0], o[1], "3", "0"});
            const MatchedBetAnswer even = solveMatchedBet(bet);
            for (int end : {-100, 100}) {
                bet.layShift = end;
                const MatchedBetAnswer at = solveMatchedBet(bet);
                const int64_t stake = end < 0 ? even.shift.underlayCents : even.shift.overlayCents;
                EXPECT_EQ(at.shift.stakeCents, stake);
                // The side this end breaks even: the bookmaker bet where
                // laying more loses more, the exchange bet otherwise.
                Market further = at.market;
                const bool bookmakerSide = (end < 0) == (job == OfferJob::QualifyingBet);
                const int side = bookmakerSide ? kSelectionWins : kSelectionLoses;
                EXPECT_GE(at.figures.profits[static_cast<size_t>(side)], 0);
                if (stake == 0)
                    continue;
                further.bets[kExchangeBet].stakeCents += bookmakerSide ? 1 : -1;
                EXPECT_LT(evaluateBets(further).profits[static_cast<size_t>(side)], 0);
            }
        }
}

// Over every cent of lay stake from nothing to twice the back bet's
// return, none guarantees more than the job's equal-profit lay.
TEST(OfferJobs, EqualProfitLayIsTheBestGuaranteedOfEveryCent)
{
    const OfferJob jobs[] = {OfferJob::QualifyingBet, OfferJob::FreeBetNotReturned, OfferJob::FreeBetReturned};
    const char* odds[][3] = {{"3.0", "3.1", "2"}, {"6.0", "6.2", "2"}, {"1.5", "1.52", "0"}, {"1.25", "1.3", "5"},
        {"11", "12.5", "5"}, {"2.2", "2.22", "3"}, {"1.1", "1.12", "2"}};
    for (OfferJob job : jobs)
        for (const auto& o : odds)
            for (const char* stake : {"10", "7.33"}) {
                SCOPED_TRACE(offerJobName(job) + " " + stake + " at " + o[0] + "/" + o[1] + " " + o[2] + "%");
                const MatchedBet bet = readOrFail(job, {stake, o[0], o[1], o[2], "0"});
                const MatchedBetAnswer answer = solveMatchedBet(bet);
                Market market = answer.market;
                Exact best;
                int64_t bestStake = -1;
                const int64_t most = 2 * bet.backStakeCents * 12;
                for (int64_t cents = 0; cents <= most; ++cents) {
                    market.bets[kExchangeBet].stakeCents = cents;
                    const Exact guaranteed = evaluateBets(market).guaranteed;
                    if (bestStake < 0 || guaranteed > best) {
                        best = guaranteed;
                        bestStake = cents;
                    }
                }
                EXPECT_EQ(answer.figures.guaranteed, best) << "best at " << bestStake;
                EXPECT_EQ(answer.shift.stakeCents, bestStake);
            }
}

TEST(OfferJobs, ExpectedValueAtTheLayPrice)
{
    // $10 free bet at 6.0 laid at 6.2 with 2 %, shifted to -100 (no lay):
    // P = 1 / 6.2; EV = 50 / 6.2 = 8.0645; SD = 50 x sqrt(P (1 - P)) =
    // 50 x sqrt(5.2) / 6.2 = 18.3901. At the even lay $8.09: EV = (7.932 +
    // 5.2 x 7.9282) / 6.2 = 7.9288, SD = 0.0038 x sqrt(5.2) / 6.2 = 0.0014.
    MatchedBet bet = readOrFail(OfferJob::FreeBetNotReturned, {"10", "6.0", "6.2", "2", "-100"});
    EXPECT_EQ(matchedBetShown(bet, solveMatchedBet(bet)).expectedValue, "$8.06, standard deviation $18.39");
    bet.layShift = 0;
    EXPECT_EQ(matchedBetShown(bet, solveMatchedBet(bet)).expectedValue, "$7.93, standard deviation $0.00");
    // The qualifying bet: EV = (-0.454 + 2.1 x -0.4548) / 3.1 = -0.45455.
    bet = readOrFail(OfferJob::QualifyingBet, {"10", "3.0", "3.1", "2", "100"});
    // At 100: B = -1.441, E = 0.0058: EV = (-1.441 + 2.1 x 0.0058) / 3.1 =
    // -0.4609; SD = 1.4468 x sqrt(2.1) / 3.1 = 0.6763.
    EXPECT_EQ(matchedBetShown(bet, solveMatchedBet(bet)).expectedValue, "$-0.46, standard deviation $0.68");
}

TEST(OfferJobs, RoundedSquareRootIsExact)
{
    const struct {
        Exact x;
        int64_t root;
    } rows[] = {{0, 0}, {Exact(1, 5), 0}, {Exact(1, 4), 1}, {Exact(9, 4), 2}, {Exact(8, 4) , 1}, {100, 10}, {Exact(441, 4) - Exact(1, 1000000), 10}, {Exact(441, 4), 11}};
    for (const auto& r : rows)
        EXPECT_EQ(roundedSquareRoot(r.x), r.root) << r.x.get_str();
    EXPECT_THROW(roundedSquareRoot(-1), CalcError);
}

TEST(OfferJobs, FieldsThatDoNotRead)
{
    const struct {
        OfferJob job;
        MatchedBetTexts texts;
        const char* problem;
    } rows[] = {
        {OfferJob::QualifyingBet, {"", "3.0", "3.1", "2", "0"}, "Type the back stake."},
        {OfferJob::FreeBetNotReturned, {" ", "3.0", "3.1", "2", "0"}, "Type the free bet's amount."},
        {OfferJob::QualifyingBet, {"0", "3.0", "3.1", "2", "0"},
            "Back stake: type an amount from 0.01 to 999999999.99, with at most two decimals."},
        {OfferJob::QualifyingBet, {"10.005", "3.0", "3.1", "2", "0"},
            "Back stake: type an amount from 0.01 to 999999999.99, with at most two decimals."},
        {OfferJob::QualifyingBet, {"10", "", "3.1", "2", "0"}, "Type the back odds."},
        {OfferJob::QualifyingBet, {"10", "1", "3.1", "2", "0"}, "Back odds must be above 1."},
        {OfferJob::QualifyingBet, {"10", "3.0", "1000000.5", "2", "0"}, "Lay odds above 1000000 are not taken."},
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "100", "0"},
            "Lay commission must be from 0 to below 100 %, or the lay can win nothing."},
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "x", "0"}, nullptr},
        {OfferJob::QualifyingBet, {"10", "3.0", "3.1", "2", "101"}, "Lay shift: type a whole number from -100 to 100."},
        {OfferJob::Hedge, {"10", "3.0", "3.1", "2", "0"}, "Not yet available"},
    };
    for (const auto& r : rows) {
        MatchedBet bet;
        std::string problem;
        EXPECT_FALSE(readMatchedBet(r.job, r.texts, bet, problem));
        if (r.problem)
            EXPECT_EQ(problem, r.problem);
        else
            EXPECT_EQ(problem.rfind("Lay commission: ", 0), 0u) << problem;
    }
}

// Lays no one could place are refused, never worked out past 64 bits.
TEST(OfferJobs, LaysBeyondWhatTheFormTakesAreRefused)
{
    const MatchedBetTexts texts[] = {{"999999999.99", "999999.0", "1.0001", "99.99", "0"},
        {"999999999.99", "999999.0", "1.0001", "0", "0"}, {"10", "999999.0", "1.0001", "0", "100"}};
    for (OfferJob job : {OfferJob::QualifyingBet, OfferJob::FreeBetNotReturned, OfferJob::FreeBetReturned})
        for (const MatchedBetTexts& t : texts) {
            const MatchedBet bet = readOrFail(job, t);
            EXPECT_THROW(solveMatchedBet(bet), CalcError) << t.backStake << " " << t.layCommission;
        }
    // The largest the form takes still works out.
    const MatchedBet most = readOrFail(OfferJob::QualifyingBet, {"999999999.99", "1.0001", "999999.0", "0", "100"});
    EXPECT_EQ(solveMatchedBet(most).shift.stakeCents, 99999999999);
}

TEST(OfferJobs, PickerTexts)
{
    const char* names[] = {"Qualifying bet", "Free bet (stake not returned)", "Free bet (stake returned)",
        "Refund if it loses", "Each-way", "Extra place", "Accumulator (lay as you go)", "Early payout (2UP)", "Dutching",
        "Lay dutching", "Hedge / green up"};
    for (int i = 0; i < kOfferJobCount; ++i) {
        EXPECT_EQ(offerJobName(static_cast<OfferJob>(i)), names[i]);
        EXPECT_EQ(offerJobAvailable(static_cast<OfferJob>(i)), i < 3);
    }
}
