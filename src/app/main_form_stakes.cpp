// Arbitrage summary, the stake split, and the returns of the two legs.
#include "main_form.h"
#include "ui_main_form.h"

#include <QCheckBox>

#include "calc_error.h"
#include "filter_edit.h"
#include "form_texts.h"
#include "stakes.h"
#include "text_format.h"

namespace {
// Removes every dollar sign, not just a leading one, since the key filter accepts '$' whenever the
// caret is at the start.
QString withoutDollars(QString text) { return text.remove(QLatin1Char('$')); }
} // namespace

// Without odds on both legs the two panels are emptied and the colour goes back to normal, but
// ArbProfitFraction keeps its last value. It therefore means something only together with
// bothLegsHaveOdds, which SplitStakes tests as well.
void TMainForm::UpdateArbSummary()
{
    QString arbText;
    QString profitText;
    if (bothLegsHaveOdds()) {
        const double x1 = ParseFloat(ui_->Lbl_EU1->text());
        const double x2 = ParseFloat(ui_->Lbl_EU2->text());
        const calc::ArbSummary summary = calc::ComputeArbSummary(x1, x2);
        state_.ArbProfitFraction = summary.profitFraction;
        arbText = fieldText(calc::FormatPercent(summary.arbPercent));
        // The profit is what the arbitrage percentage leaves of 100: 98 gives 2, and 103 gives -3,
        // whose minus sign turns the panel red below.
        profitText = fieldText(calc::FormatPercent(calc::checkedSub(100.0, summary.arbPercent)));
    }
    ui_->Pnl_Arbs->setText(arbText);
    // The colour follows the text, not the number.
    setLossColor(ui_->Pnl_Profit, profitText.contains(QLatin1Char('-')));
    ui_->Pnl_Profit->setText(profitText);
}

// Divides the investment amount between the legs and writes both stakes. These writes do not
// recalculate through ET_InvestChange unless a typed key is pending, so Label3Click and the
// commission boxes call RecalcReturns afterwards.
void TMainForm::SplitStakes()
{
    const bool ready = bothLegsHaveOdds() && !ui_->ET_InvestAmount->text().isEmpty() && state_.ArbProfitFraction > 0;
    if (!ready) {
        // A fraction of exactly 0 counts as no arbitrage and clears the results. An empty
        // investment amount with a positive fraction clears nothing, so the stakes already shown
        // stay.
        if (state_.ArbProfitFraction <= 0)
            ClearLegResults();
        return;
    }
    const double x1 = ParseFloat(ui_->Lbl_EU1->text());
    const double x2 = ParseFloat(ui_->Lbl_EU2->text());
    const double investment = ParseFloat(ui_->ET_InvestAmount->text());

    if (ui_->ChkBx_Comm1->isChecked() || ui_->ChkBX_Comm2->isChecked()) {
        const bool leg1 = ui_->ChkBx_Comm1->isChecked();
        // SplitInvestment takes the commission as a percentage, say 5, whereas ComputeReturns in
        // RecalcReturns takes the fraction 0.05.
        const calc::StakePair stakes = calc::SplitInvestment(x1, x2, investment,
            leg1 ? calc::CommissionLeg::Leg1 : calc::CommissionLeg::Leg2,
            leg1 ? state_.CommPercent1 : state_.CommPercent2);
        ui_->ET_Invest1->setText(fieldText(calc::FormatMoney(stakes.s1)));
        ui_->ET_Invest2->setText(fieldText(calc::FormatMoney(stakes.s2)));
        ui_->Pnl_TotalBets->setText(fieldText(calc::FormatMoney(calc::checkedAdd(stakes.s1, stakes.s2))));
        // With commission only the stakes and their total are written here; the return and profit
        // panels wait for RecalcReturns.
        return;
    }

    const calc::StakePair stakes = calc::SplitInvestment(x1, x2, investment, calc::CommissionLeg::None, 0);
    ui_->ET_Invest1->setText(fieldText(calc::FormatMoney(stakes.s1)));
    ui_->ET_Invest2->setText(fieldText(calc::FormatMoney(stakes.s2)));
    ui_->Pnl_DollarReturn1->setText(fieldText(calc::FormatMoney(calc::checkedMul(stakes.s1, x1))));
    ShowLegProfit1(calc::checkedMul(calc::checkedSub(x1, 1.0), stakes.s1), state_.ArbProfitFraction);
    // Only the first leg's results are filled in on this path. The second leg's panels are emptied
    // so that they show no figures from an earlier split; RecalcReturns fills them.
    ui_->Pnl_DollarReturn2->clear();
    ui_->Pnl_DollarProfit2->clear();
    ui_->Pnl_PercentProfit2->clear();
    setLossColor(ui_->Pnl_DollarProfit1, false);
    setLossColor(ui_->Pnl_DollarProfit2, false);
    setLossColor(ui_->Pnl_PercentProfit1, false);
    setLossColor(ui_->Pnl_PercentProfit2, false);
}

