#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

TEST_F(TradeLogFile, FullDiskIsReported)
{
    const auto error = appendToTradeLog(QStringLiteral("/dev/full"), QStringLiteral("d"), QStringLiteral("t"),
        QStringLiteral("x\r\n"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("/dev/full")));
    EXPECT_TRUE(error->contains(QStringLiteral("No space left on device"))) << error->toStdString();
}

TEST_F(TradeLogFile, ReadOnlyFileIsReportedAndKept)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only files";
    write("kept\r\n");
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner));
    const auto error = appendToTradeLog(path(), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("Permission denied")));
    EXPECT_EQ(contents(), QByteArray("kept\r\n"));
}
