#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "market/lines.h"
#include "market/odds_formats.h"
#include "market/payoffs.h"
#include "multiway_trade_text.h"
#include "settlement.h"
#include "trade_blocks.h"
#include "trade_log.h"

namespace {

enum class Kind { Money, FreeBet, FreeBetStakeReturned, Lay };
enum class Rounding { Exact, Down, Nearest };

struct Leg {
    const char* odds;     // as the row's label shows it
    const char* typed;    // as typed, where the label is another form
    const char* comm;
    int64_t stakeCents;
    const char* currency; // empty for the base
    const char* rate;
};

std::string amountText(const Leg& leg, int64_t cents)
{
    const std::string digits = std::to_string(cents / 100) + '.' + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    return std::string(*leg.currency ? "\u20ac" : "$") + digits;
}

// The leg as the multi-way window logs it, read back as the history stores it.
storage::LegRecord logged(const Leg& leg, Kind kind, const char* on, Rounding rounding, const calc::Bet& bet)
{
    OutcomeTexts row;
    row.description = QStringLiteral("Bet");
    row.on = QString::fromLatin1(on);
    row.odds = QString::fromLatin1(leg.odds);
    row.typed = QString::fromLatin1(leg.typed);
    row.commission = QString::fromLatin1(leg.comm);
    row.stake = QString::fromStdString(amountText(leg, leg.stakeCents));
    row.lay = kind == Kind::Lay;
    if (row.lay)
        row.liability = QString::fromStdString(amountText(leg, calc::roundToCents(calc::liabilityCents(bet) / 100)));
    row.fixed = true;
    row.freeBet = kind == Kind::FreeBet;
    row.freeReturned = kind == Kind::FreeBetStakeReturned;
    row.currency = QString::fromLatin1(leg.currency);
    row.rate = QString::fromLatin1(leg.rate);
    row.roundNearest = rounding == Rounding::Nearest;
    TradeTotals totals;
    totals.total = QStringLiteral("$10.00");
    totals.guaranteed = QStringLiteral("$0.00");
    totals.guaranteedPercent = QStringLiteral("0.00%");
    totals.paidRounding = rounding != Rounding::Exact;
    if (*leg.currency)
        totals.baseCurrency = QStringLiteral("USD");
    const QByteArray block = storage::tradeLogBlock(QStringLiteral("18 Dec 2026"), QStringLiteral("10:00:00"),
        QStringLiteral("Payoff\r\n") + multiwayTradeText({row}, totals) + QStringLiteral("\r\n"));
    QString why;
    const auto trade = storage::parseTradeBlock(block, &why);
    EXPECT_TRUE(trade && trade->legs.size() == 1) << why.toStdString() << '\n' << block.toStdString();
    return trade && !trade->legs.isEmpty() ? trade->legs[0] : storage::LegRecord{};
}

} // namespace

