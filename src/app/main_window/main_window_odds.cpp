// The three odds lines: key filter, reading a price and writing its forms.
#include "main_window.h"
#include "ui_main_window.h"

#include "filter_edit.h"
#include "odds_key.h"
#include "form_texts.h"
#include "odds.h"
#include "text_format.h"

namespace {
int32_t readInteger(const QString& text) { return calc::parseInt(text.toStdString()); }
} // namespace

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
    const OddsLine controls = oddsLine(line);
    QString us = kNoValue;
    QString eu = kNoValue;
    QString uk = kNoValue;
    double x = 0;
    const QString text = controls.field->text();

    // Everything is read and converted before the first label is written,
    // so a text that cannot be read leaves the line as it was.
    const bool signOnly = text.size() <= 2 && (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')));
    if (!text.isEmpty() && !signOnly) {
        if (text.contains(QLatin1Char('.')) || (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('-')) && text.size() <= 2)) {
            // Decimal form, shown as typed.
            eu = text;
            x = parseFloat(text);
            us = fieldText(calc::formatOdds2(calc::decimalToAmerican(x)));
            uk = fieldText(calc::formatFraction(calc::decimalToFraction(x)));
        } else if (text.contains(QLatin1Char('/'))) {
            const qsizetype slash = text.indexOf(QLatin1Char('/'));
            if (slash != text.size() - 1) {
                uk = text;
                const int32_t numerator = readInteger(text.left(slash));
                const int32_t denominator = readInteger(text.mid(slash + 1));
                x = calc::fractionalToDecimal(numerator, denominator);
                eu = fieldText(calc::formatOdds4(x));
                us = fieldText(calc::formatOdds2(calc::decimalToAmerican(x)));
            }
        } else {
            // American form; the label shows the price converted back.
            x = calc::americanToDecimal(readInteger(text));
            eu = fieldText(calc::formatOdds4(x));
            uk = fieldText(calc::formatFraction(calc::decimalToFraction(x)));
            us = fieldText(calc::formatOdds2(calc::decimalToAmerican(x)));
        }
    }

    controls.us->setText(us);
    controls.uk->setText(uk);
    controls.eu->setText(eu);
    controls.eu->setToolTip(eu != kNoValue ? fieldText(calc::layHint(x)) : QStringLiteral("Decimal odds"));
}

void MainWindow::filterOddsKey(QChar& key, int line) { judgeOddsKey(*oddsLine(line).field, key); }

void MainWindow::oddsLineChanged(int line)
{
    convertOddsLine(line);
    updateArbSummary();
    // Line 3 is converted only: it is no leg.
    if (line == 2)
        return;
    splitStakes();
    recalcReturns();
    updateStakesEnabled();
}
