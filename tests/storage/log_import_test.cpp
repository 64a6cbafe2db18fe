// Hostile trade logs brought in by "Import trade log..." and by the
// catch-up after a save that reached only the log: nothing hangs or blows
// up, nothing is stored twice, and what cannot be read is named by line.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "log_import.h"
#include "settlement.h"
#include "special_files.h"
#include "trade_blocks.h"
#include "trade_log.h"
#include "trade_store.h"

using storage::ImportReport;
using storage::TradeStore;

namespace {

// Without notes the line ends in a blank. That gives an editor's re-save something to strip, so
// its bytes differ from the original in more than the line ends.
QString legLine(const QString& description, const QString& odds, const QString& stake, const QString& notes = {})
{
    return description.leftJustified(10) + QStringLiteral(" - Odds:") + odds.leftJustified(8) + QStringLiteral(" - Bet:")
        + stake.leftJustified(6) + QStringLiteral(" - Ret:$100.00 - Profit:$1.00  - Profit:1.00% ") + notes;
}

// The note goes between the title and the first leg and must bring its own line end, or the leg
// would run on from it. The default stakes add up to 100.00, and 1/2.10 + 1/2.05 gives the 96.40%
// of the Arbs line.
QByteArray block(const QString& title, const QString& time, const QString& note = {}, const QString& stake = QStringLiteral("$49.40"))
{
    return storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), time,
        title + QStringLiteral("\r\n") + note + legLine(QStringLiteral("Team1"), QStringLiteral("2.10"), stake)
            + QStringLiteral("\r\n") + legLine(QStringLiteral("Team2"), QStringLiteral("2.05"), QStringLiteral("$50.60"))
            + QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n"));
}

// Three blocks of six lines each (lines 1-6, 7-12, 13-18 of the file,
// each with its leading empty line), the middle one made by middle.
QByteArray threeBlocks(const QByteArray& middle)
{
    // The middle goes in as raw bytes and need not be a block at all. The intact blocks around it
    // show whether the reader finds its way again: Third must turn up whatever came before it.
    return block(QStringLiteral("First"), QStringLiteral("21:00:00")) + middle + block(QStringLiteral("Third"), QStringLiteral("21:02:00"));
}

// An editor's re-save: LF line ends, trailing blanks gone, a BOM put first.
QByteArray resaved(QByteArray log)
{
    // The argument is a copy, so the caller can still write the original log. Splitting and
    // joining at LF keeps the number of lines, the last line end included.
    log.replace("\r\n", "\n");
    QList<QByteArray> lines = log.split('\n');
    for (QByteArray& line : lines)
        while (line.endsWith(' ') || line.endsWith('\t'))
            line.chop(1);
    return "\xEF\xBB\xBF" + lines.join('\n');
}

// Tests put a log at logPath with write() and read it into the store with import(). The members
// depend on their order: logPath and store are built from dir, and the store is destroyed before
// the folder goes.
class LogImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString logPath = dir.filePath(QStringLiteral("TradeLog.txt"));
    TradeStore store{dir.filePath(QStringLiteral("trades.sqlite"))};

    void SetUp() override { ASSERT_TRUE(store.open(nullptr, nullptr)); }
    // The default mode truncates, so each call replaces the log; Append adds to it. The file is
    // flushed and closed when f goes out of scope, before import() can open it. A failed open ends
    // this helper but not the test that called it.
    void write(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) const
    {
        QFile f(logPath);
        ASSERT_TRUE(f.open(mode));
        f.write(bytes);
    }
    // With ownLog set, an import that runs to its end also records the log's length in the store,
    // which logCatchUpNeeded later compares with the file.
    ImportReport import(QString* error = nullptr, bool ownLog = false)
    {
        storage::ImportOptions options;
        options.ownLog = ownLog;
        return store.importLog(logPath, options, error);
    }
    // The store lists the latest trade first by the time in its block, not by when it was stored.
    // Prepending turns that round, so the result reads in the order of the log.
    QStringList titles() const
    {
        QStringList list;
        for (const storage::StoredTrade& t : store.trades({}, 1000))
            list.prepend(t.title);
        return list;
    }
};

std::string text(const ImportReport& r)
{
    QStringList damaged;
    for (const auto& [first, last] : r.damaged)
        damaged << QStringLiteral("%1-%2").arg(first).arg(last);
    // The last two texts go in through one arg() call, which fills both places at once. With
    // separate calls, a percent sign and digit inside a quoted log line could be taken for a
    // placeholder.
    return QStringLiteral("read %1 added %2 skipped %3 unreadable [%4] damaged [%5]")
        .arg(r.read)
        .arg(r.added)
        .arg(r.skipped)
        .arg(r.unreadable.join(QStringLiteral("; ")), damaged.join(QLatin1Char(' ')))
        .toStdString();
}

} // namespace

