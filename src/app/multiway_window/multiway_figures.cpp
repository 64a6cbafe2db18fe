// The figures of the market shown: each row's, each outcome's, the
// totals, and the message line.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QLabel>

#include "multiway_search.h"
#include "multiway_texts.h"

void setRed(QLabel* label, bool red)
{
    // A new palette on every key would cost more than the figures.
    const QColor colour = red ? QColor(255, 0, 0) : QPalette().color(QPalette::WindowText);
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    // Starts from the label's own palette, so its other colour roles stay as they are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void MultiwayWindow::clearResults()
{
    // The break-even work belongs to the figures about to vanish, so its generation moves on and
    // its search is ended before the labels are emptied.
    ++hintGeneration_;
    endSearch(breakEvenTask_);
    // Runs over all of rows_, not just the first rowCount_, so a row out of use keeps no old
    // figures.
    for (Row& row : rows_) {
        row.liability->clear();
        row.ret->clear();
        row.profit->clear();
        row.percent->clear();
        // The colour is reset with the text, or a label that showed a loss would stay red while
        // empty.
        setRed(row.profit, false);
        setRed(row.percent, false);
    }
    for (QLabel* label : outcomeProfits_) {
        label->clear();
        setRed(label, false);
    }
    ui_->MW_Total->clear();
    ui_->MW_Guaranteed->clear();
    ui_->MW_GuaranteedPercent->clear();
    ui_->MW_Retention->clear();
    ui_->MW_Retention->setVisible(false);
    ui_->MW_RetentionLabel->setVisible(false);
    setRed(ui_->MW_Guaranteed, false);
    setRed(ui_->MW_GuaranteedPercent, false);
}

// With a note "N" the text "T" is shown as "N T", while the text "N" is shown once, not doubled.
// Control characters become blanks before the length is checked.
void MultiwayWindow::showMessage(const QString& text, bool problem)
{
    // A note of the settings loader stays in front of what the fields lack.
    QString shown = note_.isEmpty() || text == note_ ? text : note_ + QLatin1Char(' ') + text;
    // A pasted megabyte or a control character quoted in a message would
    // bury the line or break it.
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    // This decides when to cut, not how long the result is: a message of 1000 characters keeps its
    // first 200 and last 40 around a three-character ellipsis, 243 in all. Keeping the end
    // preserves what a long quoted text would push out.
    constexpr qsizetype kLongest = 240;
    if (shown.size() > kLongest)
        shown = shown.left(kLongest - 40) + QStringLiteral(" \u2026 ") + shown.right(40);
    ui_->MW_Message->setText(shown);
    setRed(ui_->MW_Message, problem);
}

// Labels are only added here, so a smaller count leaves the spare ones for showOutcomeNames to
// hide. At least one label must exist already, as its parent is used for the new ones.
void MultiwayWindow::ensureOutcomeLabels(int count)
{
    // Lines can make more classes than there are rows.
    for (int k = static_cast<int>(outcomeProfits_.size()); k < count; ++k) {
        auto* label = new QLabel(outcomeProfits_.front()->parentWidget());
        label->setObjectName(QStringLiteral("MW_OutcomeProfit") + QString::number(k + 1));
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleName(QStringLiteral("Profit if outcome ") + QString::number(k + 1) + QStringLiteral(" happens"));
        // Four outcomes to a grid row, each label in an odd column: k = 5 goes to row 1, column 3.
        ui_->MW_Outcomes->addWidget(label, k / 4, 2 * (k % 4) + 1);
        label->setVisible(false);
        outcomeProfits_.push_back(label);
    }
    // Called for the same count, because showOutcomeNames indexes covers_ and outcomeProfits_ with
    // the same k.
    ensureCoverTicks(count);
}

void MultiwayWindow::showOutcomeNames(const calc::OutcomeNames& outcomes)
{
    groupingShown_ = outcomes;
    // outcomeTitle asks linesShown_ whether lines are in play, so it has to be current before any
    // title is written.
    linesShown_ = lineTexts();
    // The score classes cover every result by themselves.
    ui_->MW_AllOutcomes->setEnabled(linesShown_.isEmpty());
    ensureOutcomeLabels(outcomes.count());
    // Goes past outcomes.count() on purpose, so that labels and ticks left from a larger market
    // are hidden and the labels emptied.
    for (size_t k = 0; k < outcomeProfits_.size(); ++k) {
        const bool used = static_cast<int>(k) < outcomes.count();
        outcomeProfits_[k]->setVisible(used);
        covers_[k]->setVisible(used);
        covers_[k]->setEnabled(used);
        if (!used)
            outcomeProfits_[k]->clear();
    }
}

// Bet i of the reading is written to row i. The outcome labels must already exist for
// reading.outcomes.count(), as ensureOutcomeLabels provides, since they are indexed here without a
// check.
void MultiwayWindow::showFigures(const MarketReading& reading, const calc::MarketFigures& figures)
{
    const calc::Market& market = reading.market;
    const std::shared_ptr<const calc::MarketForm> form = marketForm();
    const calc::FiguresShown shown = form->figuresShown(reading, figures);
    for (size_t i = 0; i < market.bets.size(); ++i) {
        Row& row = rows_[i];
        const calc::RowShown& figuresOfRow = shown.rows[i];
        if (figuresOfRow.liability.empty())
            row.liability->clear();
        else
            row.liability->setText(qs(figuresOfRow.liability));
        row.ret->setText(qs(figuresOfRow.ret));
        row.profit->setText(qs(figuresOfRow.profit));
        setRed(row.profit, figuresOfRow.profitRed);
        row.percent->setText(qs(figuresOfRow.percent));
        setRed(row.percent, figuresOfRow.percentRed);
        // The break-even price joins the hint when it is worked out.
        row.decimal->setToolTip(row.hint);
    }
    // Comes after the loop has put each tooltip back to the plain hint, so no break-even price of
    // an earlier market lingers there.
    findBreakEvens(market);
    for (int k = 0; k < reading.outcomes.count(); ++k) {
        const auto o = static_cast<size_t>(k);
        QLabel* label = outcomeProfits_[o];
        label->setText(outcomeTitle(reading.outcomes, k) + QStringLiteral(": ") + qs(shown.outcomeProfits[o]));
        label->setToolTip(QStringLiteral("Profit if ") + qs(reading.outcomes.names[o]) + QStringLiteral(" happens"));
        setRed(label, shown.outcomeRed[o]);
    }
    ui_->MW_Total->setText(qs(shown.total));
    ui_->MW_Guaranteed->setText(qs(shown.guaranteed));
    setRed(ui_->MW_Guaranteed, shown.guaranteedRed);
    ui_->MW_GuaranteedPercent->setText(qs(shown.guaranteedPercent));
    setRed(ui_->MW_GuaranteedPercent, shown.guaranteedPercentRed);
    ui_->MW_Retention->setText(qs(shown.retention));
    // The value and its caption appear and vanish together, going by whether there is any text to
    // show.
    ui_->MW_Retention->setVisible(!shown.retention.empty());
    ui_->MW_RetentionLabel->setVisible(!shown.retention.empty());
}
