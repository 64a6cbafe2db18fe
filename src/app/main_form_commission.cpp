// Commission on one leg: the two percentages and the two check boxes, of
// which at most one is ticked.
#include "main_form.h"
#include "ui_main_form.h"

#include <QCheckBox>

#include "filter_edit.h"

void TMainForm::ReadCommissions()
{
    const QString comm1 = ui_->ET_Comm1->text();
    state_.CommPercent1 = comm1.isEmpty() ? 0.0 : ParseFloat(comm1);
    const QString comm2 = ui_->ET_Comm2->text();
    state_.CommPercent2 = comm2.isEmpty() ? 0.0 : ParseFloat(comm2);
}

void TMainForm::ET_CommissionChange()
{
    // The stakes are not split again: they are evaluated with the new
    // percentage until the user asks for a fresh split.
    if (state_.UserTyping) {
        ReadCommissions();
        RecalcReturns();
    }
    state_.UserTyping = false;
}

void TMainForm::FilterCommKey(QChar& key, int leg)
{
    state_.UserTyping = true;
    if (key == QChar(8))
        return;
    const QString text = (leg == 0 ? ui_->ET_Comm1 : ui_->ET_Comm2)->text();
    const char16_t c = key.unicode();
    bool accept;
    if (text.size() > 3)
        accept = false;
    else if (c == u'.')
        accept = !text.contains(QLatin1Char('.'));
    else
        accept = c >= u'0' && c <= u'9';
    if (!accept) {
        key = QChar();
        state_.UserTyping = false;
    }
}

void TMainForm::ChkBx_Comm1Click()
{
    if (state_.CommClickGuard) {
        state_.CommClickGuard = false;
        return;
    }
    if (ui_->ChkBX_Comm2->isChecked()) {
        state_.CommClickGuard = true;
        ui_->ChkBX_Comm2->setChecked(false);
        ui_->ChkBx_Comm1->setChecked(true);
    }
    SplitStakes();
    RecalcReturns();
}

void TMainForm::ChkBX_Comm2Click()
{
    if (state_.CommClickGuard) {
        state_.CommClickGuard = false;
        return;
    }
    if (ui_->ChkBx_Comm1->isChecked()) {
        state_.CommClickGuard = true;
        ui_->ChkBx_Comm1->setChecked(false);
        ui_->ChkBX_Comm2->setChecked(true);
    }
    SplitStakes();
    RecalcReturns();
}
