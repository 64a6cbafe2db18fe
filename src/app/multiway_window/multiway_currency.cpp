#include "multiway_currency.h"

#include <QHash>

QString currencySign(const QString& code)
{
    static const QHash<QString, QString> signs{
        {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("EUR"), QStringLiteral("\u20ac")},
        {QStringLiteral("GBP"), QStringLiteral("\u00a3")},
        {QStringLiteral("AUD"), QStringLiteral("A$")},
        {QStringLiteral("CAD"), QStringLiteral("C$")},
        {QStringLiteral("NZD"), QStringLiteral("NZ$")},
        {QStringLiteral("JPY"), QStringLiteral("\u00a5")},
        {QStringLiteral("INR"), QStringLiteral("\u20b9")},
    };
    const QString key = code.trimmed().toUpper();
    if (key.isEmpty())
        return QStringLiteral("$");
    const auto found = signs.find(key);
    return found != signs.end() ? *found : key + QLatin1Char(' ');
}

QString moneyWithSign(const calc::Exact& cents, const QString& sign)
{
    return sign + QString::fromStdString(calc::formatExactFixed(cents / 100, 2));
}
