#include "pasted_number.h"

#include <QRegularExpression>

QString pastedNumberText(const QString& pasted)
{
    // One to three digits, then groups of exactly three, each after a
    // comma; a sign or "$" may lead, a point and decimals may follow.
    // Blanks around it, and a "$" beside the sign as in "$-6.87", are let
    // be too: " 1,000 " or "$-1,000" must not read as 1 by the lone-comma
    // rule.
    static const QRegularExpression grouped(QRegularExpression::anchoredPattern(
        QStringLiteral("[ \\t]*(\\$?[-+]?|[-+]\\$)[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]+)?[ \\t]*")));
    if (grouped.match(pasted).hasMatch())
        return QString(pasted).remove(QLatin1Char(','));
    if (pasted.count(QLatin1Char(',')) == 1 && !pasted.contains(QLatin1Char('.')))
        return QString(pasted).replace(QLatin1Char(','), QLatin1Char('.'));
    return pasted;
}
