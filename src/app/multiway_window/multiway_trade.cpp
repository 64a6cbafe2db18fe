// The stakes copied for a bet slip, and the trade saved to the log.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

#include "desktop.h"
#include "market/market_dispatch.h"
#include "multiway_edit.h"
#include "multiway_texts.h"
#include "multiway_trade_text.h"

// All or nothing: the amounts are gathered first and the clipboard is set after the loop, so one
// row without a stake leaves the clipboard as it was.
void MultiwayWindow::copyStakes()
{
    QStringList amounts;
    for (int i = 0; i < rowCount_; ++i) {
        const QString bare = MultiwayEdit::bareAmount(rows_[static_cast<size_t>(i)].stake->text());
        if (bare.isEmpty()) {
            // showMessage would put an older command's note in front of this complaint.
            note_.clear();
            showMessage(QStringLiteral("Row ") + QString::number(i + 1) + QStringLiteral(" has no stake to copy."), true);
            return;
        }
        amounts << bare;
    }
    QGuiApplication::clipboard()->setText(amounts.join(QLatin1Char('\n')));
    // Kept in note_ as well as shown, so that a recompute which leaves note_ alone shows it again,
    // and not in red.
    note_ = QStringLiteral("Copied ") + QString::number(amounts.size()) + QStringLiteral(" stakes, one per line.");
    noteIsProblem_ = false;
    showMessage(note_, false);
}

// The log gets the texts as the fields and labels show them, so it agrees with the screen to the
// last digit. The market read here only settles what the texts cannot: the outcomes, which of them
// are covered, and whether returns are rounded as paid.
void MultiwayWindow::saveTrade()
{
    MarketReading reading;
    QString problem;
    // An empty total means there are no figures on show, so the save is refused even where the
    // fields can be read. The user gets this one general message instead of the text in problem.
    if (!readMarket(reading, true, problem) || ui_->MW_Total->text().isEmpty()) {
        showMessage(QStringLiteral("Type the odds and stakes of every row before saving the trade."), true);
        return;
    }
    std::vector<OutcomeTexts> outcomes;
    bool anyForeign = false;
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        OutcomeTexts texts;
        texts.description = row.text->text();
        texts.on = row.on->text().trimmed();
        texts.odds = row.decimal->text();
        // The label of -110 is 1.9091: the log keeps what the bookmaker quoted.
        if (const QString typed = row.readText.trimmed(); typed != texts.odds.trimmed())
            texts.typed = oddsFormat() == calc::OddsFormat::Auto ? typed
                                                                  : typed + QLatin1Char(' ') + ui_->MW_OddsFormat->currentText();
        texts.stake = row.stake->text();
        texts.liability = row.liability->text();
        texts.ret = row.ret->text();
        texts.profit = row.profit->text();
        texts.percent = row.percent->text();
        texts.commission = row.comm->text().trimmed();
        texts.lay = row.lay->isChecked();
        texts.fixed = row.fixed->isChecked();
        texts.freeBet = row.freeBet->isChecked();
        texts.freeReturned = row.freeReturned->isChecked();
        // A row names its currency when its sign differs from the base or when a rate is typed. A
        // rate of 1.1 typed beside an empty currency field is logged under the base currency's
        // code, and a foreign row without a rate is logged at 1.
        if (rowSign(i) != baseSign() || !row.rate->text().trimmed().isEmpty()) {
            texts.currency = row.currency->text().trimmed().toUpper();
            if (texts.currency.isEmpty())
                texts.currency = ui_->MW_BaseCurrency->text().trimmed().toUpper();
            texts.rate = MultiwayEdit::bareAmount(row.rate->text());
            if (texts.rate.isEmpty())
                texts.rate = QStringLiteral("1");
        }
        texts.step = MultiwayEdit::bareAmount(row.step->text());
        texts.max = MultiwayEdit::bareAmount(row.max->text());
        // The row's tick counts only where the market as read rounds its returns; otherwise the
        // log would claim a rounding that the figures do not have.
        texts.roundNearest = row.nearest->isChecked() && reading.market.paidRounding;
        texts.bookmaker = row.bookmakerName;
        if (!texts.currency.isEmpty())
            anyForeign = true;
        outcomes.push_back(texts);
    }
    TradeTotals totals;
    totals.arbs = ui_->MW_Arbs->text();
    totals.total = ui_->MW_Total->text();
    totals.guaranteed = ui_->MW_Guaranteed->text();
    totals.guaranteedPercent = ui_->MW_GuaranteedPercent->text();
    // Where the rows are not one back bet on each outcome, the profit of
    // each outcome is worth its own line.
    if (!calc::arbitragePercent(reading.market))
        for (int k = 0; k < reading.outcomes.count(); ++k)
            totals.outcomeProfits << outcomeProfits_[static_cast<size_t>(k)]->text();
    // shiftShown_ belongs to the last split. Once a stake is typed over it, stakesSplit_ is false
    // and 0 is saved, which leaves the line out of the text.
    totals.layShift = stakesSplit_ ? shiftShown_ : 0;
    for (int k = 0; k < reading.outcomes.count(); ++k)
        if (reading.market.isCovered(k))
            totals.covered << outcomeTitle(reading.outcomes, k);
    // The target is optional here: one that cannot be read is left out and does not stop the save.
    std::optional<calc::Exact> target;
    if (readTarget(target, problem) && target)
        totals.target = baseMoney(*target);
    // Named only when some row carries a currency of its own, since the totals would then be
    // ambiguous.
    if (anyForeign)
        totals.baseCurrency = ui_->MW_BaseCurrency->text().trimmed().toUpper();
    totals.paidRounding = reading.market.paidRounding;
    const QString note = multiwayTradeText(outcomes, totals);
    try {
        saveLogEntry_(QString(), note);
    } catch (const std::exception& error) {
        // A file that cannot be written is no typing slip: the error box,
        // as the main window's saves show it.
        desktop_.showError(errorBoxText(QString::fromStdString(error.what())));
    }
}
