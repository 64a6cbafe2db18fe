/*
 * Wraps calc's currency functions for the window, passing text through UTF-8 both ways so "€"
 * survives.
 */
#include "multiway_currency.h"

#include "market/field_text.h"

QString currencySign(const QString& code) { return QString::fromStdString(calc::currencySign(code.toStdString())); }

QString moneyWithSign(const calc::Exact& cents, const QString& sign)
{
    return QString::fromStdString(calc::moneyWithSign(cents, sign.toStdString()));
}
