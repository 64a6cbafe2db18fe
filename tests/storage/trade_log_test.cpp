#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "trade_log.h"

using storage::appendToTradeLog;
using storage::tradeLogBlock;

namespace {

class TradeLogFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("TradeLog.txt")); }

    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(TradeLogFile, BlockFormat)
{
    const QString entry = QStringLiteral("Note\r\nWaited for the odds to move\r\n");
    ASSERT_FALSE(appendToTradeLog(path(), QStringLiteral("13/12/2006"), QStringLiteral("9:07:02 PM"), entry));
    EXPECT_EQ(contents(), QByteArray("\r\n13/12/2006 - 9:07:02 PM - Note\r\nWaited for the odds to move\r\n")
            + QByteArray(75, '=') + "\r\n");
}

TEST_F(TradeLogFile, AppendingNeverChangesEarlierBytes)
{
    // Someone else's text, without a final line break.
    const QByteArray before = "notes of my own\r\nlast line without a break";
    write(before);
    QByteArray expected = before;
    for (int i = 0; i < 5; ++i) {
        const QString entry = QStringLiteral("Trade %1\r\nline\r\n").arg(i);
        ASSERT_FALSE(appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), entry));
        expected += tradeLogBlock(QStringLiteral("d"), QStringLiteral("t"), entry);
        ASSERT_EQ(contents(), expected);
    }
}

TEST_F(TradeLogFile, StrangeTextsKeepTheBlocksApart)
{
    // Lone CR or LF become CR LF; tabs and other scripts go in as UTF-8.
    const QString entry = QStringLiteral("Köln\tv 東京\r\nfirst\nsecond\rthird\r\n");
    ASSERT_FALSE(appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), entry));
    ASSERT_FALSE(appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("next\r\n\r\n")));
    const QByteArray separator = QByteArray(75, '=') + "\r\n";
    EXPECT_EQ(contents(), "\r\nd - t - " + QStringLiteral("Köln\tv 東京").toUtf8() + "\r\nfirst\r\nsecond\r\nthird\r\n"
            + separator + "\r\nd - t - next\r\n\r\n" + separator);
    EXPECT_FALSE(contents().contains("\n\n"));
}

TEST_F(TradeLogFile, FailuresNameTheFileAndTheReason)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TradeLog.txt")));
    const auto error = appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(path())) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("Is a directory"))) << error->toStdString();

    const QString missing = dir.filePath(QStringLiteral("no such folder/TradeLog.txt"));
    const auto missingError = appendToTradeLog(missing, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x"));
    ASSERT_TRUE(missingError);
    EXPECT_TRUE(missingError->contains(QStringLiteral("No such file or directory")));
}

namespace {

// A file size limit for the process, as a full disk would set one: writes
// past it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit saved_ {};
    void (*oldHandler_)(int);
    bool ok_ = false;
};

} // namespace

// A write cut short, or refused from its first byte: the file is as it was
// (cut back, or gone when the append made it), so the next append follows
// straight on.
TEST_F(TradeLogFile, FailedWriteLeavesTheFileAsItWas)
{
    const struct {
        const char* name;
        std::optional<QByteArray> before; // nothing: no log yet
        rlim_t limit;
    } cases[] = {
        {"ten bytes fit", QByteArray("kept\r\n"), 6 + 10},
        {"nothing fits", QByteArray("kept\r\n"), 6},
        {"new log, ten bytes fit", std::nullopt, 10},
        {"new log, nothing fits", std::nullopt, 0},
    };
    const QString entry = QStringLiteral("x\r\n");
    const QByteArray block = tradeLogBlock(QStringLiteral("d"), QStringLiteral("t"), entry);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        if (c.before)
            write(*c.before);
        std::optional<QString> error;
        {
            const FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.ok());
            error = appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), entry);
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, QStringLiteral("Cannot write to the trade log %1: File too large").arg(path()));
        EXPECT_EQ(QFile::exists(path()), c.before.has_value());
        EXPECT_EQ(contents(), c.before.value_or(QByteArray()));
        ASSERT_FALSE(appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), entry));
        EXPECT_EQ(contents(), c.before.value_or(QByteArray()) + block);
    }
}

