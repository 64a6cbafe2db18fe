/*
 * Works out what the legs of a trade come to: which result a score gives a leg's line, the profit
 * or loss in cents under that result, and the amount at risk. Prices, commissions and rates arrive
 * as text and become exact fractions, so no floating point enters the sums here. Both lineResult
 * and legProfitCents deal in shares of the stake seen from the selection's side, and swap them for
 * a lay. Nothing is kept between calls.
 */
#include "settlement.h"

#include "trade_blocks.h"

#include <limits>

#include "calc_error.h"
#include "lines.h"
#include "payoffs.h"

namespace storage {

namespace {

// Holds a qint64 amount times a numerator, which would not fit in 64 bits; __extension__ keeps
// pedantic builds from warning about the type.
__extension__ typedef __int128 Wide;

// A plain decimal as numerator over a power of ten; nothing past 12
// places, which no price or commission has.
struct Fraction {
    Wide numerator = 0;
    Wide denominator = 1;
};

// Drops the point and counts the digits after it: "2.50" becomes 250/100, left unreduced. Empty
// text reads as zero, so a caller for whom empty means something else has to test for it first.
std::optional<Fraction> readFraction(const QString& plain)
{
    if (plain.isEmpty())
        return Fraction{0, 1};
    // A price with no end in decimals is kept as a fraction: "21/11".
    if (const qsizetype slash = plain.indexOf(QLatin1Char('/')); slash > 0) {
        bool numOk = false, denOk = false;
        const qint64 n = plain.left(slash).toLongLong(&numOk);
        const qint64 d = plain.mid(slash + 1).toLongLong(&denOk);
        if (!numOk || !denOk || n < 0 || d <= 0 || n > 1'000'000'000'000LL || d > 1'000'000'000'000LL)
            return std::nullopt;
        return Fraction{n, d};
    }
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString digits = point < 0 ? plain : plain.left(point) + plain.mid(point + 1);
    const qsizetype places = point < 0 ? 0 : plain.size() - point - 1;
    // Eighteen digits always fit a qint64, and so does the power of ten for 12 places.
    if (places > 12 || digits.size() > 18)
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    Fraction f{value, 1};
    for (qsizetype i = 0; i < places; ++i)
        f.denominator *= 10;
    return f;
}

calc::Exact exactOf(const Fraction& f)
{
    // GMP's integers have no constructor for a 128-bit type; readFraction's limits let both parts
    // fit a 64-bit long. GMP expects fractions in lowest terms, hence canonicalize().
    calc::Exact x(mpz_class(static_cast<long>(f.numerator)), mpz_class(static_cast<long>(f.denominator)));
    x.canonicalize();
    return x;
}

// Rounds half away from zero by working on the magnitude: -5/2 gives (10 + 2) / 4 = 3, then -3.
// The denominator must be positive.
qint64 roundedDivision(Wide numerator, Wide denominator)
{
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    const Wide q = (2 * magnitude + denominator) / (2 * denominator);
    return static_cast<qint64>(negative ? -q : q);
}

} // namespace

QString resultName(LegResult result)
{
    switch (result) {
    case LegResult::Won:
        return QStringLiteral("won");
    case LegResult::Lost:
        return QStringLiteral("lost");
    case LegResult::Void:
        return QStringLiteral("void");
    case LegResult::HalfWon:
        return QStringLiteral("half won");
    case LegResult::HalfLost:
        return QStringLiteral("half lost");
    case LegResult::Push:
        return QStringLiteral("push");
    case LegResult::Open:
        break;
    }
    return {};
}

// Searches resultName's own output, so the two cannot drift apart; an empty name gives Open.
std::optional<LegResult> resultFromName(const QString& name)
{
    for (LegResult r : {LegResult::Open, LegResult::Won, LegResult::Lost, LegResult::Void, LegResult::HalfWon,
             LegResult::HalfLost, LegResult::Push})
        if (resultName(r) == name)
            return r;
    return std::nullopt;
}

std::optional<qint64> legProfitCents(const LegRecord& leg, LegResult result, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (result == LegResult::Open)
        return std::nullopt;
    // Decided before the price is read, so these legs settle at 0 even when their price is missing
    // or unreadable.
    if (result == LegResult::Void || result == LegResult::Push)
        return 0;
    const auto price = readFraction(leg.priceExact);
    const auto commission = readFraction(leg.commission);
    // An empty price would read as zero and is refused, as is one below 1; an empty commission
    // simply means none.
    if (leg.priceExact.isEmpty() || !price || !commission || price->numerator < price->denominator)
        return std::nullopt;
    const bool lay = leg.side == QLatin1String("lay");
    calc::Bet bet;
    bet.side = lay ? calc::BetSide::Lay : calc::BetSide::Back;
    if (!lay && leg.kind == QLatin1String("free bet"))
        bet.kind = leg.stakeReturned ? calc::BetKind::FreeBetStakeReturned : calc::BetKind::FreeBet;
    bet.price = exactOf(*price);
    bet.commPercent = exactOf(*commission);
    bet.stakeCents = leg.stakeCents;
    bet.roundNearest = leg.paid == PaidRounding::Nearest;
    // The shares of the stake from the side of the selection, as the
    // engine weighs them: a lay wins where the selection loses.
    const calc::Exact half(1, 2);
    const bool whole = result == LegResult::Won || result == LegResult::Lost;
    // The comparison with lay flips the result: a lay that is HalfLost gives false != true, so the
    // selection takes a half share as won.
    const bool selectionWins = (result == LegResult::Won || result == LegResult::HalfWon) != lay;
    const calc::Exact share = whole ? calc::Exact(1) : half;
    const calc::Settlement part = selectionWins ? calc::Settlement{share, 0} : calc::Settlement{0, share};
    const calc::Exact net = calc::betNetCents(bet, part, leg.paid != PaidRounding::None);
    // Whole cents, half away from zero; nothing past what a qint64 holds.
    if (abs(net) >= calc::Exact(std::numeric_limits<long>::max() / 2)) {
        // Tells this refusal apart from an open leg or a bad price, which also return nullopt.
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    return calc::roundToCents(net / 100);
}

// Sets why only on failure, and never answers Void: a line with nothing won or lost is a Push.
std::optional<LegResult> lineResult(const LegRecord& leg, int homeGoals, int awayGoals, QString* why)
{
    calc::Settlement s;
    try {
        s = calc::settleLine(calc::readLine(leg.outcome.toStdString()), homeGoals, awayGoals);
    } catch (const calc::CalcError& error) {
        if (why)
            *why = QString::fromStdString(error.message());
        return std::nullopt;
    }
    // Shares of the stake, from the side of the selection: a lay's are
    // the other way round.
    const bool lay = leg.side == QLatin1String("lay");
    const calc::Exact& won = lay ? s.lost : s.won;
    const calc::Exact& lost = lay ? s.won : s.lost;
    const calc::Exact half(1, 2);
    // The shares are exact fractions, so plain equality is enough.
    if (won == 1 && lost == 0)
        return LegResult::Won;
    if (won == half && lost == 0)
        return LegResult::HalfWon;
    if (won == 0 && lost == 0)
        return LegResult::Push;
    if (won == 0 && lost == half)
        return LegResult::HalfLost;
    if (won == 0 && lost == 1)
        return LegResult::Lost;
    if (why)
        *why = QStringLiteral("\"%1\" settles in parts no bookmaker pays").arg(leg.outcome);
    return std::nullopt;
}

// An empty rate leaves the amount unchanged, and must be caught before readFraction turns it into
// zero. At rate "0.5", 1001 cents become 5005 / 10, rounded to 501.
std::optional<qint64> baseCents(qint64 cents, const QString& rate)
{
    if (rate.isEmpty())
        return cents;
    const auto r = readFraction(rate);
    if (!r || r->numerator <= 0)
        return std::nullopt;
    return roundedDivision(Wide(cents) * r->numerator, r->denominator);
}

qint64 legExposureCents(const LegRecord& leg)
{
    // Tested before the kind, so a lay marked as a free bet still counts its liability, which is
    // its loss with the sign turned. If that loss cannot be worked out, the stake stands in.
    if (leg.side == QLatin1String("lay")) {
        const auto liability = legProfitCents(leg, LegResult::Lost);
        return liability ? -*liability : leg.stakeCents;
    }
    return leg.kind == QLatin1String("free bet") ? 0 : leg.stakeCents;
}

QString centsText(qint64 cents)
{
    // The sign is written separately because -5 / 100 is 0 and would lose it: -5 gives "-0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace storage
