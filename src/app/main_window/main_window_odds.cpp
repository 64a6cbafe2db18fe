// The three odds lines: key filter, reading a price and writing its forms.
#include "main_window.h"
#include "ui_main_window.h"

#include "filter_edit.h"
#include "form_texts.h"
#include "odds.h"
#include "odds_text.h"
#include "text_format.h"
#include "number_keys.h"

// Lines count from 0, so 1 gives the controls ending in 2. Any number but 0 or 1 gives the third
// line.
MainWindow::OddsLine MainWindow::oddsLine(int line) const
{
    switch (line) {
    case 0:
        return {ui_->ET_Input1, ui_->Lbl_US1, ui_->Lbl_EU1, ui_->Lbl_UK1};
    case 1:
        return {ui_->ET_Input2, ui_->Lbl_US2, ui_->Lbl_EU2, ui_->Lbl_UK2};
    default:
        return {ui_->ET_Input3, ui_->Lbl_US3, ui_->Lbl_EU3, ui_->Lbl_UK3};
    }
}

double MainWindow::parseFloat(const QString& text) const { return calc::parseFloat(text.toStdString()); }

void MainWindow::convertOddsLine(int line)
{
    // The field is read once and that reading fills all three labels, so they describe the same
    // text.
    const OddsLine controls = oddsLine(line);
    const calc::OddsReading reading = calc::readOddsText(controls.field->text().toStdString());
    controls.us->setText(fieldText(reading.americanText));
    controls.uk->setText(fieldText(reading.fractionalText));
    controls.eu->setText(fieldText(reading.decimalText));
    // With no value there is no lay price to hint at, so the plain label text returns and an old
    // hint does not linger.
    controls.eu->setToolTip(reading.hasValue ? fieldText(calc::layHint(reading.exact)) : QStringLiteral("Decimal odds"));
}

void MainWindow::filterOddsKey(QChar& key, int line) { judgeOddsKey(*oddsLine(line).field, key); }

void MainWindow::oddsLineChanged(int line)
{
    // Comes first because the labels it writes are where prices are read from later, as in
    // optimiseStake().
    convertOddsLine(line);
    updateArbSummary();
    // Line 3 is converted only: it is no leg.
    if (line == 2)
        return;
    splitStakes();
    recalcReturns();
    updateStakesEnabled();
}
