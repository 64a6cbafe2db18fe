#pragma once

#include <QString>

#include <optional>

namespace storage {

struct LegRecord;

// What a single bet came to. A half result is the line's split stake:
// half settled as won or lost, the other half returned. A push returns
// the stake on a line's exact margin; a void bet was never on.
enum class LegResult { Open, Won, Lost, Void, HalfWon, HalfLost, Push };

QString resultName(LegResult result); // "" for Open, "won", "lost", ...
std::optional<LegResult> resultFromName(const QString& name);

// The profit of one bet in whole cents, rounded half away from zero, from
// its exact price and commission. A back bet wins stake·(price−1)·(1−c)
// or loses its stake; a lay bet loses stake·(price−1) (its liability) or
// wins stake·(1−c); a free bet's stake is never the bettor's to lose,
// and one marked so pays its stake with the winnings when it wins, free
// of commission. A leg paid as bookmakers round has its winnings rounded
// to the cent first (down or to the nearest) and the commission on them
// to the nearest. The engine's own payoff rule (calc/market/payoffs.h)
// does the arithmetic. Nothing for an open leg, a price that is no plain
// decimal, or a profit past what the database holds (tooLarge then says
// which).
std::optional<qint64> legProfitCents(const LegRecord& leg, LegResult result, bool* tooLarge = nullptr);

// How a leg on a line ("home -0.25", "over 2.5", "X2", "draw") settles
// on a final score, as the bettor sees it: a lay wins where the line
// loses. Nothing, and why, when its outcome is no line.
std::optional<LegResult> lineResult(const LegRecord& leg, int homeGoals, int awayGoals, QString* why = nullptr);

// What an open leg can still cost: its stake, or a lay's liability; a free
// bet costs nothing.
qint64 legExposureCents(const LegRecord& leg);

// An amount in cents of a leg's currency in cents of the base: times the
// leg's rate ("1.08"; empty for the base), exactly, rounded half away from
// zero. Nothing for a rate that is no plain decimal.
std::optional<qint64> baseCents(qint64 cents, const QString& rate);

// Whole cents as "-12.34".
QString centsText(qint64 cents);

} // namespace storage
