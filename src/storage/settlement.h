#pragma once

#include <QString>

#include <optional>

namespace storage {

struct LegRecord;

// What a single bet came to. A half result is the line's split stake:
// half settled as won or lost, the other half returned.
enum class LegResult { Open, Won, Lost, Void, HalfWon, HalfLost };

QString resultName(LegResult result); // "" for Open, "won", "lost", ...
std::optional<LegResult> resultFromName(const QString& name);

// The profit of one bet in whole cents, rounded half away from zero, from
// its exact price and commission. A back bet wins stake·(price−1)·(1−c)
// or loses its stake; a lay bet loses stake·(price−1) (its liability) or
// wins stake·(1−c); a free bet's stake is never the bettor's to lose.
// Nothing for an open leg or a price that is no plain decimal.
std::optional<qint64> legProfitCents(const LegRecord& leg, LegResult result);

// What an open leg can still cost: its stake, or a lay's liability; a free
// bet costs nothing.
qint64 legExposureCents(const LegRecord& leg);

// Whole cents as "-12.34".
QString centsText(qint64 cents);

} // namespace storage
