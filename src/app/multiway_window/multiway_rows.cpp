// The rows of the multi-way window: how many are shown, their ticks, and
// a market brought from elsewhere.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

#include "form_texts.h"
#include "multiway_edit.h"

// Reads rowCount_, so every caller changes the count first. At either limit one of the two buttons
// goes grey, matching the early returns in addRow and removeRow.
void MultiwayWindow::updateRowButtons()
{
    ui_->MW_AddRow->setEnabled(rowCount_ < kMaxRows);
    ui_->MW_RemoveRow->setEnabled(rowCount_ > kMinRows);
}

// Changes neither rowCount_ nor the row's texts: callers keep the count in step, and a hidden row
// holds its old inputs until something overwrites them. The ticks are refreshed after showing
// because the loop has just enabled each cell, including the free ticks that a lay row must not
// offer.
void MultiwayWindow::setRowVisible(Row& row, bool visible)
{
    for (QWidget* w : row.cells()) {
        w->setVisible(visible);
        // A row that is not there cannot be typed into, also by a script.
        w->setEnabled(visible);
    }
    if (visible)
        updateRowTicks(row);
}

void MultiwayWindow::updateRowTicks(Row& row)
{
    // An exchange gives no free bets: a lay row takes neither free tick.
    const bool lay = row.lay->isChecked();
    if (lay) {
        row.freeBet->setChecked(false);
        row.freeReturned->setChecked(false);
    }
    // The Lay box's enabled state stands for the row being shown. Clearing a row that is still
    // hidden therefore does not bring its free ticks to life.
    const bool shown = row.lay->isEnabled();
    row.freeBet->setEnabled(shown && !lay);
    row.freeReturned->setEnabled(shown && !lay);
    // The number comes from the row's position in rows_, so row must be an element of it: the
    // third row lies 2 past data() and is called 3.
    const QString n = QString::number(rows_.empty() ? 0 : &row - rows_.data() + 1);
    row.stake->setToolTip(lay ? QStringLiteral("Backer's stake of the lay in row ") + n
                              : QStringLiteral("Stake of outcome ") + n);
    row.stake->setAccessibleName(row.stake->toolTip());
    // A back row has no liability, and shows no empty box for one.
    row.liability->setFrameShape(lay ? QFrame::Panel : QFrame::NoFrame);
    if (!lay)
        row.liability->clear();
}

void MultiwayWindow::tickClicked(Row& row, QCheckBox* box)
{
    // Kept before the click: the clicked tick as it was, the others as they are.
    bool wasKept = false;
    // By now the clicked box has already changed, so its earlier state is the opposite of what it
    // shows. With only Fixed just ticked, all three terms are false and wasKept is false.
    for (QCheckBox* keeps : {row.fixed, row.freeBet, row.freeReturned})
        wasKept = wasKept || (keeps == box ? !box->isChecked() : keeps->isChecked());
    // The two kinds of free bet exclude each other.
    if (box == row.freeBet && box->isChecked())
        row.freeReturned->setChecked(false);
    if (box == row.freeReturned && box->isChecked())
        row.freeBet->setChecked(false);
    // Remembers the user's stake across an untick. With 50 kept, unticking Fixed stores 50 in
    // keptStake; ticking it again writes 50 back over whatever was worked out meanwhile. Swapping
    // one free tick for the other leaves the row kept throughout, so neither branch runs and the
    // stake stays.
    if (wasKept && !row.kept())
        row.keptStake = row.stake->text();
    else if (!wasKept && row.kept() && !row.keptStake.isEmpty())
        row.stake->setText(row.keptStake);
    updateRowTicks(row);
    marketEdited();
}

// Takes a zero-based index, so clearRow(2) names the row "Outcome 3". It neither shows the row nor
// calls marketEdited; callers do that once their other changes are made.
void MultiwayWindow::clearRow(int index)
{
    Row& row = rows_[static_cast<size_t>(index)];
    row.text->setText(QStringLiteral("Outcome ") + QString::number(index + 1));
    row.odds->clear();
    row.on->clear();
    row.comm->clear();
    row.currency->clear();
    row.rate->clear();
    row.step->clear();
    row.min->clear();
    row.max->clear();
    row.bookmaker->setEditText(QString());
    row.bookmakerName.clear();
    row.account.reset();
    updateAccountHints(row);
    row.nearest->setChecked(false);
    row.lay->setChecked(false);
    row.fixed->setChecked(false);
    row.freeBet->setChecked(false);
    row.freeReturned->setChecked(false);
    row.stake->clear();
    // Without this, ticking Fixed in the emptied row would bring back the stake of the bet that
    // was there before.
    row.keptStake.clear();
    updateRowTicks(row);
}