// A real full disk: a small tmpfs, mounted in a mount namespace of a child
// process, so that it goes away with the child whatever happens.
TEST_F(TradeLogFile, FullDiskLeavesTheFileAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs takes root";
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    constexpr int kMountRefused = 77;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0) {
            std::fprintf(stderr, "mount: %s\n", std::strerror(errno));
            ::_exit(kMountRefused);
        }
        const QString log = disk + QStringLiteral("/TradeLog.txt");
        const QString newLog = disk + QStringLiteral("/New.txt");
        const QString filler = disk + QStringLiteral("/filler");
        // The log ends ten bytes before the end of its last page, and the
        // rest of the disk is taken: the block's first ten bytes fit.
        const long page = ::sysconf(_SC_PAGESIZE);
        const QByteArray before = "notes\r\n" + QByteArray(page - 10 - 7, '.');
        {
            QFile f(log);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
        }
        {
            const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
            const QByteArray chunk(4096, 'f');
            while (::write(fd, chunk.constData(), chunk.size()) > 0) {
            }
            EXPECT_EQ(errno, ENOSPC);
            ::close(fd);
        }
        auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        const QString entry = QStringLiteral("Trade\r\nnote\r\n");
        for (const QString& path : {log, newLog}) {
            const auto error = appendToTradeLog(path, QStringLiteral("15 Dec 2026"), QStringLiteral("12:08:28"), entry);
            EXPECT_EQ(error.value_or(QString()),
                QStringLiteral("Cannot write to the trade log %1: No space left on device").arg(path));
        }
        EXPECT_EQ(read(log), before);
        EXPECT_FALSE(QFile::exists(newLog));
        // With room again the next block follows the old end directly.
        QFile::remove(filler);
        EXPECT_FALSE(appendToTradeLog(log, QStringLiteral("15 Dec 2026"), QStringLiteral("12:09:00"), entry));
        EXPECT_EQ(read(log), before + tradeLogBlock(QStringLiteral("15 Dec 2026"), QStringLiteral("12:09:00"), entry));
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kMountRefused)
        GTEST_SKIP() << "mounting a tmpfs was refused here (see the mount error above); "
                        "FailedWriteLeavesTheFileAsItWas covers the cut-back with a file size limit";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failures are printed above";
}

TEST_F(TradeLogFile, ReadOnlyFileIsReportedAndKept)
{
    write("kept\r\n");
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner));
    const auto error = appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("Permission denied")));
    EXPECT_EQ(contents(), QByteArray("kept\r\n"));
}

TEST_F(TradeLogFile, TwoProgramsAppendingAtOnceNeverSplitABlock)
{
    // Each writer appends its own numbered blocks, long enough that three
    // separate writes would let the other writer's land in between.
    constexpr int kBlocks = 1500;
    const QString padding(2000, QLatin1Char('.'));
    auto entry = [&](char writer, int n) { return QStringLiteral("%1 %2\r\n%3\r\n").arg(QLatin1Char(writer)).arg(n).arg(padding); };
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            for (int n = 0; n < kBlocks; ++n) {
                if (appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), entry(char('A' + w), n)))
                    ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The file, taken block by block: each one whole, each writer's in order.
    const QByteArray all = contents();
    int next[2] = {0, 0};
    qsizetype at = 0;
    while (at < all.size()) {
        const char writer = at + 10 < all.size() ? all[at + 10] : '?';
        ASSERT_TRUE(writer == 'A' || writer == 'B') << "at byte " << at;
        const int w = writer - 'A';
        const QByteArray block = tradeLogBlock(QStringLiteral("d"), QStringLiteral("t"), entry(writer, next[w]));
        ASSERT_EQ(all.mid(at, block.size()), block) << "block " << next[w] << " of writer " << writer;
        at += block.size();
        ++next[w];
    }
    EXPECT_EQ(next[0], kBlocks);
    EXPECT_EQ(next[1], kBlocks);
}

