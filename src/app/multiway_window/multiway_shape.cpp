// Shaping the profit of a multi-way trade: the ticks that bring outcomes
// to break-even, and the break-even price in a row's hint.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "calc_error.h"
#include "market/market_split.h"
#include "multiway_currency.h"
#include "multiway_edit.h"
#include "multiway_texts.h"
#include "odds.h"


// Only adds: a count at or below the ticks already made does nothing, and no tick is ever removed
// here. outcomeProfits_ must hold at least one label, because the first one's parent becomes the
// parent of each new tick.
void MultiwayWindow::ensureCoverTicks(int count)
{
    for (int k = static_cast<int>(covers_.size()); k < count; ++k) {
        auto* tick = new QCheckBox(outcomeProfits_.front()->parentWidget());
        const QString n = QString::number(k + 1);
        tick->setObjectName(QStringLiteral("MW_Cover") + n);
        tick->setToolTip(QStringLiteral("Break even if outcome ") + n
            + QStringLiteral(" happens, and share the profit among the others"));
        tick->setAccessibleName(QStringLiteral("Cover outcome ") + n);
        // Four outcomes share a grid row and each takes two columns, the tick in the even one: k =
        // 5 lands in row 1, column 2.
        ui_->MW_Outcomes->addWidget(tick, k / 4, 2 * (k % 4));
        tick->setVisible(false);
        connect(tick, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
        covers_.push_back(tick);
    }
}

QString MultiwayWindow::breakEvenText(const calc::Market& market, size_t bet, const std::optional<calc::Exact>& price)
{
    if (!price)
        return QStringLiteral("; no price of this row makes the market an arbitrage");
    // A lay bet gains from a shorter price and a back bet from a longer one, so the arbitrage lies
    // on opposite sides of the break-even price.
    const bool lay = market.bets[bet].side == calc::BetSide::Lay;
    return QStringLiteral("; break-even price ") + qs(calc::formatExactFixed(*price, 4))
        + (lay ? QStringLiteral(" (an arbitrage below it)") : QStringLiteral(" (an arbitrage above it)"));
}