void MultiwayWindow::addRow()
{
    if (rowCount_ >= kMaxRows)
        return;
    // rowCount_ is also the index of the first hidden row. It is cleared before it is shown
    // because removeRow leaves the old inputs in place.
    clearRow(rowCount_);
    setRowVisible(rows_[static_cast<size_t>(rowCount_)], true);
    ++rowCount_;
    updateRowButtons();
    rows_[static_cast<size_t>(rowCount_ - 1)].odds->setFocus(Qt::OtherFocusReason);
    marketEdited();
}

void MultiwayWindow::takeMarket(const QList<RowTexts>& rows, const QString& investment)
{
    // Surplus rows are dropped and missing ones stay blank: an empty list gives kMinRows rows
    // named "Outcome 1" onwards.
    const int wanted = std::clamp(static_cast<int>(rows.size()), kMinRows, kMaxRows);
    while (rowCount_ > wanted) {
        // The last shown row sits at rowCount_ - 1, so hiding lowers the count first, while
        // showing in the loop below raises it afterwards.
        --rowCount_;
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], false);
    }
    while (rowCount_ < wanted) {
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], true);
        ++rowCount_;
    }
    for (int i = 0; i < rowCount_; ++i) {
        clearRow(i);
        if (i >= rows.size())
            continue;
        Row& row = rows_[static_cast<size_t>(i)];
        const RowTexts& texts = rows[i];
        row.text->setText(asOneLine(texts.description.left(row.text->maxLength())));
        row.odds->setText(texts.odds);
        row.comm->setText(texts.commission);
    }
    ui_->MW_Investment->setText(investment);
    updateRowButtons();
    guarded([this] { marketEdited(); });
}

void MultiwayWindow::removeRow()
{
    if (rowCount_ <= kMinRows)
        return;
    --rowCount_;
    setRowVisible(rows_[static_cast<size_t>(rowCount_)], false);
    updateRowButtons();
    marketEdited();
}

// Passing takeMarket an empty list brings the window down to kMinRows blank rows and sets the
// investment before the richer texts are filled in.
void MultiwayWindow::takeMarketRows(const QList<calc::MarketRowTexts>& rows, const QString& investment)
{
    takeMarket({}, investment);
    // The market as it was worked out elsewhere: prices as typed, every
    // outcome figured exactly, nothing brought to break-even, no target.
    ui_->MW_OddsFormat->setCurrentIndex(0);
    ui_->MW_AllOutcomes->setChecked(false);
    ui_->MW_PaidRounding->setChecked(false);
    for (QCheckBox* cover : covers_)
        cover->setChecked(false);
    ui_->MW_Target->clear();
    ui_->MW_LayShift->setText(QStringLiteral("0"));
    const int wanted = std::clamp(static_cast<int>(rows.size()), kMinRows, kMaxRows);
    while (rowCount_ < wanted) {
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], true);
        ++rowCount_;
    }
    for (int i = 0; i < wanted && i < rows.size(); ++i) {
        Row& row = rows_[static_cast<size_t>(i)];
        const calc::MarketRowTexts& texts = rows[i];
        row.keptStake.clear();
        row.text->setText(asOneLine(QString::fromStdString(texts.description).left(row.text->maxLength())));
        row.on->setText(QString::fromStdString(texts.on));
        row.odds->setText(QString::fromStdString(texts.odds));
        row.comm->setText(QString::fromStdString(texts.commission));
        row.lay->setChecked(texts.lay);
        row.fixed->setChecked(texts.fixed);
        row.freeBet->setChecked(texts.freeBet);
        row.freeReturned->setChecked(texts.freeReturned);
        // Must follow the four ticks: where a row arrives as both lay and free, the lay wins and
        // the free ticks are dropped here.
        updateRowTicks(row);
        // Last, so that no tick's handler replaces it.
        row.stake->setText(QString::fromStdString(texts.stake));
    }
    updateRowButtons();
    guarded([this] { marketEdited(); });
}
