#include "multiway_trade_text.h"

#include <QStringList>

#include <algorithm>

namespace {

qsizetype characters(const QString& text) { return text.toUcs4().size(); }

QString leftAligned(const QString& text, qsizetype width)
{
    const qsizetype length = characters(text);
    return length >= width ? text : text + QString(width - length, QLatin1Char(' '));
}

} // namespace

QString multiwayTradeText(const std::vector<OutcomeTexts>& outcomes, const QString& arbs, const QString& total,
    const QString& guaranteed, const QString& guaranteedPercent)
{
    qsizetype width = 0;
    for (const OutcomeTexts& o : outcomes)
        width = std::max(width, characters(o.description));
    ++width;
    QStringList lines;
    for (const OutcomeTexts& o : outcomes) {
        QStringList notes;
        if (!o.commission.isEmpty())
            notes << QStringLiteral("- Commsn: ") + o.commission + QLatin1Char('%');
        if (o.freeBet)
            notes << QStringLiteral("- Free bet");
        else if (o.fixed)
            notes << QStringLiteral("- Fixed");
        lines << leftAligned(o.description, width) + QLatin1String(" - Odds:") + leftAligned(o.odds, 8)
                + QLatin1String(" - Bet:") + leftAligned(o.stake, 6) + QLatin1String(" - Ret:") + leftAligned(o.ret, 6)
                + QLatin1String(" - Profit:") + leftAligned(o.profit, 5) + QLatin1String(" - Profit:")
                + leftAligned(o.percent, 5) + QLatin1Char(' ') + notes.join(QLatin1Char(' '));
    }
    lines << QStringLiteral("Arbs: ") + leftAligned(arbs, 5) + QStringLiteral(" - Total: ") + total
            + QStringLiteral(" - Guaranteed: ") + guaranteed + QStringLiteral(" - ") + guaranteedPercent;
    return lines.join(QLatin1String("\r\n"));
}
