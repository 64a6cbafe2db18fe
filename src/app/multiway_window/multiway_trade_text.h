#pragma once

#include <QString>

#include <vector>

// The texts of one outcome as the multi-way window shows them.
struct OutcomeTexts {
    QString description, odds, stake, ret, profit, percent, commission;
    bool fixed = false;
    bool freeBet = false;
};

// A trade of the multi-way window in the shape of the main window's: one
// line per outcome, lined up on the longest description (widths count
// characters), then the totals. Lines are joined by CR LF, none after the
// last.
QString multiwayTradeText(const std::vector<OutcomeTexts>& outcomes, const QString& arbs, const QString& total,
    const QString& guaranteed, const QString& guaranteedPercent);
