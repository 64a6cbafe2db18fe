/*
 * Follows a trade from its text in the log to money in the history. Helpers build log blocks,
 * record() parses them into TradeRecords, and the tests settle those in memory or save them
 * through a TradeStore on a SQLite file in a temporary directory of the test's own. Expected
 * amounts are whole cents worked out by hand, with the sums written beside them where rounding
 * matters. The database tests save first, fetch ids back through trades() and legs(), and only
 * then settle, void or undo, because those calls work on ids. Some tests go behind the store, with
 * raw SQL, overwritten pages or killed processes, to check what is really in the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "settlement.h"
#include "account_store.h"
#include "trade_blocks.h"
#include "trade_log.h"
#include "trade_store.h"

using storage::LegRecord;
using storage::LegResult;
using storage::TradeStore;

namespace {

// The Ret and Profit columns are the same constants in each row whatever the odds and stake, so no
// expected figure in these tests can come from them. The line ends in a space before the notes,
// which is why each note passed in starts with "- ".
QString legLine(const QString& description, const QString& odds, const QString& stake, const QString& notes = {})
{
    // leftJustified pads but does not cut by default, so a description longer than ten characters
    // stays whole and pushes the columns to its right.
    return description.leftJustified(10) + QStringLiteral(" - Odds:") + odds.leftJustified(8) + QStringLiteral(" - Bet:")
        + stake.leftJustified(6) + QStringLiteral(" - Ret:$100.00 - Profit:$1.00  - Profit:1.00% ") + notes;
}

// A block as the two-way window writes one.
QByteArray twoWayBlock(const QString& title, const QString& time = QStringLiteral("21:05:31"))
{
    // The fixed date and default time make two calls with the same title give the same bytes,
    // which the test of a block saved twice needs. Tests that want distinct trades must vary the
    // title or the time. Only the second leg has a commission, spelled "Commsn.:" with a dot,
    // unlike the multi-way rows.
    return storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), time,
        title + QStringLiteral("\r\n") + legLine(QStringLiteral("Team1"), QStringLiteral("2.10"), QStringLiteral("$49.40"))
            + QStringLiteral("\r\n") + legLine(QStringLiteral("Team2"), QStringLiteral("2.05"), QStringLiteral("$50.60"), QStringLiteral("- Commsn.: 5%"))
            + QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n"));
}

// One as the multi-way window writes one, with a fixed row and a free bet.
QByteArray threeWayBlock(const QString& title)
{
    // The stakes 46 and 50 carry no currency sign while the draw's does, so both ways of writing
    // an amount are read. The total of $80.47 is 46 + 34.47: the free bet's 50 is no money at risk
    // and stays out of it.
    return storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:06:00"),
        title + QStringLiteral("\r\n") + legLine(QStringLiteral("Home"), QStringLiteral("2.60"), QStringLiteral("46"), QStringLiteral("- Fixed"))
            + QStringLiteral("\r\n") + legLine(QStringLiteral("Draw"), QStringLiteral("3.60"), QStringLiteral("$34.47"), QStringLiteral("- Commsn: 5%"))
            + QStringLiteral("\r\n") + legLine(QStringLiteral("Away"), QStringLiteral("3.40"), QStringLiteral("50"), QStringLiteral("- Free bet"))
            + QStringLiteral("\r\nArbs: 96.69% - Total: $80.47 - Guaranteed: $39.13 - 48.63%\r\n"));
}

// A block that does not parse fails the test but still gives back an empty record, so the caller
// runs on. Callers therefore assert the number of legs before they index into them.
storage::TradeRecord record(const QByteArray& block)
{
    const auto trade = storage::parseTradeBlock(block);
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // record; this is why the check is not fatal.
    EXPECT_TRUE(trade.has_value());
    return trade.value_or(storage::TradeRecord{});
}

// GoogleTest builds a new fixture for each test, so each starts in an empty directory that
// QTemporaryDir deletes when the fixture is destroyed. Tests with several rounds inside one body
// share the directory and must allow for the files and trades of the rounds before.
class TradeDatabase : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("trades.sqlite")); }
    // A file that cannot be opened reads as empty bytes, the same as an empty file, so comparisons
    // made with this need a file known to have content.
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing alone truncates the file, so the bytes replace whatever was there. They
    // are flushed when the QFile goes out of scope, before the caller opens the path again. A
    // failed assertion here leaves this helper, not the test that called it.
    void write(const QString& file, const QByteArray& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The count comes from listing the trades with an empty filter, so it is right only below the
    // limit of 1000000 rows passed here.
    int tradeCount(TradeStore& store) const { return static_cast<int>(store.trades({}, 1000000).size()); }
    // Runs SQL on the file through a connection of its own.
    void runSql(const QStringList& statements) const
    {
        {
            // The connection has a name of its own, so it does not touch the default connection or
            // one the store has open. The inner block ends the life of the database handle and the
            // query before removeDatabase, which Qt requires: a connection removed while still in
            // use leaves its queries broken.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The SQLite driver runs one statement for each exec, so the callers pass a list and
            // not one script.
            for (const QString& s : statements)
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
};

// Parses one block of each window and checks the fields in which the two differ: the window's
// name, the commission's spelling, amounts with and without a sign, and the fixed and free bet
// notes.
TEST(TradeBlocks, ReadsBothWindowsBlocks)
{
    const storage::TradeRecord two = record(twoWayBlock(QStringLiteral("Home v Away")));
    // Nothing in the block names the window that wrote it, so the parser has to tell it from the
    // shape of the text.
    EXPECT_EQ(two.window, QStringLiteral("two-way"));
    EXPECT_EQ(two.title, QStringLiteral("Home v Away"));
    // The moment of saving is put together from the date and the time in the block's header, not
    // from the clock.
    EXPECT_EQ(two.savedAt, QDateTime(QDate(2026, 12, 13), QTime(21, 5, 31)));
    ASSERT_EQ(two.legs.size(), 2);
    EXPECT_EQ(two.legs[1].description, QStringLiteral("Team2"));
    EXPECT_EQ(two.legs[1].priceExact, QStringLiteral("2.05"));
    // The sign is taken off into the currency field and the amount becomes whole cents: "$50.60"
    // is 5060.
    EXPECT_EQ(two.legs[1].stakeCents, 5060);
    EXPECT_EQ(two.legs[1].currency, QStringLiteral("$"));
    EXPECT_EQ(two.legs[1].commission, QStringLiteral("5"));

    const storage::TradeRecord three = record(threeWayBlock(QStringLiteral("Three")));
    EXPECT_EQ(three.window, QStringLiteral("multi-way"));
    ASSERT_EQ(three.legs.size(), 3);
    EXPECT_TRUE(three.legs[0].fixed);
    EXPECT_EQ(three.legs[0].stakeCents, 4600);
    // An amount without a sign leaves the currency empty; it is not filled in from the draw's "$"
    // in the same trade.
    EXPECT_EQ(three.legs[0].currency, QString());
    EXPECT_EQ(three.legs[2].kind, QStringLiteral("free bet"));
    // The exact price is held in a shortest form, so the "3.40" of the log becomes "3.4".
    EXPECT_EQ(three.legs[2].priceExact, QStringLiteral("3.4"));
}

// Guards the splitting of lines whose free text holds the very separators that the log uses
// between its fields.
TEST(TradeBlocks, DescriptionsAndTitlesKeepTheirOwnSeparators)
{
    // A title with " - " and a description that holds " - Odds:" itself.
    const QByteArray block = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:05:31"),
        QStringLiteral("A - B - C\r\n") + legLine(QStringLiteral("X - Odds:9 y"), QStringLiteral("2.5"), QStringLiteral("$10"))
            + QStringLiteral("\r\n"));
    const storage::TradeRecord trade = record(block);
    // Only the first two " - " of the header line divide date, time and title; those after them
    // belong to the title.
    EXPECT_EQ(trade.title, QStringLiteral("A - B - C"));
    ASSERT_EQ(trade.legs.size(), 1);
    // The row holds " - Odds:" twice. Splitting at the first would give the description "X" and a
    // price of 9, so the description must run up to the last one, which is followed by 2.5.
    EXPECT_EQ(trade.legs[0].description, QStringLiteral("X - Odds:9 y"));
    EXPECT_EQ(trade.legs[0].priceText, QStringLiteral("2.5"));
}

// A note may hold a line of 75 "=" like the one that ends each block: the
// block is still read whole, and the blocks around it too.
TEST(TradeBlocks, SeparatorLineInANoteDoesNotSplitTheBlock)
{
    const QString separator(75, QLatin1Char('='));
    const QByteArray noted = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:06:30"),
        QStringLiteral("Noted\r\nabove\r\n") + separator + QStringLiteral("\r\nbelow\r\n")
            + legLine(QStringLiteral("Team1"), QStringLiteral("2.10"), QStringLiteral("$49.40")) + QStringLiteral("\r\n"));
    // Here the note's line of "=" is followed at once by the block's own ending line, so two such
    // lines stand together and both belong to this one block.
    const QByteArray endsWithOne = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:06:40"),
        QStringLiteral("Last\r\n") + separator + QStringLiteral("\r\n"));
    // The two awkward blocks stand between ordinary ones, so that a wrong cut shows in the
    // neighbours as well as in the block itself.
    const QByteArray log = twoWayBlock(QStringLiteral("Before")) + noted + endsWithOne + threeWayBlock(QStringLiteral("After"));
    const QList<storage::LogPiece> pieces = storage::splitTradeLog(log);
    ASSERT_EQ(pieces.size(), 4);
    // Comparing whole bytes proves that a piece keeps its leading empty line and its ending
    // separator, with nothing lost or moved to the next piece.
    EXPECT_EQ(pieces[1].bytes, noted);
    EXPECT_EQ(pieces[2].bytes, endsWithOne);
    // Line numbers start at 1, so a piece begins one after the count of line feeds before it. The
    // number has to stay right across separator lines that were not taken as boundaries.
    EXPECT_EQ(pieces[3].firstLine, 1 + static_cast<int>((twoWayBlock(QStringLiteral("Before")) + noted + endsWithOne).count('\n')));
    const storage::TradeRecord trade = record(pieces[1].bytes);
    EXPECT_EQ(trade.title, QStringLiteral("Noted"));
    // The note comes back with plain line feeds although the log is written with carriage returns
    // and line feeds.
    EXPECT_TRUE(trade.note.startsWith(QStringLiteral("above\n") + separator + QStringLiteral("\nbelow\n"))) << trade.note.toStdString();
    ASSERT_EQ(trade.legs.size(), 1);
    EXPECT_EQ(record(pieces[2].bytes).title, QStringLiteral("Last"));
    EXPECT_EQ(record(pieces[3].bytes).legs.size(), 3);
}

// Notes that hold what a block boundary is made of: separator lines, with
// an empty line after them, at the note's start or end, twice, or with
// text that reads like a block's lines. Each noted block is read whole,
// and the blocks around it too.
TEST(TradeBlocks, HostileNotesDoNotSplitTheirBlock)
{
    const QString separator(75, QLatin1Char('='));
    const QString crlf = QStringLiteral("\r\n");
    // A real boundary is a separator line, an empty line and then a header with a date and a time.
    // Each note copies a part of that, and three go on with text shaped like a title, a summary or
    // a leg. The last uses bare line feeds, so a splitter that looks for CR LF pairs alone is
    // tested as well.
    const QString notes[] = {
        QStringLiteral("above") + crlf + separator + crlf + crlf + QStringLiteral("below"),
        separator + crlf + crlf + QStringLiteral("at the start"),
        QStringLiteral("at the end") + crlf + separator + crlf,
        separator + crlf + crlf + separator + crlf + crlf + separator,
        separator + crlf + crlf + QStringLiteral("looks - like a - title"),
        separator + crlf + crlf + QStringLiteral("Arbs: 96.40% - Profit: 3.60%"),
        separator + crlf + crlf + QStringLiteral("Team1  - Odds:2.10     - Bet:$49.40 - Ret:$103.74 - Profit:$3.74"),
        separator + QStringLiteral("\n\n") + QStringLiteral("line feeds alone"),
    };
    for (const QString& note : notes) {
        // The trace adds the note to a failure's message, since all the notes go through the same
        // checks.
        SCOPED_TRACE(note.toStdString());
        const QByteArray noted = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:06:30"),
            QStringLiteral("Noted") + crlf + note + crlf);
        const QByteArray before = twoWayBlock(QStringLiteral("Before"));
        const QByteArray log = before + noted + threeWayBlock(QStringLiteral("After"));
        const QList<storage::LogPiece> pieces = storage::splitTradeLog(log);
        // Fatal on purpose: the lines below index three pieces, and a list cut wrongly would be
        // read out of range.
        ASSERT_EQ(pieces.size(), 3);
        EXPECT_EQ(pieces[0].bytes, before);
        EXPECT_EQ(pieces[1].bytes, noted);
        EXPECT_EQ(pieces[2].firstLine, 1 + static_cast<int>((before + noted).count('\n')));
        const storage::TradeRecord trade = record(pieces[1].bytes);
        EXPECT_EQ(trade.title, QStringLiteral("Noted"));
        EXPECT_EQ(record(pieces[2].bytes).legs.size(), 3);
        // The noted block last in the log, as it is after a save.
        const QList<storage::LogPiece> last = storage::splitTradeLog(before + noted);
        // With no block after it there is no following header to confirm where the noted block
        // ends, so the end of the log has to do as the boundary.
        ASSERT_EQ(last.size(), 2);
        EXPECT_EQ(last[1].bytes, noted);
    }
}

// Every kind of bet against every result: back, lay and free bets, with
// and without commission. Cents are rounded half away from zero. A trade
// paid as bookmakers round has a win's winnings rounded once to the cent,
// down or to the nearest, and the commission on them to the nearest cent;
// a loss is as staked. $100 at -110 wins 90.909...: 90.90 paid rounded
// down, 90.91 to the nearest cent.
TEST(Settlement, ProfitOfEveryKindOfBet)
{
    using storage::PaidRounding;
    // One bet, its result and the profit expected in cents. Back 2.1 with 4940 staked wins 4940 ×
    // 1.1 = 5434 and loses 4940. A lay at 3 with 1000 staked wins 1000 but loses the liability,
    // 1000 × 2 = 2000.
    struct Case {
        const char* side;
        const char* kind;
        // Decimal odds, stake included, written as a decimal or a fraction. The fraction lets
        // 21/11 stand for a price no decimal holds exactly: 10000 × 10/11 = 9090.909 cents won.
        const char* price;
        // A percentage taken from winnings alone, with empty text for none: a free bet of 5000 at
        // 3.4 wins 12000, and 11760 after 2 percent. Losing results are expected without it.
        const char* commission;
        qint64 stake;
        LegResult result;
        // Signed, from the bettor's side. Halves go away from zero in both directions, so half of
        // a lost 1001 is -501 and not -500.
        qint64 profit;
        // The default lets most rows leave the field out; they are then settled exactly and
        // rounded once at the end. That can differ by a cent from rounding step by step: a lay of
        // 1010 less 5 percent is 959.5, so 960, but 1010 - 51 = 959 when the commission is rounded
        // by itself.
        PaidRounding paid = PaidRounding::None;
    } const cases[] = {
        {"back", "money", "2.1", "", 4940, LegResult::Won, 5434},
        {"back", "money", "2.1", "", 4940, LegResult::Lost, -4940},
        {"back", "money", "2.1", "", 4940, LegResult::Void, 0},
        {"back", "money", "3.6", "5", 29804, LegResult::Won, 73616}, // 298.04 × 2.6 × 0.95 = 736.1588
        {"back", "money", "1.95", "", 1000, LegResult::HalfWon, 475},
        {"back", "money", "1.95", "", 1001, LegResult::HalfLost, -501},
        {"back", "free bet", "3.4", "", 5000, LegResult::Won, 12000},
        {"back", "free bet", "3.4", "", 5000, LegResult::Lost, 0},
        {"back", "free bet", "3.4", "2", 5000, LegResult::Won, 11760},
        {"lay", "money", "3", "", 1000, LegResult::Won, 1000},
        {"lay", "money", "3", "", 1000, LegResult::Lost, -2000},
        {"lay", "money", "3", "5", 1000, LegResult::Won, 950},
        {"lay", "money", "2.5", "5", 1000, LegResult::HalfWon, 475},
        {"lay", "money", "2.5", "", 1000, LegResult::HalfLost, -750},
        {"back", "money", "1.001", "", 1, LegResult::Won, 0},
        {"back", "money", "21/11", "", 10000, LegResult::Won, 9090, PaidRounding::Down},
        {"back", "money", "21/11", "", 10000, LegResult::Won, 9091, PaidRounding::Nearest},
        {"back", "money", "21/11", "", 10000, LegResult::Won, 9091},
        {"back", "money", "21/11", "", 10000, LegResult::Lost, -10000, PaidRounding::Down},
        // Half of 10.01 × 1.01 is 5.05505: the half won is rounded as one.
        {"back", "money", "2.01", "", 1001, LegResult::HalfWon, 505, PaidRounding::Down},
        {"back", "money", "2.01", "", 1001, LegResult::HalfWon, 506, PaidRounding::Nearest},
        {"back", "money", "2.01", "", 1001, LegResult::HalfLost, -501, PaidRounding::Down},
        // 15.015 won, 0.30 commission on 15.01 (down) or 15.02 (nearest).
        {"back", "money", "2.5", "2", 1001, LegResult::Won, 1471, PaidRounding::Down},
        {"back", "money", "2.5", "2", 1001, LegResult::Won, 1472, PaidRounding::Nearest},
        // A lay wins the backer's 10.10; the commission 0.505 is 0.51.
        {"lay", "money", "3", "5", 1010, LegResult::Won, 959, PaidRounding::Down},
        {"lay", "money", "3", "5", 1010, LegResult::Won, 960},
        {"lay", "money", "3", "5", 1010, LegResult::Lost, -2020, PaidRounding::Down},
    };
    // The records are filled by hand, without the parser, so a failure here lies in the settlement
    // sums alone. The stake goes in as cents and the price as text, the form in which a parsed leg
    // holds them.
    for (const Case& c : cases) {
        LegRecord leg;
        leg.side = QString::fromLatin1(c.side);
        leg.kind = QString::fromLatin1(c.kind);
        leg.priceExact = QString::fromLatin1(c.price);
        leg.commission = QString::fromLatin1(c.commission);
        leg.stakeCents = c.stake;
        leg.paid = c.paid;
        // The function returns an optional, and comparing it with a plain number also fails when
        // it is empty, so a missing profit cannot pass as 0.
        EXPECT_EQ(storage::legProfitCents(leg, c.result), c.profit)
            << c.side << ' ' << c.kind << " at " << c.price << " result " << storage::resultName(c.result).toStdString()
            << " paid " << static_cast<int>(c.paid);
    }
    // A leg without an exact price has no profit to work out. The answer is an empty optional,
    // which keeps it apart from a profit of 0, as a void bet has.
    LegRecord unpriced;
    unpriced.priceExact = QString();
    EXPECT_FALSE(storage::legProfitCents(unpriced, LegResult::Won));
    EXPECT_FALSE(storage::legProfitCents(unpriced, LegResult::Open));
}

// The multi-way window says once for the trade that it is paid as
// bookmakers round, and on each row paid to the nearest cent: the
// history settles each leg so.
TEST_F(TradeDatabase, TradePaidAsBookmakersRoundSettlesAsPaid)
{
    // Both rows show the label 1.9091 but carry the quoted -110, which is 1 + 100/110 = 21/11.
    // They differ only in the second row's note on rounding to the nearest cent.
    const QString legs = legLine(QStringLiteral("Book A"), QStringLiteral("1.9091"), QStringLiteral("$100.00"),
                             QStringLiteral("- Price: -110"))
        + QStringLiteral("\r\n")
        + legLine(QStringLiteral("Book B"), QStringLiteral("1.9091"), QStringLiteral("$100.00"),
            QStringLiteral("- Price: -110 - Paid to the nearest cent"))
        + QStringLiteral("\r\n");
    // Both rounds save into the same database file. The second block's later time puts it first in
    // the list, so that trades({}, 1) finds the trade just saved.
    for (const bool paid : {true, false}) {
        SCOPED_TRACE(paid);
        const QByteArray block = storage::tradeLogBlock(QStringLiteral("2 May 2026"), paid ? QStringLiteral("15:30:00") : QStringLiteral("15:31:00"),
            QStringLiteral("Paid\r\n") + legs + QStringLiteral("Total: $200.00 - Guaranteed: $-9.09 - -4.55%\r\n")
                + (paid ? QStringLiteral("Returns as paid, rounded to the cent\r\n") : QString()));
        const storage::TradeRecord trade = record(block);
        ASSERT_EQ(trade.legs.size(), 2);
        // The line at the end of the trade turns rounding on, and down is what a row gets when it
        // says nothing more.
        EXPECT_EQ(trade.legs[0].paid, paid ? storage::PaidRounding::Down : storage::PaidRounding::None);
        // The row's own note counts only together with the trade's line: in the second round the
        // note is still there, yet the leg is settled without rounding as paid.
        EXPECT_EQ(trade.legs[1].paid, paid ? storage::PaidRounding::Nearest : storage::PaidRounding::None);
        TradeStore store(path());
        ASSERT_TRUE(store.open(nullptr, nullptr));
        ASSERT_TRUE(store.save(trade, nullptr, nullptr));
        const qint64 id = store.trades({}, 1)[0].id;
        QString error;
        ASSERT_TRUE(store.setLegResult(store.legs(id)[0].id, LegResult::Won, &error)) << error.toStdString();
        ASSERT_TRUE(store.setLegResult(store.legs(id)[1].id, LegResult::Won, &error)) << error.toStdString();
        // $100 at 21/11 wins 90.909: cut down to 90.90 when paid as bookmakers round, and 90.91
        // when settled exactly.
        EXPECT_EQ(store.legs(id)[0].profitCents, paid ? 9090 : 9091);
        // The nearest cent is 90.91 in both rounds, so this profit alone could not tell the two
        // modes apart; the check of the parsed rounding above does that.
        EXPECT_EQ(store.legs(id)[1].profitCents, 9091);
    }
}

// A free bet that returns its stake with the winnings, as the multi-way
// window logs it: read, kept and settled with the stake paid back, and
// the commission on the winnings alone.
TEST_F(TradeDatabase, FreeBetThatReturnsItsStake)
{
    // All cases share a stake of 1000 cents at 6 and vary only in commission and result. A half
    // win is half of stake and winnings together, 6000 / 2 = 3000, and a loss costs nothing
    // because the stake was never the bettor's money.
    const struct {
        const char* commission;
        LegResult result;
        qint64 profit;
    } cases[] = {
        {"", LegResult::Won, 6000},      // 10 × 5 + 10
        {"2", LegResult::Won, 5900},     // 10 + 50 × 0.98
        {"", LegResult::HalfWon, 3000},
        {"", LegResult::Lost, 0},
        {"", LegResult::HalfLost, 0},
    };
    for (const auto& c : cases) {
        LegRecord leg;
        leg.kind = QStringLiteral("free bet");
        // Without this flag the same bet would win 5000, the winnings alone. The kind stays "free
        // bet", so the flag is what separates the two sorts.
        leg.stakeReturned = true;
        leg.priceExact = QStringLiteral("6");
        leg.commission = QString::fromLatin1(c.commission);
        leg.stakeCents = 1000;
        EXPECT_EQ(storage::legProfitCents(leg, c.result), c.profit) << storage::resultName(c.result).toStdString();
    }

    const QByteArray block = storage::tradeLogBlock(QStringLiteral("2 May 2026"), QStringLiteral("15:30:00"),
        QStringLiteral("Matched\r\n")
            + legLine(QStringLiteral("Arsenal"), QStringLiteral("6.0"), QStringLiteral("10"),
                QStringLiteral("- Free bet, stake returned"))
            + QStringLiteral("\r\n")
            + legLine(QStringLiteral("Arsenal (exchange)"), QStringLiteral("6.2"), QStringLiteral("$9.71"),
                QStringLiteral("- On: arsenal - Commsn: 2% - Lay, liability $50.49"))
            + QStringLiteral("\r\nTotal: $50.49 - Guaranteed: $9.51 - 18.83%\r\n"));
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    ASSERT_TRUE(store.save(record(block), nullptr, nullptr));
    const qint64 id = store.trades({}, 1)[0].id;
    // The flag must survive the round trip through the database and not only the parser, since
    // settling works from the stored leg.
    ASSERT_TRUE(store.legs(id)[0].leg.stakeReturned);
    EXPECT_FALSE(store.legs(id)[1].leg.stakeReturned);
    QString error;
    // Arsenal won: 60.00 paid, the lay's liability 9.71 × 5.2 = 50.492 lost.
    ASSERT_TRUE(store.settleWinner(id, 1, &error)) << error.toStdString();
    // Only leg 1 is named as the winner, yet leg 2 is settled too: its "On: arsenal" is the same
    // outcome as leg 1's "Arsenal" despite the capital. The two profits are rounded one by one and
    // then added, 6000 - 5049 = 951.
    EXPECT_EQ(store.trades({}, 1)[0].profitCents, 6000 - 5049);
    // The text holds a comma, so the field has to be quoted or it would be read as two columns.
    EXPECT_TRUE(QString::fromUtf8(store.csv()).contains(QStringLiteral(",\"free bet, stake returned\",")));
}

// Legs on lines settled by the final score, as bookmakers settle them:
// whole lines push, half lines never do, quarter lines half on each
// neighbour; a lay takes the other side; free bets lose nothing.
TEST(Settlement, LinesByTheFinalScore)
{
    // A line, a final score, and the result and profit they must give. Quarter lines are two half
    // bets: "home -0.25" at 0-0 pushes on 0 and loses on -0.5, so it is half lost and 1000 staked
    // gives -500. "under 2.75" at 2-1 loses on 2.5 and pushes on 3, with the same outcome.
    struct Case {
        // The text of the bet as the row's outcome holds it. A three-way handicap has no push:
        // "home -1 (3-way)" loses at 1-0, where plain "home -1" gives the stake back and "draw
        // (home -1)" wins.
        const char* line;
        const char* side;
        const char* kind;
        const char* price;
        const char* commission;
        qint64 stake;
        // Goals of the home and the away side in the final score; the totals lines use their sum.
        int home, away;
        LegResult result;
        qint64 profit;
    } const cases[] = {
        {"home -0.25", "back", "money", "2", "", 1000, 1, 0, LegResult::Won, 1000},
        {"home -0.25", "back", "money", "2", "", 1000, 0, 0, LegResult::HalfLost, -500},
        {"home -0.25", "back", "money", "2", "", 1000, 0, 1, LegResult::Lost, -1000},
        {"home -0.75", "back", "money", "1.9", "", 1000, 1, 0, LegResult::HalfWon, 450},
        {"home -0.75", "back", "money", "1.9", "", 1000, 2, 0, LegResult::Won, 900},
        {"away +0.25", "back", "money", "2", "2", 1001, 0, 0, LegResult::HalfWon, 490}, // 10.01 × 0.98 / 2 = 4.9049
        {"away +0.5", "back", "money", "2.1", "", 1000, 1, 1, LegResult::Won, 1100},
        {"away +0.5", "back", "money", "2.1", "", 1000, 1, 0, LegResult::Lost, -1000},
        {"home -1", "back", "money", "2.5", "", 1000, 1, 0, LegResult::Push, 0},
        {"home -1", "back", "money", "2.5", "", 1000, 3, 1, LegResult::Won, 1500},
        {"home 0", "back", "money", "1.8", "", 1000, 2, 2, LegResult::Push, 0},
        {"over 2.5", "back", "money", "1.9", "", 1000, 2, 1, LegResult::Won, 900},
        {"over 2.5", "back", "money", "1.9", "", 1000, 1, 1, LegResult::Lost, -1000},
        {"under 2.75", "back", "money", "2", "", 1000, 2, 1, LegResult::HalfLost, -500},
        {"under 2.75", "back", "money", "2", "", 1000, 1, 1, LegResult::Won, 1000},
        {"over 2.25", "back", "money", "2", "", 1000, 1, 1, LegResult::HalfLost, -500},
        {"O 2", "back", "money", "2", "", 1000, 1, 1, LegResult::Push, 0},
        {"X2", "back", "money", "1.5", "", 1000, 0, 0, LegResult::Won, 500},
        {"X2", "back", "money", "1.5", "", 1000, 1, 0, LegResult::Lost, -1000},
        {"home -1 (3-way)", "back", "money", "3", "", 1000, 1, 0, LegResult::Lost, -1000},
        {"draw (home -1)", "back", "money", "3.4", "", 1000, 1, 0, LegResult::Won, 2400},
        {"draw", "back", "money", "3.6", "5", 1000, 1, 1, LegResult::Won, 2470},
        {"home -0.25", "lay", "money", "2", "5", 1000, 0, 0, LegResult::HalfWon, 475},
        {"home -0.25", "lay", "money", "2", "5", 1000, 1, 0, LegResult::Lost, -1000},
        {"over 2.5", "lay", "money", "2.5", "", 1000, 1, 1, LegResult::Won, 1000},
        {"over 2.75", "lay", "money", "2.5", "", 1000, 2, 1, LegResult::HalfLost, -750},
        {"home -1", "lay", "money", "2.5", "", 1000, 2, 1, LegResult::Push, 0},
        {"home -0.25", "back", "free bet", "3", "", 1000, 0, 0, LegResult::HalfLost, 0},
        {"home -0.25", "back", "free bet", "3", "", 1000, 2, 0, LegResult::Won, 2000},
    };
    for (const Case& c : cases) {
        LegRecord leg;
        // The line is read from the outcome field, the same field in which a parsed leg holds its
        // "On:" text.
        leg.outcome = QString::fromLatin1(c.line);
        leg.side = QString::fromLatin1(c.side);
        leg.kind = QString::fromLatin1(c.kind);
        leg.priceExact = QString::fromLatin1(c.price);
        leg.commission = QString::fromLatin1(c.commission);
        leg.stakeCents = c.stake;
        // The result already takes the leg's side into account, so a lay of "home -0.25" at 0-0 is
        // half won while the back is half lost. It can go straight into legProfitCents, without
        // being turned round again.
        const auto result = storage::lineResult(leg, c.home, c.away);
        SCOPED_TRACE(std::string(c.side) + ' ' + c.line + " at " + std::to_string(c.home) + '-' + std::to_string(c.away));
        // Stops before the empty optional is dereferenced when a line is not understood.
        ASSERT_TRUE(result.has_value());
        // Compared by name so that a failure prints "half lost" and the like, not the number of an
        // enum value.
        EXPECT_EQ(storage::resultName(*result).toStdString(), storage::resultName(c.result).toStdString());
        EXPECT_EQ(storage::legProfitCents(leg, *result), c.profit);
    }
    // A team's name is no line, so a score cannot settle it. The reason given back has to quote
    // the name, so that the user can tell which row is meant.
    LegRecord named;
    named.outcome = QStringLiteral("Team1");
    QString why;
    EXPECT_FALSE(storage::lineResult(named, 1, 0, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("Team1"))) << why.toStdString();
}

// Checks a database made from nothing and the rule that the same block is held once.
TEST_F(TradeDatabase, NewDatabaseHasTheSchemaAndSkipsABlockSavedTwice)
{
    TradeStore store(path());
    QString notice, error;
    ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    // A notice tells of something done to a file that was there before; creating a new one is no
    // such event.
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(store.schemaVersion(), TradeStore::kSchemaVersion);
    bool added = false;
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("T"))), &added, &error)) << error.toStdString();
    EXPECT_TRUE(added);
    // Saving a block already held is a success, not an error: the call returns true, and only the
    // added flag says that nothing was written. The same bytes come from the same title and
    // default time.
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("T"))), &added, &error));
    EXPECT_FALSE(added);
    EXPECT_EQ(tradeCount(store), 1);
    const auto trades = store.trades({}, 10);
    // The second save must not add its legs to the trade already there, which would make four.
    EXPECT_EQ(store.legs(trades[0].id).size(), 2);
}

// Builds an old database by hand with raw SQL, so the test does not depend on code that could
// still write one.
TEST_F(TradeDatabase, FirstVersionIsMigratedWithItsTrades)
{
    // The schema of version 1, with one trade in it, as an older Brelkin left it.
    runSql({QStringLiteral("CREATE TABLE trades (id INTEGER PRIMARY KEY, saved_at TEXT, date_text TEXT NOT NULL,"
                           " time_text TEXT NOT NULL, title TEXT NOT NULL, note TEXT NOT NULL, summary TEXT NOT NULL,"
                           " window TEXT NOT NULL, block TEXT NOT NULL, block_hash TEXT NOT NULL UNIQUE,"
                           " status TEXT NOT NULL DEFAULT 'open', settled_at TEXT, profit_cents INTEGER, search TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE legs (id INTEGER PRIMARY KEY, trade_id INTEGER NOT NULL REFERENCES trades(id),"
                       " position INTEGER NOT NULL, description TEXT NOT NULL, outcome TEXT NOT NULL, side TEXT NOT NULL,"
                       " price_text TEXT NOT NULL, price_exact TEXT NOT NULL, commission TEXT NOT NULL, kind TEXT NOT NULL,"
                       " fixed INTEGER NOT NULL, stake_text TEXT NOT NULL, stake_cents INTEGER NOT NULL,"
                       " currency TEXT NOT NULL, rate TEXT NOT NULL, result TEXT, profit_cents INTEGER)"),
        QStringLiteral("INSERT INTO trades VALUES (1, '2026-01-02T03:04:05', 'd', 't', 'Old', '', '', 'two-way', 'b',"
                       " 'h', 'open', NULL, NULL, 'old')"),
        QStringLiteral("INSERT INTO legs VALUES (1, 1, 1, 'Team1', 'Team1', 'back', '2', '2', '', 'money', 0, '10', 1000,"
                       " '', '', NULL, NULL)"),
        QStringLiteral("PRAGMA application_id=%1").arg(TradeStore::kApplicationId), QStringLiteral("PRAGMA user_version=1")});
    // The file now carries the store's application id and user_version 1, so opening it takes it
    // as an old database of its own and migrates it in place.
    TradeStore store(path());
    QString notice, error;
    ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    // The migration is silent: the user has nothing to decide and no file was moved.
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(store.schemaVersion(), TradeStore::kSchemaVersion);
    const auto trades = store.trades({}, 10);
    ASSERT_EQ(trades.size(), 1);
    EXPECT_EQ(trades[0].title, QStringLiteral("Old"));
    const auto legs = store.legs(1);
    // The old trade keeps its id, so its leg can be fetched with the id 1 that the SQL inserted.
    ASSERT_EQ(legs.size(), 1);
    // The figures of the trades already there are counted by the migration.
    EXPECT_EQ(store.figures().openExposureCents, 1000);
    // The old legs table has no column for a bookmaker, so this works only if the migration added
    // one.
    ASSERT_TRUE(store.setBookmaker(legs[0].id, QStringLiteral("Bet365"), &error)) << error.toStdString();
    EXPECT_EQ(store.legs(1)[0].bookmaker, QStringLiteral("Bet365"));
    const storage::Figures f = store.figures();
    ASSERT_EQ(f.bookmakers.size(), 1);
    EXPECT_EQ(f.bookmakers[0].bookmaker, QStringLiteral("Bet365"));
    // Naming the bookmaker has to move the stake counted for the leg over to the new name, 1000
    // cents, and not leave it under the empty one.
    EXPECT_EQ(f.bookmakers[0].stakedCents, 1000);
}

// A database of the first version with a settled trade: the migration
// counts its legs in the base currency and each bookmaker's days.
TEST_F(TradeDatabase, SettledTradesOfTheFirstVersionKeepTheirFigures)
{
    runSql({QStringLiteral("CREATE TABLE trades (id INTEGER PRIMARY KEY, saved_at TEXT, date_text TEXT NOT NULL,"
                           " time_text TEXT NOT NULL, title TEXT NOT NULL, note TEXT NOT NULL, summary TEXT NOT NULL,"
                           " window TEXT NOT NULL, block TEXT NOT NULL, block_hash TEXT NOT NULL UNIQUE,"
                           " status TEXT NOT NULL DEFAULT 'open', settled_at TEXT, profit_cents INTEGER, search TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE legs (id INTEGER PRIMARY KEY, trade_id INTEGER NOT NULL REFERENCES trades(id),"
                       " position INTEGER NOT NULL, description TEXT NOT NULL, outcome TEXT NOT NULL, side TEXT NOT NULL,"
                       " price_text TEXT NOT NULL, price_exact TEXT NOT NULL, commission TEXT NOT NULL, kind TEXT NOT NULL,"
                       " fixed INTEGER NOT NULL, stake_text TEXT NOT NULL, stake_cents INTEGER NOT NULL,"
                       " currency TEXT NOT NULL, rate TEXT NOT NULL, result TEXT, profit_cents INTEGER)"),
        QStringLiteral("INSERT INTO trades VALUES (1, '2026-01-02T03:04:05', 'd', 't', 'Old', '', '', 'two-way', 'b',"
                       " 'h', 'settled', '2026-01-03T00:00:00', 500, 'old')"),
        QStringLiteral("INSERT INTO legs VALUES (1, 1, 1, 'Team1', 'Team1', 'back', '2', '2', '', 'money', 0, '10', 1000,"
                       " '', '', 'lost', -1000)"),
        QStringLiteral("INSERT INTO legs VALUES (2, 1, 2, 'Team2', 'Team2', 'back', '2.5', '2.5', '', 'money', 0, '10', 1000,"
                       " '', '', 'won', 1500)"),
        QStringLiteral("PRAGMA application_id=%1").arg(TradeStore::kApplicationId), QStringLiteral("PRAGMA user_version=1")});
    TradeStore store(path());
    QString error;
    ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
    const storage::Figures f = store.figures();
    // The two legs give -1000 and 1500. The old tables hold no amounts in a base currency, so the
    // migration has to fill those in before anything can be summed.
    EXPECT_EQ(f.realisedCents, 500);
    EXPECT_EQ(f.settledStakedCents, 2000);
    EXPECT_EQ(store.trades({}, 1)[0].stakedCents, 2000);
    QList<QPair<QString, qint64>> cumulative, byMonth;
    store.profitOverTime(QString(), &cumulative, &byMonth);
    // The profit belongs to the day the trade was saved, although it was settled on the day after.
    // Charts by the settling day would show a different point here.
    EXPECT_EQ(cumulative, (QList<QPair<QString, qint64>>{{QStringLiteral("2026-01-02"), 500}}));
    // Settled again after the migration, in the base columns.
    ASSERT_TRUE(store.settleWinner(1, 1, &error)) << error.toStdString();
    // The trade is settled anew without an undo in between. The new results must replace the old
    // 500 and not add to it: Team1 wins 1000 at 2 and Team2 loses 1000.
    EXPECT_EQ(store.figures().realisedCents, 1000 - 1000);
    store.profitOverTime(QString(), &cumulative, &byMonth);
    // A month whose profit is 0 still has its entry, since trades were settled in it.
    EXPECT_EQ(byMonth, (QList<QPair<QString, qint64>>{{QStringLiteral("2026-01"), 0}}));
}

// The figures are kept as trades change, not counted when read: after each
// kind of change they must equal a count over the legs and trades.
TEST_F(TradeDatabase, KeptFiguresEqualACountAfterEveryChange)
{
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    // An earlier time than the other trade's, so that the order of the list is known when the ids
    // are taken from it below.
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("Two"), QStringLiteral("10:00:00"))), nullptr, nullptr));
    ASSERT_TRUE(store.save(record(threeWayBlock(QStringLiteral("Three"))), nullptr, nullptr));
    const auto trades = store.trades({}, 10);
    // The list runs from newest to oldest, so the trade saved at 21:06 comes before the one at
    // 10:00.
    const qint64 three = trades[0].id, two = trades[1].id;
    // Works the figures out afresh from the rows, over a second connection to the same file. It
    // therefore sees only what the store has committed, and none of the store's own code can hide
    // a mistake in the kept sums.
    const auto counted = [&] {
        QStringList lines;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
            db.setDatabaseName(path());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // Only money bets count as staked, so the free bet is left out, and void legs drop out
            // of both stake columns. Profit is summed for any settled leg. Open money is the plain
            // stake here, which is enough because neither trade has a lay; a lay would be open
            // with its liability.
            EXPECT_TRUE(q.exec(QStringLiteral(
                "SELECT bookmaker,"
                " sum(CASE WHEN kind = 'money' AND coalesce(result, '') <> 'void' THEN stake_cents ELSE 0 END),"
                " sum(CASE WHEN kind = 'money' AND result IS NOT NULL AND result <> 'void' THEN stake_cents ELSE 0 END),"
                " sum(CASE WHEN result IS NOT NULL THEN coalesce(profit_cents, 0) ELSE 0 END),"
                " sum(CASE WHEN result IS NULL AND kind = 'money' THEN stake_cents ELSE 0 END)"
                " FROM legs GROUP BY bookmaker ORDER BY bookmaker")));
            while (q.next())
                lines << QStringLiteral("%1 %2 %3 %4 %5").arg(q.value(0).toString()).arg(q.value(1).toLongLong())
                    .arg(q.value(2).toLongLong()).arg(q.value(3).toLongLong()).arg(q.value(4).toLongLong());
            // Trades still open are left out, so undoing the only settled trade of a day takes
            // that day's line away.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT substr(saved_at, 1, 10), sum(coalesce(profit_cents, 0)) FROM trades"
                                              " WHERE status <> 'open' GROUP BY 1 ORDER BY 1")));
            while (q.next())
                lines << QStringLiteral("%1 %2").arg(q.value(0).toString()).arg(q.value(1).toLongLong());
            // Charts by bookmaker use the legs' profits in the base currency, while the columns by
            // bookmaker above use each leg's own.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT l.bookmaker, substr(t.saved_at, 1, 10), sum(coalesce(l.base_profit_cents, 0))"
                                              " FROM legs l JOIN trades t ON t.id = l.trade_id WHERE l.result IS NOT NULL"
                                              " GROUP BY 1, 2 ORDER BY 1, 2")));
            while (q.next())
                lines << QStringLiteral("at %1 %2 %3").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toLongLong());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        return lines.join(QLatin1Char('\n'));
    };
    // Writes the store's kept figures in the same text form as the count, line by line and in the
    // same order, so that one comparison of strings covers them all. A change to the format of one
    // lambda needs the same change in the other.
    const auto kept = [&] {
        const storage::Figures f = store.figures();
        QStringList lines;
        auto books = f.bookmakers;
        // The store may list bookmakers in an order of its own, so they are sorted by name to
        // match the ORDER BY of the count.
        std::sort(books.begin(), books.end(), [](const auto& a, const auto& b) { return a.bookmaker < b.bookmaker; });
        for (const storage::BookmakerFigures& b : books)
            lines << QStringLiteral("%1 %2 %3 %4 %5").arg(b.bookmaker).arg(b.stakedCents).arg(b.settledStakedCents)
                .arg(b.realisedCents).arg(b.openCents);
        for (const auto& [day, running] : f.cumulative)
            lines << QStringLiteral("%1 %2").arg(day).arg(running); // one day: running equals the day's profit
        for (const storage::BookmakerFigures& b : books) {
            QList<QPair<QString, qint64>> cumulative, byMonth;
            // Also asked for the empty name, which stands for the legs with no bookmaker; the
            // count groups these under an empty name too.
            store.profitOverTime(b.bookmaker, &cumulative, &byMonth);
            for (const auto& [day, running] : cumulative)
                lines << QStringLiteral("at %1 %2 %3").arg(b.bookmaker, day).arg(running);
        }
        return lines.join(QLatin1Char('\n'));
    };
    QString error;
    // The steps build on each other, each starting from what the one before left, so their order
    // matters. They include changes to legs already settled, where an old amount has to be taken
    // out of the sums before the new one goes in.
    const struct {
        const char* name;
        std::function<bool()> change;
    } steps[] = {
        {"saved", [] { return true; }},
        {"bookmaker set", [&] { return store.setBookmaker(store.legs(two)[0].id, QStringLiteral("Bet365"), &error); }},
        {"settled", [&] { return store.settleWinner(three, 1, &error); }},
        {"one leg void", [&] { return store.setLegResult(store.legs(two)[1].id, LegResult::Void, &error); }},
        {"bookmaker moved", [&] { return store.setBookmaker(store.legs(two)[0].id, QStringLiteral("Pinnacle"), &error); }},
        {"trade void", [&] { return store.voidTrade(two, &error); }},
        {"undone", [&] { return store.undoSettlement(three, &error); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A step that fails would leave both sides unchanged and still equal, so its success is
        // asserted before the comparison.
        ASSERT_TRUE(step.change()) << error.toStdString();
        EXPECT_EQ(kept().toStdString(), counted().toStdString());
    }
}

// A database written by a later version may hold things this one cannot keep, so opening it must
// fail and leave no trace on disk.
TEST_F(TradeDatabase, NewerSchemaIsLeftAlone)
{
    // The application id is the store's own, so the refusal can rest only on the version number,
    // 99.
    runSql({QStringLiteral("CREATE TABLE later (x)"), QStringLiteral("PRAGMA application_id=%1").arg(TradeStore::kApplicationId),
        QStringLiteral("PRAGMA user_version=99")});
    const QByteArray before = read(path());
    TradeStore store(path());
    QString notice, error;
    EXPECT_FALSE(store.open(&notice, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer Brelkin"))) << error.toStdString();
    // Reading the whole file before and after catches any write, even to its header.
    EXPECT_EQ(read(path()), before);
    // One file left means that nothing was renamed aside and that no journal or other side file
    // remained.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A file at the database's path that SQLite finds no database, or damaged,
// is renamed aside, byte for byte, and a new database started in its
// place. Another program's database is left to it (trade_store_open_test).
TEST_F(TradeDatabase, DamagedFileIsSetAside)
{
    // The length of 16 is passed so that the zero byte ending SQLite's header string is included.
    // With the 4080 bytes after it the file is one page of 4096 bytes that starts like a database
    // and holds nonsense from there on.
    QByteArray damaged = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f');
    // The text file fails at the first bytes; the other passes that test and fails only when the
    // rest of the header is read. Both have to end the same way.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"text", [&] { write(path(), "TradeLog, not a database\n"); }},
        {"damaged header", [&] { write(path(), damaged); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the round before left, its set-aside copy and new database, so that the
        // search for one set-aside file counts this round's alone.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        c.make();
        const QByteArray before = read(path());
        TradeStore store(path());
        QString notice, error;
        ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
        // Here a notice is due, as the user's file has been moved, although opening as a whole
        // succeeds.
        EXPECT_TRUE(notice.contains(QStringLiteral("renamed to"))) << notice.toStdString();
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("trades.sqlite.set-aside-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        // The old file is kept byte for byte, so whatever can still be saved from it is not lost.
        EXPECT_EQ(read(dir.filePath(aside[0])), before);
        bool added = false;
        // Saving shows that the new database is complete and can be written to, not merely opened.
        EXPECT_TRUE(store.save(record(twoWayBlock(QStringLiteral("T"))), &added, &error)) << error.toStdString();
        EXPECT_TRUE(added);
    }
}

// Damage beyond the pages read at opening shows only when a query reaches
// it: each read then says so, and the export writes no half file.
TEST_F(TradeDatabase, DamageFoundAfterOpeningIsReported)
{
    {
        // The store lives in a block of its own so that it is gone before the file is read and
        // changed as raw bytes below.
        TradeStore store(path());
        ASSERT_TRUE(store.open(nullptr, nullptr));
        QList<storage::TradeRecord> trades;
        // The 200 extra characters in each title make 400 trades fill enough pages for the damage
        // to lie far from those read at opening.
        for (int i = 0; i < 400; ++i)
            trades << record(twoWayBlock(QStringLiteral("Trade %1 ").arg(i) + QString(200, QLatin1Char('x'))));
        ASSERT_TRUE(store.saveAll(trades, nullptr, nullptr));
    }
    QByteArray bytes = read(path());
    // Makes sure that the file is more than 64 pages of 4096 bytes, or the second half could reach
    // pages that opening reads, and the open below would fail instead of the query.
    ASSERT_GT(bytes.size(), 64 * 4096);
    // The file's second half: trades and legs, far from the schema.
    for (qsizetype at = bytes.size() / 2; at < bytes.size() - 4096; at += 4096 * 3)
        bytes.replace(at, 4096, QByteArray(4096, '\xff'));
    write(path(), bytes);

    TradeStore store(path());
    QString notice, error;
    // Opening succeeds although pages are damaged, since it does not read the whole file.
    ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    // The list itself is not looked at: trades() returns rows and not a status, so a reading that
    // broke off shows only in lastError().
    store.trades({}, 1000);
    EXPECT_FALSE(store.lastError().isEmpty());
    const QString csv = dir.filePath(QStringLiteral("trades.csv"));
    // The export reports the failure and leaves no file at all, since a shortened one could pass
    // for the full history.
    EXPECT_FALSE(store.exportCsv(csv, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
    // The file stays as it is: it may hold trades the log does not.
    EXPECT_EQ(read(path()), bytes);
}

// Two copies saving at once: each waits for the other, and every trade of
// both is kept.
TEST_F(TradeDatabase, TwoProcessesSavingAtOnceKeepEveryTrade)
{
    {
        // The tables are made before the fork, so the two processes compete over saves and not
        // over creating the database. The store is closed again first, because an SQLite
        // connection must not be carried across a fork.
        TradeStore store(path());
        ASSERT_TRUE(store.open(nullptr, nullptr));
    }
    constexpr int kEach = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Each child opens a connection of its own. It ends through _exit, which skips the
            // fixture's destructor; a normal return would delete the directory that the parent and
            // the other child still use.
            TradeStore store(path());
            bool ok = store.open(nullptr, nullptr);
            // The copy's number and the counter are both in the title, so no two blocks are equal
            // and none is dropped as already saved. The loop stops at the first save that fails,
            // and the exit code then tells the parent.
            for (int i = 0; ok && i < kEach; ++i)
                ok = store.save(record(twoWayBlock(QStringLiteral("copy %1 trade %2").arg(c).arg(i))), nullptr, nullptr);
            ::_exit(ok ? 0 : 1);
        }
    }
    // Both children were started before either is waited for, so they really run side by side.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit code has a meaning only when the child ended by itself; one ended by a signal
        // counts as a failure.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    // 2 × 150 = 300 trades: a save lost to a lock or overwritten by the other process would leave
    // fewer.
    EXPECT_EQ(tradeCount(store), 2 * kEach);
}

// A copy killed at any moment of its saves: every trade in the database
// is whole (all its legs), and the file is sound.
TEST_F(TradeDatabase, KillDuringSavesLeavesWholeTradesOnly)
{
    {
        TradeStore store(path());
        ASSERT_TRUE(store.open(nullptr, nullptr));
    }
    // The rounds go on with the same database, so each starts from a file whose last writer was
    // killed.
    for (int round = 0; round < 6; ++round) {
        // The child tells when its first trade is in, so that a slow
        // machine still kills it in the middle of its saves.
        int started[2];
        // The pipe has to exist before the fork for both processes to hold its ends.
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            TradeStore store(path());
            store.open(nullptr, nullptr);
            // No end condition: the child saves until it is killed, so the signal can land at any
            // point of a save.
            for (int i = 0;; ++i) {
                store.save(record(threeWayBlock(QStringLiteral("round %1 trade %2").arg(round).arg(i))), nullptr, nullptr);
                // One byte after the first save is the whole message. Sending it earlier could let
                // the kill come while the child is still opening the database.
                if (i == 0) {
                    const char one = 1;
                    [[maybe_unused]] const ssize_t told = ::write(started[1], &one, 1);
                    ::close(started[1]);
                }
            }
        }
        ::close(started[1]);
        // The parent has just closed its own writing end, so the read below also returns if the
        // child dies before it writes; otherwise it would wait for ever.
        char one = 0;
        [[maybe_unused]] const ssize_t heard = ::read(started[0], &one, 1);
        ::close(started[0]);
        ::usleep(static_cast<useconds_t>(30000 + 17000 * round));
        ::kill(child, SIGKILL);
        // The wait before the kill grows from 30 ms in the first round to 30 + 5 × 17 = 115 ms in
        // the last, which spreads the kills over different points. Waiting for the child then
        // makes sure that it is gone, with its locks, before the next round opens the file.
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    TradeStore store(path());
    QString notice, error;
    ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    // Leftovers of a broken save are cleared up by SQLite when the file is next opened. They must
    // not be taken for damage, which would set the file aside and raise a notice.
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
    const auto trades = store.trades({}, 1000000);
    EXPECT_GT(trades.size(), 0);
    // Each trade saved here has three legs, so a smaller count would mean that a trade was
    // committed apart from its legs.
    for (const storage::StoredTrade& t : trades)
        ASSERT_EQ(t.legCount, 3) << t.title.toStdString();
    runSql({QStringLiteral("PRAGMA integrity_check")});
}

// A log with both windows' blocks, a comment, hostile text and pieces
// that are no blocks: the blocks are read, the rest named by line, and a
// second import adds nothing.
TEST_F(TradeDatabase, ImportsALogWithHostileText)
{
    // The title would end a string and drop the table if it were pasted into SQL, the note has
    // quotes, commas and a tab, and the description and currency need more than ASCII.
    const QByteArray hostile = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:07:00"),
        QStringLiteral("'); DROP TABLE trades; --\r\n\"quoted\", commas, and\ttabs\r\n") + legLine(QStringLiteral("Ünïcødé ⚽"),
            QStringLiteral("1.9"), QStringLiteral("€20")) + QStringLiteral("\r\n"));
    // A block without any leg still counts as a trade read, as the total of four below shows.
    const QByteArray comment = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:08:00"),
        QStringLiteral("Note\r\nwaited\r\n"));
    // Written out by hand as bytes, since tradeLogBlock takes strings and a string could not carry
    // these: 0xff and 0xfe never occur in UTF-8.
    const QByteArray notUtf8 = QByteArray("\r\n13 Dec 2026 - 21:09:00 - bad \xff\xfe\r\n") + QByteArray(75, '=') + "\r\n";
    const QByteArray noHeader = QByteArray("\r\njust some text\r\n") + QByteArray(75, '=') + "\r\n";
    // A piece without a header can only stand first: after a separator
    // line it reads as the note of the block before.
    const QByteArray log = noHeader + twoWayBlock(QStringLiteral("Two")) + threeWayBlock(QStringLiteral("Three")) + hostile
        + notUtf8 + comment + QByteArray("\r\n13 Dec 2026 - 21:10:00 - cut off");
    const QString logPath = dir.filePath(QStringLiteral("TradeLog.txt"));
    write(logPath, log);

    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    QString error;
    storage::ImportReport report = store.importLog(logPath, &error);
    // Pieces that cannot be read are listed in the report and do not make the import as a whole an
    // error.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(report.read, 4);
    EXPECT_EQ(report.added, 4);
    // The three are the text without a header, the block that is not UTF-8 and the one cut off at
    // the end, in the order of the log.
    ASSERT_EQ(report.unreadable.size(), 3) << report.unreadable.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.unreadable[0].startsWith(QStringLiteral("line 1:"))) << report.unreadable[0].toStdString();
    EXPECT_TRUE(report.unreadable[1].startsWith(QStringLiteral("line 22:"))) << report.unreadable[1].toStdString();
    EXPECT_TRUE(report.unreadable[1].contains(QStringLiteral("UTF-8")));

    // Finding the title shows that it was stored as text and that the table is still there. The
    // filter is in small letters and the title in capitals, so case is ignored.
    const auto found = store.trades({QStringLiteral("drop table"), {}, {}, {}}, 10);
    ASSERT_EQ(found.size(), 1);
    const auto legs = store.legs(found[0].id);
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs[0].leg.description, QStringLiteral("Ünïcødé ⚽"));
    EXPECT_EQ(legs[0].leg.currency, QStringLiteral("€"));

    // Importing the same log again is harmless because blocks already held are skipped. The pieces
    // that cannot be read are neither added nor skipped.
    report = store.importLog(logPath, &error);
    EXPECT_EQ(report.added, 0);
    EXPECT_EQ(report.skipped, 4);
    EXPECT_EQ(tradeCount(store), 4);
}

// Takes one trade through settled, void and open again, and checks the status, the profit and the
// figures on the way.
TEST_F(TradeDatabase, SettlingVoidingAndUndoing)
{
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    ASSERT_TRUE(store.save(record(threeWayBlock(QStringLiteral("Three"))), nullptr, nullptr));
    const qint64 id = store.trades({}, 1)[0].id;
    QString error;
    // Draw won: the fixed home stake and its $34.47 at 5 % lose or win;
    // the free bet on away loses nothing.
    ASSERT_TRUE(store.settleWinner(id, 2, &error)) << error.toStdString();
    auto trade = store.trades({}, 1)[0];
    EXPECT_EQ(trade.status, QStringLiteral("settled"));
    // The home leg loses its 46.00 and the draw's win comes to 8514 cents after commission, 3914
    // in all. The last term stands for the free bet, whose lost stake costs nothing.
    EXPECT_EQ(trade.profitCents, -4600 + 8514 + 0); // 34.47 × 2.6 × 0.95 = 85.1409
    storage::TradeFilter settled;
    settled.status = QStringLiteral("settled");
    EXPECT_EQ(store.trades(settled, 10).size(), 1);

    // A settled trade can be made void directly; its earlier profit is replaced by 0.
    ASSERT_TRUE(store.voidTrade(id, &error));
    trade = store.trades({}, 1)[0];
    EXPECT_EQ(trade.status, QStringLiteral("void"));
    EXPECT_EQ(trade.profitCents, 0);

    ASSERT_TRUE(store.undoSettlement(id, &error));
    trade = store.trades({}, 1)[0];
    EXPECT_EQ(trade.status, QStringLiteral("open"));
    // An open trade has no profit at all, which is not the same as the 0 of a void one, so undoing
    // has to empty the field.
    EXPECT_FALSE(trade.profitCents.has_value());
    const storage::Figures f = store.figures();
    // Both money stakes are at risk again. The free bet's 50 is missing because losing it costs
    // nothing.
    EXPECT_EQ(f.openExposureCents, 4600 + 3447);
    EXPECT_EQ(f.realisedCents, 0);
}

// A line trade as the multi-way window logs it: the "on" texts are the
// outcomes, a lay row is a lay, and the final score settles every leg;
// a leg on no line leaves the trade as it was.
TEST_F(TradeDatabase, LineTradeSettlesByTheScore)
{
    // The descriptions are names of books and the bets stand in the "On:" notes, so settling by
    // the description would find no line in any row.
    const QByteArray block = storage::tradeLogBlock(QStringLiteral("2 May 2026"), QStringLiteral("15:30:00"),
        QStringLiteral("Lines\r\n")
            + legLine(QStringLiteral("Bet365"), QStringLiteral("2.10"), QStringLiteral("100"), QStringLiteral("- On: home -0.25"))
            + QStringLiteral("\r\n")
            + legLine(QStringLiteral("Pinnacle"), QStringLiteral("1.95"), QStringLiteral("$110.00"),
                QStringLiteral("- On: away +0.25 - Commsn: 2%"))
            + QStringLiteral("\r\n")
            + legLine(QStringLiteral("Exchange"), QStringLiteral("2.0"), QStringLiteral("50"),
                QStringLiteral("- On: over 2.5 - Commsn: 2% - Lay, liability $50.00"))
            + QStringLiteral("\r\nTotal: $260.00 - Guaranteed: $-50.00 - -19.23%\r\n"));
    const storage::TradeRecord parsed = record(block);
    ASSERT_EQ(parsed.legs.size(), 3);
    // An "On:" note takes the place of the description as the leg's outcome, and it ends where the
    // next note begins: the commission after "away +0.25" is not part of it.
    EXPECT_EQ(parsed.legs[0].outcome, QStringLiteral("home -0.25"));
    EXPECT_EQ(parsed.legs[1].outcome, QStringLiteral("away +0.25"));
    EXPECT_EQ(parsed.legs[1].commission, QStringLiteral("2"));
    EXPECT_EQ(parsed.legs[2].outcome, QStringLiteral("over 2.5"));
    EXPECT_EQ(parsed.legs[2].side, QStringLiteral("lay"));
    EXPECT_EQ(parsed.legs[0].side, QStringLiteral("back"));

    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    ASSERT_TRUE(store.save(parsed, nullptr, nullptr));
    // A second trade whose legs are only team names, to show what happens when a score cannot
    // settle a leg.
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("Named"))), nullptr, nullptr));
    const auto trades = store.trades({}, 10);
    // Its date is later than that of the line trade, so it comes first in the list.
    const qint64 lines = trades[1].id, named = trades[0].id;
    QString error;
    // 1-1: home -0.25 loses half, away +0.25 wins half (110 × 0.95 × 0.98
    // / 2 = 51.2050), the lay of over 2.5 wins 50 × 0.98.
    ASSERT_TRUE(store.settleByScore(lines, 1, 1, &error)) << error.toStdString();
    QStringList results;
    // A missing profit is shown as -1 cent, which matches none of the expected amounts and so
    // makes the comparison fail.
    for (const storage::StoredLeg& l : store.legs(lines))
        results << storage::resultName(l.result) + QLatin1Char(' ') + storage::centsText(l.profitCents.value_or(-1));
    // The middle leg is 51.2050 before rounding, and the half cent goes up to 51.21.
    EXPECT_EQ(results.join(QLatin1Char(',')), QStringLiteral("half lost -50.00,half won 51.21,won 49.00"));
    // The trade's profit adds the legs' rounded cents and is not rounded again from the exact
    // sums: -5000 + 5121 + 4900 = 5021.
    EXPECT_EQ(store.trades({}, 10)[1].profitCents, -5000 + 5121 + 4900);
    EXPECT_EQ(store.trades({}, 10)[1].status, QStringLiteral("settled"));

    ASSERT_TRUE(store.undoSettlement(lines, &error));
    // The lay is open with its liability, 50 × (2.0 - 1) = 50.00, which here equals its stake. The
    // last two terms are the other trade, still open.
    EXPECT_EQ(store.figures().openExposureCents, 10000 + 11000 + 5000 + 4940 + 5060);
    // 2-1: home -0.25 wins whole, away +0.25 loses, over 2.5 wins so the
    // lay pays its liability.
    ASSERT_TRUE(store.settleByScore(lines, 2, 1, &error)) << error.toStdString();
    // 100 at 2.10 wins 110.00, which the lost 110.00 on the away side takes back, so the lay's
    // liability of 50.00 is the whole result.
    EXPECT_EQ(store.trades({}, 10)[1].profitCents, 11000 - 11000 - 5000);

    // One leg that is on no line makes the call fail before anything is written: the trade stays
    // open and, as the loop below checks, none of its legs gets a result.
    EXPECT_FALSE(store.settleByScore(named, 1, 0, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Leg 1"))) << error.toStdString();
    EXPECT_EQ(store.trades({}, 10)[0].status, QStringLiteral("open"));
    for (const storage::StoredLeg& l : store.legs(named))
        EXPECT_EQ(l.result, LegResult::Open);
}

// In the multi-way window a back and a lay on one outcome are bets on the
// same result: when it wins the back wins and the lay loses.
TEST_F(TradeDatabase, WinnerSettlesEveryRowOnItsOutcome)
{
    // The second row's description differs from the first's, and only its "On:" note, in small
    // letters, ties it to the same outcome.
    const QByteArray block = storage::tradeLogBlock(QStringLiteral("2 May 2026"), QStringLiteral("15:30:00"),
        QStringLiteral("Matched\r\n")
            + legLine(QStringLiteral("Arsenal"), QStringLiteral("3.0"), QStringLiteral("10"), QStringLiteral("- Fixed"))
            + QStringLiteral("\r\n")
            + legLine(QStringLiteral("Arsenal (exchange)"), QStringLiteral("3.1"), QStringLiteral("$9.74"),
                QStringLiteral("- On: arsenal - Commsn: 2% - Lay, liability $20.45"))
            + QStringLiteral("\r\nTotal: $30.45 - Guaranteed: $-0.45 - -1.49%\r\n"));
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    ASSERT_TRUE(store.save(record(block), nullptr, nullptr));
    const qint64 id = store.trades({}, 1)[0].id;
    // Two rows, and no arbitrage percentage to say which window wrote them.
    EXPECT_EQ(store.trades({}, 1)[0].window, QStringLiteral("multi-way"));
    QString error;
    // Arsenal won: 10 × 2 = 20.00 won, the lay's liability 9.74 × 2.1 =
    // 20.454 lost.
    ASSERT_TRUE(store.settleWinner(id, 1, &error)) << error.toStdString();
    // The result is a loss of 45 cents, the guaranteed figure in the block's last line.
    EXPECT_EQ(store.trades({}, 1)[0].profitCents, 2000 - 2045);
    // Anything else: the back loses 10, the lay wins 9.74 × 0.98 = 9.5452.
    ASSERT_TRUE(store.undoSettlement(id, &error));
    // The other way is settled leg by leg, because no row stands for the outcome that won and so
    // settleWinner has none to name.
    ASSERT_TRUE(store.setLegResult(store.legs(id)[0].id, LegResult::Lost, &error));
    ASSERT_TRUE(store.setLegResult(store.legs(id)[1].id, LegResult::Won, &error));
    // 9.5452 is rounded to 9.55 for the lay, which again leaves -45 cents.
    EXPECT_EQ(store.trades({}, 1)[0].profitCents, -1000 + 955);
}

// Rows in a currency of their own write its sign (or code) before their
// amounts and a rate note: each leg keeps its currency and rate.
TEST(TradeBlocks, ReadsEachLegsCurrencyAndRate)
{
    // One row's stake and notes, and the currency, rate and cents expected from them.
    struct Case {
        const char* stake;
        const char* notes;
        // A code in the note wins over the sign before the amount: "€50.00" with "Currency: EUR"
        // gives EUR. Without the note the sign itself is kept, and a bare amount gives empty text.
        const char* currency;
        // Held in a shortest form like the exact price, so 1.2700 becomes 1.27, and empty when the
        // row has no currency note.
        const char* rate;
        // In the leg's own currency: €50.00 stays 5000 whatever its rate, and "£7.5" with a single
        // decimal is 750.
        qint64 cents;
    } const cases[] = {
        {"€50.00", "- Currency: EUR at 1.08", "EUR", "1.08", 5000},
        {"CHF 50.00", "- On: home -0.25 - Currency: CHF at 1.13 - Commsn: 2%", "CHF", "1.13", 5000},
        {"£7.5", "- Commsn: 5% - Currency: GBP at 1.2700 - Lay, liability £15.00", "GBP", "1.27", 750},
        {"$49.40", "", "$", "", 4940},
        {"46", "- Fixed", "", "", 4600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        const storage::TradeRecord trade = record(storage::tradeLogBlock(QStringLiteral("13 Dec 2026"),
            QStringLiteral("21:05:31"),
            QStringLiteral("T\r\n") + legLine(QStringLiteral("A"), QStringLiteral("2.5"), QString::fromUtf8(c.stake),
                QString::fromLatin1(c.notes)) + QStringLiteral("\r\n")));
        ASSERT_EQ(trade.legs.size(), 1);
        EXPECT_EQ(trade.legs[0].currency.toStdString(), c.currency);
        EXPECT_EQ(trade.legs[0].rate.toStdString(), c.rate);
        EXPECT_EQ(trade.legs[0].stakeCents, c.cents);
    }
    const storage::TradeRecord onAndCurrency = record(storage::tradeLogBlock(QStringLiteral("13 Dec 2026"),
        QStringLiteral("21:05:31"), QStringLiteral("T\r\n") + legLine(QStringLiteral("A"), QStringLiteral("2.5"),
            QStringLiteral("CHF 50.00"), QStringLiteral("- On: over 2.5 - Currency: CHF at 1.13")) + QStringLiteral("\r\n")));
    // The outcome must stop before the currency note, or the line "over 2.5" could not be read
    // when the trade is settled by a score.
    EXPECT_EQ(onAndCurrency.legs[0].outcome, QStringLiteral("over 2.5"));
    // The notes that may follow a row's line, as the multi-way window writes them.
    const storage::TradeRecord allNotes = record(storage::tradeLogBlock(QStringLiteral("13 Dec 2026"),
        QStringLiteral("21:05:31"), QStringLiteral("T\r\n") + legLine(QStringLiteral("A"), QStringLiteral("3.60"),
            QStringLiteral("€25.73"), QStringLiteral("- On: home -0.25 - Step: 5 - Max: 450 - Paid to the nearest cent"))
            + QStringLiteral("\r\n") + legLine(QStringLiteral("B"), QStringLiteral("3.60"),
            QStringLiteral("€25.73"), QStringLiteral("- On: X2 - Currency: EUR at 1.08 - Step: 5")) + QStringLiteral("\r\n")));
    // Notes the record has no use for here, such as a step or a maximum, still have to end the
    // outcome before them.
    EXPECT_EQ(allNotes.legs[0].outcome, QStringLiteral("home -0.25"));
    EXPECT_EQ(allNotes.legs[1].outcome, QStringLiteral("X2"));
    EXPECT_EQ(allNotes.legs[1].currency, QStringLiteral("EUR"));
}

// The row's account ends its line: its name is read whole, whatever it
// holds, and none of it is taken for another note.
TEST(TradeBlocks, EachLegsAccountEndsItsLine)
{
    // The notes of one row and what each field must hold after reading them, the neighbouring
    // fields included, since a name read wrongly would show there too.
    struct Case {
        const char* notes;
        // Everything after "Bookmaker:" up to the end of the line, so a name may hold " - " or a
        // percent sign. Without the note it is empty.
        const char* bookmaker;
        // Rows without an "On:" note fall back to their description, which is "A" in all these
        // cases.
        const char* outcome;
        // A row whose account is called "X - Lay, liability $1.00" must stay a back bet. The same
        // words before the account make it a lay.
        const char* side;
        const char* currency;
    } const cases[] = {
        {"- Bookmaker: Exchange 2%", "Exchange 2%", "A", "back", "$"},
        {"- On: home -0.25 - Currency: EUR at 1.08 - Bookmaker: Bet - 365", "Bet - 365", "home -0.25", "back", "EUR"},
        {"- Lay, liability $15.00 - Bookmaker: Betfair", "Betfair", "A", "lay", "$"},
        {"- Bookmaker: X - Lay, liability $1.00", "X - Lay, liability $1.00", "A", "back", "$"},
        {"- On: Arsenal", "", "Arsenal", "back", "$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        const storage::TradeRecord trade = record(storage::tradeLogBlock(QStringLiteral("13 Dec 2026"),
            QStringLiteral("21:05:31"),
            QStringLiteral("T\r\n") + legLine(QStringLiteral("A"), QStringLiteral("2.5"), QStringLiteral("$7.50"),
                QString::fromUtf8(c.notes)) + QStringLiteral("\r\n")));
        ASSERT_EQ(trade.legs.size(), 1);
        EXPECT_EQ(trade.legs[0].bookmaker.toStdString(), c.bookmaker);
        EXPECT_EQ(trade.legs[0].outcome.toStdString(), c.outcome);
        EXPECT_EQ(trade.legs[0].side.toStdString(), c.side);
        EXPECT_EQ(trade.legs[0].currency.toStdString(), c.currency);
    }
}

// A saved leg that names an account is linked to it under the account's
// own name, ahead of the bookmaker remembered for its description; a
// name no account has is kept as written.
TEST_F(TradeDatabase, ASavedLegIsLinkedToTheAccountItNames)
{
    // Three trades with the same two descriptions are saved in turn, so that a remembered
    // bookmaker, a named account and an unknown name compete for the leg called "Home".
    TradeStore store(path());
    QString notice, error;
    ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    storage::AccountStore accounts(store);
    // Notes are put on the first leg only. The second leg names no account, so its link must stay
    // empty throughout.
    const auto block = [](const QString& title, const QString& first) {
        return storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:05:31"),
            title + QStringLiteral("\r\n") + legLine(QStringLiteral("Home"), QStringLiteral("2.10"), QStringLiteral("$49.40"), first)
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Away"), QStringLiteral("2.05"), QStringLiteral("$50.60"))
                + QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n"));
    };
    ASSERT_TRUE(store.save(record(block(QStringLiteral("First"), QString())), nullptr, &error)) << error.toStdString();
    const qint64 remembered = store.legs(store.trades({}, 1)[0].id)[0].id;
    // From here on this name is remembered for the description "Home", and the two saves below
    // have to override it.
    ASSERT_TRUE(store.setBookmaker(remembered, QStringLiteral("Pinnacle"), &error)) << error.toStdString();
    // Written in small letters, while the account has a capital: the match ignores case, and the
    // leg takes the account's own spelling.
    ASSERT_TRUE(store.save(record(block(QStringLiteral("Second"), QStringLiteral("- Bookmaker: exchange 2%"))), nullptr, &error))
        << error.toStdString();
    ASSERT_TRUE(store.save(record(block(QStringLiteral("Third"), QStringLiteral("- Bookmaker: Nobody Bet"))), nullptr, &error))
        << error.toStdString();
    // The three trades share one time, and the latest saved is expected first, so index 0 is the
    // third trade and index 2 the first.
    const auto trades = store.trades({}, 3);
    ASSERT_EQ(trades.size(), 3);
    // An unknown name is not replaced by the remembered bookmaker either: what the row says comes
    // first.
    EXPECT_EQ(store.legs(trades[0].id)[0].bookmaker, QStringLiteral("Nobody Bet"));
    EXPECT_EQ(store.legs(trades[1].id)[0].bookmaker, QStringLiteral("Exchange 2%"));
    EXPECT_EQ(store.legs(trades[2].id)[0].bookmaker, QStringLiteral("Pinnacle"));
    // The link itself: each leg's account id.
    storage::Account exchange;
    // The test adds no account of its own, so the one named in the log has to be there already.
    for (const storage::Account& a : accounts.accounts(&error))
        if (a.name == QStringLiteral("Exchange 2%"))
            exchange = a;
    // An id of 0 means that the loop found no match, and would also pass for "no account" in the
    // list of links below.
    ASSERT_NE(exchange.id, 0);
    QStringList links;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("links"));
        db.setDatabaseName(path());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Read with raw SQL to see the stored link itself and not only the name shown for it. A
        // leg without an account gives 0, and ordering by id puts the legs in the order they were
        // saved.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT coalesce(account_id, 0) FROM legs ORDER BY id")));
        while (q.next())
            links << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("links"));
    const QString linked = QString::number(exchange.id);
    // Two legs for each trade, so the third value is the first leg of the second trade, the only
    // one that names an account. The bookmaker set by hand gives its leg no link.
    EXPECT_EQ(links, (QStringList{QStringLiteral("0"), QStringLiteral("0"), linked, QStringLiteral("0"),
                         QStringLiteral("0"), QStringLiteral("0")}));
}

// Checks that the odds quoted in the note, and not the rounded label, become the price used for
// settling.
TEST(TradeBlocks, APriceTypedInAnotherFormIsKeptExactly)
{
    // The row's label is four decimals; the note holds what was quoted.
    struct Case {
        const char* label;
        const char* notes;
        // The odds as quoted, with their form, for showing; the label comes back when the note
        // makes no sense.
        const char* typed;
        // Decimal odds as an exact number. -110 is 1 + 100/110 = 21/11, 32/18 is 1 + 32/18 = 25/9,
        // and 52.4 percent is 100/52.4 = 250/131. A price that a decimal holds exactly stays one,
        // like 1.95.
        const char* exact;
        const char* outcome;
        qint64 wonCents; // $100 at the price, won
    } const cases[] = {
        {"1.9091", "- Price: -110", "-110", "21/11", "A", 9091},
        {"2.7778", "- Price: 32/18 - On: home", "32/18", "25/9", "home", 17778},
        {"1.95", "- Price: 0.95 Hong Kong", "0.95 Hong Kong", "1.95", "A", 9500},
        {"1.9084", "- Price: 52.4% Probability - Commsn: 2%", "52.4% Probability", "250/131", "A", 8902},
        {"1.9091", "- Price: nonsense", "1.9091", "1.9091", "A", 9091},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        const storage::TradeRecord trade = record(storage::tradeLogBlock(QStringLiteral("13 Dec 2026"),
            QStringLiteral("21:05:31"),
            QStringLiteral("T\r\n") + legLine(QStringLiteral("A"), QString::fromLatin1(c.label), QStringLiteral("$100.00"),
                QString::fromLatin1(c.notes)) + QStringLiteral("\r\n")));
        ASSERT_EQ(trade.legs.size(), 1);
        const storage::LegRecord& leg = trade.legs[0];
        EXPECT_EQ(leg.priceText.toStdString(), c.typed);
        EXPECT_EQ(leg.priceExact.toStdString(), c.exact);
        EXPECT_EQ(leg.outcome.toStdString(), c.outcome);
        // At four decimals the label gives the same cents for $100, so this check confirms the
        // sums; it is the exact price compared above that shows the label was not used. With
        // commission, 100 × 119/131 × 0.98 = 89.02.
        EXPECT_EQ(storage::legProfitCents(leg, storage::LegResult::Won), c.wonCents);
    }
}

// Amounts turned into the base currency exactly, then to the cent.
TEST(Settlement, BaseCurrencyCents)
{
    // An amount, its rate and the base amount expected. A half cent goes away from zero for losses
    // as for wins, so a profit and a loss of the same size stay the same size.
    const struct {
        qint64 cents;
        // Empty text means that the amount is in the base currency already, and it comes back
        // unchanged.
        const char* rate;
        // Empty when the rate cannot be used: one with a decimal comma, or zero. The caller then
        // learns that there is no amount and does not get 0.
        std::optional<qint64> base;
    } cases[] = {
        {5000, "1.08", 5400},
        {4999, "1.08", 5399},   // 53.9892
        {-4999, "1.08", -5399},
        {1, "0.5", 1},          // half a cent, away from zero
        {-1, "0.5", -1},
        {333, "1.234567", 411}, // 411.110811
        {12345, "", 12345},
        {100, "1,08", std::nullopt},
        {100, "0", std::nullopt},
    };
    // The rate goes in as text, so 1.08 is used as written and not as the nearest binary fraction.
    for (const auto& c : cases)
        EXPECT_EQ(storage::baseCents(c.cents, QString::fromLatin1(c.rate)), c.base) << c.cents << " at " << c.rate;
}

// Legs in three currencies: each leg's money in its own, the trade's and
// the figures' in the base, in the database and in the CSV.
TEST_F(TradeDatabase, LegsInTheirCurrenciesAndTotalsInTheBase)
{
    // Two rows are on "home", a back in euros and a lay in francs, so naming the first as winner
    // has to settle all three, each in its own currency.
    const QByteArray block = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:05:31"),
        QStringLiteral("Currencies\r\n")
            + legLine(QStringLiteral("Euro book"), QStringLiteral("2.10"), QStringLiteral("€50.00"),
                QStringLiteral("- On: home - Currency: EUR at 1.08"))
            + QStringLiteral("\r\n") + legLine(QStringLiteral("Dollar book"), QStringLiteral("2.05"), QStringLiteral("$52.00"),
                QStringLiteral("- On: away"))
            + QStringLiteral("\r\n") + legLine(QStringLiteral("Swiss exchange"), QStringLiteral("3.0"), QStringLiteral("CHF 10.00"),
                QStringLiteral("- On: home - Currency: CHF at 1.13 - Lay, liability CHF 20.00"))
            + QStringLiteral("\r\nTotal: $128.60 - Guaranteed: $1.00 - 0.78%\r\n"));
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    ASSERT_TRUE(store.save(record(block), nullptr, nullptr));
    const qint64 id = store.trades({}, 1)[0].id;
    // Staked: 50 × 1.08 + 52 + 10 × 1.13; open: the back stakes and the
    // lay's liability of CHF 20 × 1.13.
    EXPECT_EQ(store.trades({}, 1)[0].stakedCents, 5400 + 5200 + 1130);
    // The lay shows how the two figures differ: its stake of CHF 10 counts as staked, but the
    // money at risk is 10 × (3.0 - 1) = CHF 20, or 22.60.
    EXPECT_EQ(store.figures().openExposureCents, 5400 + 5200 + 2260);
    QString error;
    // Home won: €55.00 won (59.40), $52 lost, the lay of home loses CHF 20
    // (22.60).
    ASSERT_TRUE(store.settleWinner(id, 1, &error)) << error.toStdString();
    const auto legs = store.legs(id);
    ASSERT_EQ(legs.size(), 3);
    // The leg keeps its profit in euros, 50 × 1.1 = 55.00; only the trade and the figures hold the
    // 59.40.
    EXPECT_EQ(legs[0].profitCents, 5500);
    EXPECT_EQ(legs[2].profitCents, -2000);
    // Each leg is turned into the base and rounded before the sum, 5940 - 5200 - 2260 = -1520.
    // Adding 5500, -5200 and -2000 would mix three currencies.
    EXPECT_EQ(store.trades({}, 1)[0].profitCents, 5940 - 5200 - 2260);
    const storage::Figures f = store.figures();
    EXPECT_EQ(f.realisedCents, 5940 - 5200 - 2260);
    // Settled stakes count the lay by its stake, 11.30, and not by the 22.60 it lost.
    EXPECT_EQ(f.settledStakedCents, 5400 + 5200 + 1130);
    EXPECT_EQ(f.openExposureCents, 0);
    const QString csv = QString::fromUtf8(store.csv());
    // After the result come the profit in euros, then the stake and the profit in the base. The
    // search text starts at the stake, so the columns before it may change without breaking this
    // check.
    EXPECT_TRUE(csv.contains(QStringLiteral(",€50.00,50.00,EUR,1.08,,won,55.00,54.00,59.40,leg,\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral(",CHF 10.00,10.00,CHF,1.13,,lost,-20.00,11.30,-22.60,leg,\r\n"))) << csv.toStdString();
    // Without a rate the base columns repeat the leg's own amounts and the rate's field stays
    // empty.
    EXPECT_TRUE(csv.contains(QStringLiteral(",$52.00,52.00,$,,,lost,-52.00,52.00,-52.00,leg,\r\n"))) << csv.toStdString();
}

// The CSV as Python's csv module reads it: one row per leg, every field
// back as it went in, quotes, commas and line breaks included.
TEST_F(TradeDatabase, CsvReadsBackThroughPythonsCsvModule)
{
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    // Quotes and commas are in both the title and the description, and the line after the leg
    // gives the note a line break, the three things that CSV has to quote.
    const QByteArray block = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:05:31"),
        QStringLiteral("He said \"go\", then, left\r\n") + legLine(QStringLiteral("A,\"B\""), QStringLiteral("2.5"), QStringLiteral("$10"))
            + QStringLiteral("\r\nsecond line\r\n"));
    ASSERT_TRUE(store.save(record(block), nullptr, nullptr));
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("Two"))), nullptr, nullptr));
    const QString csvPath = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    ASSERT_TRUE(store.exportCsv(csvPath, &error)) << error.toStdString();

    QProcess python;
    // Opening with newline='' hands the line endings to the csv module untouched, so breaks inside
    // a field come through as written, and strict makes bad quoting an error instead of a guess.
    // The rows come back as JSON, which Qt can read without a CSV reader of its own. The test
    // needs python3 on the path.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
        csvPath});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // The header, one leg of the first trade and two of the second. A line break that was not
    // quoted would add a row.
    ASSERT_EQ(rows.size(), 1 + 1 + 2);
    const QJsonArray header = rows[0].toArray();
    // Each row must have as many fields as the header, which fails at once if a comma inside a
    // field was taken for a separator.
    for (const QJsonValue& row : rows)
        EXPECT_EQ(row.toArray().size(), header.size());
    // Columns are looked up by name, so adding or moving one does not break the checks. An unknown
    // name fails the test and then gives 0, so that the lookups after it still have a valid index.
    const auto column = [&](const char* name) {
        for (int i = 0; i < header.size(); ++i)
            if (header[i].toString() == QLatin1String(name))
                return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    };
    // The trade saved first comes first in the export, although both trades have the same time.
    const QJsonArray first = rows[1].toArray();
    EXPECT_EQ(first[column("title")].toString(), QStringLiteral("He said \"go\", then, left"));
    EXPECT_EQ(first[column("description")].toString(), QStringLiteral("A,\"B\""));
    EXPECT_TRUE(first[column("note")].toString().endsWith(QStringLiteral("\nsecond line")));
    // The stake column is an amount with two decimals and no sign, not the "$10" of the log.
    EXPECT_EQ(first[column("stake")].toString(), QStringLiteral("10.00"));
    // Row 3 is the second leg of the second trade; legs are numbered from 1 within their trade.
    EXPECT_EQ(rows[3].toArray()[column("leg")].toString(), QStringLiteral("2"));
    EXPECT_EQ(rows[3].toArray()[column("commission_percent")].toString(), QStringLiteral("5"));
}

} // namespace

namespace {

// A leg's bookmaker is found by the filter and given to the next leg with
// the same description; short filters and quotes are no index syntax.
TEST_F(TradeDatabase, BookmakersAreRememberedAndFound)
{
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("First"), QStringLiteral("10:00:00"))), nullptr, nullptr));
    const qint64 first = store.trades({}, 1)[0].id;
    QString error;
    // Set on the second leg only, so the next trade can show that the name follows the description
    // and not the trade.
    ASSERT_TRUE(store.setBookmaker(store.legs(first)[1].id, QStringLiteral("Pinnacle"), &error)) << error.toStdString();
    ASSERT_TRUE(store.save(record(twoWayBlock(QStringLiteral("Second \"q\""), QStringLiteral("11:00:00"))), nullptr, nullptr));
    const qint64 second = store.trades({}, 1)[0].id;
    // The new trade names no bookmaker itself; the name comes from the earlier leg with the
    // description "Team2".
    EXPECT_EQ(store.legs(second)[1].bookmaker, QStringLiteral("Pinnacle"));
    EXPECT_EQ(store.legs(second)[0].bookmaker, QString());

    const auto titles = [&](const QString& text) {
        QStringList found;
        for (const storage::StoredTrade& t : store.trades({text, {}, {}, {}}, 10))
            found << t.title;
        return found.join(QLatin1Char(','));
    };
    // The bookmaker can be found by a part of its name, in any case, and the second trade is found
    // through the name it was given when saved. The newest comes first.
    EXPECT_EQ(titles(QStringLiteral("pinnac")), QStringLiteral("Second \"q\",First"));
    // The quotes are searched for as characters of the title; read as index syntax they would ask
    // for the word q.
    EXPECT_EQ(titles(QStringLiteral("\"q\"")), QStringLiteral("Second \"q\""));
    // Two letters are too few for an index of three-letter groups, so this has to be answered some
    // other way, and just as exactly.
    EXPECT_EQ(titles(QStringLiteral("ir")), QStringLiteral("First"));
    // Read as an operator of the full-text index this would be a syntax error; read as text it is
    // simply in neither trade.
    EXPECT_EQ(titles(QStringLiteral("OR")), QString());
    EXPECT_EQ(titles(QStringLiteral("nowhere")), QString());

    // Team2 won the first trade: 50.60 × 1.05 × 0.95 = 50.4735 at Pinnacle;
    // the second trade's leg there is still open.
    ASSERT_TRUE(store.settleWinner(first, 2, &error)) << error.toStdString();
    // The flag tells money paid in from money taken out, as the balance below shows: 10000 added
    // and 2000 subtracted.
    ASSERT_TRUE(store.addMovement(QStringLiteral("Pinnacle"), true, 10000, QString(), &error));
    ASSERT_TRUE(store.addMovement(QStringLiteral("Pinnacle"), false, 2000, QString(), &error));
    const storage::Figures f = store.figures();
    const auto pinnacle = std::find_if(f.bookmakers.begin(), f.bookmakers.end(),
        [](const storage::BookmakerFigures& b) { return b.bookmaker == QLatin1String("Pinnacle"); });
    // Checked before the iterator is dereferenced below.
    ASSERT_NE(pinnacle, f.bookmakers.end());
    EXPECT_EQ(pinnacle->realisedCents, 5047);
    EXPECT_EQ(pinnacle->openCents, 5060);
    // Money staked on open bets has already left the account, so it is taken off: 10000 - 2000 +
    // 5047 - 5060 = 7987.
    EXPECT_EQ(pinnacle->balanceCents(), 10000 - 2000 + 5047 - 5060);
    EXPECT_EQ(pinnacle->stakedCents, 2 * 5060);
    // Over all bookmakers the lost leg on Team1 counts too, which leaves 107 cents.
    EXPECT_EQ(f.realisedCents, 5047 - 4940);
    // Only the second trade is still open, with both its stakes.
    EXPECT_EQ(f.openExposureCents, 4940 + 5060);

    // The charts at Pinnacle hold its leg's result alone, on the trade's day.
    QList<QPair<QString, qint64>> cumulative, byMonth;
    store.profitOverTime(QStringLiteral("Pinnacle"), &cumulative, &byMonth);
    EXPECT_EQ(cumulative, (QList<QPair<QString, qint64>>{{QStringLiteral("2026-12-13"), 5047}}));
    EXPECT_EQ(byMonth, (QList<QPair<QString, qint64>>{{QStringLiteral("2026-12"), 5047}}));
    store.profitOverTime(QString(), &cumulative, &byMonth);
    // An empty name asks for the legs that have no bookmaker, not for all of them: the answer is
    // the lost 49.40 alone and not the trade's 1.07.
    EXPECT_EQ(cumulative, (QList<QPair<QString, qint64>>{{QStringLiteral("2026-12-13"), -4940}}));
}

// Filters over a history longer than a text filter reads in time order,
// saved out of time order, each page checked against a plain reading of
// the same trades: texts most trades hold, texts only the oldest hold, rare
// and absent ones, shorter than the trigram index takes, with status and
// dates, up to the last day there is.
TEST_F(TradeDatabase, EveryFilterPageIsTheTradesThatHoldTheText)
{
    // A plain copy of each trade, from which the expected pages are worked out with simple loops.
    // It holds the text to be searched, the time and the status, and must be kept in step with
    // what the test does to the store.
    struct Made {
        QString title, search, savedAt, status;
    };
    constexpr int kTrades = 6000;
    TradeStore store(path());
    ASSERT_TRUE(store.open(nullptr, nullptr));
    QList<storage::TradeRecord> batch;
    QList<Made> made;
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    for (int k = 0; k < kTrades; ++k) {
        // Saved in an order of its own: ids are not the order in time.
        const int n = (k * 2411) % kTrades;
        // The step 2411 has no factor in common with 6000, so n takes each value once. The first
        // 1000 in time are "Ancient", ten later ones are "Rare", at 1007, 1507 and on to 5507, and
        // the rest are "Common" for odd and "Team" for even numbers.
        const QString first = n < 1000 ? QStringLiteral("Ancient") : n % 500 == 7 ? QStringLiteral("Rare") : n % 2 ? QStringLiteral("Common") : QStringLiteral("Team");
        // Each trade is a little over an hour after the one before it in n, so no two share a time
        // and the expected order has no ties. The last falls about 250 days after the start.
        const QDateTime when = start.addSecs(n * 3607LL);
        const QString title = QStringLiteral("Trade %1").arg(n);
        auto trade = storage::parseTradeBlock(storage::tradeLogBlock(when.date().toString(Qt::ISODate),
            when.time().toString(QStringLiteral("HH:mm:ss")),
            title + QStringLiteral("\r\n") + legLine(first, QStringLiteral("2.10"), QStringLiteral("$49.40")) + QStringLiteral("\r\n")
                + legLine(QStringLiteral("Other"), QStringLiteral("2.05"), QStringLiteral("$50.60"))
                + QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n")));
        ASSERT_TRUE(trade.has_value());
        // Set by hand because the header here has its date in ISO form, unlike the other blocks,
        // and the order must not depend on how that is read.
        trade->savedAt = when;
        batch << *trade;
        // Title, description and bet texts in small letters, as this model searches them. The
        // first line of a trade here is its title alone, so there is no note to add.
        made << Made{title, (title + QStringLiteral("\n\n") + first + QStringLiteral("\nOther")).toLower(),
                    when.toString(Qt::ISODate), QStringLiteral("open")};
    }
    QString error;
    // One call for all 6000 trades, which spares the test a transaction for each.
    ASSERT_TRUE(store.saveAll(batch, nullptr, &error)) << error.toStdString();
    // Some settled, among the old and the new.
    for (const storage::StoredTrade& t : store.trades({}, kTrades))
        if (t.title.mid(6).toInt() % 9 == 0) {
            // Every ninth trade in time is settled, its number being what follows "Trade " in the
            // title. The model is updated with it, or the cases that filter by status would expect
            // nothing.
            ASSERT_TRUE(store.settleWinner(t.id, 1, &error)) << error.toStdString();
            for (Made& m : made)
                if (m.title == t.title)
                    m.status = QStringLiteral("settled");
        }
    // ISO times all have the same width, so comparing them as text puts them in the order of time,
    // here newest first as the store lists them.
    std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.savedAt > b.savedAt; });

    struct Case {
        const char* text;
        // A date that is not valid sets no limit on its side.
        QDate from, to;
        const char* status;
    };
    // Each of the words comes in a full and a two-letter form or with limits, so the same text is
    // asked for along different ways of searching. "trade 59" matches 59, 590 to 599 and 5900 to
    // 5999, which are 111 trades at both ends of the history.
    const Case cases[] = {
        {"common", {}, {}, ""},
        {"co", {}, {}, ""},
        {"ancient", {}, {}, ""},
        {"an", {}, {}, ""},
        {"rare", {}, {}, ""},
        {"trade 59", {}, {}, ""},
        {"nowhere", {}, {}, ""},
        {"zz", {}, {}, ""},
        {"", {}, {}, "settled"},
        {"common", {}, {}, "settled"},
        {"ancient", {}, QDate(2025, 1, 20), ""},
        {"team", QDate(2025, 3, 1), QDate(2025, 4, 30), ""},
        {"", {}, QDate(9999, 12, 31), ""},
        {"common", QDate(1, 1, 1), QDate(9999, 12, 31), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.status + " " + c.from.toString(Qt::ISODate).toStdString() + " "
            + c.to.toString(Qt::ISODate).toStdString());
        QStringList expected;
        // The lower limit compares a full time with a bare date, which works because the longer
        // text sorts after its own beginning. The upper limit looks at the first ten characters
        // only, so the whole last day is included.
        for (const Made& m : made)
            if (m.search.contains(QString::fromLatin1(c.text)) && (!c.from.isValid() || m.savedAt >= c.from.toString(Qt::ISODate))
                && (!c.to.isValid() || m.savedAt.left(10) <= c.to.toString(Qt::ISODate))
                && (!*c.status || m.status == QLatin1String(c.status)))
                expected << m.title;
        // The text goes in as capitals while the model compares small letters, so a search that
        // minded case would fail in each case that has a text.
        const storage::TradeFilter filter{QString::fromLatin1(c.text).toUpper(), c.from, c.to, QString::fromLatin1(c.status)};
        // The first page, the next, one far down and the last three trades. With fewer than three
        // matches the last offset is negative and is raised to 0 below.
        for (const int offset : {0, 200, 1000, static_cast<int>(expected.size()) - 3}) {
            QStringList found;
            for (const storage::StoredTrade& t : store.trades(filter, 200, std::max(offset, 0)))
                found << t.title;
            // mid gives an empty list for a start beyond the end, so a page past the last match
            // has to be empty in the store's answer as well.
            EXPECT_EQ(found, expected.mid(std::max(offset, 0), 200)) << "offset " << offset;
            // An empty page can also come from a query that failed, and cases with no match would
            // then pass; the empty error rules that out.
            EXPECT_TRUE(store.lastError().isEmpty());
        }
    }
}

} // namespace
