#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The texts of one row as the multi-way window shows them.
struct OutcomeTexts {
    QString description, on, odds, stake, liability, ret, profit, percent, commission;
    QString typed;          // the price as typed, where its label is another form
    QString currency, rate; // empty for the base currency
    QString step, max;      // the row's own, as typed
    QString bookmaker;      // the row's account, empty for none
    bool roundNearest = false;
    bool lay = false;
    bool fixed = false;
    bool freeBet = false;      // stake not returned
    bool freeReturned = false; // stake returned with the winnings
};

struct TradeTotals {
    QString arbs, total, guaranteed, guaranteedPercent;
    // "Name: $1.23" for each outcome, where the rows alone do not say it.
    QStringList outcomeProfits;
    int layShift = 0; // as applied to the stakes
    QStringList covered; // the outcomes brought to break-even
    QString target;      // the target profit, as money
    QString baseCurrency; // its code, where rows are in others
    bool paidRounding = false;
};

// A trade of the multi-way window in the shape of the main window's: one
// line per row, lined up on the longest description (widths count
// characters), then the totals. Lines are joined by CR LF, none after the
// last.
QString multiwayTradeText(const std::vector<OutcomeTexts>& outcomes, const TradeTotals& totals);
