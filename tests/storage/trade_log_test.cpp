#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <csignal>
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

TEST_F(TradeLogFile, FailedWriteIsReportedAndWhatWasWrittenStays)
{
    // The file may grow by ten bytes only: the block's write is cut short,
    // and going on from there fails, as on a full disk.
    write("kept\r\n");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 6 + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("Cannot write to the trade log %1: File too large").arg(path()));
    EXPECT_EQ(contents(), "kept\r\n" + tradeLogBlock(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n")).left(10));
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
