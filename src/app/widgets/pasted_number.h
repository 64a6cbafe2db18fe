#pragma once

#include <QString>

// A number pasted from elsewhere, in the form the number fields read:
// grouping commas go ("12,345.67" becomes "12345.67", "$1,000" becomes
// "$1000"); otherwise a lone comma with no point is the decimal point
// ("2,10" becomes "2.10"). Any other text comes back as it is.
QString pastedNumberText(const QString& pasted);

// A price pasted into an odds field: "1,925" from a European site is
// 1.925, not the American 1925; a signed "+1,000" keeps its grouping.
QString pastedOddsText(const QString& pasted);
