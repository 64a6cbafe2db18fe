/*
 * Turns the texts of a trade into the plain block of lines that goes into the log. A first pass
 * over the rows finds the longest description, a second writes one aligned line per row with its
 * notes at the end, and the totals follow. It works on finished strings and does no arithmetic on
 * money, so an empty text or a zero shift is what tells it to leave a part out. It keeps no state
 * between calls.
 */
#include "multiway_trade_text.h"

#include <QStringList>

#include <algorithm>

namespace {

// Counts code points: a character outside the 16-bit range, such as an emoji, is one here but two
// in QString::size(), which would put the columns out of line.
qsizetype characters(const QString& text) { return text.toUcs4().size(); }

// Pads but never cuts: a text already at the width or over it is returned whole and pushes the
// rest of its line to the right.
QString leftAligned(const QString& text, qsizetype width)
{
    const qsizetype length = characters(text);
    return length >= width ? text : text + QString(width - length, QLatin1Char(' '));
}

} // namespace

QString multiwayTradeText(const std::vector<OutcomeTexts>& outcomes, const TradeTotals& totals)
{
    qsizetype width = 0;
    for (const OutcomeTexts& o : outcomes)
        width = std::max(width, characters(o.description));
    // One space more than the longest: descriptions of 4 and 7 characters are both padded to 8.
    ++width;
    QStringList lines;
    for (const OutcomeTexts& o : outcomes) {
        QStringList notes;
        if (!o.typed.isEmpty())
            notes << QStringLiteral("- Price: ") + o.typed;
        if (!o.on.isEmpty())
            notes << QStringLiteral("- On: ") + o.on;
        if (!o.commission.isEmpty())
            notes << QStringLiteral("- Commsn: ") + o.commission + QLatin1Char('%');
        if (!o.currency.isEmpty())
            notes << QStringLiteral("- Currency: ") + o.currency + QStringLiteral(" at ") + o.rate;
        if (!o.step.isEmpty())
            notes << QStringLiteral("- Step: ") + o.step;
        if (!o.max.isEmpty())
            notes << QStringLiteral("- Max: ") + o.max;
        if (o.roundNearest)
            notes << QStringLiteral("- Paid to the nearest cent");
        if (o.lay)
            notes << QStringLiteral("- Lay, liability ") + o.liability;
        // At most one of these three is written, the first that holds: a free bet that is also
        // fixed is logged as a free bet alone.
        if (o.freeBet)
            notes << QStringLiteral("- Free bet");
        else if (o.freeReturned)
            notes << QStringLiteral("- Free bet, stake returned");
        else if (o.fixed)
            notes << QStringLiteral("- Fixed");
        // Last, so that the name is all of the line's end.
        if (!o.bookmaker.isEmpty())
            notes << QStringLiteral("- Bookmaker: ") + o.bookmaker;
        // The fixed widths are minimums chosen for alignment: odds of "2.5" get five spaces, while
        // a longer amount is kept in full.
        lines << leftAligned(o.description, width) + QLatin1String(" - Odds:") + leftAligned(o.odds, 8)
                + QLatin1String(" - Bet:") + leftAligned(o.stake, 6) + QLatin1String(" - Ret:") + leftAligned(o.ret, 6)
                + QLatin1String(" - Profit:") + leftAligned(o.profit, 5) + QLatin1String(" - Profit:")
                + leftAligned(o.percent, 5) + QLatin1Char(' ') + notes.join(QLatin1Char(' '));
    }
    if (!totals.outcomeProfits.isEmpty())
        lines << QStringLiteral("If it happens: ") + totals.outcomeProfits.join(QStringLiteral(" - "));
    // Zero stands both for no shift and for stakes that are no longer a split.
    if (totals.layShift != 0)
        lines << QStringLiteral("Lay shift: ") + QString::number(totals.layShift);
    if (!totals.covered.isEmpty())
        lines << QStringLiteral("Break-even if it happens: ") + totals.covered.join(QStringLiteral(" - "));
    if (!totals.target.isEmpty())
        lines << QStringLiteral("Target profit: ") + totals.target;
    if (!totals.baseCurrency.isEmpty())
        lines << QStringLiteral("Totals in ") + totals.baseCurrency;
    if (totals.paidRounding)
        lines << QStringLiteral("Returns as paid, rounded to the cent");
    // The arbitrage percentage belongs to one back bet on each outcome.
    const QString arbs = totals.arbs.isEmpty() ? QString() : QStringLiteral("Arbs: ") + leftAligned(totals.arbs, 5) + QStringLiteral(" - ");
    lines << arbs + QStringLiteral("Total: ") + totals.total + QStringLiteral(" - Guaranteed: ") + totals.guaranteed
            + QStringLiteral(" - ") + totals.guaranteedPercent;
    return lines.join(QLatin1String("\r\n"));
}
