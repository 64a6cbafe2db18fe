// Whole-amount stakes: the rounding step, the truncate command and the
// three searches. The searches themselves live in calc/optimiser.
#include "main_form.h"
#include "ui_main_form.h"

#include <QCheckBox>

#include "filter_edit.h"
#include "form_texts.h"
#include "optimiser.h"
#include "text_format.h"

namespace {
const QString kCannotFind = QStringLiteral(
    "Sorry, Cannot find the best value.\rTry increasing Investment amount or\rreducing the rounding value.");
const QString kTooLarge = QStringLiteral(
    "Sorry, these stakes are too large to search in whole amounts.\rThe searches stop at $10,000,000.");


// A found stake as the commands write it: '$49'.
QString wholeAmountText(double stake) { return fieldText(calc::TruncateAtPoint(calc::FormatMoney(stake))); }

// The text is stripped before parsing because a stake field can hold a dollar sign, as in '$49'.
double wholeAmountOf(const TMainForm& form, const QString& stakeText)
{
    return form.ParseFloat(fieldText(calc::StripToWhole(stakeText.toStdString())));
}
} // namespace

// An index outside the three choices, such as no selection, leaves the step at its last value;
// FormCreate starts it at 1.
void TMainForm::RGroupRoundingClick()
{
    switch (ui_->RGroupRounding->itemIndex()) {
    case 0: state_.RoundingStep = 1; break;
    case 1: state_.RoundingStep = 5; break;
    case 2: state_.RoundingStep = 10; break;
    default: break;
    }
}

// One empty stake leaves both untouched. The explicit RecalcReturns is needed because
// ET_InvestChange recalculates only after a typed key, not after these writes.
void TMainForm::SpdBtn_TruncateBetsClick()
{
    if (ui_->ET_Invest1->text().isEmpty() || ui_->ET_Invest2->text().isEmpty())
        return;
    ui_->ET_Invest1->setText(fieldText(calc::TruncateAtPoint(ui_->ET_Invest1->text().toStdString())));
    ui_->ET_Invest2->setText(fieldText(calc::TruncateAtPoint(ui_->ET_Invest2->text().toStdString())));
    RecalcReturns();
}

// A percentage of 5 with the box ticked gives 0.05. With the box clear the result is 0, although
// the percentage stays in state_.
double TMainForm::commissionFraction(int leg) const
{
    if (leg == 0)
        return ui_->ChkBx_Comm1->isChecked() ? state_.CommPercent1 / 100 : 0.0;
    return ui_->ChkBX_Comm2->isChecked() ? state_.CommPercent2 / 100 : 0.0;
}

// Any status other than Found and TooLarge gets the "cannot find" text. Callers stop on true,
// before they write a result.
bool TMainForm::reportSearchFailure(calc::SearchStatus status)
{
    if (status == calc::SearchStatus::Found)
        return false;
    desktop_.showMessage(status == calc::SearchStatus::TooLarge ? kTooLarge : kCannotFind);
    return true;
}

// Searches a stake for one leg while the other leg's stake stays fixed. For index 0, ET_Invest1 is
// searched, and ET_Invest2 with the odds in Lbl_EU2 is the fixed side. The searched field may be
// empty beforehand; an empty fixed stake ends the command without a message.
void TMainForm::OptimiseLeg(int index)
{
    if (!bothLegsHaveOdds())
        return;
    FilterEdit* searchedField = index == 0 ? ui_->ET_Invest1 : ui_->ET_Invest2;
    QString keptText = (index == 0 ? ui_->ET_Invest2 : ui_->ET_Invest1)->text();
    const double k = ParseFloat((index == 0 ? ui_->Lbl_EU2 : ui_->Lbl_EU1)->text());
    const double o = ParseFloat((index == 0 ? ui_->Lbl_EU1 : ui_->Lbl_EU2)->text());
    const double cv = commissionFraction(index);
    const double ck = commissionFraction(1 - index);
    if (keptText.isEmpty())
        return;
    // Only dollar signs are removed here, so a kept '$49.50' enters the search as 49.5, while the
    // other two searches take their stakes through wholeAmountOf.
    const double S = ParseFloat(keptText.remove(QLatin1Char('$')));

    // The searched leg comes first in both pairs: its odds o before k, its commission cv before
    // ck.
    const calc::OptimiseResult result = calc::OptimiseLegStake({o, k, S, cv, ck, state_.RoundingStep});
    if (reportSearchFailure(result.status))
        return;
    searchedField->setText(wholeAmountText(result.stake));
    RecalcReturns();
}

// The odds b and the commission c belong to the leg opposite to index, while K is the stake of the
// leg index names and E that of the other.
void TMainForm::MaximiseLeg(int index)
{
    if (!StakesReady())
        return;
    // Splits afresh before the fields are read, so the search starts from the calculated stakes
    // and not from edits, wherever SplitStakes can make a split.
    Label3Click();
    const double b = ParseFloat((index == 0 ? ui_->Lbl_EU2 : ui_->Lbl_EU1)->text());
    const double K = wholeAmountOf(*this, (index == 0 ? ui_->ET_Invest1 : ui_->ET_Invest2)->text());
    const double E = wholeAmountOf(*this, (index == 0 ? ui_->ET_Invest2 : ui_->ET_Invest1)->text());
    const double c = commissionFraction(1 - index);

    const calc::StakePairResult result = calc::MaximiseLegStakes({b, K, E, c, state_.RoundingStep});
    if (reportSearchFailure(result.status))
        return;
    const double u = result.first;
    const double v = result.second;
    // The first result belongs to the opposite leg: for index 0, u goes to ET_Invest2 and v to
    // ET_Invest1.
    ui_->ET_Invest1->setText(wholeAmountText(index == 0 ? v : u));
    ui_->ET_Invest2->setText(wholeAmountText(index == 0 ? u : v));
    ui_->Pnl_TotalBets->setText(fieldText(calc::FormatMoney(v + u)));
    RecalcReturns();
}

void TMainForm::BtBtn_FindBestValClick()
{
    if (!StakesReady())
        return;
    Label3Click();
    FindBestWholeBet();
}

// Relies on its caller having checked StakesReady, as it parses the odds labels and both stakes
// without a test of its own.
void TMainForm::FindBestWholeBet()
{
    WaitCursor wait(desktop_);
    const double o1 = ParseFloat(ui_->Lbl_EU1->text());
    const double o2 = ParseFloat(ui_->Lbl_EU2->text());
    const double K1 = wholeAmountOf(*this, ui_->ET_Invest1->text());
    const double K2 = wholeAmountOf(*this, ui_->ET_Invest2->text());
    const double c1 = commissionFraction(0);
    const double c2 = commissionFraction(1);

    const calc::StakePairResult result = calc::FindBestWholeStakes({o1, o2, K1, K2, c1, c2, state_.RoundingStep});
    if (result.status != calc::SearchStatus::Found) {
        // The cursor is restored before the message, so the user does not answer it under a wait
        // cursor.
        wait.restore();
        reportSearchFailure(result.status);
        return;
    }
    ui_->ET_Invest1->setText(wholeAmountText(result.first));
    ui_->ET_Invest2->setText(wholeAmountText(result.second));
    ui_->Pnl_TotalBets->setText(fieldText(calc::FormatMoney(result.first + result.second)));
    RecalcReturns();
}
