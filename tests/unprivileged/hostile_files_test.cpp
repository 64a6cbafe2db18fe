// The whole window over hostile settings files and trade logs, run as an
// unprivileged user (see run_unprivileged.sh): it starts, carries on and
// ends without blocking, and never writes where it must not.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QAbstractButton>

#include <csignal>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "main_window.h"
#include "multiway_window.h"
#include "recording_desktop.h"
#include "special_files.h"

namespace {

// Puts an awkward file, link or limit where the window expects its settings or trade log, runs a
// real MainWindow over that folder and compares two things: the transcript RecordingDesktop writes
// into a string stream, and the state of the files afterwards. The fixture gives a test its own
// temporary folder. Settings tests go through startAndClose, while log tests build the window
// themselves because they must act between start and shutDown. Transcripts are mostly compared
// whole, so the order of messages matters as much as their words. The planted links test stands
// apart from the fixture, as its folder is prepared outside.
class HostileFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString settings() const { return file("brelkin.ini"); }

    // Starts the window, then closes it; what it showed on the way.
    std::string startAndClose()
    {
        // Declared before the desktop, which keeps writing to it through a pointer, so that it is
        // destroyed last.
        std::ostringstream out;
        RecordingDesktop desktop(&out);
        MainWindow form(desktop, dir.path());
        // This line splits the transcript: what comes before it was shown at the start, what comes
        // after it at the close.
        out << "ET_Text1=" << form.findChild<QLineEdit*>(QStringLiteral("ET_Text1"))->text().toStdString() << "\n";
        form.shutDown();
        return out.str();
    }
};

} // namespace

TEST_F(HostileFiles, SettingsThatAreNoRegularFileGiveDefaultsAndStay)
{
    // Expected after the ET_Text1 line, so the complaint belongs to the save at closing; the start
    // itself passes without a message.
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
             // Resizing sets the length to 64 GiB without writing that much data. The cast
             // matters, since 64 << 30 overflows an int. The valid ET1 at the front would show up
             // as "stored" instead of "Team1" if the beginning of the file were read after all.
             return f.open(QIODevice::WriteOnly) && f.write("[Global]\r\nET1=stored\r\n") > 0 && f.resize(qint64(64) << 30);
         },
            "message: The settings file " + settings().toStdString()
                + " is larger than 1 MiB, so it was not read: Brelkin starts with its default settings and leaves "
                  "the file as it is.\nET_Text1=Team1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's entry, removing a link itself and not its target. The result
        // is ignored because the first case finds nothing here.
        QFile::remove(settings());
        ASSERT_TRUE(c.make(settings()));
        struct stat before {};
        // lstat looks at the link and not at what it points to, so a link replaced by a plain file
        // would be noticed.
        ASSERT_EQ(::lstat(QFile::encodeName(settings()).constData(), &before), 0);
        EXPECT_EQ(startAndClose(), c.shown);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(settings()).constData(), &after), 0);
        // st_mode holds the file type as well as the permissions, so this also fails if a FIFO has
        // become a regular file.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

