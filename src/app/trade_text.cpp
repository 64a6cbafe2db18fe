/*
 * Formats a two-leg trade as fixed-width text, for reading in a font of equal character widths.
 * The description column is measured over both legs first, then each leg is laid out with it, so
 * the odds and amounts stand under each other.
 */
#include "trade_text.h"

#include <QList>

#include <algorithm>

namespace {

// Counts code points: a character stored as a surrogate pair is one here but two in
// QString::size().
qsizetype characters(const QString& text) { return text.toUcs4().size(); }

// "%-Ns": padded on the right to at least width characters.
QString leftAligned(const QString& text, qsizetype width)
{
    const qsizetype length = characters(text);
    // Text longer than its column is kept whole, which pushes the rest of that line to the right.
    return length >= width ? text : text + QString(width - length, QLatin1Char(' '));
}

QString legLine(const LegTexts& leg, qsizetype width, const QString& commissionLabel)
{
    const QString suffix = leg.commission ? commissionLabel + leg.commissionText + QLatin1Char('%') : QString();
    return leftAligned(leg.description, width) + QLatin1String(" - Odds:") + leftAligned(leg.odds, 8)
        + QLatin1String(" - Bet:") + leftAligned(leg.stake, 6) + QLatin1String(" - Ret:") + leftAligned(leg.ret, 6)
        + QLatin1String(" - Profit:") + leftAligned(leg.profit, 5) + QLatin1String(" - Profit:")
        + leftAligned(leg.percent, 5) + QLatin1Char(' ') + suffix;
}

} // namespace

QString tradeText(const LegTexts& leg1, const LegTexts& leg2, const QString& arbs, const QString& profit)
{
    // Descriptions of 4 and 9 characters give a width of 10, so even the longer one is followed by
    // a space.
    const qsizetype width = std::max(characters(leg1.description), characters(leg2.description)) + 1;
    return legLine(leg1, width, QStringLiteral("- Commsn: ")) + QLatin1String("\r\n")
        + legLine(leg2, width, QStringLiteral("- Commsn.: ")) + QLatin1String("\r\n") + QLatin1String("Arbs: ")
        + leftAligned(arbs, 5) + QLatin1String(" - Profit: ") + leftAligned(profit, 5);
}
