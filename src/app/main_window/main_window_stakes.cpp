// Arbitrage summary, the stake split, and the returns of the two legs.
#include "main_window.h"
#include "ui_main_window.h"

#include <QCheckBox>

#include "calc_error.h"
#include "filter_edit.h"
#include "form_texts.h"
#include "pasted_number.h"
#include "stakes.h"
#include "text_format.h"
#include "text_fit.h"
#include "number_keys.h"

namespace {
// Removes each '$' wherever it stands, so "$12.50" becomes "12.50". The text comes in by value
// because QString::remove() edits in place.
QString withoutDollars(QString text) { return text.remove(QLatin1Char('$')); }
} // namespace

// Blanks both summary panels when a leg has no odds, because the two texts start out empty.
// state_.arbProfitFraction is written only when both legs have odds, which is why splitStakes()
// tests the odds before it relies on the fraction.
void MainWindow::updateArbSummary()
{
    QString arbText;
    QString profitText;
    if (bothLegsHaveOdds()) {
        const double x1 = parseFloat(ui_->Lbl_EU1->text());
        const double x2 = parseFloat(ui_->Lbl_EU2->text());
        const calc::ArbSummary summary = calc::computeArbSummary(x1, x2);
        state_.arbProfitFraction = summary.profitFraction;
        arbText = fieldText(calc::formatPercent(summary.arbPercent));
        // The profit is what the arb percentage leaves of 100: 98 gives 2, and 102 gives -2, whose
        // minus sign then decides the colour.
        profitText = fieldText(calc::formatPercent(calc::checkedSub(100.0, summary.arbPercent)));
    }
    ui_->Pnl_Arbs->setText(arbText);
    // The colour follows the text, not the number.
    setLossColor(ui_->Pnl_Profit, profitText.contains(QLatin1Char('-')));
    ui_->Pnl_Profit->setText(profitText);
}

// Divides the investment over the two legs and writes the stakes into their fields. With a
// commission ticked it writes only the stakes and their total; without one it also fills leg 1's
// return and profit and blanks leg 2's. recalcReturns() works out both legs from the stakes left
// here.
void MainWindow::splitStakes()
{
    const bool ready = bothLegsHaveOdds() && !ui_->ET_InvestAmount->text().isEmpty() && state_.arbProfitFraction > 0;
    if (!ready) {
        // Odds without a profit wipe the stakes and returns. If the fraction is positive and only
        // the investment or a leg's odds are missing, the fields keep what they hold.
        if (state_.arbProfitFraction <= 0)
            clearLegResults();
        return;
    }
    const double x1 = parseFloat(ui_->Lbl_EU1->text());
    const double x2 = parseFloat(ui_->Lbl_EU2->text());
    const double investment = parseFloat(ui_->ET_InvestAmount->text());

    if (ui_->ChkBx_Comm1->isChecked() || ui_->ChkBX_Comm2->isChecked()) {
        // A commission of 100 % or more would stake a negative amount: the
        // stakes stay, and the returns that follow say why.
        if (!unusableCommissionMessage().isEmpty())
            return;
        // The split takes the commission of one leg: leg 1's when its box is ticked, otherwise leg
        // 2's.
        const bool leg1 = ui_->ChkBx_Comm1->isChecked();
        const calc::StakePair stakes = calc::splitInvestment(x1, x2, investment,
            leg1 ? calc::CommissionLeg::Leg1 : calc::CommissionLeg::Leg2,
            leg1 ? state_.commPercent1 : state_.commPercent2);
        ui_->ET_Invest1->setText(fieldText(calc::formatMoney(stakes.s1)));
        ui_->ET_Invest2->setText(fieldText(calc::formatMoney(stakes.s2)));
        ui_->Pnl_TotalBets->setText(fieldText(calc::formatMoney(calc::checkedAdd(stakes.s1, stakes.s2))));
        return;
    }

    const calc::StakePair stakes = calc::splitInvestment(x1, x2, investment, calc::CommissionLeg::None, 0);
    ui_->ET_Invest1->setText(fieldText(calc::formatMoney(stakes.s1)));
    ui_->ET_Invest2->setText(fieldText(calc::formatMoney(stakes.s2)));
    // A stake of 50 at odds of 2.10 returns 105, of which 1.10 * 50 = 55 is profit. The percentage
    // shown is the arb fraction from the summary, not this profit divided by the total.
    ui_->Pnl_DollarReturn1->setText(fieldText(calc::formatMoney(calc::checkedMul(stakes.s1, x1))));
    showLeg1Profit(calc::checkedMul(calc::checkedSub(x1, 1.0), stakes.s1), state_.arbProfitFraction);
    ui_->Pnl_DollarReturn2->clear();
    ui_->Pnl_DollarProfit2->clear();
    ui_->Pnl_PercentProfit2->clear();
    // Clearing a label leaves its colour alone, so a loss colour from earlier figures has to be
    // reset separately.
    setLossColor(ui_->Pnl_DollarProfit1, false);
    setLossColor(ui_->Pnl_DollarProfit2, false);
    setLossColor(ui_->Pnl_PercentProfit1, false);
    setLossColor(ui_->Pnl_PercentProfit2, false);
}

