#pragma once

#include <QString>

#include "market/exact.h"

// The sign written before an amount of a currency: "$" for USD, "€" for
// EUR, and the code and a space ("CHF ") for a currency without a sign of
// its own. An empty code is the dollar the window has always shown.
QString currencySign(const QString& code);

// cents as money of a currency: "€-12.34", the way "$-12.34" is written.
QString moneyWithSign(const calc::Exact& cents, const QString& sign);
