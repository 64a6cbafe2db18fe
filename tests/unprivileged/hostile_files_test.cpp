// The whole window over hostile settings files and trade logs, run as an
// unprivileged user (see run_unprivileged.sh): it starts, carries on and
// ends without blocking, and never writes where it must not.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "main_window.h"
#include "recording_desktop.h"
#include "special_files.h"

namespace {

class HostileFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString settings() const { return file("brelkin.ini"); }

    // Starts the window, then closes it; what it showed on the way.
    std::string startAndClose()
    {
        std::ostringstream out;
        RecordingDesktop desktop(&out);
        MainWindow form(desktop, dir.path());
        out << "ET_Text1=" << form.findChild<QLineEdit*>(QStringLiteral("ET_Text1"))->text().toStdString() << "\n";
        form.shutDown();
        return out.str();
    }
};

} // namespace

TEST_F(HostileFiles, SettingsThatAreNoRegularFileGiveDefaultsAndStay)
{
    const std::string unable = "error: Unable to write to " + settings().toStdString() + ".\n";
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        std::string shown;
    } cases[] = {
        {"FIFO", [](const QString& p) { return makeSpecialFile(SpecialKind::Fifo, p); }, "ET_Text1=Team1\n" + unable},
        {"link to /dev/zero", [](const QString& p) { return makeSpecialFile(SpecialKind::DevZero, p); },
            "ET_Text1=Team1\n" + unable},
        {"link to a FIFO", [](const QString& p) { return makeSpecialFile(SpecialKind::LinkToFifo, p); },
            "ET_Text1=Team1\n" + unable},
        {"link to a file of root's", [](const QString& p) { return ::symlink("/etc/passwd", QFile::encodeName(p).constData()) == 0; },
            "ET_Text1=Team1\n" + unable},
        {"sparse 64 GiB", [](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write("[Global]\r\nET1=stored\r\n") > 0 && f.resize(qint64(64) << 30);
         },
            "message: The settings file " + settings().toStdString()
                + " is larger than 1 MiB, so it was not read: Brelkin starts with its default settings and leaves "
                  "the file as it is.\nET_Text1=Team1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settings());
        ASSERT_TRUE(c.make(settings()));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(settings()).constData(), &before), 0);
        EXPECT_EQ(startAndClose(), c.shown);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(settings()).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

TEST_F(HostileFiles, TradeLogThatIsNoRegularFileShowsTheError)
{
    for (const SpecialKind kind : {SpecialKind::Fifo, SpecialKind::DevNull, SpecialKind::LinkToFifo}) {
        SCOPED_TRACE(int(kind));
        const QString log = file("TradeLog.txt");
        QFile::remove(log);
        ASSERT_TRUE(makeSpecialFile(kind, log));
        std::ostringstream out;
        RecordingDesktop desktop(&out);
        MainWindow form(desktop, dir.path());
        form.guarded([&] { form.appendToTradeLog(QStringLiteral("Note\r\nWaited\r\n")); });
        EXPECT_EQ(out.str(), "error: Cannot write to the trade log " + log.toStdString() + ": Not a regular file.\n");
        EXPECT_EQ(fileType(log), kind == SpecialKind::Fifo ? S_IFIFO : S_IFLNK);
    }
}

TEST_F(HostileFiles, NewFilesFollowTheUmask)
{
    for (const mode_t mask : {077, 022, 002}) {
        SCOPED_TRACE(mask);
        QFile::remove(settings());
        QFile::remove(file("TradeLog.txt"));
        const mode_t saved = ::umask(mask);
        std::ostringstream out;
        {
            RecordingDesktop desktop(&out);
            MainWindow form(desktop, dir.path());
            form.guarded([&] { form.appendToTradeLog(QStringLiteral("Note\r\n\r\n")); });
            form.shutDown();
        }
        ::umask(saved);
        EXPECT_EQ(out.str(), "");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(settings()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        ASSERT_EQ(::stat(QFile::encodeName(file("TradeLog.txt")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    }
}