// Stakes can be edited only while both legs have odds. Losing either leg's odds also empties the
// stakes, so no disabled field shows a stake that belongs to former odds.
void MainWindow::updateStakesEnabled()
{
    const bool bothValid = bothLegsHaveOdds();
    ui_->ET_Invest1->setEnabled(bothValid);
    ui_->ET_Invest2->setEnabled(bothValid);
    if (!bothValid)
        clearLegResults();
}

// Leaves the stake fields untouched, so recalcReturns() can call it while the user is still
// editing a stake.
void MainWindow::clearReturnPanels()
{
    ui_->Pnl_DollarReturn1->clear();
    ui_->Pnl_DollarProfit1->clear();
    ui_->Pnl_PercentProfit1->clear();
    ui_->Pnl_DollarReturn2->clear();
    ui_->Pnl_DollarProfit2->clear();
    ui_->Pnl_PercentProfit2->clear();
    setLossColor(ui_->Pnl_DollarProfit1, false);
    setLossColor(ui_->Pnl_DollarProfit2, false);
    setLossColor(ui_->Pnl_PercentProfit1, false);
    setLossColor(ui_->Pnl_PercentProfit2, false);
    ui_->Pnl_TotalBets->clear();
}

// Empties the stakes as well as the returns. setText() does not emit textEdited, so this does not
// count as an edit by the user.
void MainWindow::clearLegResults()
{
    clearReturnPanels();
    setCommissionBackground(ui_->ET_Invest1, false);
    setCommissionBackground(ui_->ET_Invest2, false);
    ui_->ET_Invest1->setText(QString());
    ui_->ET_Invest2->setText(QString());
}

void MainWindow::splitInvestmentAgain()
{
    // Asked for by name: a commission that stops the split says so again.
    commissionMessageShown_.clear();
    // The split has to come first, because recalcReturns() reads the stakes back from the fields.
    // When the commission is unusable, splitStakes() returns silently and recalcReturns() shows
    // the message.
    splitStakes();
    recalcReturns();
}

