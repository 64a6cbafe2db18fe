// The trade log: saving a trade or a comment through the log entry dialog.
#include "main_window.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QLocale>
#include <QMutexLocker>

#include <stdexcept>

#include "history_window.h"
#include "log_import.h"
#include "log_import_run.h"
#include "trade_blocks.h"
#include "trade_log.h"
#include "trade_store.h"
#include "trade_text.h"

namespace {

const QString kSaveTradeHelp =
    QStringLiteral("Use this function to save the trade into a log file.\rBut first enter in the relevant odds first.");

// The title is one line: a line break pasted into it becomes a space.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

bool MainWindow::appendToTradeLog(const QString& entry)
{
    const QDateTime now = desktop_.now();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = storage::tradeLogTime(locale, now.time());
    storage::makeFolderFor(state_.tradeLogPath);
    storage::AppendedBlock where;
    if (const auto error = storage::appendToTradeLog(state_.tradeLogPath, date, time, entry, &where))
        throw std::runtime_error(error->toStdString());
    // The log is written, so a retry would write it twice: a failed
    // database write is told, and the log's length, not recorded, brings
    // the block in at the next start or save.
    QString why;
    int whyLine = 0;
    auto trade = storage::parseTradeBlock(storage::tradeLogBlock(date, time, entry), &why, &whyLine);
    QString error;
    bool behind = false;
    if (trade) {
        trade->savedAt = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        if (storage::TradeStore* store = tradeStore(&error))
            store->saveAppended(*trade, where.start, where.end, &behind, &error);
    }
    if (history_ && history_->isVisible())
        history_->reload();
    if (!trade)
        desktop_.showMessage(QStringLiteral("The entry was written to the trade log %1, but the trade history cannot "
                                            "read it back (%2%3), so it stays out of the history.")
                                 .arg(state_.tradeLogPath, whyLine > 0 ? QStringLiteral("line %1: ").arg(whyLine) : QString(), why));
    else if (!error.isEmpty() && tradeStore_ && tradeStore_->busy())
        desktop_.showMessage(storage::busyDatabaseSaveMessage(storage::tradeDatabasePath(state_.tradeLogPath)));
    else if (!error.isEmpty()) {
        // The reason may be a sentence of its own; this one ends it.
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        desktop_.showMessage(QStringLiteral("The entry was written to the trade log %1 but not to the trade database %2: "
                                            "%3. The trade is in the trade log and will be added to the history at the "
                                            "next start or save; there is no need to save it again.")
                                 .arg(state_.tradeLogPath, storage::tradeDatabasePath(state_.tradeLogPath), error));
    } else if (behind)
        catchUpWithTradeLog();
    return trade && error.isEmpty();
}

void MainWindow::catchUpWithTradeLog()
{
    if (state_.tradeLogPath.isEmpty())
        return;
    if (catchUp_ && catchUp_->isRunning()) {
        catchUpAgain_ = true;
        return;
    }
    catchUp_ = std::make_unique<LogImportRun>(storage::tradeDatabasePath(state_.tradeLogPath), state_.tradeLogPath, true,
        LogImportRun::Kind::CatchUp);
    connect(catchUp_.get(), &LogImportRun::finished, this,
        [this](const storage::ImportReport& report, const QString&, const QString& notice) {
            // A catch-up asks nothing and tells only what it added; a
            // database that cannot be used is told at the next save.
            if (!notice.isEmpty())
                desktop_.showMessage(notice);
            if (report.added > 0) {
                const QString text = report.added == 1
                    ? QStringLiteral("Added 1 trade from the trade log to the history.")
                    : QStringLiteral("Added %1 trades from the trade log to the history.").arg(report.added);
                if (history_ && history_->isVisible()) {
                    history_->reload();
                    history_->tell(text);
                } else {
                    caughtUpMessage_ = text;
                }
            }
            if (std::exchange(catchUpAgain_, false))
                QMetaObject::invokeMethod(this, [this] { catchUpWithTradeLog(); }, Qt::QueuedConnection);
        });
    catchUp_->start();
}

storage::TradeStore* MainWindow::tradeStore(QString* error)
{
    if (!tradeStore_)
        tradeStore_ = std::make_unique<storage::TradeStore>(storage::tradeDatabasePath(state_.tradeLogPath));
    if (tradeStore_->isOpen())
        return tradeStore_.get();
    QString notice;
    QString why;
    bool opened = false;
    {
        QMutexLocker lock(&storage::tradeStoreOpening());
        opened = tradeStore_->open(&notice, &why);
    }
    if (!notice.isEmpty())
        desktop_.showMessage(notice);
    if (!opened) {
        if (error)
            *error = why;
        return nullptr;
    }
    return tradeStore_.get();
}

bool MainWindow::saveLogEntry(QString title, QString note)
{
    // After a failed write the dialog comes back with the user's own words,
    // to try again or to copy them; Cancel lets them go.
    while (desktop_.editLogEntry(title, note)) {
        try {
            return appendToTradeLog(oneLine(title) + QLatin1String("\r\n") + note + QLatin1String("\r\n"));
        } catch (const std::runtime_error& error) {
            desktop_.showError(errorBoxText(QString::fromStdString(error.what())));
        }
    }
    return false;
}

void MainWindow::saveTrade()
{
    if (!stakesReady()) {
        desktop_.showMessage(kSaveTradeHelp);
        return;
    }
    const LegTexts leg1{ui_->ET_Text1->text(), ui_->Lbl_EU1->text(), ui_->ET_Invest1->text(),
        ui_->Pnl_DollarReturn1->text(), ui_->Pnl_DollarProfit1->text(), ui_->Pnl_PercentProfit1->text(),
        ui_->ChkBx_Comm1->isChecked(), ui_->ET_Comm1->text()};
    const LegTexts leg2{ui_->ET_Text2->text(), ui_->Lbl_EU2->text(), ui_->ET_Invest2->text(),
        ui_->Pnl_DollarReturn2->text(), ui_->Pnl_DollarProfit2->text(), ui_->Pnl_PercentProfit2->text(),
        ui_->ChkBX_Comm2->isChecked(), ui_->ET_Comm2->text()};
    saveLogEntry(QString(), tradeText(leg1, leg2, ui_->Pnl_Arbs->text(), ui_->Pnl_Profit->text()));
}

void MainWindow::saveComment() { saveLogEntry(QString(), QString()); }
