// The trade log: saving a trade or a comment through the log entry dialog.
#include "main_form.h"
#include "ui_main_form.h"

#include <QCheckBox>
#include <QLocale>

#include <stdexcept>

#include "trade_log.h"
#include "trade_text.h"

namespace {

// Turns a calculated trade or a free comment into a log entry. Both click handlers go through
// saveLogEntry, where the user edits a title and a note; on acceptance the entry gets the current
// date and time and is appended to the log file.
const QString kSaveTradeHelp =
    QStringLiteral("Use this function to save the trade into a log file.\rBut first enter in the relevant odds first.");

// The title is one line: a line break pasted into it becomes a space.
QString oneLine(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b", whereas replacing the single characters first
    // would leave two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

void TMainForm::AppendToTradeLog(const QString& entry)
{
    // One clock reading serves both texts, so an entry made around midnight cannot pair one day's
    // date with the next day's time.
    const QDateTime now = desktop_.now();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = storage::tradeLogTime(locale, now.time());
    if (const auto error = storage::appendToTradeLog(state_.TradeLogPath, date, time, entry))
        throw std::runtime_error(error->toStdString());
}

void TMainForm::saveLogEntry(QString title, QString note)
{
    if (!desktop_.editLogEntry(title, note))
        return;
    // Only the title is flattened; the note keeps its line breaks, so the first line of an entry
    // is its title, blank if none was given.
    AppendToTradeLog(oneLine(title) + QLatin1String("\r\n") + note + QLatin1String("\r\n"));
}

void TMainForm::BtBtn_SaveLogClick()
{
    if (!StakesReady()) {
        desktop_.showMessage(kSaveTradeHelp);
        return;
    }
    // The values are matched by position and nearly all are strings, so two swapped ones would
    // still compile.
    const LegTexts leg1{ui_->ET_Text1->text(), ui_->Lbl_EU1->text(), ui_->ET_Invest1->text(),
        ui_->Pnl_DollarReturn1->text(), ui_->Pnl_DollarProfit1->text(), ui_->Pnl_PercentProfit1->text(),
        ui_->ChkBx_Comm1->isChecked(), ui_->ET_Comm1->text()};
    const LegTexts leg2{ui_->ET_Text2->text(), ui_->Lbl_EU2->text(), ui_->ET_Invest2->text(),
        ui_->Pnl_DollarReturn2->text(), ui_->Pnl_DollarProfit2->text(), ui_->Pnl_PercentProfit2->text(),
        ui_->ChkBX_Comm2->isChecked(), ui_->ET_Comm2->text()};
    saveLogEntry(QString(), tradeText(leg1, leg2, ui_->Pnl_Arbs->text(), ui_->Pnl_Profit->text()));
}

void TMainForm::SpdBtn_SaveCommentintoLogfileClick() { saveLogEntry(QString(), QString()); }
