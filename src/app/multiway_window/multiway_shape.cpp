// Shaping the profit of a multi-way trade: outcomes brought to break-even,
// a target profit in place of the investment, each bookmaker's step,
// limit and currency, what whole stakes cost against the exact split, and
// the best few whole splits to choose from.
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
#include "odds.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

void MultiwayWindow::ensureCoverTicks(int count)
{
    for (int k = static_cast<int>(covers_.size()); k < count; ++k) {
        auto* tick = new QCheckBox(outcomeProfits_.front()->parentWidget());
        const QString n = QString::number(k + 1);
        tick->setObjectName(QStringLiteral("MW_Cover") + n);
        tick->setToolTip(QStringLiteral("Break even if outcome ") + n
            + QStringLiteral(" happens, and share the profit among the others"));
        tick->setAccessibleName(QStringLiteral("Cover outcome ") + n);
        ui_->MW_Outcomes->addWidget(tick, k / 4, 2 * (k % 4));
        tick->setVisible(false);
        connect(tick, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
        covers_.push_back(tick);
    }
}

bool MultiwayWindow::readStepCents(int64_t& cents, QString& problem) const
{
    std::string said;
    const bool read = marketForm().readStepCents(cents, said);
    problem = qs(said);
    return read;
}

bool MultiwayWindow::readTarget(std::optional<calc::Exact>& targetCents, QString& problem) const
{
    std::string said;
    const bool read = marketForm().readTarget(targetCents, said);
    problem = qs(said);
    return read;
}

QString MultiwayWindow::baseSign() const { return currencySign(ui_->MW_BaseCurrency->text()); }

QString MultiwayWindow::rowSign(int index) const
{
    return qs(marketForm().rowSign(static_cast<size_t>(index)));
}

QString MultiwayWindow::baseMoney(const calc::Exact& cents) const { return moneyWithSign(cents, baseSign()); }

QString MultiwayWindow::rowMoney(int index, const calc::Exact& cents) const
{
    return moneyWithSign(cents, rowSign(index));
}

void MultiwayWindow::clearWholeAnswers()
{
    supersedeWholeSearch();
    alternatives_.clear();
    const QSignalBlocker quiet(ui_->MW_Alternatives);
    ui_->MW_Alternatives->setRowCount(0);
    ui_->MW_Alternatives->setVisible(false);
    ui_->MW_RoundingCost->clear();
    ui_->MW_RoundingCost->setVisible(false);
}

void MultiwayWindow::showWholeAnswers(const calc::Market& market, const std::vector<calc::WholeStakes>& answers,
    int64_t stepCents)
{
    const calc::MarketForm form = marketForm();
    if (const std::string cost = form.roundingCostText(market, answers.front()); !cost.empty()) {
        ui_->MW_RoundingCost->setText(qs(cost));
        ui_->MW_RoundingCost->setVisible(true);
    }

    alternatives_.clear();
    alternativesStep_ = stepCents;
    QTableWidget* table = ui_->MW_Alternatives;
    const QSignalBlocker quiet(table);
    table->setRowCount(0);
    for (const calc::WholeStakes& answer : answers) {
        if (answer.status != calc::WholeSplitStatus::Found)
            continue;
        const int at = table->rowCount();
        table->insertRow(at);
        table->setItem(at, 0,
            new QTableWidgetItem(qs(form.alternativeText(static_cast<size_t>(at) + 1, market, answer, stepCents))));
        alternatives_.push_back(answer.stakes);
    }
    table->resizeRowsToContents();
    int height = 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
    table->setVisible(table->rowCount() > 1);
}

void MultiwayWindow::alternativeChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(alternatives_.size()))
        return;
    const std::vector<int64_t>& stakes = alternatives_[static_cast<size_t>(index)];
    for (size_t i = 0; i < stakes.size() && i < static_cast<size_t>(rowCount_); ++i)
        if (!rows_[i].kept())
            rows_[i].stake->setText(wholeStakeText(static_cast<int>(i), stakes[i], alternativesStep_));
    stakesSplit_ = false;
    note_ = QStringLiteral("Whole stakes ") + QString::number(index + 1) + QStringLiteral(" of ")
        + QString::number(alternatives_.size()) + QStringLiteral(" chosen.");
    noteIsProblem_ = false;
    recompute(false);
}

QString MultiwayWindow::breakEvenText(const calc::Market& market, size_t bet, const std::optional<calc::Exact>& price)
{
    if (!price)
        return QStringLiteral("; no price of this row makes the market an arbitrage");
    const bool lay = market.bets[bet].side == calc::BetSide::Lay;
    return QStringLiteral("; break-even price ") + qs(calc::formatExactFixed(*price, 4))
        + (lay ? QStringLiteral(" (an arbitrage below it)") : QStringLiteral(" (an arbitrage above it)"));
}