namespace {

// An empty file gives empty bytes, while one that cannot be opened gives "<missing>", so the two
// stay distinguishable in comparisons.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Settings files Brelkin does not read, or cannot save into: the start says
// so (and the end, for one the settings no longer fit into), and the file
// stays byte for byte.
TEST_F(HostileFiles, SettingsLeftAsTheyAreAreExplained)
{
    QByteArray little("\xFF\xFE");
    QByteArray big("\xFE\xFF");
    // Widens ASCII to UTF-16 by hand: '[' becomes 5B 00 in little and 00 5B in big. The zero bytes
    // are added by count or as a char, because a "\0" literal would be taken as an empty string.
    for (const char c : QByteArray("[Global]\r\nET1=stored\r\n")) {
        little += QByteArray(1, c) + '\0';
        big += QByteArray(1, '\0') + c;
    }
    const QByteArray head = "[Global]\r\nET1=stored\r\n;";
    // The total comes to 1048576 - 100 = 1048476 bytes: 23 of head, 1048451 of filler and 2 for
    // the line end. The filler continues the ';' that ends head, so it forms one long comment line
    // and ET1 is still read.
    const QByteArray nearlyFull = head + QByteArray((1 << 20) - 100 - head.size() - 2, 'x') + "\r\n";
    const std::string path = settings().toStdString();
    const std::string utf16 = "message: The settings file " + path
        + " is saved as UTF-16 text, which Brelkin does not read: Brelkin starts with its default settings and leaves "
          "the file as it is. Save it as UTF-8 to have it read.\nET_Text1=Team1\n";
    const struct {
        const char* name;
        QByteArray bytes;
        std::string shown;
    } cases[] = {
        {"UTF-16, little end first", little, utf16},
        {"UTF-16, big end first", big, utf16},
        {"100 bytes short of 1 MiB", nearlyFull,
            "message: The settings file " + path
                + " is within a few kilobytes of 1 MiB, the most Brelkin reads, so your settings may not fit into it "
                  "when Brelkin closes. Remove lines Brelkin does not use to make room.\nET_Text1=stored\n"
                  "error: Unable to write to " + path
                + ": with your settings the file would be larger than 1 MiB, the most Brelkin reads, so it is kept as "
                  "it was; remove lines Brelkin does not use to make room.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the file, which flushes it, before the window opens the same
            // path.
            QFile f(settings());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(settings()).constData(), &before), 0);
        EXPECT_EQ(startAndClose(), c.shown);
        EXPECT_EQ(contents(settings()), c.bytes);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(settings()).constData(), &after), 0);
        // A save that wrote a new file and renamed it into place would change the inode even if
        // the bytes were the same.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// A disk that fills during a save, here a file size limit: the error box,
