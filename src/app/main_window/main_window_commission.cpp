// Commission on one leg: the two percentages and the two check boxes, of
// which at most one is ticked.
#include "main_window.h"
#include "ui_main_window.h"

#include <QCheckBox>

#include "filter_edit.h"
#include "number_keys.h"
#include "stakes.h"

void MainWindow::readCommissions()
{
    const QString comm1 = ui_->ET_Comm1->text();
    state_.commPercent1 = comm1.isEmpty() ? 0.0 : parseFloat(comm1);
    const QString comm2 = ui_->ET_Comm2->text();
    state_.commPercent2 = comm2.isEmpty() ? 0.0 : parseFloat(comm2);
}

QString MainWindow::unusableCommissionMessage() const
{
    const struct {
        bool ticked;
        double percent;
    } legs[] = {{ui_->ChkBx_Comm1->isChecked(), state_.commPercent1}, {ui_->ChkBX_Comm2->isChecked(), state_.commPercent2}};
    for (int leg = 0; leg < 2; ++leg)
        if (legs[leg].ticked && !calc::commissionUsable(legs[leg].percent))
            return QStringLiteral("Sorry, the commission on leg ") + QString::number(leg + 1)
                + QStringLiteral(" must be below 100 %.\rCorrect the percentage or untick its box.");
    return {};
}

void MainWindow::commissionChanged()
{
    // The stakes are not split again: they are evaluated with the new
    // percentage until the user asks for a fresh split. Only a change the
    // user made is read.
    if (state_.userTyping) {
        readCommissions();
        recalcReturns();
    }
    state_.userTyping = false;
}

void MainWindow::filterCommissionKey(QChar& key, int leg)
{
    state_.userTyping = true;
    if (key == QChar(8))
        return;
    if (!judgeAmountKey((leg == 0 ? ui_->ET_Comm1 : ui_->ET_Comm2)->text(), key, 4))
        state_.userTyping = false;
}

void MainWindow::commission1Toggled()
{
    if (state_.commClickGuard) {
        state_.commClickGuard = false;
        return;
    }
    if (ui_->ChkBX_Comm2->isChecked()) {
        state_.commClickGuard = true;
        ui_->ChkBX_Comm2->setChecked(false);
        ui_->ChkBx_Comm1->setChecked(true);
    }
    splitStakes();
    recalcReturns();
}

void MainWindow::commission2Toggled()
{
    if (state_.commClickGuard) {
        state_.commClickGuard = false;
        return;
    }
    if (ui_->ChkBx_Comm1->isChecked()) {
        state_.commClickGuard = true;
        ui_->ChkBx_Comm1->setChecked(false);
        ui_->ChkBX_Comm2->setChecked(true);
    }
    splitStakes();
    recalcReturns();
}
