#pragma once

#include <QString>

// The texts of one leg as the window shows them.
struct LegTexts {
    QString description, odds, stake, ret, profit, percent;
    bool commission = false;
    QString commissionText;
};

// The three lines of a trade: both legs lined up on the longer
// description (widths count characters, not bytes), then the summary.
// Lines are joined by CR LF, with none after the last.
QString tradeText(const LegTexts& leg1, const LegTexts& leg2, const QString& arbs, const QString& profit);