// Stakes can be edited only while both legs have odds. Losing one also clears the stakes and
// results, which would otherwise belong to odds no longer shown.
void TMainForm::UpdateInvestEnabled()
{
    const bool bothValid = bothLegsHaveOdds();
    ui_->ET_Invest1->setEnabled(bothValid);
    ui_->ET_Invest2->setEnabled(bothValid);
    if (!bothValid)
        ClearLegResults();
}

void TMainForm::ClearLegResults()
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
    setCommissionBackground(ui_->ET_Invest1, false);
    setCommissionBackground(ui_->ET_Invest2, false);
    // These writes raise ET_InvestChange. Even with UserTyping set that does no harm to the
    // cleared panels, because RecalcReturns leaves at once when a stake is empty.
    ui_->ET_Invest1->setText(QString());
    ui_->ET_Invest2->setText(QString());
    ui_->Pnl_TotalBets->clear();
}

// The order matters: RecalcReturns reads the stakes that SplitStakes has just written into the
// fields.
void TMainForm::Label3Click()
{
    SplitStakes();
    RecalcReturns();
}

// Evaluates the stakes as they stand in the fields, whether split, searched or typed, and never
// changes them. If a stake or the odds are missing it returns early and leaves the panels as they
// were. All four numbers are parsed before anything is written, so an error thrown in parsing
// leaves the old display whole.
void TMainForm::RecalcReturns()
{
    const QString stake1 = withoutDollars(ui_->ET_Invest1->text());
    const QString stake2 = withoutDollars(ui_->ET_Invest2->text());
    if (stake1.isEmpty() || stake2.isEmpty() || !bothLegsHaveOdds())
        return;
    const double x1 = ParseFloat(ui_->Lbl_EU1->text());
    const double x2 = ParseFloat(ui_->Lbl_EU2->text());
    const double s1 = ParseFloat(stake1);
    const double s2 = ParseFloat(stake2);

    // Both fields lose their yellow first, so a leg whose box was just cleared does not stay
    // marked.
    setCommissionBackground(ui_->ET_Invest1, false);
    setCommissionBackground(ui_->ET_Invest2, false);
    double f1 = 0;
    double f2 = 0;
    if (ui_->ChkBx_Comm1->isChecked()) {
        f1 = calc::checkedDiv(state_.CommPercent1, 100.0);
        setCommissionBackground(ui_->ET_Invest1, true);
    }
    if (ui_->ChkBX_Comm2->isChecked()) {
        f2 = calc::checkedDiv(state_.CommPercent2, 100.0);
        setCommissionBackground(ui_->ET_Invest2, true);
    }
    const calc::LegReturns legs = calc::ComputeReturns(x1, x2, s1, s2, f1, f2);
    // The returns and the total are written before the profits, so they are already on screen if
    // the division in ShowLegProfits throws.
    ui_->Pnl_DollarReturn1->setText(fieldText(calc::FormatMoney(legs.r1)));
    ui_->Pnl_DollarReturn2->setText(fieldText(calc::FormatMoney(legs.r2)));
    ui_->Pnl_TotalBets->setText(fieldText(calc::FormatMoney(legs.total)));
    ShowLegProfits(legs.p1, legs.p2, legs.total);
}

