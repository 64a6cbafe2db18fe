// A program folder the user cannot write, as after a system-wide install:
// the settings and the trade log go to the user's XDG folders, made on
// first use, and come back from there at the next start. Runs as an
// unprivileged user, since root writes everywhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sstream>
#include <unistd.h>

#include "main_window.h"
#include "program_files.h"
#include "recording_desktop.h"

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class LockedProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() == 0)
            GTEST_SKIP() << "root ignores permission bits";
        ASSERT_TRUE(program.isValid() && user.isValid());
        QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("XDG_CONFIG_HOME", user.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", user.filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    QString settings() const { return user.filePath(QStringLiteral("config/brelkin/brelkin.ini")); }
    QString tradeLog() const { return user.filePath(QStringLiteral("data/brelkin/TradeLog.txt")); }

    QTemporaryDir program;
    QTemporaryDir user;
};

} // namespace

TEST_F(LockedProgramFolder, FilesLiveInTheUserFoldersAndSurviveARestart)
{
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    {
        MainWindow form(desktop, program.path());
        EXPECT_EQ(form.state().tradeLogPath, tradeLog());
        form.findChild<QLineEdit*>(QStringLiteral("ET_Input1"))->setText(QStringLiteral("2.10"));
        form.appendToTradeLog(QStringLiteral("First\r\nnote\r\n"));
        form.showAbout();
        form.shutDown();
    }
    EXPECT_TRUE(contents(settings()).contains("ODDS1=2.10"));
    EXPECT_TRUE(contents(tradeLog()).contains(" - First\r\nnote\r\n====="));
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The About message ends by saying where the two files are.
    const std::string about = out.str();
    const std::string where = "\\r\\rSettings file: " + settings().toStdString() + "\\rTrade log: " + tradeLog().toStdString() + "\\r\n";
    ASSERT_GE(about.size(), where.size());
    EXPECT_EQ(about.substr(about.size() - where.size()), where);

    // The next start finds them there; the log only grows.
    MainWindow again(desktop, program.path());
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("ET_Input1"))->text(), QStringLiteral("2.10"));
    again.appendToTradeLog(QStringLiteral("Second\r\n\r\n"));
    again.shutDown();
    EXPECT_EQ(contents(tradeLog()).count("==========\r\n"), 2);
}

// The user's folder cannot be made either: the error box names the file in
// the user's folder.
TEST_F(LockedProgramFolder, UnwritableUserFolderIsReported)
{
    QFile::setPermissions(user.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    {
        MainWindow form(desktop, program.path());
        form.shutDown();
    }
    QFile::setPermissions(user.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(out.str(), "error: Unable to write to " + settings().toStdString() + ".\n");
}

// Without HOME the home folder is the user database's (nobody's is
// /nonexistent), never "/": the error boxes name the files there.
TEST_F(LockedProgramFolder, WithoutHomeTheUserDatabaseNamesTheHomeFolder)
{
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString home = storage::homeFolder();
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    {
        MainWindow form(desktop, program.path());
        form.guarded([&] { form.appendToTradeLog(QStringLiteral("Note\r\n\r\n")); });
        form.shutDown();
    }
    qputenv("HOME", savedHome);
    ASSERT_FALSE(home.isEmpty());
    ASSERT_NE(home, QStringLiteral("/"));
    const std::string log = (home + QStringLiteral("/.local/share/brelkin/TradeLog.txt")).toStdString();
    const std::string settings = (home + QStringLiteral("/.config/brelkin/brelkin.ini")).toStdString();
    // The home folder of nobody does not exist, so neither can be written.
    if (!QFileInfo::exists(home)) {
        EXPECT_EQ(out.str(), "error: Cannot write to the trade log " + log + ": No such file or directory.\n"
                             "error: Unable to write to " + settings + ".\n");
    }
    EXPECT_EQ(out.str().find(" /.config"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find(" /.local"), std::string::npos) << out.str();
}
