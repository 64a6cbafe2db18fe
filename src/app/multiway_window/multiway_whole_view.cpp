// Best whole stakes as the window shows them: the stakes, what they cost
// against the exact split, and the best few to choose from.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "market/whole_stakes.h"
#include "multiway_edit.h"
#include "multiway_texts.h"

// The wording is left to the form in use now, so a stake written later follows the format and rows
// of that moment. The cast needs an index of zero or more.
QString MultiwayWindow::wholeStakeText(int index, int64_t cents, int64_t stepCents) const
{
    return qs(marketForm()->wholeStakeText(static_cast<size_t>(index), cents, stepCents));
}

void MultiwayWindow::findBestWholeStakes()
{
    // Old answers go first, so a failed reading below leaves no earlier alternatives beside its
    // message.
    note_.clear();
    clearWholeAnswers();
    for (int i = 0; i < rowCount_; ++i)
        readOdds(rows_[static_cast<size_t>(i)]);
    MarketReading reading;
    QString problem;
    calc::Exact investment;
    int64_t stepCents = 0;
    std::optional<calc::Exact> target;
    // The readers run in order and stop at the first that fails, which leaves its reason in
    // problem. The investment is read just when no target is given, so an empty investment does
    // not stand in the way of a target.
    if (!readMarket(reading, false, problem) || !readTarget(target, problem)
        || (!target && !readInvestment(investment, problem)) || !readStepCents(stepCents, problem)) {
        showMessage(problem, true);
        return;
    }
    int64_t investmentCents = 0;
    if (!target) {
        // The cap comes before the conversion, because an Exact may be too large for int64_t. One
        // cent above the limit is enough to keep an oversized investment recognisable as too
        // large.
        investmentCents = investment > calc::kMaxWholeInvestmentCents ? calc::kMaxWholeInvestmentCents + 1
                                                                       : calc::floorToCents(investment / 100);
    }
    startBestSearch({std::move(reading.market), target, investmentCents, stepCents, reading.hasLay});
}

void MultiwayWindow::clearWholeAnswers()
{
    supersedeWholeSearch();
    alternatives_.clear();
    // Dropping a selected row would emit itemSelectionChanged, which wireEvents ties to
    // alternativeChosen, so signals are held back until the method ends.
    const QSignalBlocker quiet(ui_->MW_Alternatives);
    ui_->MW_Alternatives->setRowCount(0);
    ui_->MW_Alternatives->setVisible(false);
    ui_->MW_RoundingCost->clear();
    ui_->MW_RoundingCost->setVisible(false);
}

void MultiwayWindow::showWholeAnswers(const calc::Market& market, const std::vector<calc::WholeStakes>& answers,
    int64_t stepCents)
{
    const std::shared_ptr<const calc::MarketForm> form = marketForm();
    // answers must hold at least one entry, since front() is read unchecked. An empty cost text
    // leaves the label as it was.
    if (const std::string cost = form->roundingCostText(market, answers.front()); !cost.empty()) {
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
        // Table rows and alternatives_ grow together after unfound answers are skipped, so a table
        // row is also the index alternativeChosen needs. With the second of three answers not
        // found, the third becomes row 1 and is numbered 2.
        const int at = table->rowCount();
        table->insertRow(at);
        table->setItem(at, 0,
            new QTableWidgetItem(qs(form->alternativeText(static_cast<size_t>(at) + 1, market, answer, stepCents))));
        alternatives_.push_back(answer.stakes);
    }
    table->resizeRowsToContents();
    int height = 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
    // A single answer leaves nothing to choose, so the table appears from two rows up.
    table->setVisible(table->rowCount() > 1);
}

void MultiwayWindow::alternativeChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(alternatives_.size()))
        return;
    const std::vector<int64_t>& stakes = alternatives_[static_cast<size_t>(index)];
    // Stakes the user keeps, and free bets, stay as typed. The second bound guards against an
    // answer with more stakes than rows now in use.
    for (size_t i = 0; i < stakes.size() && i < static_cast<size_t>(rowCount_); ++i)
        if (!rows_[i].kept())
            rows_[i].stake->setText(wholeStakeText(static_cast<int>(i), stakes[i], alternativesStep_));
    stakesSplit_ = false;
    note_ = QStringLiteral("Whole stakes ") + QString::number(index + 1) + QStringLiteral(" of ")
        + QString::number(alternatives_.size()) + QStringLiteral(" chosen.");
    noteIsProblem_ = false;
    recompute(false);
}
