// Whole-amount stakes: the rounding step, the truncate command and the
// three searches. The searches themselves live in calc/: optimise_search,
// maximise_search and best_bet_search.
#include "main_window.h"
#include "ui_main_window.h"

#include <QCheckBox>

#include "filter_edit.h"
#include "form_texts.h"
#include "best_bet_search.h"
#include "maximise_search.h"
#include "optimise_search.h"
#include "text_format.h"

namespace {
const QString kCannotFind = QStringLiteral(
    "Sorry, Cannot find the best value.\rTry increasing Investment amount or\rreducing the rounding value.");
const QString kTooLarge = QStringLiteral(
    "Sorry, these stakes are too large to search in whole amounts.\rThe searches stop at $10,000,000.");
const QString kOddsTooLarge = QStringLiteral(
    "Sorry, prices beyond 1,000,000 are not searched in whole amounts.\rNo bookmaker offers them: check the odds.");

// A found stake as the commands write it: '$49'.
QString wholeAmountText(double stake) { return fieldText(calc::truncateAtPoint(calc::formatMoney(stake))); }

// Reduces the field's text to a whole amount before parsing it, so the searches start from whole
// numbers.
double wholeAmountOf(const MainWindow& form, const QString& stakeText)
{
    return form.parseFloat(fieldText(calc::stripToWhole(stakeText.toStdString())));
}
} // namespace

void MainWindow::roundingStepChosen()
{
    // Items 0, 1 and 2 give steps of 1, 5 and 10. Any other index, such as -1 for no choice, keeps
    // the step already set.
    switch (ui_->RGroupRounding->itemIndex()) {
    case 0: state_.roundingStep = 1; break;
    case 1: state_.roundingStep = 5; break;
    case 2: state_.roundingStep = 10; break;
    default: break;
    }
}

void MainWindow::truncateStakes()
{
    // Both stakes or neither: with one field empty, the other stays as typed.
    if (ui_->ET_Invest1->text().isEmpty() || ui_->ET_Invest2->text().isEmpty())
        return;
    ui_->ET_Invest1->setText(fieldText(calc::truncateAtPoint(ui_->ET_Invest1->text().toStdString())));
    ui_->ET_Invest2->setText(fieldText(calc::truncateAtPoint(ui_->ET_Invest2->text().toStdString())));
    recalcReturns();
}

// Turns the percentage into a fraction, 5 into 0.05. An unticked box gives 0 whatever its field
// holds.
double MainWindow::commissionFraction(int leg) const
{
    if (leg == 0)
        return ui_->ChkBx_Comm1->isChecked() ? state_.commPercent1 / 100 : 0.0;
    return ui_->ChkBX_Comm2->isChecked() ? state_.commPercent2 / 100 : 0.0;
}

// True means a message was shown and the caller must stop. Any failure without a message of its
// own is reported as kCannotFind.
bool MainWindow::reportSearchFailure(calc::SearchStatus status)
{
    if (status == calc::SearchStatus::Found)
        return false;
    switch (status) {
    case calc::SearchStatus::TooLarge: desktop_.showMessage(kTooLarge); break;
    case calc::SearchStatus::OddsTooLarge: desktop_.showMessage(kOddsTooLarge); break;
    default: desktop_.showMessage(kCannotFind); break;
    }
    return true;
}

bool MainWindow::refuseUnusableCommission()
{
    const QString message = unusableCommissionMessage();
    if (message.isEmpty())
        return false;
    desktop_.showMessage(message);
    return true;
}

// index names the leg to change; the other leg's stake is kept. For index 0, ET_Invest1 is
// searched while ET_Invest2 and Lbl_EU2 supply the kept side.
void MainWindow::optimiseStake(int index)
{
    if (!bothLegsHaveOdds())
        return;
    FilterEdit* searchedField = index == 0 ? ui_->ET_Invest1 : ui_->ET_Invest2;
    QString keptText = (index == 0 ? ui_->ET_Invest2 : ui_->ET_Invest1)->text();
    const double k = parseFloat((index == 0 ? ui_->Lbl_EU2 : ui_->Lbl_EU1)->text());
    const double o = parseFloat((index == 0 ? ui_->Lbl_EU1 : ui_->Lbl_EU2)->text());
    const double cv = commissionFraction(index);
    const double ck = commissionFraction(1 - index);
    // The empty test stands first, so a missing stake ends the command without a commission
    // message.
    if (keptText.isEmpty() || refuseUnusableCommission())
        return;
    // Takes the dollar sign off the local copy, "$50" to 50; the field itself is untouched.
    const double S = parseFloat(keptText.remove(QLatin1Char('$')));

    const calc::OptimiseResult result = calc::optimiseLegStake({o, k, S, cv, ck, state_.roundingStep});
    if (reportSearchFailure(result.status))
        return;
    searchedField->setText(wholeAmountText(result.stake));
    recalcReturns();
}

void MainWindow::maximiseStake(int index)
{
    if (!stakesReady() || refuseUnusableCommission())
        return;
    // Must precede the reading of K and E, which come from the stake fields. If the search then
    // fails, the fields keep what this step left in them.
    splitInvestmentAgain();
    const double b = parseFloat((index == 0 ? ui_->Lbl_EU2 : ui_->Lbl_EU1)->text());
    const double K = wholeAmountOf(*this, (index == 0 ? ui_->ET_Invest1 : ui_->ET_Invest2)->text());
    const double E = wholeAmountOf(*this, (index == 0 ? ui_->ET_Invest2 : ui_->ET_Invest1)->text());
    const double c = commissionFraction(1 - index);

    const calc::StakePairResult result = calc::maximiseLegStakes({b, K, E, c, state_.roundingStep});
    if (reportSearchFailure(result.status))
        return;
    const double u = result.first;
    const double v = result.second;
    // The first result belongs to the other leg: for index 0, u goes to ET_Invest2 and v to
    // ET_Invest1.
    ui_->ET_Invest1->setText(wholeAmountText(index == 0 ? v : u));
    ui_->ET_Invest2->setText(wholeAmountText(index == 0 ? u : v));
    // The total is written from the numbers found, not read back from the two fields.
    ui_->Pnl_TotalBets->setText(fieldText(calc::formatMoney(v + u)));
    recalcReturns();
}

void MainWindow::findBestWholeStakes()
{
    if (!stakesReady() || refuseUnusableCommission())
        return;
    splitInvestmentAgain();
    applyBestWholeStakes();
}

// Checks neither the stakes nor the commission itself; findBestWholeStakes() does both and splits
// the investment before calling.
void MainWindow::applyBestWholeStakes()
{
    WaitCursor wait(desktop_);
    const double o1 = parseFloat(ui_->Lbl_EU1->text());
    const double o2 = parseFloat(ui_->Lbl_EU2->text());
    const double K1 = wholeAmountOf(*this, ui_->ET_Invest1->text());
    const double K2 = wholeAmountOf(*this, ui_->ET_Invest2->text());
    const double c1 = commissionFraction(0);
    const double c2 = commissionFraction(1);

    const calc::StakePairResult result = calc::findBestWholeStakes({o1, o2, K1, K2, c1, c2, state_.roundingStep});
    if (result.status != calc::SearchStatus::Found) {
        // Restored before the message, or the wait cursor would still show while the user reads
        // it.
        wait.restore();
        reportSearchFailure(result.status);
        return;
    }
    ui_->ET_Invest1->setText(wholeAmountText(result.first));
    ui_->ET_Invest2->setText(wholeAmountText(result.second));
    ui_->Pnl_TotalBets->setText(fieldText(calc::formatMoney(result.first + result.second)));
    recalcReturns();
}