// One writer's appends fail at a file size limit while another's go on: a
// failed append takes back its own bytes only, never a block of the other.
TEST_F(TradeLogFile, AFailedAppendNeverCutsAnotherWritersBlock)
{
    constexpr int kBlocks = 300;
    const QString padding(2000, QLatin1Char('.'));
    auto entry = [&](char writer, int n) { return QStringLiteral("%1 %2\r\n%3\r\n").arg(QLatin1Char(writer)).arg(n).arg(padding); };
    const rlim_t limit = 150000; // some dozens of blocks, reached at a random point inside one
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            std::optional<FileSizeLimit> small;
            if (w == 0)
                small.emplace(limit);
            int failed = 0;
            for (int n = 0; n < kBlocks; ++n)
                failed += appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), entry(char('A' + w), n)) ? 1 : 0;
            ::_exit(w == 0 ? (failed > 0 ? 0 : 1) : (failed == 0 ? 0 : 1));
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Whole blocks only: all of B's in order, and those of A's that went
    // through, in order.
    const QByteArray all = contents();
    int nextB = 0;
    int lastA = -1;
    qsizetype at = 0;
    while (at < all.size()) {
        const char writer = at + 10 < all.size() ? all[at + 10] : '?';
        ASSERT_TRUE(writer == 'A' || writer == 'B') << "at byte " << at;
        const qsizetype space = all.indexOf("\r\n", at + 12);
        const int n = all.mid(at + 12, space - at - 12).toInt();
        if (writer == 'B')
            ASSERT_EQ(n, nextB++);
        else
            ASSERT_GT(n, lastA);
        if (writer == 'A')
            lastA = n;
        const QByteArray block = tradeLogBlock(QStringLiteral("d"), QStringLiteral("t"), entry(writer, n));
        ASSERT_EQ(all.mid(at, block.size()), block) << "block " << n << " of writer " << writer;
        at += block.size();
    }
    EXPECT_EQ(nextB, kBlocks);
}

TEST_F(TradeLogFile, ByteOrderMarkInATextIsWrittenAsItIs)
{
    ASSERT_FALSE(appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("\uFEFFTitle\r\n\uFEFF\r\n")));
    EXPECT_EQ(contents(), "\r\nd - t - \xEF\xBB\xBFTitle\r\n\xEF\xBB\xBF\r\n" + QByteArray(75, '=') + "\r\n");
}

TEST(TradeLogTime, LocaleClockPartsWithoutTheTimeZone)
{
    // 21:07:02 in each locale's long time format, which Qt's locale data
    // gives with the zone: "H:mm:ss (t)", "HH:mm:ss, t", "Bh:mm:ss [t]", ...
    const struct {
        const char* locale;
        const char* time;
    } cases[] = {
        {"C", "21:07:02"},
        {"en_US", "9:07:02 PM"},
        {"ca_ES", "21:07:02"},
        {"eu_ES", "21:07:02"},
        {"fa_IR", "\u06F2\u06F1:\u06F0\u06F7:\u06F0\u06F2"},
        {"be_BY", "21:07:02"},
        {"sq_AL", "9:07:02 E PASDITES"},
        {"zh_TW", "21:07:02"},
        {"yue_HK", "\u4E0B\u5348" "9:07:02"},
        {"ko_KR", "\uC624\uD6C4 9\uC2DC 7\uBD84 2\uCD08"},
        {"ja_JP", "21\u6642" "07\u5206" "02\u79D2"},
        {"bg_BG", "21:07:02 \u0447."},
        {"my_MM", "\u1042\u1041:\u1040\u1047:\u1040\u1042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(storage::tradeLogTime(QLocale(QString::fromLatin1(c.locale)), QTime(21, 7, 2)), QString::fromUtf8(c.time));
    }
}