// Works from the texts on screen, so the returns agree with the stakes as displayed, whether they
// were typed or split. Without odds on both legs it changes nothing; clearing the fields in that
// case is left to updateStakesEnabled().
void MainWindow::recalcReturns()
{
    const QString stake1 = withoutDollars(ui_->ET_Invest1->text());
    const QString stake2 = withoutDollars(ui_->ET_Invest2->text());
    if (!bothLegsHaveOdds())
        return;
    const QString commissionMessage = unusableCommissionMessage();
    if (!commissionMessage.isEmpty()) {
        // No figures from a commission that turns a winning bet into a
        // loss, with or without stakes: the message stands in for them,
        // once, not again at every key while the commission stays.
        setCommissionBackground(ui_->ET_Invest1, ui_->ChkBx_Comm1->isChecked());
        setCommissionBackground(ui_->ET_Invest2, ui_->ChkBX_Comm2->isChecked());
        clearReturnPanels();
        if (commissionMessage != commissionMessageShown_)
            desktop_.showMessage(commissionMessage);
        commissionMessageShown_ = commissionMessage;
        return;
    }
    // A usable commission forgets the last message, so the same one is shown again if the
    // commission becomes unusable later.
    commissionMessageShown_.clear();
    if (stake1.isEmpty() || stake2.isEmpty()) {
        // A stake the user emptied has no returns: figures left from the
        // old stake would contradict the field.
        clearReturnPanels();
        return;
    }
    const double x1 = parseFloat(ui_->Lbl_EU1->text());
    const double x2 = parseFloat(ui_->Lbl_EU2->text());
    const double s1 = parseFloat(stake1);
    const double s2 = parseFloat(stake2);

    // Both backgrounds go back to plain first, so a leg whose box was just unticked loses its
    // mark.
    setCommissionBackground(ui_->ET_Invest1, false);
    setCommissionBackground(ui_->ET_Invest2, false);
    double f1 = 0;
    double f2 = 0;
    if (ui_->ChkBx_Comm1->isChecked()) {
        // A percentage becomes a fraction: 5 gives 0.05. A leg that is not ticked keeps 0,
        // whatever commission is stored for it.
        f1 = calc::checkedDiv(state_.commPercent1, 100.0);
        setCommissionBackground(ui_->ET_Invest1, true);
    }
    if (ui_->ChkBX_Comm2->isChecked()) {
        f2 = calc::checkedDiv(state_.commPercent2, 100.0);
        setCommissionBackground(ui_->ET_Invest2, true);
    }
    const calc::LegReturns legs = calc::computeReturns(x1, x2, s1, s2, f1, f2);
    ui_->Pnl_DollarReturn1->setText(fieldText(calc::formatMoney(legs.r1)));
    ui_->Pnl_DollarReturn2->setText(fieldText(calc::formatMoney(legs.r2)));
    ui_->Pnl_TotalBets->setText(fieldText(calc::formatMoney(legs.total)));
    showLegProfits(legs.p1, legs.p2, legs.total);
}

// Each leg's percentage is its profit over the total staked on both legs, not over its own stake:
// a profit of 5 on a total of 100 gives 0.05, shown as 5 percent.
void MainWindow::showLegProfits(double profit1, double profit2, double total)
{
    // A zero total faults on the first division, before any profit panel
    // is written.
    const double fraction1 = calc::checkedDiv(profit1, total);
    showLeg1Profit(profit1, fraction1);
    const double fraction2 = calc::checkedDiv(profit2, total);
    showLeg2Profit(profit2, fraction2);
}

void MainWindow::showLeg1Profit(double profit, double fraction)
{
    showLegProfit(ui_->Pnl_DollarProfit1, ui_->Pnl_PercentProfit1, profit, fraction);
}

void MainWindow::showLeg2Profit(double profit, double fraction)
{
    showLegProfit(ui_->Pnl_DollarProfit2, ui_->Pnl_PercentProfit2, profit, fraction);
}

// The colours are judged on the unrounded numbers, unlike the summary panel, which looks at its
// text. Zero does not count as a loss.
void MainWindow::showLegProfit(QLabel* money, QLabel* percent, double profit, double fraction)
{
    money->setText(fieldText(calc::formatMoney(profit)));
    percent->setText(fieldText(calc::formatPercent(calc::checkedMul(fraction, 100.0))));
    setLossColor(money, profit < 0);
    setLossColor(percent, fraction < 0);
}

