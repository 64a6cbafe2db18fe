/*
 * Drives the main window's save button against real temporary folders, with a recording desktop
 * that supplies queued dialog answers and writes each dialog, error and message to a stream. One
 * test blocks the text log and then clears it; the other damages the database while the log stays
 * writable. Answers must be queued before the click, which runs the whole exchange.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>

#include "main_window.h"
#include "recording_desktop.h"
#include "trade_store.h"

namespace {

// The window over a folder whose trade log cannot be written.
TEST(TradeLogWindow, AFailedAppendShowsTheErrorAndTheProgramCarriesOn)
{
    QTemporaryDir folder;
    // A directory under the log's own name makes opening it for writing fail, whatever the user's
    // permissions.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("TradeLog.txt")));
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    MainWindow form(desktop, folder.path());

    // The dialog comes back with what the user typed, until they cancel.
    desktop.queueAnswer({true, QStringLiteral("title"), QStringLiteral("note")});
    // Accepts without giving either text, so the third dialog still shows title|note. That dialog
    // finds no queued answer and ends the exchange without another error.
    desktop.queueAnswer({true, std::nullopt, std::nullopt});
    form.findChild<QAbstractButton*>(QStringLiteral("SpdBtn_SaveCommentintoLogfile"))->click();
    const std::string error = "error: Cannot write to the trade log "
        + folder.filePath(QStringLiteral("TradeLog.txt")).toStdString() + ": Is a directory.\n";
    EXPECT_EQ(out.str(), "dialog: |\n" + error + "dialog: title|note\n" + error + "dialog: title|note\n");

    // The next save works once the way is clear.
    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("TradeLog.txt")));
    desktop.queueAnswer({true, QStringLiteral("again"), QString()});
    form.findChild<QAbstractButton*>(QStringLiteral("SpdBtn_SaveCommentintoLogfile"))->click();
    QFile log(folder.filePath(QStringLiteral("TradeLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(" - again\r\n\r\n===="));
}

// A trade database the save cannot use, for reasons told in sentences of
// their own: the message joins them into one, each sentence ended once.
TEST(TradeLogWindow, ADatabaseTheSaveCannotUseIsToldInOneSentence)
{
    const struct {
        const char* name;
        qint64 offset;
        // Offsets into the SQLite header, where both fields are four bytes, big-endian. Each byte
        // replaces the highest one: 0x80 at 60 turns the schema version negative.
        char byte;
    } cases[] = {
        {"a schema version no Brelkin makes", 60, '\x80'},
        {"another program's application id", 68, '\x01'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString database = folder.filePath(QStringLiteral("trades.sqlite"));
        {
            // The inner scope ends the store's life before the file is edited by hand.
            storage::TradeStore store(database);
            QString error;
            ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
        }
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(c.offset));
        ASSERT_EQ(file.write(&c.byte, 1), 1);
        file.close();
        std::ostringstream out;
        RecordingDesktop desktop(&out);
        MainWindow form(desktop, folder.path());
        desktop.queueAnswer({true, QStringLiteral("title"), QStringLiteral("note")});
        form.findChild<QAbstractButton*>(QStringLiteral("SpdBtn_SaveCommentintoLogfile"))->click();
        const std::string said = out.str();
        EXPECT_NE(said.find("message: The entry was written to the trade log"), std::string::npos) << said;
        EXPECT_NE(said.find("; it is left as it is. The trade is in the trade log"), std::string::npos) << said;
        // A reason that kept its own full stop before the joined text's would show up as two in a
        // row.
        EXPECT_EQ(said.find(".."), std::string::npos) << said;
    }
}

} // namespace