// Every kind of bet of the multi-way window, back and lay, on a result
// and on lines that win, lose, win or lose half and push, exactly and
// paid rounded down or to the nearest, in the base currency and another:
// the window's figure for the outcome and the history's settlement of the
// logged leg are one amount. The history keeps whole cents in the leg's
// currency, so an exact figure agrees once rounded; a figure in whole
// cents (as paid, but for half a stake of odd cents lost or returned)
// agrees in the base currency too.
TEST(PayoffAndSettlement, AgreeForEveryKindSideLineAndRounding)
{
    const Leg legs[] = {
        {"6.0", "", "2", 1000, "", ""},          // pays $59.00 as a free bet that returns its stake
        {"1.796", "", "2.5", 1001, "", ""},      // winnings of a cent and a half cent
        {"1.9091", "-110", "", 10000, "", ""},   // 21/11: winnings short of a cent
        {"2.01", "", "5", 1001, "EUR", "1.08"},
    };
    const Kind kinds[] = {Kind::Money, Kind::FreeBet, Kind::FreeBetStakeReturned, Kind::Lay};
    // A result, or a line; the scores give every line its every result.
    const char* const ons[] = {"", "home -0.25", "home -0.75", "home -1", "away +0.25"};
    const int scores[][2] = {{0, 1}, {0, 0}, {1, 0}, {2, 0}};
    int compared = 0;
    for (const Leg& leg : legs)
        for (const Kind kind : kinds)
            for (const char* on : ons)
                for (const Rounding rounding : {Rounding::Exact, Rounding::Down, Rounding::Nearest}) {
                    calc::Bet bet;
                    bet.side = kind == Kind::Lay ? calc::BetSide::Lay : calc::BetSide::Back;
                    bet.kind = kind == Kind::FreeBet ? calc::BetKind::FreeBet
                        : kind == Kind::FreeBetStakeReturned ? calc::BetKind::FreeBetStakeReturned
                                                             : calc::BetKind::Money;
                    bet.kept = true;
                    bet.price = calc::exactOddsPrice(*leg.typed ? leg.typed : leg.odds);
                    bet.commPercent = *leg.comm ? calc::exactDecimal(leg.comm) : calc::Exact(0);
                    bet.stakeCents = leg.stakeCents;
                    bet.rate = *leg.rate ? calc::exactDecimal(leg.rate) : calc::Exact(1);
                    bet.roundNearest = rounding == Rounding::Nearest;
                    const storage::LegRecord stored = logged(leg, kind, on, rounding, bet);
                    for (const auto& score : scores) {
                        SCOPED_TRACE(std::string(leg.odds) + " kind " + std::to_string(static_cast<int>(kind)) + " on '" + on
                            + "' rounding " + std::to_string(static_cast<int>(rounding)) + " score "
                            + std::to_string(score[0]) + '-' + std::to_string(score[1]));
                        // The window's figure: the bet alone in a market of the outcome
                        // that happened, as its figures are worked out.
                        calc::Market market{2, {bet}};
                        market.paidRounding = rounding != Rounding::Exact;
                        storage::LegResult result = storage::LegResult::Open;
                        if (*on) {
                            market.bets[0].settlements = {calc::settleLine(calc::readLine(on), score[0], score[1]),
                                calc::Settlement{0, 1}};
                            const auto settled = storage::lineResult(stored, score[0], score[1]);
                            ASSERT_TRUE(settled.has_value());
                            result = *settled;
                        } else {
                            // A result: Home wins on 1-0 and 2-0.
                            market.bets[0].outcome = score[0] > score[1] ? 0 : 1;
                            result = (score[0] > score[1]) != (kind == Kind::Lay) ? storage::LegResult::Won : storage::LegResult::Lost;
                        }
                        const calc::Exact figure = calc::evaluateBets(market).profits[0];
                        const auto profit = storage::legProfitCents(stored, result);
                        ASSERT_TRUE(profit.has_value());
                        EXPECT_EQ(*profit, calc::roundToCents(figure / bet.rate / 100));
                        const auto base = storage::baseCents(*profit, stored.rate);
                        ASSERT_TRUE(base.has_value());
                        const calc::Exact own = figure / bet.rate;
                        if (own.get_den() == 1)
                            EXPECT_EQ(*base, calc::roundToCents(figure / 100));
                        else
                            EXPECT_LE(abs(calc::Exact(static_cast<long>(*base)) - figure), bet.rate);
                        ++compared;
                    }
                }
    EXPECT_EQ(compared, 4 * 4 * 5 * 3 * 4);
}

// The two free bets that return their stake, as the window shows them
// and the history settles them: commission on the winnings alone.
TEST(PayoffAndSettlement, AFreeBetsReturnedStakePaysNoCommission)
{
    const struct {
        const char* odds;
        const char* comm;
        int64_t stake;
        bool paid;
        int64_t returnCents;
    } cases[] = {
        {"6.0", "2", 1000, false, 5900}, // 10 + 50 x 0.98
        {"6.0", "2", 1000, true, 5900},  // 10 + 50 - 1.00
        {"1.796", "2.5", 1000, true, 1776}, // 10 + 7.96 - 0.20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.odds) + (c.paid ? " paid" : ""));
        calc::Bet bet;
        bet.kind = calc::BetKind::FreeBetStakeReturned;
        bet.price = calc::exactDecimal(c.odds);
        bet.commPercent = calc::exactDecimal(c.comm);
        bet.stakeCents = c.stake;
        EXPECT_EQ(calc::returnIfWonCents(bet, c.paid), c.returnCents);
        calc::Market market{2, {bet}};
        market.paidRounding = c.paid;
        EXPECT_EQ(calc::evaluateBets(market).profits[0], c.returnCents);
        storage::LegRecord leg;
        leg.kind = QStringLiteral("free bet");
        leg.stakeReturned = true;
        leg.priceExact = QString::fromLatin1(c.odds);
        leg.commission = QString::fromLatin1(c.comm);
        leg.stakeCents = c.stake;
        leg.paid = c.paid ? storage::PaidRounding::Down : storage::PaidRounding::None;
        EXPECT_EQ(storage::legProfitCents(leg, storage::LegResult::Won), c.returnCents);
    }
}