// kNoValue in an odds label marks a leg without odds. The calculations here test this before they
// parse the labels as numbers.
bool MainWindow::bothLegsHaveOdds() const
{
    return ui_->Lbl_EU1->text() != kNoValue && ui_->Lbl_EU2->text() != kNoValue;
}

// Tests only that the stakes are not empty, not that they are valid numbers. saveTrade() uses it
// as its gate.
bool MainWindow::stakesReady() const
{
    return bothLegsHaveOdds() && !ui_->ET_Invest1->text().isEmpty() && !ui_->ET_Invest2->text().isEmpty();
}

// Meant to run once per window: a second call would connect each field again and create another
// TextFitter.
void MainWindow::wireFigureFields()
{
    for (FilterEdit* field : {ui_->ET_Input1, ui_->ET_Input2, ui_->ET_Input3})
        field->setPasteFilter(pastedOddsText);
    for (FilterEdit* field : {ui_->ET_InvestAmount, ui_->ET_Invest1, ui_->ET_Invest2, ui_->ET_Comm1, ui_->ET_Comm2})
        field->setPasteFilter(pastedNumberText);
    // A bet slip will not take the "$".
    ui_->ET_Invest1->setWholeCopyFilter(withoutDollars);
    ui_->ET_Invest2->setWholeCopyFilter(withoutDollars);
    // textEdited comes before textChanged, and only for the user's edits.
    for (FilterEdit* field : {ui_->ET_Invest1, ui_->ET_Invest2, ui_->ET_Comm1, ui_->ET_Comm2})
        connect(field, &QLineEdit::textEdited, this, [this] { countUserEditAsTyping(); });

    // The window is the parent, so Qt deletes the fitter along with it.
    auto* fitter = new TextFitter(this);
    // The list type is spelled out because edits and labels are mixed, and a bare braced list
    // could not deduce a common pointer type.
    for (QWidget* figure : std::initializer_list<QWidget*>{ui_->ET_Invest1, ui_->ET_Invest2, ui_->Pnl_DollarReturn1,
             ui_->Pnl_DollarReturn2, ui_->Pnl_DollarProfit1, ui_->Pnl_DollarProfit2, ui_->Pnl_PercentProfit1,
             ui_->Pnl_PercentProfit2, ui_->Pnl_TotalBets, ui_->Pnl_Arbs, ui_->Pnl_Profit})
        fitter->watch(figure);
}

// The typing flag covers a single change. It drops here whether or not it led to a recalculation,
// so a later write by the program is not taken for typing.
void MainWindow::stakeChanged()
{
    // Only a change the user made recomputes; writes by other operations
    // do not.
    if (state_.userTyping)
        recalcReturns();
    state_.userTyping = false;
}

void MainWindow::countUserEditAsTyping() { state_.userTyping = true; }

// Raises the typing flag before the key is judged and takes it back if the key is refused, since
// no text change would follow to use it up. Leg 0 is the first stake; any other value means the
// second.
void MainWindow::filterStakeKey(QChar& key, int leg)
{
    state_.userTyping = true;
    // Character 8 is backspace, which has to pass so that the user can delete.
    if (key == QChar(8))
        return;
    const FilterEdit* field = leg == 0 ? ui_->ET_Invest1 : ui_->ET_Invest2;
    // A '$' is accepted only in front of the amount; recalcReturns() strips it before parsing.
    if (key == QLatin1Char('$') && field->caretPosition() == 0)
        return;
    if (!judgeAmountKey(field->text(), key, 8))
        state_.userTyping = false;
}

// Lets through digits only, with no decimal point, up to six characters: with five present a sixth
// is taken, with six the next is refused. A refused key is replaced by the null character through
// the reference.
void MainWindow::filterInvestmentKey(QChar& key)
{
    if (key == QChar(8))
        return;
    const char16_t c = key.unicode();
    if (ui_->ET_InvestAmount->text().size() > 5 || c < u'0' || c > u'9')
        key = QChar();
}