// and the log exactly as it was, from both windows.
TEST_F(HostileFiles, AFailedSaveLeavesTheLogAsItWas)
{
    const QString log = file("TradeLog.txt");
    const std::string error = "error: Cannot write to the trade log " + log.toStdString() + ": File too large.\n";
    // An empty optional stands for no log at all, which is a different case from an empty log.
    for (const std::optional<QByteArray>& before : {std::optional<QByteArray>("kept\r\n"), std::optional<QByteArray>()}) {
        SCOPED_TRACE(before ? "a log" : "no log yet");
        QFile::remove(log);
        if (before) {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(*before) == before->size());
        }
        std::ostringstream out;
        RecordingDesktop desktop(&out);
        MainWindow form(desktop, dir.path());
        form.openMultiwayWindow();
        MultiwayWindow* multiway = form.multiwayWindow();
        for (const auto& [name, text] : {std::pair{"MW_Odds1", "2.60"}, {"MW_Odds2", "3.60"}, {"MW_Odds3", "3.40"}}) {
            auto* field = multiway->findChild<QLineEdit*>(QString::fromLatin1(name));
            // The insert replaces the selection; without it the odds would be added to whatever
            // the field already holds.
            field->selectAll();
            field->insert(QString::fromLatin1(text));
        }
        // Drops whatever opening the two windows wrote, leaving just the saves in the transcript.
        out.str("");
        // The answers are used in order, two for each save: the first submits a text and meets the
        // error, the second declines when the dialog comes back and so ends the attempt.
        desktop.queueAnswer({true, QStringLiteral("Main"), std::nullopt});
        desktop.queueAnswer({false, std::nullopt, std::nullopt});
        desktop.queueAnswer({true, QStringLiteral("Multi-way"), std::nullopt});
        desktop.queueAnswer({false, std::nullopt, std::nullopt});
        {
            struct rlimit saved {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            // By default SIGXFSZ ends the process. With it ignored, the write that passes the
            // limit fails with EFBIG, the "File too large" in the expected error.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // Leaves room for 10 more bytes, a limit of 16 for the 6-byte "kept\r\n", so a write
            // can get partway before it fails. Just the soft limit is lowered, since an
            // unprivileged process could not raise the hard one again.
            small.rlim_cur = before ? before->size() + 10 : 10;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            form.saveComment();
            multiway->findChild<QAbstractButton*>(QStringLiteral("MW_Save"))->click();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        }
        const std::string shown = out.str();
        // Each dialog comes back after the error box, with the user's words.
        EXPECT_NE(shown.find(error + "dialog: Main|\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find(error + "dialog: Multi-way|Outcome 1 "), std::string::npos) << shown;
        // With no log beforehand, the failed save must not leave a new file behind, not even an
        // empty one.
        EXPECT_EQ(QFile::exists(log), before.has_value());
        EXPECT_EQ(contents(log), before.value_or("<missing>"));
    }
}

// Links planted by another user (root, through run_unprivileged.sh) in a
// folder of this user's that others can write: neither followed to read
// nor to write, and the messages name them.
TEST(PlantedLinks, AnotherUsersLinksAreNotFollowed)
{
    const QString planted = qEnvironmentVariable("BRELKIN_PLANTED_LINKS");
    if (planted.isEmpty())
        GTEST_SKIP() << "run_unprivileged.sh plants the links when it is started as root";
    const QString settings = planted + QStringLiteral("/brelkin.ini");
    const QString log = planted + QStringLiteral("/TradeLog.txt");
    const QString victims = planted + QStringLiteral("/../victim");
    const QByteArray settingsBefore = contents(victims + QStringLiteral("/brelkin.ini"));
    const QByteArray logBefore = contents(victims + QStringLiteral("/TradeLog.txt"));
    // Without this check, missing victim files would read as "<missing>" both before and after,
    // and the comparisons at the end would pass without testing anything.
    ASSERT_TRUE(settingsBefore.contains("ET1=mine"));
    std::ostringstream out;
    {
        RecordingDesktop desktop(&out);
        MainWindow form(desktop, planted);
        out << "ET_Text1=" << form.findChild<QLineEdit*>(QStringLiteral("ET_Text1"))->text().toStdString() << "\n";
        // guarded turns the failed write into an error box, so the test can go on to shutDown.
        form.guarded([&] { form.appendToTradeLog(QStringLiteral("Note\r\nWaited\r\n")); });
        form.shutDown();
    }
    auto refused = [](const QString& link) {
        return "the symbolic link " + link.toStdString()
            + " belongs to another user (root), not to you or to the owner of its folder, so Brelkin does not follow it";
    };
    // The text ends with the log's error: closing adds no second complaint about the settings
    // link.
    EXPECT_EQ(out.str(),
        "message: The settings file " + settings.toStdString() + " was not read: " + refused(settings)
            + ". Brelkin starts with its default settings and leaves the link as it is.\nET_Text1=Team1\n"
              "error: Cannot write to the trade log " + log.toStdString() + ": " + refused(log) + ".\n");
    EXPECT_EQ(contents(victims + QStringLiteral("/brelkin.ini")), settingsBefore);
    EXPECT_EQ(contents(victims + QStringLiteral("/TradeLog.txt")), logBefore);
    EXPECT_EQ(fileType(settings), S_IFLNK);
    EXPECT_EQ(fileType(log), S_IFLNK);
}

TEST_F(HostileFiles, TradeLogThatIsNoRegularFileShowsTheError)
{
    // Opening a FIFO for writing can block until a reader comes, and /dev/null would accept the
    // entry and lose it, so both must be refused by their type.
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
        // The last two kinds are links, and must still be links afterwards.
        EXPECT_EQ(fileType(log), kind == SpecialKind::Fifo ? S_IFIFO : S_IFLNK);
    }
}

TEST_F(HostileFiles, NewFilesFollowTheUmask)
{
    for (const mode_t mask : {077, 022, 002}) {
        SCOPED_TRACE(mask);
        // The umask applies when a file is created, so files left from the previous pass would
        // keep their old mode.
        QFile::remove(settings());
        QFile::remove(file("TradeLog.txt"));
        // The mask holds for the whole process, so it is put back once the window is gone and
        // before any check can leave the test.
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
        // For the masks 077, 022 and 002 this expects 0600, 0644 and 0664. The 07777 drops the
        // file type but keeps the setuid, setgid and sticky bits, which must be clear.
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        ASSERT_EQ(::stat(QFile::encodeName(file("TradeLog.txt")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    }
}