// Files that are no regular files are refused at once, with the reason.
TEST_F(LogImport, RefusesWhatIsNoRegularFile)
{
    // Opening a FIFO for reading can wait for a writer that never comes, so the kind has to be
    // known before the file is read; otherwise this test would hang instead of failing. A link is
    // judged by its target, which is why LinkToFifo gives the FIFO's reason.
    const struct {
        SpecialKind kind;
        const char* reason;
    } cases[] = {{SpecialKind::Fifo, "a FIFO, not a regular file"}, {SpecialKind::DevZero, "a device, not a regular file"},
        {SpecialKind::LinkToFifo, "a FIFO, not a regular file"}, {SpecialKind::Folder, "a folder, not a regular file"}};
    // The path is cleared before each case: unlink removes files, links and FIFOs, rmdir removes
    // the folder. Their results are ignored because at least one of the two fails each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ::unlink(QFile::encodeName(logPath).constData());
        ::rmdir(QFile::encodeName(logPath).constData());
        ASSERT_TRUE(makeSpecialFile(c.kind, logPath));
        QString error;
        const ImportReport report = import(&error);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        EXPECT_EQ(report.read, 0);
    }
}

// A table of hostile logs, each imported into a new database.
TEST_F(LogImport, HostileLogs)
{
    const QByteArray hugeLine = QByteArray("\r\n13 Dec 2026 - 21:01:00 - Huge\r\n") + QByteArray(100 * 1024, 'x') + "\r\n"
        + QByteArray(75, '=') + "\r\n";
    // No line here is too long by itself, at 60 KiB each, but twenty of them make 1200 KiB. With
    // the empty line, the header and the closing row the block has 23 lines, 7 to 29.
    QByteArray hugeBlock = "\r\n13 Dec 2026 - 21:01:00 - Huge block\r\n";
    for (int i = 0; i < 20; ++i)
        hugeBlock += QByteArray(60 * 1024, 'y') + "\r\n";
    hugeBlock += QByteArray(75, '=') + "\r\n";
    QByteArray nulInStake = block(QStringLiteral("Second"), QStringLiteral("21:01:00"));
    // The length 7 is given because the array would otherwise end at the NUL. A reader that
    // stopped there would take the stake for $4, so the whole block counts as damaged.
    nulInStake.replace("$49.40", QByteArray("$4\0" "9.40", 7));
    QByteArray hole = block(QStringLiteral("Second"), QStringLiteral("21:01:00"));
    // Bytes 20 to 59 are overwritten in place. The header's text fills bytes 2 to 32 and its CR LF
    // bytes 33 and 34, so the header and the line after it become one.
    hole.replace(20, 40, QByteArray(40, '\0'));
    // The limit is 10,000,000,000.00, as LargestAmountsSettleExactly shows. A stake above it
    // refuses the whole block instead of being cut to fit.
    const QByteArray outOfRange = block(QStringLiteral("Second"), QStringLiteral("21:01:00"), {}, QStringLiteral("$99999999999.00"));
    // Half a unit above the highest price, 1000000.
    const QByteArray priceOutOfRange = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:01:00"),
        QStringLiteral("Second\r\n") + legLine(QStringLiteral("Team1"), QStringLiteral("1000000.5"), QStringLiteral("$10")) + QStringLiteral("\r\n"));
    // A commission that does not read must refuse the block: stored without it, the leg would
    // settle with too high a profit.
    const QByteArray damagedCommission = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:01:00"),
        QStringLiteral("Second\r\n") + legLine(QStringLiteral("Team1"), QStringLiteral("2.10"), QStringLiteral("$10"), QStringLiteral("- Commsn.: 5x%"))
            + QStringLiteral("\r\n"));
    // Prices and stakes no settlement can use, as an edited log may hold.
    const auto oneLeg = [](const QString& price, const QString& stake) {
        return storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:01:00"),
            QStringLiteral("Second\r\n") + legLine(QStringLiteral("Team1"), price, stake) + QStringLiteral("\r\n"));
    };
    QByteArray crOnly = threeBlocks(block(QStringLiteral("Second"), QStringLiteral("21:01:00")));
    crOnly.replace("\r\n", "\r");

    const struct {
        const char* name;
        QByteArray log;
        int added;
        QStringList titles;
        // First and last line of each range, both included, counted from 1. Damage means that the
        // lines themselves could not be taken in, through their size or NUL bytes; a block whose
        // text reads but holds an unusable value is reported as unreadable instead.
        QList<QPair<qint64, qint64>> damaged;
        QString unreadable; // the start of the one unreadable entry, if any
    } cases[] = {
        {"a line over 64 KiB", threeBlocks(hugeLine), 2, {"First", "Third"}, {{7, 10}}, {}},
        {"a block over 1 MiB", threeBlocks(hugeBlock), 2, {"First", "Third"}, {{7, 29}}, {}},
        {"a NUL inside a stake", threeBlocks(nulInStake), 2, {"First", "Third"}, {{7, 12}}, {}},
        // The hole takes the header's line end: the block has one line less.
        {"a hole of NUL bytes over a header", threeBlocks(hole), 2, {"First", "Third"}, {{7, 11}}, {}},
        {"a stake beyond the settlement's range", threeBlocks(outOfRange), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the stake $99999999999.00 is beyond")},
        {"a price beyond the settlement's range", threeBlocks(priceOutOfRange), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the price 1000000.5 is out of range")},
        {"a commission that does not read", threeBlocks(damagedCommission), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the commission 5x% cannot be read")},
        {"a price of 0", threeBlocks(oneLeg(QStringLiteral("0"), QStringLiteral("$10"))), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the price 0 is out of range")},
        {"a price below 1", threeBlocks(oneLeg(QStringLiteral("0.50"), QStringLiteral("$10"))), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the price 0.50 is out of range")},
        {"a price that does not read", threeBlocks(oneLeg(QStringLiteral("1e308"), QStringLiteral("$10"))), 2, {"First", "Third"},
            {}, QStringLiteral("line 9: the price 1e308 cannot be read")},
        {"a negative price", threeBlocks(oneLeg(QStringLiteral("-5"), QStringLiteral("$10"))), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the price -5 cannot be read")},
        {"a negative stake", threeBlocks(oneLeg(QStringLiteral("2.10"), QStringLiteral("$-5"))), 2, {"First", "Third"}, {},
            QStringLiteral("line 9: the stake $-5 is below zero")},
        {"CR line ends", crOnly, 3, {"First", "Second", "Third"}, {}, {}},
        {"a million blank lines", threeBlocks(QByteArray(1'000'000, '\n')), 2, {"First", "Third"}, {}, {}},
        {"a re-save with a BOM", resaved(threeBlocks(block(QStringLiteral("Second"), QStringLiteral("21:01:00")))), 3,
            {"First", "Second", "Third"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First and Third are the same in every case, so in a shared database they would be
        // skipped as already stored from the second case on.
        QTemporaryDir folder;
        TradeStore fresh(folder.filePath(QStringLiteral("trades.sqlite")));
        ASSERT_TRUE(fresh.open(nullptr, nullptr));
        write(c.log);
        QString error;
        const ImportReport report = fresh.importLog(logPath, &error);
        // Damaged and refused blocks are told in the report. The error stays empty because the
        // import as a whole succeeded.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(report.added, c.added) << text(report);
        EXPECT_EQ(report.damaged, c.damaged) << text(report);
        if (c.unreadable.isEmpty()) {
            EXPECT_TRUE(report.unreadable.isEmpty()) << text(report);
        } else {
            // The size is asserted first because the next line reads entry 0.
            ASSERT_EQ(report.unreadable.size(), 1) << text(report);
            EXPECT_TRUE(report.unreadable[0].startsWith(c.unreadable)) << text(report);
        }
        QStringList shown;
        for (const storage::StoredTrade& t : fresh.trades({}, 1000))
            shown.prepend(t.title);
        EXPECT_EQ(shown, c.titles) << text(report);
        // No stake was ever read as nothing.
        for (const storage::StoredTrade& t : fresh.trades({}, 1000))
            for (const storage::StoredLeg& leg : fresh.legs(t.id))
                EXPECT_GT(leg.leg.stakeCents, 0) << t.title.toStdString();
    }
}

TEST_F(LogImport, DamagedLinesAreToldWithAnEnDash)
{
    // A range that begins and ends at the same line is told as a single line, and each range gets
    // a sentence of its own.
    EXPECT_EQ(storage::damagedLinesText({{8, 14}, {30, 30}}),
        QStringLiteral("Lines 8\u201314 could not be read. Line 30 could not be read."));
}

// A log of junk names its first hundred faults and counts the rest.
TEST_F(LogImport, JunkIsCountedNotListedWithoutEnd)
{
    // Each round adds one block whose stake "lots" does not read and one with a line of NUL bytes,
    // so there are 300 of each kind. Both lists stop at 100 entries, and the other 200 are counted
    // apart, one counter for each kind.
    QByteArray log;
    for (int i = 0; i < 300; ++i)
        log += "\r\n13 Dec 2026 - 21:00:00 - junk\r\nx - Odds:2 - Bet:lots - Ret:1 - Profit:1 - Profit:1\r\n" + QByteArray(75, '=') + "\r\n"
            + "\r\n13 Dec 2026 - 21:00:01 - hole\r\n" + QByteArray(3, '\0') + "\r\n" + QByteArray(75, '=') + "\r\n";
    write(log);
    const ImportReport report = import();
    EXPECT_EQ(report.unreadable.size(), 100);
    EXPECT_EQ(report.moreUnreadable, 200);
    EXPECT_EQ(report.damaged.size(), 100);
    EXPECT_EQ(report.moreDamaged, 200);
    EXPECT_EQ(report.added, 0);
}

// The log as an editor saves it again (LF, no trailing blanks, a BOM) is
// the same log: nothing is imported a second time.
TEST_F(LogImport, ReSavedLogAddsNothing)
{
    // The three writes hold the same blocks with CR LF, LF and CR line ends. Only the first may
    // add anything; the others must be recognised although their bytes differ.
    const QByteArray log = threeBlocks(block(QStringLiteral("Second"), QStringLiteral("21:01:00")));
    write(log);
    EXPECT_EQ(import().added, 3);
    write(resaved(log));
    const ImportReport again = import();
    EXPECT_EQ(again.added, 0) << text(again);
    EXPECT_EQ(again.skipped, 3) << text(again);
    QByteArray crOnly = log;
    crOnly.replace("\r\n", "\r");
    write(crOnly);
    EXPECT_EQ(import().added, 0);
    EXPECT_EQ(titles(), (QStringList{"First", "Second", "Third"}));
}

// A note that quotes a whole log entry: once the block is stored, the
// quoted header inside it is never read as an entry of its own.
TEST_F(LogImport, QuotedHeaderInAStoredBlockIsNoEntry)
{
    // This is a complete block, with its header and its closing row, so a reader that looks for
    // those alone would end the outer block too early.
    const QByteArray quoted = block(QStringLiteral("Quoted"), QStringLiteral("21:05:00"));
    const QString quote = QStringLiteral("The line I copied:\r\n") + QString::fromUtf8(quoted) + QStringLiteral("\r\n");
    const QByteArray quoting = block(QStringLiteral("Quoting"), QStringLiteral("21:01:00"), quote);
    // The parser is handed exactly one block's bytes, so it takes the quoted header as part of the
    // note. The import gets no such bounds and has to find them in the log.
    const auto trade = storage::parseTradeBlock(quoting);
    ASSERT_TRUE(trade);
    ASSERT_TRUE(store.save(*trade, nullptr, nullptr));
    write(threeBlocks(quoting));
    const ImportReport report = import();
    // First and Third are new, and the quoting block counts once as skipped. Had the quoted header
    // been read as an entry, "Quoted" would be a fourth title or the remains would be listed as
    // unreadable.
    EXPECT_EQ(report.added, 2) << text(report);
    EXPECT_EQ(report.skipped, 1) << text(report);
    EXPECT_TRUE(report.unreadable.isEmpty()) << text(report);
    EXPECT_EQ(titles(), (QStringList{"First", "Quoting", "Third"}));
    // And so after a re-save too.
    write(resaved(threeBlocks(quoting)));
    EXPECT_EQ(import().added, 0);
    EXPECT_EQ(titles().size(), 3);
}

// A kill between the log's write and the database's commit: the log holds
// a block the database lacks. Its length tells, at the next start and at
// the next save, and the catch-up adds only that block.
TEST_F(LogImport, CatchesUpWithBlocksOnlyTheLogHolds)
{
    const QByteArray first = block(QStringLiteral("First"), QStringLiteral("21:00:00"));
    write(first);
    // Starts as true so that the call has to clear it.
    bool behind = true;
    QString error;
    // The two lengths are the log's size before and after the block was appended. The first must
    // equal the length the store has recorded, here 0, for the store to be up to date; the second
    // then becomes the recorded length.
    ASSERT_TRUE(store.saveAppended(*storage::parseTradeBlock(first), 0, first.size(), &behind, &error)) << error.toStdString();
    EXPECT_FALSE(behind);
    EXPECT_EQ(store.recordedLogLength(), first.size());
    EXPECT_FALSE(storage::logCatchUpNeeded(store, logPath));

    // Killed after the log's write: only the log has the second block.
    const QByteArray second = block(QStringLiteral("Second"), QStringLiteral("21:01:00"));
    write(second, QIODevice::Append);
    // When the log is longer than recorded, the result is the log's present size, not just a yes.
    EXPECT_EQ(storage::logCatchUpNeeded(store, logPath), first.size() + second.size());

    // The next save finds the log ahead of the database.
    const QByteArray third = block(QStringLiteral("Third"), QStringLiteral("21:02:00"));
    write(third, QIODevice::Append);
    // The store has recorded only the length of First, but this append began after Second. The
    // trade is saved all the same, and behind tells the caller that a catch-up is due.
    ASSERT_TRUE(store.saveAppended(*storage::parseTradeBlock(third), first.size() + second.size(),
        first.size() + second.size() + third.size(), &behind, &error));
    EXPECT_TRUE(behind);

    const ImportReport report = import(&error, true);
    // Only Second is missing. First and Third are skipped, which also shows that the save above
    // kept Third although it found the store behind.
    EXPECT_EQ(report.added, 1) << text(report);
    EXPECT_EQ(report.skipped, 2) << text(report);
    EXPECT_EQ(titles(), (QStringList{"First", "Second", "Third"}));
    EXPECT_FALSE(storage::logCatchUpNeeded(store, logPath));
    // The finished catch-up has recorded the whole length, so the next start finds nothing to do.
    EXPECT_EQ(store.recordedLogLength(), first.size() + second.size() + third.size());
}

// Cancelled half way: what was committed stays, the length is not
// recorded, and the next import adds the rest.
TEST_F(LogImport, CancelledImportKeepsWhatItCommitted)
{
    QByteArray log;
    // The times are a second apart and end before 03:20:00, so they do not pass midnight and no
    // two blocks are alike. There are enough blocks for several transactions, so a cancel half way
    // finds some committed and some not.
    for (int i = 0; i < 12000; ++i)
        log += block(QStringLiteral("Trade %1").arg(i), QTime(0, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss")));
    write(log);
    std::atomic<bool> cancel{false};
    storage::ImportOptions options;
    options.ownLog = true;
    options.cancel = &cancel;
    // The import calls this as it goes and looks at the flag through the pointer in its options,
    // so cancel must live until importLog returns. Comparing done * 2 with total avoids the
    // rounding of a halved total.
    options.progress = [&cancel](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        if (done * 2 > total)
            cancel = true;
    };
    const ImportReport first = store.importLog(logPath, options, nullptr);
    EXPECT_TRUE(first.cancelled);
    EXPECT_GT(first.added, 0);
    EXPECT_LT(first.added, 12000);
    // The report must count just the blocks that were committed, not those read into a batch that
    // was given up.
    EXPECT_EQ(static_cast<int>(store.trades({}, 100000).size()), first.added);
    EXPECT_TRUE(storage::logCatchUpNeeded(store, logPath));
    // Nothing remembers where the first run stopped. The whole log is read again, and the blocks
    // already stored are skipped.
    const ImportReport rest = import(nullptr, true);
    EXPECT_EQ(first.added + rest.added, 12000) << text(rest);
    EXPECT_FALSE(storage::logCatchUpNeeded(store, logPath));
}

// A database of schema 5 holds its blocks under the byte-exact hash only:
// opening it works out the new key for each, so that a re-saved log adds
// nothing.
TEST_F(LogImport, MigrationKeysTheStoredBlocks)
{
    const QByteArray log = threeBlocks(block(QStringLiteral("Second"), QStringLiteral("21:01:00")));
    write(log);
    const QString path = dir.filePath(QStringLiteral("five.sqlite"));
    {
        // The inner scope closes the store before a second connection changes the same file.
        TradeStore six(path);
        ASSERT_TRUE(six.open(nullptr, nullptr));
        ASSERT_EQ(six.importLog(logPath, nullptr).added, 3);
    }
    {
        // The connection has a name of its own, apart from the store's. db and q end with this
        // scope because Qt wants no object to use a connection when removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("to-five"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The order matters: SQLite refuses to drop a column that an index uses, so the indexes go
        // first. The version is set last, and it is what makes the next open treat the file as
        // schema 5.
        for (const char* step : {"ALTER TABLE trades DROP COLUMN offer", "DROP INDEX legs_by_account", "DROP INDEX movements_by_account",
                 "ALTER TABLE legs DROP COLUMN account_id", "ALTER TABLE movements DROP COLUMN account_id", "DROP TABLE accounts",
                 "DROP TABLE rates", "DROP INDEX trades_by_head", "ALTER TABLE trades DROP COLUMN block_key",
                 "ALTER TABLE trades DROP COLUMN head_key", "ALTER TABLE trades DROP COLUMN line_count", "DROP TABLE trade_log",
                 "PRAGMA user_version=5"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(step))) << step;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("to-five"));
    TradeStore old(path);
    QString error;
    ASSERT_TRUE(old.open(nullptr, &error)) << error.toStdString();
    EXPECT_EQ(old.schemaVersion(), TradeStore::kSchemaVersion);
    // The re-saved form is needed here. The original bytes would be found by the old exact hash
    // even if the new keys had never been worked out.
    write(resaved(log));
    const ImportReport report = old.importLog(logPath, &error);
    EXPECT_EQ(report.added, 0) << text(report);
    EXPECT_EQ(report.skipped, 3) << text(report);
}

// The largest amounts a block may hold settle exactly, with no overflow
// (the sanitizer build checks the arithmetic); a cent more is refused.
TEST(LegRange, LargestAmountsSettleExactly)
{
    // Yields the first leg of a block, or nothing if the parser refuses the block. This way the
    // limits are tested where amounts enter, and the settlement only meets legs that passed them.
    const auto leg = [](const QString& stake, const QString& price, const QString& notes = {}) {
        const QByteArray bytes = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:00:00"),
            QStringLiteral("Big\r\n") + legLine(QStringLiteral("Team1"), price, stake, notes) + QStringLiteral("\r\n"));
        QString why;
        const auto trade = storage::parseTradeBlock(bytes, &why);
        return trade ? std::optional<storage::LegRecord>(trade->legs.value(0)) : std::nullopt;
    };
    const auto big = leg(QStringLiteral("$10000000000.00"), QStringLiteral("1000000"));
    ASSERT_TRUE(big);
    // The stake is 10^12 cents and a win pays stake * (price - 1), that is 10^12 * 999,999. A
    // signed 64-bit number holds about nine times as much.
    EXPECT_EQ(storage::legProfitCents(*big, storage::LegResult::Won), 999'999'000'000'000'000LL);
    EXPECT_EQ(storage::legProfitCents(*big, storage::LegResult::Lost), -1'000'000'000'000LL);
    const auto taxed = leg(QStringLiteral("$10000000000.00"), QStringLiteral("1000000"), QStringLiteral("- Commsn.: 99.999999%"));
    ASSERT_TRUE(taxed);
    // The commission leaves 0.000001% of the winnings, a hundred-millionth:
    // 999,999,000,000,000,000 / 100,000,000 = 9,999,990,000. Multiplying the winnings even by 10
    // before the division would already overflow 64 bits.
    EXPECT_EQ(storage::legProfitCents(*taxed, storage::LegResult::Won), 9'999'990'000LL);
    // A lay turns the sides round: when it loses it pays stake * (price - 1), and when it wins it
    // gains the stake, so half a win is 500,000,000,000 cents.
    auto lay = *big;
    lay.side = QStringLiteral("lay");
    EXPECT_EQ(storage::legProfitCents(lay, storage::LegResult::Lost), -999'999'000'000'000'000LL);
    EXPECT_EQ(storage::legProfitCents(lay, storage::LegResult::HalfWon), 500'000'000'000LL);
    // The division above leaves no fraction of a cent, so rounding down must not change the
    // result.
    auto paid = *taxed;
    paid.paid = storage::PaidRounding::Down;
    EXPECT_EQ(storage::legProfitCents(paid, storage::LegResult::Won), 9'999'990'000LL);
    // Each of these goes just past a limit or uses a value with no meaning: a cent over the stake,
    // a millionth over the price, a commission above 100%, an exchange rate of 0.
    EXPECT_FALSE(leg(QStringLiteral("$10000000000.01"), QStringLiteral("2")));
    EXPECT_FALSE(leg(QStringLiteral("$10000000000.00"), QStringLiteral("1000000.000001")));
    EXPECT_FALSE(leg(QStringLiteral("$10"), QStringLiteral("2"), QStringLiteral("- Commsn.: 100.5%")));
    EXPECT_FALSE(leg(QStringLiteral("$10"), QStringLiteral("2"), QStringLiteral("- Currency: EUR at 0")));
}

// An import stores what saving the same blocks one at a time stores: the
// same rows, totals and search results, across the import's batches and
// beside trades, settlements and bookmakers already there.
TEST(ImportEqualsSaving, SameRowsTotalsAndSearches)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    // Makes block i, an hour after block i - 1, in one of five forms chosen by i % 5. The same i
    // always gives the same bytes, so both stores can be fed alike and a block can be repeated
    // exactly. Up to 24 blocks share a day, which gives the daily totals something to add up.
    const auto entry = [&day](int i) {
        const QDateTime when = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addSecs(i * 3600LL);
        QString text;
        switch (i % 5) {
        case 0:
            // The second description runs from Team2 to Team8, so the same names come back in many
            // trades.
            text = QStringLiteral("Match %1\r\n").arg(i) + legLine(QStringLiteral("Team1"), QStringLiteral("2.10"), QStringLiteral("$49.40"))
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Team%1").arg(i % 7 + 2), QStringLiteral("2.05"), QStringLiteral("$50.60"), QStringLiteral("- Commsn.: 5%"))
                + QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n");
            break;
        case 1:
            // Some stakes have no currency sign. The total leaves the free bet out: 46 + 34.47 =
            // 80.47, and a win for Home returns 46 * 2.60 = 119.60, which leaves the guaranteed
            // 39.13.
            text = QStringLiteral("Three way %1\r\n").arg(i) + legLine(QStringLiteral("Home"), QStringLiteral("2.60"), QStringLiteral("46"), QStringLiteral("- Fixed"))
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Draw"), QStringLiteral("3.60"), QStringLiteral("$34.47"), QStringLiteral("- Commsn: 5%"))
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Away"), QStringLiteral("3.40"), QStringLiteral("50"), QStringLiteral("- Free bet"))
                + QStringLiteral("\r\nArbs: 96.69% - Total: $80.47 - Guaranteed: $39.13 - 48.63%\r\n");
            break;
        case 2:
            text = QStringLiteral("Matched %1\r\n").arg(i)
                + legLine(QStringLiteral("Arsenal"), QStringLiteral("6.0"), QStringLiteral("10"), QStringLiteral("- Free bet, stake returned"))
                + QStringLiteral("\r\n")
                + legLine(QStringLiteral("Arsenal (exchange)"), QStringLiteral("6.2"), QStringLiteral("CHF 9.71"),
                    QStringLiteral("- On: arsenal - Currency: CHF at 1.13 - Commsn: 2% - Lay, liability CHF 50.49"))
                + QStringLiteral("\r\nTotal: $50.49 - Guaranteed: $9.51 - 18.83%\r\n");
            break;
        case 3:
            // No leg line, so this is a comment. Its accents and dash have to survive in the
            // stored text, in the key and in the search index.
            text = QStringLiteral("Note %1\r\nWaited for the price to move; \u00e9t\u00e9 \u2013 caf\u00e9.\r\n").arg(i);
            break;
        default:
            // Legs that name their accounts, one of them unknown; an offer.
            text = QStringLiteral("Euro %1\r\n").arg(i)
                + legLine(QStringLiteral("Team1"), QStringLiteral("1.95"), QStringLiteral("\u20ac50.00"),
                    QStringLiteral("- Currency: EUR at 1.08 - Bookmaker: exchange 2%"))
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Team3"), QStringLiteral("2.20"), QStringLiteral("$40"), QStringLiteral("- Bookmaker: Corner Shop"))
                + QStringLiteral("\r\nArbs: 97.00% - Profit: 3.00%\r\n- Offer: Qualifying bet\r\n");
        }
        return storage::tradeLogBlock(when.date().toString(day), when.time().toString(QStringLiteral("HH:mm:ss")), text);
    };
    QTemporaryDir dir;
    TradeStore saved(dir.filePath(QStringLiteral("saved.sqlite"))), imported(dir.filePath(QStringLiteral("imported.sqlite")));
    // What both hold before: a settled trade, a bookmaker remembered for
    // a description, a deposit.
    for (TradeStore* store : {&saved, &imported}) {
        ASSERT_TRUE(store->open(nullptr, nullptr));
        // The numbers lie far above those in the log, so neither trade is a repeat of a block
        // imported later. 100000 takes the two-way form and 100001 the three-way one.
        for (int i : {0, 1})
            ASSERT_TRUE(store->save(*storage::parseTradeBlock(entry(100000 + i)), nullptr, nullptr));
        const QList<storage::StoredTrade> first = store->trades({}, 10);
        ASSERT_EQ(first.size(), 2);
        // With the latest trade first, first[1] is the two-way trade, and its leg 1 wins. The
        // bookmaker goes to leg Home of the other trade, a description that every three-way block
        // of the log uses again.
        ASSERT_TRUE(store->settleWinner(first[1].id, 1, nullptr));
        ASSERT_TRUE(store->setBookmaker(store->legs(first[0].id)[0].id, QStringLiteral("Bet365"), nullptr));
        // The time is given, an hour before the first block, so that both stores hold the same row
        // and not the moment each was filled.
        ASSERT_TRUE(store->addMovement(QStringLiteral("Bet365"), true, 10000, QString(), nullptr,
            QDateTime(QDate(2025, 1, 1), QTime(8, 0))));
    }
    // More blocks than one batch holds, one of them twice.
    QByteArray log;
    for (int i = 0; i < 5300; ++i)
        log += entry(i);
    // The repeat also ends up in rest below. saveAll has to store it once, like the import, or the
    // row counts would differ.
    log += entry(17);
    QFile file(dir.filePath(QStringLiteral("TradeLog.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();
    const QList<storage::LogPiece> pieces = storage::splitTradeLog(log);
    ASSERT_EQ(pieces.size(), 5301);
    // The first few as single saves, the rest many to a transaction, as
    // saving them one after the other would store them.
    QList<storage::TradeRecord> rest;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto trade = storage::parseTradeBlock(pieces[i].bytes);
        ASSERT_TRUE(trade) << i;
        // Both ways of saving are used so that the import is compared with each: one trade to a
        // call, and many in one call.
        if (i < 300)
            ASSERT_TRUE(saved.save(*trade, nullptr, nullptr)) << i;
        else
            rest << *trade;
    }
    ASSERT_TRUE(saved.saveAll(rest, nullptr, nullptr));
    QString error;
    const ImportReport report = imported.importLog(file.fileName(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(report.added, 5300) << text(report);
    EXPECT_EQ(report.skipped, 1) << text(report);

    // Reads through the store's own open connection; false tells Qt not to open it again. Each row
    // becomes one string, so whole tables compare as lists.
    const auto dump = [](TradeStore& store, const QString& sql) {
        QStringList rows;
        QSqlQuery q(QSqlDatabase::database(store.connectionName(), false));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c).toString();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    };
    for (const char* table : {"trades", "legs", "book_totals", "book_days", "day_totals", "bookmaker_names", "movements", "accounts"}) {
        // Each column with its SQLite type, so that 1 and '1' differ.
        QStringList columns;
        QSqlQuery info(QSqlDatabase::database(saved.connectionName(), false));
        // Column 1 of the table_info result is the column's name. Table and column names cannot be
        // bound as parameters, so they are put into the SQL text.
        ASSERT_TRUE(info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table))));
        while (info.next())
            columns << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(info.value(1).toString());
        // quote() keeps NULL apart from an empty text, which toString() would both turn into
        // nothing. Both stores are sorted by the same first two columns, so rows written in a
        // different order still line up.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2").arg(columns.join(QStringLiteral(", ")), QLatin1String(table));
        const QStringList want = dump(saved, sql);
        const QStringList got = dump(imported, sql);
        EXPECT_EQ(got.size(), want.size()) << table;
        // Compared as a bool so that a failure prints the table's name and not thousands of rows.
        EXPECT_TRUE(got == want) << table;
    }
    EXPECT_EQ(dump(imported, QStringLiteral("SELECT rowid, body FROM trades_text ORDER BY rowid")),
        dump(saved, QStringLiteral("SELECT rowid, body FROM trades_text ORDER BY rowid")));
    // The cases are there: legs linked to an account, legs at a name no
    // account has, offers.
    EXPECT_EQ(dump(imported, QStringLiteral("SELECT count(DISTINCT account_id), count(*) FILTER (WHERE bookmaker = 'Corner Shop'),"
                                            " (SELECT count(*) FROM trades WHERE offer <> '') FROM legs")),
        QStringList{QStringLiteral("1|1060|1060")});
    // The index itself whole, with its settings as a save leaves them.
    EXPECT_EQ(dump(imported, QStringLiteral("SELECT * FROM trades_text_config ORDER BY 1")),
        dump(saved, QStringLiteral("SELECT * FROM trades_text_config ORDER BY 1")));
    // This is a command to the FTS5 index, not a new row. It fails when the index contradicts
    // itself, and the 1 has it checked against its content table as well, if it has one.
    EXPECT_TRUE(QSqlQuery(QSqlDatabase::database(imported.connectionName(), false))
                    .exec(QStringLiteral("INSERT INTO trades_text (trades_text, rank) VALUES ('integrity-check', 1)")));
    // The SQL text of every table, index and trigger is compared, so whatever an import drops on
    // its way has to be put back word for word.
    EXPECT_EQ(dump(imported, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name")),
        dump(saved, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name")));
    // The terms run from one letter to whole names, in lower case where the blocks have capitals.
    // Some are found in descriptions, some only in a bookmaker's name, and the last in nothing,
    // which must give two empty lists.
    for (const char* text : {"team1", "match 42", "bet365", "caf\u00e9", "ar", "e", "arsenal (exchange)", "corner shop", "exchange 2%", "nothing like it"}) {
        storage::TradeFilter filter;
        filter.text = QString::fromUtf8(text);
        // The ids are compared in order, so the import must also have numbered the trades as the
        // saves did.
        const auto ids = [&filter](TradeStore& store) {
            QList<qint64> list;
            for (const storage::StoredTrade& t : store.trades(filter, 100000))
                list << t.id;
            return list;
        };
        EXPECT_EQ(ids(imported), ids(saved)) << text;
    }
    const storage::Figures want = saved.figures(), got = imported.figures();
    EXPECT_EQ(got.stakedCents, want.stakedCents);
    EXPECT_EQ(got.openExposureCents, want.openExposureCents);
    EXPECT_EQ(got.bookmakers.size(), want.bookmakers.size());
}

// The blocks' keys are SHA-256 however it is worked out: the keys stored
// by every earlier version still find their blocks.
TEST(BlockKeys, AreSha256)
{
    // SHA-256 works on blocks of 64 bytes and adds at least 9 bytes of padding. 55 bytes is the
    // most that fits one block with it, and 56 needs a second; 63, 64 and 65 lie around the
    // block's edge.
    for (const qsizetype size : {0, 1, 55, 56, 63, 64, 65, 1000, 1 << 20}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // A fixed pattern that runs through all 256 byte values, so bytes with the top bit set and
        // NUL occur too.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        EXPECT_EQ(storage::sha256(bytes), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)) << size;
    }
    const QByteArray line = "21/12/2026 - 21:00:00 - Title";
    // The key ignores the empty line before the block, trailing blanks, the kind of line end and
    // empty lines after it: what is hashed is the line and one LF. This is why a re-saved log
    // finds the blocks already stored.
    EXPECT_EQ(storage::blockKey("\r\n" + line + "  \r\n\r\n").key, QCryptographicHash::hash(line + "\n", QCryptographicHash::Sha256));
}

// A block the database refuses in the middle of a batch: the batch is saved
// again a block at a time, the refused one named, and the totals are those
// of the blocks kept, the triggers in place afterwards.
TEST_F(LogImport, RefusedBlockKeepsTheRestOfItsBatchAndItsTotals)
{
    QSqlDatabase db = QSqlDatabase::database(store.connectionName(), false);
    // The trigger is made on the store's own connection. ABORT undoes the insert and returns the
    // message, so the refusal comes from the database after the block has parsed without trouble.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON trades"
                                                  " WHEN NEW.title = 'Refused' BEGIN SELECT RAISE(ABORT, 'refused here'); END")));
    write(threeBlocks(block(QStringLiteral("Refused"), QStringLiteral("21:01:00"))));
    const ImportReport report = import();
    EXPECT_EQ(report.added, 2) << text(report);
    ASSERT_EQ(report.unreadable.size(), 1) << text(report);
    EXPECT_TRUE(report.unreadable[0].startsWith(QStringLiteral("line 7: not saved: "))) << text(report);
    EXPECT_TRUE(report.unreadable[0].contains(QStringLiteral("refused here"))) << text(report);
    EXPECT_EQ(titles(), (QStringList{"First", "Third"}));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT leg_count, staked FROM book_totals")) && q.next());
    // Two legs from each of the two blocks kept. Their stakes are 49.40 and 50.60, so staked is
    // 20000 cents. A leg counted in the failed batch and again in the second attempt would make
    // both figures too high.
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toLongLong(), 2 * (4940 + 5060));
    // Ends the query, which still stands on its first row, before the next one is run.
    q.finish();
    // Both triggers must exist again even though the batch failed, because saves after this import
    // rely on them to keep the totals.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"
                                      " AND name IN ('legs_totals_insert', 'trades_totals_insert')")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}
