// Files that cannot be written. Permission bits do not stop root, so this
// program runs as an unprivileged user (see run_unprivileged.sh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>
#include <unistd.h>

#include "main_window.h"
#include "profile_file.h"
#include "recording_desktop.h"
#include "trade_log.h"

namespace {

const QByteArray kOldSettings = "; mine\r\n[Global]\r\nET1=Old name\r\nRoundingIndex=2\r\n";

class ReadOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() == 0)
            GTEST_SKIP() << "root ignores permission bits";
        ASSERT_TRUE(dir.isValid());
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void put(const char* name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const char* name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void lockFolder() { QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner); }
    void TearDown() override
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir dir;
};

// The window closing over a read-only settings file or folder: the error
// box names the file, and the old file is intact.
void closeWindowOver(const QString& folder, std::ostringstream& out)
{
    RecordingDesktop desktop(&out);
    MainWindow form(desktop, folder);
    form.shutDown();
}

TEST_F(ReadOnly, SettingsFile)
{
    put("brelkin.ini", kOldSettings);
    ASSERT_TRUE(QFile::setPermissions(file("brelkin.ini"), QFileDevice::ReadOwner));
    std::ostringstream out;
    closeWindowOver(dir.path(), out);
    EXPECT_EQ(out.str(), "error: Unable to write to " + file("brelkin.ini").toStdString() + ".\n");
    EXPECT_EQ(read("brelkin.ini"), kOldSettings);
}

// A folder that cannot be written is an installed copy's: the settings go
// to the user's folder and the file beside the program stays as it was.
TEST_F(ReadOnly, SettingsFolder)
{
    put("brelkin.ini", kOldSettings);
    lockFolder();
    QTemporaryDir user;
    qputenv("XDG_CONFIG_HOME", user.path().toUtf8());
    std::ostringstream out;
    closeWindowOver(dir.path(), out);
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(read("brelkin.ini"), kOldSettings);
    EXPECT_TRUE(QFile::exists(user.filePath(QStringLiteral("brelkin/brelkin.ini"))));
}

TEST_F(ReadOnly, TradeLogFileAndFolder)
{
    put("TradeLog.txt", "kept\r\n");
    ASSERT_TRUE(QFile::setPermissions(file("TradeLog.txt"), QFileDevice::ReadOwner));
    const auto error = storage::appendToTradeLog(file("TradeLog.txt"), QStringLiteral("d"), QStringLiteral("t"),
        QStringLiteral("x\r\n"));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("Cannot write to the trade log %1: Permission denied").arg(file("TradeLog.txt")));
    EXPECT_EQ(read("TradeLog.txt"), QByteArray("kept\r\n"));

    lockFolder();
    const auto folderError = storage::appendToTradeLog(file("New.txt"), QStringLiteral("d"), QStringLiteral("t"),
        QStringLiteral("x\r\n"));
    ASSERT_TRUE(folderError);
    EXPECT_TRUE(folderError->endsWith(QStringLiteral("Permission denied")));
}

} // namespace
