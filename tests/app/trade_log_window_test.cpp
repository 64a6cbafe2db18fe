#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>

#include "main_window.h"
#include "recording_desktop.h"

namespace {

// The window over a folder whose trade log cannot be written.
TEST(TradeLogWindow, AFailedAppendShowsTheErrorAndTheProgramCarriesOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("TradeLog.txt")));
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    MainWindow form(desktop, folder.path());

    // The dialog comes back with what the user typed, until they cancel.
    desktop.queueAnswer({true, QStringLiteral("title"), QStringLiteral("note")});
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

} // namespace