// Each profit is measured against the total of both stakes, not the leg's own: a profit of 5 on a
// total of 100 gives 0.05.
void TMainForm::ShowLegProfits(double profit1, double profit2, double total)
{
    // A zero total faults on the first division, before any profit panel
    // is written.
    const double fraction1 = calc::checkedDiv(profit1, total);
    ShowLegProfit1(profit1, fraction1);
    const double fraction2 = calc::checkedDiv(profit2, total);
    ShowLegProfit2(profit2, fraction2);
}

void TMainForm::ShowLegProfit1(double profit, double fraction)
{
    showLegProfit(ui_->Pnl_DollarProfit1, ui_->Pnl_PercentProfit1, profit, fraction);
}

void TMainForm::ShowLegProfit2(double profit, double fraction)
{
    showLegProfit(ui_->Pnl_DollarProfit2, ui_->Pnl_PercentProfit2, profit, fraction);
}

// The fraction is scaled for display, 0.05 becoming 5 percent. Here the colours follow the signs
// of the numbers, unlike the summary panel, which goes by its text; zero is not a loss.
void TMainForm::showLegProfit(QLabel* money, QLabel* percent, double profit, double fraction)
{
    money->setText(fieldText(calc::FormatMoney(profit)));
    percent->setText(fieldText(calc::FormatPercent(calc::checkedMul(fraction, 100.0))));
    setLossColor(money, profit < 0);
    setLossColor(percent, fraction < 0);
}

// Tested before the labels are parsed, because a label without odds holds the kNoValue text and
// not a number.
bool TMainForm::bothLegsHaveOdds() const
{
    return ui_->Lbl_EU1->text() != kNoValue && ui_->Lbl_EU2->text() != kNoValue;
}

// Asks only that the texts are there; it does not check that they parse or that the odds give a
// profit.
bool TMainForm::StakesReady() const
{
    return bothLegsHaveOdds() && !ui_->ET_Invest1->text().isEmpty() && !ui_->ET_Invest2->text().isEmpty();
}

void TMainForm::ET_InvestChange()
{
    // Only a key the filter let through recomputes; writes by other
    // operations and pastes do not.
    if (state_.UserTyping)
        RecalcReturns();
    // The flag serves one change only. Left set, it would make the next write by code recalculate
    // as if it had been typed.
    state_.UserTyping = false;
}

// Sets UserTyping ahead of the text change that an accepted key causes, so that ET_InvestChange
// recalculates. Backspace always passes, and '$' passes at the start of the field whatever its
// length. Otherwise a digit or a first '.' is taken while the text has at most 7 characters, so
// typing them stops at 8.
void TMainForm::FilterInvestKey(QChar& key, int leg)
{
    state_.UserTyping = true;
    if (key == QChar(8))
        return;
    const FilterEdit* field = leg == 0 ? ui_->ET_Invest1 : ui_->ET_Invest2;
    const QString text = field->text();
    const char16_t c = key.unicode();
    if (c == u'$' && field->caretPosition() == 0)
        return;
    bool accept;
    if (text.size() > 7)
        accept = false;
    else if (c == u'.')
        accept = !text.contains(QLatin1Char('.'));
    else
        accept = c >= u'0' && c <= u'9';
    if (!accept) {
        key = QChar();
        // A rejected key changes no text, so the flag is taken back; otherwise it would wait for
        // an unrelated write.
        state_.UserTyping = false;
    }
}

// Takes digits only, up to six, so the amount is typed as a whole number without '$' or '.'.
// UserTyping is left alone, since this field's change handler is not ET_InvestChange.
void TMainForm::ET_InvestAmountKeyPress(QChar& key)
{
    if (key == QChar(8))
        return;
    const char16_t c = key.unicode();
    if (ui_->ET_InvestAmount->text().size() > 5 || c < u'0' || c > u'9')
        key = QChar();
}
