/*
 * Keeps the history of trades in an SQLite database beside the trade log, settles trades and sums
 * them up for figures, charts and CSV. open() checks the files, judges what the database holds,
 * renames a damaged one aside and migrates the schema; the saving methods call it when needed,
 * while the other methods expect it done. Writes run inside a WriteTransaction, which rolls back
 * on an early return; new trades go through the native statements of the Inserter, and results go
 * through settleLegs() and updateTradeStatus(). Triggers made by the migrations move the totals
 * with each change of a leg or trade, so figures() reads sums and not the history. Readers such as
 * trades() and figures() return what they could read and leave a failure in lastError_.
 */
#include "trade_store.h"

#include "account_store.h"
#include "file_io.h"
#include "program_files.h"
#include "trade_store_inserter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
// Times in this form sort as text in time order, and their first ten characters are the day; the
// date filters and the substr(saved_at, 1, 10) of the triggers both depend on that.
const QString kIsoSeconds = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// What one leg adds to its bookmaker's totals, for NEW or OLD; the
// amounts from columns stake_cents and profit_cents, or their base twins.
QString legContribution(const QString& row, const QString& sign, bool base = false)
{
    // The column names are swapped in after arg() has filled the row, so the text can be written
    // once for both sets: ".stake_cents" becomes ".base_stake_cents" when base is set.
    const QString stake = base ? QStringLiteral("base_stake_cents") : QStringLiteral("stake_cents");
    const QString profit = base ? QStringLiteral("base_profit_cents") : QStringLiteral("profit_cents");
    // The sign stands before each value, so the same upsert adds a NEW row and, with "-", takes an
    // OLD one out. A settled money back bet of 1000 cents that made 500 adds leg_count 1, staked
    // 1000, settled_staked 1000, realised 500 and open_back 0; while still open it adds 1, 1000,
    // 0, 0 and 1000. Free bets count in leg_count and realised but not in the stakes, and void
    // legs drop out of both stake columns.
    return QStringLiteral(
        "INSERT INTO book_totals (bookmaker, leg_count, staked, settled_staked, realised, open_back)"
        " VALUES (%1.bookmaker, %2 1,"
        " %2 CASE WHEN %1.kind = 'money' AND coalesce(%1.result, '') <> 'void' THEN %1.stake_cents ELSE 0 END,"
        " %2 CASE WHEN %1.kind = 'money' AND %1.result IS NOT NULL AND %1.result <> 'void' THEN %1.stake_cents ELSE 0 END,"
        " %2 CASE WHEN %1.result IS NOT NULL THEN coalesce(%1.profit_cents, 0) ELSE 0 END,"
        " %2 CASE WHEN %1.result IS NULL AND %1.side = 'back' AND %1.kind = 'money' THEN %1.stake_cents ELSE 0 END)"
        " ON CONFLICT (bookmaker) DO UPDATE SET leg_count = leg_count + excluded.leg_count, staked = staked + excluded.staked,"
        " settled_staked = settled_staked + excluded.settled_staked, realised = realised + excluded.realised,"
        " open_back = open_back + excluded.open_back;")
        .arg(row, sign)
        .replace(QStringLiteral(".stake_cents"), QLatin1Char('.') + stake)
        .replace(QStringLiteral(".profit_cents"), QLatin1Char('.') + profit);
}

// What one settled leg adds to its bookmaker's day, for the charts of one
// bookmaker.
QString bookDayContribution(const QString& row, const QString& sign)
{
    // The SELECT gives no row for an open leg or a trade without a time, so nothing is added then.
    // The day comes from the trade's own row, which must therefore still exist when a leg is taken
    // out.
    return QStringLiteral(
        "INSERT INTO book_days (bookmaker, day, legs, profit)"
        " SELECT %1.bookmaker, substr(t.saved_at, 1, 10), %2 1, %2 coalesce(%1.base_profit_cents, 0) FROM trades t"
        " WHERE t.id = %1.trade_id AND %1.result IS NOT NULL AND t.saved_at IS NOT NULL"
        " ON CONFLICT (bookmaker, day) DO UPDATE SET legs = legs + excluded.legs, profit = profit + excluded.profit;")
        .arg(row, sign);
}

// Version 5: amounts in the base currency beside each leg's own, the
// bookmakers' totals in the base, and each bookmaker's settled profit by
// day, so that its charts read a few hundred rows, not every leg.
QStringList baseAmountSteps()
{
    // The sign that turns each contribution into its own reversal.
    const QString minus = QStringLiteral("-");
    // Rows whose count has come back to zero are dropped at the end of a trigger, after both the
    // subtraction and the addition, so that a bookmaker or day without legs does not linger in the
    // figures.
    const QString dropEmpty = QStringLiteral("DELETE FROM book_totals WHERE leg_count = 0; DELETE FROM book_days WHERE legs = 0;");
    const QString newRow = QStringLiteral("NEW"), oldRow = QStringLiteral("OLD");
    // The order matters: the old triggers go first, so that filling the new columns does not run
    // them for each leg, and the new ones are created only after that UPDATE. The totals are then
    // emptied and summed afresh from the legs in the base currency. The update trigger takes the
    // OLD row out and puts the NEW one in, which also covers a leg that moves to another
    // bookmaker.
    return {QStringLiteral("DROP TRIGGER legs_totals_insert"), QStringLiteral("DROP TRIGGER legs_totals_delete"),
        QStringLiteral("DROP TRIGGER legs_totals_update"),
        QStringLiteral("ALTER TABLE legs ADD COLUMN base_stake_cents INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE legs ADD COLUMN base_profit_cents INTEGER"),
        QStringLiteral("ALTER TABLE legs ADD COLUMN stake_returned INTEGER NOT NULL DEFAULT 0"),
        // Until now every leg was read in the base currency.
        QStringLiteral("UPDATE legs SET base_stake_cents = stake_cents, base_profit_cents = profit_cents"),
        QStringLiteral("CREATE TABLE book_days (bookmaker TEXT NOT NULL, day TEXT NOT NULL, legs INTEGER NOT NULL,"
                       " profit INTEGER NOT NULL, PRIMARY KEY (bookmaker, day)) WITHOUT ROWID"),
        QStringLiteral("CREATE TRIGGER legs_totals_insert AFTER INSERT ON legs BEGIN %1 %2 END")
            .arg(legContribution(newRow, QString(), true), bookDayContribution(newRow, QString())),
        QStringLiteral("CREATE TRIGGER legs_totals_delete AFTER DELETE ON legs BEGIN %1 %2 %3 END")
            .arg(legContribution(oldRow, minus, true), bookDayContribution(oldRow, minus), dropEmpty),
        QStringLiteral("CREATE TRIGGER legs_totals_update AFTER UPDATE ON legs BEGIN %1 %2 %3 %4 %5 END")
            .arg(legContribution(oldRow, minus, true), bookDayContribution(oldRow, minus),
                legContribution(newRow, QString(), true), bookDayContribution(newRow, QString()), dropEmpty),
        // A trade's legs go first, while their day can still be read.
        QStringLiteral("CREATE TRIGGER trades_legs_delete BEFORE DELETE ON trades BEGIN"
                       " DELETE FROM legs WHERE trade_id = OLD.id; END"),
        QStringLiteral("DELETE FROM book_totals"),
        QStringLiteral("INSERT INTO book_totals SELECT bookmaker, count(*),"
                       " sum(CASE WHEN kind = 'money' AND coalesce(result, '') <> 'void' THEN base_stake_cents ELSE 0 END),"
                       " sum(CASE WHEN kind = 'money' AND result IS NOT NULL AND result <> 'void' THEN base_stake_cents ELSE 0 END),"
                       " sum(CASE WHEN result IS NOT NULL THEN coalesce(base_profit_cents, 0) ELSE 0 END),"
                       " sum(CASE WHEN result IS NULL AND side = 'back' AND kind = 'money' THEN base_stake_cents ELSE 0 END)"
                       " FROM legs GROUP BY bookmaker"),
        QStringLiteral("INSERT INTO book_days SELECT l.bookmaker, substr(t.saved_at, 1, 10), count(*),"
                       " sum(coalesce(l.base_profit_cents, 0)) FROM legs l JOIN trades t ON t.id = l.trade_id"
                       " WHERE l.result IS NOT NULL AND t.saved_at IS NOT NULL GROUP BY 1, 2")};
}

// What one trade adds to its day's settled profit.
QString dayContribution(const QString& row, const QString& sign)
{
    // An open trade adds nothing. A trade is inserted as open, so its day first changes when
    // updateTradeStatus() gives it another status: the OLD row then subtracts nothing and the NEW
    // row adds 1 and its profit.
    return QStringLiteral(
        "INSERT INTO day_totals (day, trades, profit)"
        " SELECT substr(%1.saved_at, 1, 10), %2 1, %2 coalesce(%1.profit_cents, 0)"
        " WHERE %1.status <> 'open' AND %1.saved_at IS NOT NULL"
        " ON CONFLICT (day) DO UPDATE SET trades = trades + excluded.trades, profit = profit + excluded.profit;")
        .arg(row, sign);
}

// Version 4: the tables of running totals, the triggers that keep them and a first fill from the
// rows already stored. The fill must select by the same conditions as legContribution() and
// dayContribution(), or a later subtraction would not cancel what was counted here. The leg
// triggers use each leg's own currency at this version; baseAmountSteps() replaces them.
QStringList bookTotalSteps()
{
    // The count, not the money, decides when a row goes: a bookmaker whose profits cancel to zero
    // still has legs.
    const QString dropEmptyBooks = QStringLiteral("DELETE FROM book_totals WHERE leg_count = 0;");
    const QString dropEmptyDays = QStringLiteral("DELETE FROM day_totals WHERE trades = 0;");
    const QString minus = QStringLiteral("-");
    return {QStringLiteral("CREATE TABLE book_totals (bookmaker TEXT PRIMARY KEY, leg_count INTEGER NOT NULL,"
                           " staked INTEGER NOT NULL, settled_staked INTEGER NOT NULL, realised INTEGER NOT NULL,"
                           " open_back INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE day_totals (day TEXT PRIMARY KEY, trades INTEGER NOT NULL, profit INTEGER NOT NULL)"),
        QStringLiteral("CREATE TRIGGER legs_totals_insert AFTER INSERT ON legs BEGIN %1 END")
            .arg(legContribution(QStringLiteral("NEW"), QString())),
        QStringLiteral("CREATE TRIGGER legs_totals_delete AFTER DELETE ON legs BEGIN %1 %2 END")
            .arg(legContribution(QStringLiteral("OLD"), minus), dropEmptyBooks),
        QStringLiteral("CREATE TRIGGER legs_totals_update AFTER UPDATE ON legs BEGIN %1 %2 %3 END")
            .arg(legContribution(QStringLiteral("OLD"), minus), legContribution(QStringLiteral("NEW"), QString()), dropEmptyBooks),
        QStringLiteral("CREATE TRIGGER trades_totals_insert AFTER INSERT ON trades BEGIN %1 END")
            .arg(dayContribution(QStringLiteral("NEW"), QString())),
        QStringLiteral("CREATE TRIGGER trades_totals_delete AFTER DELETE ON trades BEGIN %1 %2 END")
            .arg(dayContribution(QStringLiteral("OLD"), minus), dropEmptyDays),
        QStringLiteral("CREATE TRIGGER trades_totals_update AFTER UPDATE ON trades BEGIN %1 %2 %3 END")
            .arg(dayContribution(QStringLiteral("OLD"), minus), dayContribution(QStringLiteral("NEW"), QString()), dropEmptyDays),
        // Open lays need their exact price for the liability; there are few.
        QStringLiteral("CREATE INDEX legs_open_lays ON legs(bookmaker) WHERE result IS NULL AND side = 'lay'"),
        QStringLiteral("CREATE INDEX legs_by_bookmaker ON legs(bookmaker, result)"),
        QStringLiteral("INSERT INTO book_totals SELECT bookmaker, count(*),"
                       " sum(CASE WHEN kind = 'money' AND coalesce(result, '') <> 'void' THEN stake_cents ELSE 0 END),"
                       " sum(CASE WHEN kind = 'money' AND result IS NOT NULL AND result <> 'void' THEN stake_cents ELSE 0 END),"
                       " sum(CASE WHEN result IS NOT NULL THEN coalesce(profit_cents, 0) ELSE 0 END),"
                       " sum(CASE WHEN result IS NULL AND side = 'back' AND kind = 'money' THEN stake_cents ELSE 0 END)"
                       " FROM legs GROUP BY bookmaker"),
        QStringLiteral("INSERT INTO day_totals SELECT substr(saved_at, 1, 10), count(*), sum(coalesce(profit_cents, 0))"
                       " FROM trades WHERE status <> 'open' AND saved_at IS NOT NULL GROUP BY 1")};
}

// Version 6: each block's key, which an editor's re-save of the log does
// not change, found by its first line; and the log's length at the last
// save, to tell when the log holds blocks the database lacks.
QStringList blockKeySteps()
{
    // The three new columns stay NULL on old rows until fillBlockKeys() has run in the same
    // transaction. The CHECK keeps trade_log to one row, which recordLogLength() overwrites.
    return {QStringLiteral("ALTER TABLE trades ADD COLUMN block_key BLOB"),
        QStringLiteral("ALTER TABLE trades ADD COLUMN head_key INTEGER"),
        QStringLiteral("ALTER TABLE trades ADD COLUMN line_count INTEGER"),
        QStringLiteral("CREATE INDEX trades_by_head ON trades(head_key)"),
        QStringLiteral("CREATE TABLE trade_log (id INTEGER PRIMARY KEY CHECK (id = 1), length INTEGER NOT NULL)")};
}

// The keys of the blocks stored before version 6, worked out from their
// text a thousand at a time.
bool fillBlockKeys(const QSqlDatabase& db, QString* error)
{
    // Reads in pages by id rather than by OFFSET, so each page starts where the last one ended and
    // no row is read twice. With 2500 trades the reads give 1000, 1000, 500 and 0 rows, and the
    // empty one ends the loop.
    QSqlQuery read(db);
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT id, block FROM trades WHERE id > ? ORDER BY id LIMIT 1000"));
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE trades SET block_key = ?, head_key = ?, line_count = ? WHERE id = ?"));
    // Starts below the ids SQLite hands out by itself, which begin at 1.
    for (qint64 last = -1;;) {
        read.addBindValue(last);
        if (!read.exec()) {
            *error = read.lastError().text();
            return false;
        }
        // A page is collected whole before anything is written, so that the SELECT is not still
        // walking the table that the UPDATE changes.
        QList<QPair<qint64, BlockKey>> keys;
        while (read.next())
            keys.append({read.value(0).toLongLong(), blockKey(read.value(1).toString().toUtf8())});
        // A failed read also ends the rows; taking it for the end would leave the remaining trades
        // without keys.
        if (read.lastError().isValid()) {
            *error = read.lastError().text();
            return false;
        }
        // Frees the read's cursor before the updates and lets the same prepared statement take the
        // next id.
        read.finish();
        if (keys.isEmpty())
            return true;
        for (const auto& [id, key] : keys) {
            write.addBindValue(key.key);
            write.addBindValue(key.head);
            write.addBindValue(key.lines);
            write.addBindValue(id);
            if (!write.exec()) {
                *error = write.lastError().text();
                return false;
            }
        }
        // Rows come ordered by id, so the last key of the page is the highest id done so far.
        last = keys.back().first;
    }
}

// What a version's steps cannot say in SQL, run after them.
const QList<std::function<bool(const QSqlDatabase&, QString*)>>& migrationCode()
{
    // The place in the list is the version the steps start from, as in migrations(): fillBlockKeys
    // at index 5 runs after the steps from 5 to 6. An empty entry means the SQL was enough;
    // migrate() skips it.
    static const QList<std::function<bool(const QSqlDatabase&, QString*)>> code = {
        {}, {}, {}, {}, {}, fillBlockKeys, {}, {}};
    return code;
}

// Each version's steps, run in one transaction with the version that
// follows them; a database is never left between two versions.
const QList<QStringList>& migrations()
{
    // The entry at index n leads from version n to n + 1, so new versions go at the end. The
    // entries also define what referenceShapes() expects of an existing file: a column changed in
    // an old entry would make databases already at that version fail the comparison. Each string
    // is a single statement, since Qt's SQLite driver runs one at a time; a trigger with its whole
    // body counts as one.
    static const QList<QStringList> steps = {
        // 0 -> 1: the trades and their legs.
        {QStringLiteral("CREATE TABLE trades ("
                        " id INTEGER PRIMARY KEY,"
                        " saved_at TEXT,"
                        " date_text TEXT NOT NULL, time_text TEXT NOT NULL,"
                        " title TEXT NOT NULL, note TEXT NOT NULL, summary TEXT NOT NULL,"
                        " window TEXT NOT NULL,"
                        " block TEXT NOT NULL, block_hash TEXT NOT NULL UNIQUE,"
                        " status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open','settled','void')),"
                        " settled_at TEXT, profit_cents INTEGER,"
                        " search TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE legs ("
                           " id INTEGER PRIMARY KEY,"
                           " trade_id INTEGER NOT NULL REFERENCES trades(id) ON DELETE CASCADE,"
                           " position INTEGER NOT NULL,"
                           " description TEXT NOT NULL, outcome TEXT NOT NULL,"
                           " side TEXT NOT NULL CHECK (side IN ('back','lay')),"
                           " price_text TEXT NOT NULL, price_exact TEXT NOT NULL,"
                           " commission TEXT NOT NULL,"
                           " kind TEXT NOT NULL CHECK (kind IN ('money','free bet')),"
                           " fixed INTEGER NOT NULL,"
                           " stake_text TEXT NOT NULL, stake_cents INTEGER NOT NULL,"
                           " currency TEXT NOT NULL, rate TEXT NOT NULL,"
                           " result TEXT, profit_cents INTEGER)"),
            QStringLiteral("CREATE INDEX legs_by_trade ON legs(trade_id, position)"),
            QStringLiteral("CREATE INDEX trades_by_time ON trades(saved_at DESC, id DESC)")},
        // 1 -> 2: bookmakers and the money moved to and from them.
        {QStringLiteral("ALTER TABLE legs ADD COLUMN bookmaker TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("CREATE TABLE bookmaker_names (description TEXT PRIMARY KEY, bookmaker TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE movements ("
                           " id INTEGER PRIMARY KEY, bookmaker TEXT NOT NULL, at TEXT NOT NULL,"
                           " kind TEXT NOT NULL CHECK (kind IN ('deposit','withdrawal')),"
                           " cents INTEGER NOT NULL CHECK (cents > 0), note TEXT NOT NULL DEFAULT '')")},
        // 2 -> 3: a trigram index of the searched text, so that a filter
        // finds a few trades among many without reading them all.
        {QStringLiteral("CREATE VIRTUAL TABLE trades_text USING fts5(body, tokenize='trigram')"),
            QStringLiteral("INSERT INTO trades_text (rowid, body) SELECT id, search FROM trades"),
            QStringLiteral("CREATE INDEX trades_by_status ON trades(status, saved_at DESC, id DESC)")},
        // 3 -> 4: the figures kept up to date by triggers, so that reading
        // them after each change costs nothing however long the history.
        bookTotalSteps(),
        // 4 -> 5
        baseAmountSteps(),
        // 5 -> 6
        blockKeySteps(),
        // 6 -> 7
        accountSchemaSteps(),
        // 7 -> 8: the offer a trade of the Offers window was ("Qualifying bet").
        {QStringLiteral("ALTER TABLE trades ADD COLUMN offer TEXT NOT NULL DEFAULT ''")},
    };
    return steps;
}

// Qt registers connections by name for the whole process, so each store needs a name of its own,
// or opening a second store would replace the connection of the first.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("brelkin-trades-%1").arg(++counter);
}

// SQLite's primary result code behind a failed query; 0 when there is none.
int sqliteCode(const QSqlError& error)
{
    // SQLite's extended codes carry the primary one in their low eight bits: 261, a busy database
    // during recovery, gives 261 & 255 = 5. A text that is no number, as in an error raised by Qt
    // itself, gives 0.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : 0;
}

// What went wrong with the database itself, in words; the driver's text
// for a fault of one query.
QString errorWords(const QSqlError& error)
{
    // The numbers are SQLite's primary result codes. A code given words here must also stand in
    // the list of isInWords(), or open() would not pass those words on to the user.
    switch (sqliteCode(error)) {
    case 3:
    case 23: return QStringLiteral("permission to use the trade database is denied");
    case 5:
    case 6: return QStringLiteral("another program is using the trade database");
    case 7: return QStringLiteral("there is not enough memory");
    case 8: return QStringLiteral("the trade database can only be read, not written");
    case 10: return QStringLiteral("reading or writing the trade database failed");
    case 11: return QStringLiteral("SQLite finds the trade database damaged");
    case 13: return QStringLiteral("the disk is full");
    case 14: return QStringLiteral("the trade database, or a file SQLite keeps beside it, cannot be opened");
    case 26: return QStringLiteral("the trade database is not an SQLite database");
    default: return error.text();
    }
}

QString queryError(const QSqlQuery& query) { return errorWords(query.lastError()); }

// Whether text is one of errorWords()' own rather than a driver's text.
bool isInWords(const QString& text)
{
    // Built once by sending each code through errorWords(), so the sentences are written in one
    // place only.
    static const QStringList words = [] {
        QStringList all;
        for (const int code : {3, 5, 6, 7, 8, 10, 11, 13, 14, 23, 26})
            all << errorWords(QSqlError(QString(), QString(), QSqlError::StatementError, QString::number(code)));
        return all;
    }();
    return words.contains(text);
}

// SQLite's primary codes, to be compared after sqliteCode() has cut off the extended part.
constexpr int kSqliteBusy = 5, kSqliteLocked = 6, kSqliteCorrupt = 11, kSqliteNotADb = 26;

// Both codes mean that a lock stood in the way and that the same call may succeed later, so
// callers ask the user to try again rather than report a fault.
bool isBusy(const QSqlError& error)
{
    const int code = sqliteCode(error);
    return code == kSqliteBusy || code == kSqliteLocked;
}

// These two codes alone let unusableReason() mark the file to be renamed aside; a full disk or a
// missing permission says nothing against the file itself.
bool isDamaged(const QSqlError& error)
{
    const int code = sqliteCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADb;
}

// What went wrong, in words rather than the driver's text.
QString troubleText(const QSqlError& error)
{
    // Worded with "it", because these texts follow the name of the database in cannotUse(). An
    // unknown code is shown as its number, where errorWords() would show the driver's text.
    switch (sqliteCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("another program is using it");
    case kSqliteCorrupt:
        return QStringLiteral("SQLite finds it damaged");
    case kSqliteNotADb:
        return QStringLiteral("it is not an SQLite database");
    case 3:
    case 23:
        return QStringLiteral("permission to use it is denied");
    case 7:
        return QStringLiteral("there is not enough memory");
    case 8:
        return QStringLiteral("it can only be read, not written");
    case 10:
        return QStringLiteral("reading or writing it failed");
    case 13:
        return QStringLiteral("the disk is full");
    case 14:
        return QStringLiteral("it, or a file SQLite keeps beside it, cannot be opened");
    case 15:
        return QStringLiteral("its locks cannot be taken");
    default:
        return QStringLiteral("SQLite cannot use it (error %1)").arg(error.nativeErrorCode());
    }
}

QString busyText(const QString& path)
{
    return QStringLiteral("Another program is using the trade database %1; try again when it is free.").arg(path);
}

// A compiler extension of 128 bits; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Wide;

// Brings a 128-bit sum back to 64 bits, or gives the marker kTooLargeCents when it does not fit.
// The lowest 64-bit number is refused as well: 2^63 - 1 passes, while 2^63 and -2^63 both give the
// marker.
qint64 fitted(Wide wide)
{
    return wide > std::numeric_limits<qint64>::max() || wide <= std::numeric_limits<qint64>::min()
        ? kTooLargeCents
        : static_cast<qint64>(wide);
}

// A total the triggers keep: an integer, or a real number once SQLite's
// "+" went past 64 bits, when the exact total is lost.
qint64 storedCents(const QVariant& value)
{
    // A real number holds only about 15 to 17 digits, so converting it back would give cents that
    // look exact and are not.
    if (value.typeId() == QMetaType::Double)
        return kTooLargeCents;
    return value.toLongLong();
}

// Two sums whose parts cannot overflow, of the high and the low 32 bits of
// each value, for the exact sum of X however large.
QString splitSum(const QString& x)
{
    // The shift keeps the sign and the mask takes the low half as a positive number, so
    // CentsSum::addSplit() can put any value together again. For 5 cents the halves are 0 and 5;
    // for -1 they are -1 and 4294967295, and -1 * 4294967296 + 4294967295 is -1. SQL's sum() skips
    // NULLs and gives NULL when there was nothing else.
    return QStringLiteral("sum((%1) >> 32), sum((%1) & 4294967295)").arg(x);
}

// A sum of cents, exact as long as it fits in 64 bits: the parts are
// 64-bit amounts, so 128 bits hold the sum of any number of them.
class CentsSum {
public:
    // Takes one amount that may itself be the marker for a lost total. One such part makes the
    // whole sum lost, since the exact amount behind it is unknown.
    void add(qint64 cents)
    {
        if (cents == kTooLargeCents)
            lost_ = true;
        else
            wide_ += cents;
        // Set for a lost amount too: something was summed, even if the result cannot be told.
        any_ = true;
    }
    // The two columns of splitSum(); both null when no value was summed.
    void addSplit(const QVariant& high, const QVariant& low)
    {
        // Leaves any() false, which lets updateTradeStatus() tell a trade without any profit
        // recorded from one whose profit is zero.
        if (high.isNull() && low.isNull())
            return;
        // Multiplied and not shifted, because the high half of a negative amount is negative. The
        // product is made in 128 bits before the low half is added.
        wide_ += static_cast<Wide>(high.toLongLong()) * (Wide(1) << 32) + low.toLongLong();
        any_ = true;
    }
    bool any() const { return any_; }
    // The range is checked only here, so a sum may pass beyond 64 bits on the way and still come
    // out exact if later amounts bring it back.
    qint64 cents() const { return lost_ ? kTooLargeCents : fitted(wide_); }

private:
    Wide wide_ = 0;
    // Stays set once set: no later amount can restore the exact sum.
    bool lost_ = false;
    bool any_ = false;
};

// The tables, indexes and triggers of a database, each table with its
// columns in order; keyed "table legs", "trigger legs_totals_insert".
using SchemaShape = QMap<QString, QStringList>;

// Works in two passes, first the names and then the columns of each table, so that the list of
// names is read to its end before further queries run. Gives nothing and fills error when either
// pass fails; a partial shape would look like missing tables.
std::optional<SchemaShape> shapeOf(QSqlDatabase db, QSqlError* error)
{
    SchemaShape shape;
    QSqlQuery q(db);
    // Names that start with "sqlite_" belong to SQLite, such as the indexes it makes for UNIQUE
    // columns. The underscore is escaped because LIKE would otherwise take it for any character.
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_schema WHERE type IN ('table', 'index', 'trigger')"
                               " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        *error = q.lastError();
        return std::nullopt;
    }
    while (q.next())
        shape.insert(q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString(), {});
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return std::nullopt;
    }
    // Indexes and triggers keep an empty list, so for them only the presence is compared.
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("table ")))
            continue;
        // Cuts off "table ", which is six characters long.
        QString name = it.key().mid(6);
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name))) {
            *error = columns.lastError();
            return std::nullopt;
        }
        // Column 1 of table_info is the column's name, and the rows come in the order of the
        // table.
        while (columns.next())
            it.value() << columns.value(1).toString();
    }
    return shape;
}

// What a database of each version holds, read off one made in memory by
// the migrations; empty for a version with a step that fails.
const QList<SchemaShape>& referenceShapes()
{
    // Worked out once, at the first use. The place in the list is the version: an empty shape for
    // 0, then one after each entry of migrations(). The code of migrationCode() is not run, as it
    // fills rows and changes no table.
    static const QList<SchemaShape> shapes = [] {
        QList<SchemaShape> made;
        const QString name = QStringLiteral("brelkin-reference-schema");
        {
            // The inner block ends the life of the connection object and its queries before
            // removeDatabase(), which Qt requires to drop a connection cleanly.
            QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            bool ok = db.open();
            made << SchemaShape{};
            // The steps build on one another in the same database, so after a failed step ok stays
            // false and the shapes of that version and of the later ones are empty.
            for (const QStringList& steps : migrations()) {
                for (const QString& step : steps)
                    ok = ok && QSqlQuery(db).exec(step);
                QSqlError unused;
                made << (ok ? shapeOf(db, &unused).value_or(SchemaShape{}) : SchemaShape{});
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return made;
    }();
    return shapes;
}

// How the file's tables differ from those of the version it names, such
// that saving or migrating would fail; empty when they match. What no
// version of Brelkin makes is not looked at.
QString shapeDifference(const SchemaShape& file, int version)
{
    // Walks over every name that some version makes, whether or not this version should have it,
    // so that both missing and premature objects are found. A table the user added under another
    // name is not in the list and is passed over.
    const QList<SchemaShape>& shapes = referenceShapes();
    const SchemaShape& wanted = shapes.value(version);
    QStringList known;
    for (const SchemaShape& shape : shapes)
        known << shape.keys();
    known.removeDuplicates();
    // Sorted, so that a file with several differences gets the same message each time.
    known.sort();
    for (const QString& key : known) {
        // A trigger that is missing counts as a difference because the totals would silently stop
        // following the legs; a missing index falls through, and its two empty column lists then
        // compare equal.
        const bool want = wanted.contains(key), have = file.contains(key);
        // An index only speeds reading up; a trigger keeps the figures.
        if (want && !have && !key.startsWith(QLatin1String("index ")))
            return QStringLiteral("it has no %1").arg(key);
        // A file that says version 3 but already has "table book_totals" would make the CREATE
        // TABLE of the next step fail, so it is refused before the migration starts.
        if (!want && have)
            return QStringLiteral("it already has the %1 of a later version").arg(key);
        // The order of the columns counts too, since the lists are compared in place. For triggers
        // both lists are empty.
        if (want && wanted.value(key) != file.value(key))
            return QStringLiteral("its %1 has the columns %2, not %3")
                .arg(key, file.value(key).join(QStringLiteral(", ")), wanted.value(key).join(QStringLiteral(", ")));
    }
    return {};
}
// How many of the newest trades a text filter reads in time order before it
// asks the trigram index: a text most trades hold fills a page long before.
constexpr int kNewestSearched = 4000;
// Bound values in one query, well below SQLite's limit.
constexpr qsizetype kIdsPerQuery = 500;

// A damaged page shows only when a query reaches it, as often in next()
// as in exec(): both end the rows, and only the error tells them apart.
bool readFailed(const QSqlQuery& query, QString* error)
{
    // Leaves error as it is when the read went well, so figures() can call this after each of its
    // queries without wiping out an earlier failure.
    if (!query.lastError().isValid())
        return false;
    *error = queryError(query);
    return true;
}

// A transaction that writes from its start, so that another copy's write
// waits for the busy timeout instead of failing half way; rolled back
// unless committed.
class WriteTransaction {
public:
    // path names the database when another program holds it.
    explicit WriteTransaction(QSqlDatabase db, const QString& path = QString()) : db_(std::move(db))
    {
        // BEGIN IMMEDIATE asks for the write lock at once. A plain BEGIN would take it at the
        // first write, where a transaction that has already read can be refused without waiting.
        QSqlQuery begin(db_);
        started_ = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!started_) {
            // Busy is kept apart from other failures, because the caller can tell the user that
            // trying again later helps.
            busy_ = isBusy(begin.lastError());
            error_ = busy_ ? busyText(path) : queryError(begin);
        }
    }
    // Makes an early return enough to undo the work: the methods below return false in the middle
    // of a transaction and rely on this rollback.
    ~WriteTransaction()
    {
        if (started_ && !done_)
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    }
    bool started() const { return started_; }
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    bool commit(QString* error)
    {
        // When COMMIT fails, done_ stays false and the destructor still rolls back, so the
        // connection is not left inside a transaction.
        QSqlQuery commit(db_);
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            if (error)
                *error = queryError(commit);
            return false;
        }
        done_ = true;
        return true;
    }

private:
    // A copy of the handle; it names the same connection, so queries made on the caller's handle
    // run inside this transaction.
    QSqlDatabase db_;
    bool started_ = false;
    bool busy_ = false;
    // Only a successful commit() sets this; it turns the rollback of the destructor off.
    bool done_ = false;
    QString error_;
};

// Runs a statement already prepared and bound. error may be null, and it is left alone on success.
bool run(QSqlQuery& query, QString* error)
{
    if (query.exec())
        return true;
    if (error)
        *error = queryError(query);
    return false;
}

bool runText(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = queryError(query);
    return false;
}

// The account a bookmaker's name names, ignoring case: its id in account
// and its own name in name; a null id and name as it is for none.
bool accountNamed(QSqlDatabase db, QVariant* account, QString* name, QString* error)
{
    *account = QVariant(QMetaType(QMetaType::LongLong));
    // An empty name is no error: the account stays a typed null, which is stored as NULL and means
    // that no account is linked.
    if (name->isEmpty())
        return true;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, name FROM accounts WHERE name_key = ?"));
    // The key must come from accountNameKey(), the same function insertTrade() uses for its
    // lookup; a text merely lowered here could miss the account.
    q.addBindValue(accountNameKey(*name));
    if (!run(q, error))
        return false;
    // Without a match the name stays as typed and the account null, and the call still succeeds,
    // so a bookmaker need not have an account.
    if (q.next()) {
        *account = q.value(0);
        *name = q.value(1).toString();
    }
    return true;
}

// QString::toLower, with a text of ASCII alone (as nearly every one is)
// lowered without the Unicode tables.
QString lowered(QString text)
{
    // The first character outside ASCII hands the whole text to Qt. Reading through as_const keeps
    // the loop from making a private copy of a shared string.
    for (const QChar c : std::as_const(text))
        if (c.unicode() >= 0x80)
            return std::move(text).toLower();
    // Only A to Z are touched here, for which adding 'a' - 'A' is the whole of lowering.
    for (QChar& c : text)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// The text a filter is matched against: title, note and the legs' descriptions, in lower case,
// with a line feed between them so that words of two fields do not run together. insertTrade()
// adds the bookmakers' names after a character 1, and refreshSearchText() later cuts at that mark
// to replace them.
QString searchText(const TradeRecord& trade)
{
    // Counts one separator for the note and one for each leg, so the text is allocated once.
    qsizetype size = trade.title.size() + trade.note.size() + 1;
    for (const LegRecord& leg : trade.legs)
        size += leg.description.size() + 1;
    QString text;
    text.reserve(size);
    text += trade.title;
    text += QLatin1Char('\n');
    text += trade.note;
    for (const LegRecord& leg : trade.legs) {
        text += QLatin1Char('\n');
        text += leg.description;
    }
    return lowered(std::move(text));
}

// Reads by position: the numbers follow the order of kLegColumns, and the two must be changed
// together.
StoredLeg legFromQuery(const QSqlQuery& q)
{
    StoredLeg s;
    s.id = q.value(0).toLongLong();
    s.position = q.value(1).toInt();
    s.leg.description = q.value(2).toString();
    s.leg.outcome = q.value(3).toString();
    s.leg.side = q.value(4).toString();
    s.leg.priceText = q.value(5).toString();
    s.leg.priceExact = q.value(6).toString();
    s.leg.commission = q.value(7).toString();
    s.leg.kind = q.value(8).toString();
    s.leg.fixed = q.value(9).toBool();
    s.leg.stakeText = q.value(10).toString();
    s.leg.stakeCents = q.value(11).toLongLong();
    s.leg.currency = q.value(12).toString();
    s.leg.rate = q.value(13).toString();
    // An open leg has NULL for its result, which reads as an empty name; that and any name not
    // recognised count as open.
    s.result = resultFromName(q.value(14).toString()).value_or(LegResult::Open);
    // NULL means no profit is known yet, which must stay apart from a profit of zero.
    if (!q.value(15).isNull())
        s.profitCents = q.value(15).toLongLong();
    s.bookmaker = q.value(16).toString();
    s.leg.stakeReturned = q.value(17).toBool();
    return s;
}

// The account's present name comes before the one stored with the leg, so a linked leg follows its
// account's spelling. The subquery names the table legs, so these columns only work in a SELECT
// that reads legs under its own name.
const QString kLegColumns = QStringLiteral(
    "id, position, description, outcome, side, price_text, price_exact, commission, kind, fixed, stake_text,"
    " stake_cents, currency, rate, result, profit_cents,"
    " coalesce((SELECT name FROM accounts WHERE accounts.id = legs.account_id), bookmaker), stake_returned");

// RFC 4180: a field with a comma, quote or line break is quoted, its
// quotes doubled; lines end with CR LF.
QString csvField(const QString& text)
{
    // A field without any of these characters goes out as it is, so plain numbers and words stay
    // unquoted.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Quotes inside are doubled before the outer ones are added: a "b", c becomes "a ""b"", c".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// [+-]?[0-9]+(\.[0-9]+)?, the whole text.
bool isPlainNumber(const QString& text)
{
    // "-110", "+150" and "1.85" pass; an empty text, "1.", ".5" and "1e5" do not.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Moves over a run of digits and says whether there was at least one; used for both sides of
    // the point.
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        if (!digits())
            return false;
    }
    // Anything left over means the text only began like a number, such as "-1+2", which a
    // spreadsheet would calculate.
    return i == text.size();
}

// OWASP's rule for CSV cells: a text a spreadsheet would take as a
// formula (=, @, a tab or CR first; + or - before anything but a plain
// number) starts with an apostrophe, so that it shows as text. Prices
// such as -110 and +150 and the amounts stay numbers.
QString formulaSafe(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Only the first character decides whether a text can be taken for a formula.
    const char16_t first = text.front().unicode();
    bool quote = first == '=' || first == '@' || first == '\t' || first == '\r';
    // "-110" stays as it is, while "-A1" becomes "'-A1". Text starting with a digit or letter is
    // not changed at all.
    if (first == '+' || first == '-')
        quote = !isPlainNumber(text);
    return quote ? QLatin1Char('\'') + text : text;
}

// Outcome names are one when equal ignoring case and blanks.
QString outcomeKey(const QString& name)
{
    // "Team A" and "team a " both give "teama", so a back bet and its lay typed slightly
    // differently are settled as one outcome.
    QString key;
    for (const QChar c : name)
        if (!c.isSpace())
            key += c.toCaseFolded();
    return key;
}

// An unknown amount becomes an empty cell, not a zero.
QString optionalCents(std::optional<qint64> cents) { return cents ? centsText(*cents) : QString(); }

} // namespace

// Opens the wording of this file to the native statements and to callers outside, so that failures
// read the same whichever way a query was run.
QString databaseErrorText(const QSqlError& error) { return errorWords(error); }

// For a busy database the text names the file and asks to try again; other failures get the plain
// words.
QString queryFailure(const QSqlError& error, const QString& path)
{
    return isBusy(error) ? busyText(path) : errorWords(error);
}

QString tradeDatabasePath(const QString& logPath)
{
    // Without a log there is no folder to put the database in; the empty path is passed on, and
    // open() turns it into a message.
    if (logPath.isEmpty())
        return {};
    return QFileInfo(logPath).dir().filePath(QStringLiteral("trades.sqlite"));
}

std::optional<double> BookmakerFigures::returnPercent() const
{
    // There is no return before any money stake is settled, which also keeps the division from
    // being one by zero, and none when the exact profit is lost. A profit of 500 on 10000 settled
    // gives 5.0.
    if (settledStakedCents <= 0 || realisedCents == kTooLargeCents)
        return std::nullopt;
    return 100.0 * static_cast<double>(realisedCents) / static_cast<double>(settledStakedCents);
}

std::optional<double> Figures::returnPercent() const
{
    // The same rule as for one bookmaker, here over the sums of them all.
    if (settledStakedCents <= 0 || realisedCents == kTooLargeCents)
        return std::nullopt;
    return 100.0 * static_cast<double>(realisedCents) / static_cast<double>(settledStakedCents);
}

QString busyDatabaseSaveMessage(const QString& databasePath)
{
    return QStringLiteral("Another program is using the trade database %1; this trade is in the trade log and will be "
                          "added to the history when the database is free.")
        .arg(databasePath);
}

// What the account should hold now: deposits of 10000, withdrawals of 2000, a realised profit of
// 500 and 1000 tied up in open bets give 7500.
qint64 BookmakerFigures::balanceCents() const
{
    // The marker for a lost amount must not take part in the sum, where it would count as an
    // ordinary number.
    for (const qint64 part : {deposits, withdrawals, realisedCents, openCents})
        if (part == kTooLargeCents)
            return kTooLargeCents;
    // Starting with a Wide makes the whole expression 128 bits wide, so the steps between cannot
    // overflow; only the result has to fit.
    return fitted(Wide(deposits) - withdrawals + realisedCents - openCents);
}

// Only stores the settings. Nothing on disk is touched before open(), or before a save that opens
// the store itself.
TradeStore::TradeStore(QString path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs), connection_(nextConnectionName())
{
}

TradeStore::~TradeStore() { closeConnection(); }

// May be called at any time and more than once: a connection that was never made is passed over.
// Used on each failed path of open() as well as at the end.
void TradeStore::closeConnection()
{
    if (QSqlDatabase::contains(connection_)) {
        {
            // The block ends the life of this handle before removeDatabase(), which would
            // otherwise warn that the connection is still in use. The false keeps Qt from opening
            // a closed database just to fetch the handle.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
}

namespace {

QString cannotUse(const QString& path, const QString& why)
{
    return QStringLiteral("Cannot use the trade database %1: %2; it is left as it is.").arg(path, why);
}

} // namespace

// Run before each time SQLite is given the file. Fills opened_ with the path behind the links, and
// writes to error without looking, so error must not be null.
bool TradeStore::checkFiles(QString* error)
{
    // The trade log's rule for links, on the database and on each file
    // SQLite opens beside it, named after the file at the end of the links;
    // and regular files only, so that no FIFO ever blocks the window.
    // SQLite opens and makes those files itself, following links: one
    // planted between this check and SQLite's open is not seen, which
    // takes another user who can write the folder.
    const FollowedPath followed = followLinks(QFile::encodeName(path_));
    if (followed.refused()) {
        *error = cannotUse(path_, refusedLinkReason(followed));
        return false;
    }
    if (followed.path.isEmpty()) {
        *error = cannotUse(path_, QStringLiteral("its symbolic links lead round in a circle"));
        return false;
    }
    // SQLite is given this path and not path_, so that the names checked below are the ones it
    // will put its own suffixes on.
    opened_ = QFile::decodeName(followed.path);
    struct stat st {};
    // A file that is not there passes, as SQLite is to create it.
    if (::lstat(followed.path.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("%1 is not a regular file").arg(path_);
        return false;
    }
    // The write-ahead log, the shared memory that goes with it, and the rollback journal.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QByteArray name = followed.path + suffix;
        const FollowedPath companion = followLinks(name);
        if (companion.refused()) {
            *error = cannotUse(path_, refusedLinkReason(companion));
            return false;
        }
        // A missing companion is the usual case and passes. An empty path means links that lead in
        // a circle.
        if (companion.path.isEmpty() || (::lstat(companion.path.constData(), &st) == 0 && !S_ISREG(st.st_mode))) {
            *error = QStringLiteral("%1 is not a regular file").arg(QFile::decodeName(name));
            return false;
        }
    }
    return true;
}

// Opens the file and then compares it with what stood there just before. On failure the connection
// is closed again and error holds the text, so the caller has nothing to clean up.
bool TradeStore::openConnection(QString* error)
{
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
        *error = QStringLiteral("Qt's SQLite driver is not installed (Debian package libqt6sql6-sqlite)");
        return false;
    }
    if (!checkFiles(error))
        return false;
    // A database in memory has no file whose type and identity could be compared.
    const bool inMemory = opened_ == QLatin1String(":memory:");
    const QByteArray name = QFile::encodeName(opened_);
    struct stat before {};
    // Remembered because a file that SQLite has just created has no earlier identity; for it only
    // the type is checked afterwards.
    const bool existed = ::lstat(name.constData(), &before) == 0;
    bool opened = false;
    {
        // The block lets go of the handle before closeConnection() may remove the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connection_);
        // The driver reads its options when it opens, so name and timeout have to be set before
        // open().
        db.setDatabaseName(opened_);
        // A second copy of Brelkin writing at the same moment is waited for.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
        opened = db.open();
        if (!opened)
            *error = cannotUse(path_, troubleText(db.lastError()));
    }
    // SQLite follows links itself: a link swapped in since the check is
    // found here, before a byte is read or written.
    struct stat after {};
    // Device and inode together name a file, so a different pair means that another file took its
    // place.
    if (opened && !inMemory
        && (::lstat(name.constData(), &after) != 0 || !S_ISREG(after.st_mode)
            || (existed && (after.st_dev != before.st_dev || after.st_ino != before.st_ino)))) {
        *error = cannotUse(path_, QStringLiteral("it was replaced while it was being opened"));
        opened = false;
    }
    if (!opened)
        closeConnection();
    return opened;
}

// Gives an empty text when the database can be used or migrated, and the reason otherwise.
// setAside is turned on only when SQLite itself reports damage; with it off, open() leaves the
// file where it is. A lock held by another program also sets busy_.
QString TradeStore::unusableReason(bool* setAside)
{
    *setAside = false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // Sorts an error three ways: busy is worth another try, damage lets the file be set aside, and
    // anything else leaves the file alone. The damage text has no path, since setAside() puts it
    // into a sentence that names the file.
    const auto failed = [&](const QSqlError& e) {
        if (isBusy(e)) {
            busy_ = true;
            return busyText(path_);
        }
        if (isDamaged(e)) {
            *setAside = true;
            return troubleText(e);
        }
        return cannotUse(path_, troubleText(e));
    };
    // Only SQLite's own word that the file is damaged sets it aside: what
    // merely looks wrong is checked page by page first.
    const auto damagedOr = [&](const QString& why) {
        // For a file that reads well but has the wrong content. The argument 1 stops the check at
        // the first problem, as one is enough to decide.
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check(1)")))
            return failed(check.lastError());
        if (!check.next())
            return check.lastError().isValid() ? failed(check.lastError()) : cannotUse(path_, why);
        // A single row "ok" means the pages are sound, so the file is somebody's working database
        // and stays, with why as the reason.
        if (check.value(0).toString() != QLatin1String("ok")) {
            *setAside = true;
            return QStringLiteral("SQLite finds it damaged");
        }
        return cannotUse(path_, why);
    };
    // One query object serves the three questions, and finish() after each ends its read so that
    // no read lock is kept into the next.
    QSqlQuery q(db);
    // Reading the schema finds a damaged header or schema; a whole check
    // would read every page, which a long history cannot wait for at
    // each start.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !q.next())
        return failed(q.lastError());
    // Counted to recognise a file with nothing in it, together with the two header numbers below.
    const int objects = q.value(0).toInt();
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return failed(q.lastError());
    const int id = q.value(0).toInt();
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return failed(q.lastError());
    const int version = q.value(0).toInt();
    q.finish();
    // A file just created has 0 for the id, the objects and the version, and passes; migrate()
    // then builds the tables and writes the id. An id of 0 with tables in the file belongs to some
    // other program.
    if (id != kApplicationId) {
        // An empty database (such as one just created) is taken over;
        // another program's is left to it.
        if (id == 0 && objects == 0 && version == 0)
            return {};
        return damagedOr(QStringLiteral("it is not a database of Brelkin's trades (its application id is %1)").arg(id));
    }
    // A newer Brelkin's database is left exactly as it is: not even its
    // journal mode changes.
    if (version > kSchemaVersion)
        return QStringLiteral("%1: the database was made by a newer Brelkin (schema %2)").arg(path_).arg(version);
    // Has to be ruled out before the shape is compared, since the version is used as an index into
    // the reference shapes.
    if (version < 0)
        return damagedOr(QStringLiteral("it names schema version %1, which no Brelkin makes").arg(version));
    QSqlError shapeError;
    // The comparison comes before any write, so that a migration does not begin on tables its
    // steps do not fit.
    const std::optional<SchemaShape> shape = shapeOf(db, &shapeError);
    if (!shape)
        return failed(shapeError);
    const QString difference = shapeDifference(*shape, version);
    if (!difference.isEmpty())
        return damagedOr(
            QStringLiteral("its tables do not match those of schema version %1, which it names: %2").arg(version).arg(difference));
    return {};
}

// Moves the file out of the way under a name with the time in it and keeps it whole, so its
// content can still be recovered by hand. Afterwards no database is open; open() makes the new
// one.
bool TradeStore::setAside(const QString& reason, QString* notice, QString* error)
{
    // SQLite must let go of the file before it is renamed, or the open connection would go on with
    // the moved file.
    closeConnection();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".set-aside-") + stamp;
    // Two renames in one second would ask for the same name, so the second gets "-2", then "-3"
    // and so on. exists() looks through a link, so one that leads nowhere has to be asked for
    // separately.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path_ + QStringLiteral(".set-aside-") + stamp + QLatin1Char('-') + QString::number(n);
    // If this fails the file keeps its name, and error gives both the reason it was unusable and
    // the failed rename.
    if (!QFile::rename(path_, aside)) {
        *error = QStringLiteral("%1 cannot be used (%2) and cannot be renamed aside").arg(path_, reason);
        return false;
    }
    // Its journal goes with it: a new database must not replay it.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path_ + QLatin1String(suffix)))
            QFile::rename(path_ + QLatin1String(suffix), aside + QLatin1String(suffix));
    if (notice)
        *notice = QStringLiteral("The trade database %1 could not be used: %2. It was renamed to %3 and a new "
                                 "database was started; \"Import trade log...\" brings the trade log's trades into it.")
                      .arg(path_, reason, aside);
    return true;
}

// Goes from the cheapest look at the file to the first write: links and file types, the first 16
// bytes, SQLite's view of the content, and only then the journal mode and the migration. Returns
// true at once when already open. notice is filled only when a database was set aside, so a call
// can succeed and still have something to tell the user.
bool TradeStore::open(QString* notice, QString* error)
{
    // Stands in when the caller passes no error, so that everything below can write to it freely.
    QString scratch;
    if (!error)
        error = &scratch;
    if (open_)
        return true;
    // Tells of the latest attempt only; a lock met earlier must not colour this one.
    busy_ = false;
    if (path_.isEmpty()) {
        *error = QStringLiteral("Brelkin keeps no trade database: %1").arg(noHomeFolderReason());
        return false;
    }
    // A first start may have no folder yet, and SQLite does not make one.
    makeFolderFor(path_);
    if (!checkFiles(error))
        return false;
    // Not even SQLite's header: set aside before SQLite touches it.
    const OpenedFile head = openRegularFile(QFile::encodeName(opened_), O_RDONLY | O_NOFOLLOW);
    // A missing file is the normal first start. Any other failure stops here, before SQLite could
    // meet the same trouble half way.
    if (head.fd < 0 && head.error != ENOENT) {
        *error = cannotUse(path_, head.notRegular ? QStringLiteral("it is not a regular file")
                                                  : QString::fromLocal8Bit(std::strerror(head.error)));
        return false;
    }
    if (head.fd >= 0) {
        char bytes[16];
        ssize_t n;
        // A read interrupted by a signal is repeated.
        do
            n = ::read(head.fd, bytes, sizeof bytes);
        while (n < 0 && errno == EINTR);
        // Taken before close(), which may set errno anew.
        const int readError = errno;
        ::close(head.fd);
        if (n < 0) {
            *error = cannotUse(path_, QString::fromLocal8Bit(std::strerror(readError)));
            return false;
        }
        // An SQLite file starts with the 15 letters of "SQLite format 3" and a zero byte. An empty
        // file passes, because SQLite treats it as a new database; a file of 1 to 15 bytes can
        // match nothing and is set aside.
        if (n > 0 && QByteArray(bytes, static_cast<qsizetype>(n)) != QByteArray("SQLite format 3\0", 16)
            && !setAside(QStringLiteral("it is not an SQLite database"), notice, error))
            return false;
    }
    if (!openConnection(error))
        return false;
    // Tells the two kinds of refusal apart: a damaged file is replaced by a new one, any other
    // stays and open() fails.
    bool damaged = false;
    const QString reason = unusableReason(&damaged);
    if (!reason.isEmpty()) {
        if (!damaged) {
            *error = reason;
            closeConnection();
            return false;
        }
        // The second openConnection() creates an empty file under the old name, which the
        // migration below fills from version 0.
        if (!setAside(reason, notice, error) || !openConnection(error))
            return false;
    }
    bool ready = false;
    QSqlError failure;
    {
        // The block ends the handle and its query before closeConnection() is reached below.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        // WAL: readers never wait for a writer; FULL: a committed trade is
        // on disk before the save is reported.
        QSqlQuery q(db);
        ready = true;
        // These settings come before the migration because neither the journal mode nor
        // foreign_keys can be changed inside a transaction. Foreign keys are off in each new
        // SQLite connection, so this has to be asked for at every open.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            if (!q.exec(QLatin1String(pragma))) {
                failure = q.lastError();
                ready = false;
                break;
            }
        }
        if (ready && !migrate(error)) {
            ready = false;
            // What SQLite said, such as a full disk, where it says it in words.
            if (!busy_)
                *error = cannotUse(path_, QStringLiteral("it could not be brought up to schema version %1%2")
                                              .arg(kSchemaVersion)
                                              .arg(isInWords(*error) ? QStringLiteral(" (%1)").arg(*error) : QString()));
        }
    }
    if (!ready) {
        if (failure.isValid()) {
            busy_ = isBusy(failure);
            *error = busy_ ? busyText(path_) : cannotUse(path_, troubleText(failure));
        } else if (busy_) {
            *error = busyText(path_);
        }
        closeConnection();
        return false;
    }
    // Set last, so that a store that failed anywhere above is tried from the start at the next
    // call.
    open_ = true;
    return true;
}

// Gives -1 when the number cannot be read, which migrate() refuses along with other numbers out of
// range.
int TradeStore::schemaVersion() const
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Brings the database to the current version in one transaction, whatever version it starts from;
// if any step fails, the file stays at the version it had.
bool TradeStore::migrate(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The usual case at each start, answered without taking the write lock.
    if (schemaVersion() == kSchemaVersion)
        return true;
    WriteTransaction transaction(db, path_);
    if (!transaction.started()) {
        // Passed on so that open() can word the failure as a busy database.
        busy_ = transaction.busy();
        *error = transaction.error();
        return false;
    }
    // Read again inside the transaction: another copy may have just done it.
    const int version = schemaVersion();
    // Possible even after unusableReason() has passed the file: a newer copy may have migrated it
    // in between.
    if (version > kSchemaVersion) {
        *error = QStringLiteral("the database was made by a newer Brelkin (schema %1)").arg(version);
        return false;
    }
    // The version indexes the steps: one outside them is no version of ours.
    if (version < 0 || version >= migrations().size()) {
        *error = QStringLiteral("it names schema version %1, which no Brelkin makes").arg(version);
        return false;
    }
    // A file at version 3 gets the entries 3, 4 and so on, each followed by its code, so later
    // steps may count on the rows the earlier code filled in.
    for (int v = version; v < kSchemaVersion; ++v) {
        for (const QString& step : migrations()[v])
            if (!runText(db, step, error))
                return false;
        // Both an index past the list and an empty entry mean there is no code for this version.
        if (v < migrationCode().size() && migrationCode()[v] && !migrationCode()[v](db, error))
            return false;
    }
    // Both numbers live in the file's header and are part of the transaction, so the version
    // changes together with the tables or not at all.
    if (!runText(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId), error)
        || !runText(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion), error))
        return false;
    return transaction.commit(error);
}

// Saves one trade as a list of one. added is false both after a failure and when the trade was
// stored before; the returned value tells the two apart.
bool TradeStore::save(const TradeRecord& trade, bool* added, QString* error)
{
    int count = 0;
    const bool ok = saveAll({trade}, &count, error);
    if (added)
        *added = count > 0;
    return ok;
}

// Stores the trades all together or not at all: one that cannot be stored takes back those before
// it. Trades already in the database are passed over without an error, so the same log can be
// imported again.
bool TradeStore::saveAll(const QList<TradeRecord>& trades, int* added, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    if (added)
        *added = 0;
    // A store whose opening failed, for example on a lock, gets another chance with each save.
    if (!open_ && !open(nullptr, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db, path_);
    // Set on success as well, which clears the mark of an earlier busy attempt.
    busy_ = transaction.busy();
    if (!transaction.started()) {
        *error = transaction.error();
        return false;
    }
    // Declared after the transaction and so destroyed before it: its statements are gone by the
    // time an early return rolls back.
    Inserter inserter(db);
    if (!inserter.ready()) {
        *error = inserter.error;
        return false;
    }
    int count = 0;
    // The lookup sees the rows of this same transaction, so a trade that stands twice in the list
    // is stored and counted once.
    for (const TradeRecord& trade : trades) {
        bool one = false;
        if (!insertTrade(inserter, trade, &one, error))
            return false;
        count += one ? 1 : 0;
    }
    if (!transaction.commit(error))
        return false;
    // Reported only after the commit; a failure leaves the 0 from above.
    if (added)
        *added = count;
    return true;
}

// Stores the trade whose block was just appended to the log, from blockStart to blockEnd, and
// moves the recorded length of the log along with it. logBehind comes back true when the log holds
// something before this block that the database has not taken in; the trade is stored all the
// same.
bool TradeStore::saveAppended(const TradeRecord& trade, qint64 blockStart, qint64 blockEnd, bool* logBehind, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    if (logBehind)
        *logBehind = false;
    if (!open_ && !open(nullptr, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db, path_);
    busy_ = transaction.busy();
    if (!transaction.started()) {
        *error = transaction.error();
        return false;
    }
    Inserter inserter(db);
    if (!inserter.ready()) {
        *error = inserter.error;
        return false;
    }
    bool added = false;
    if (!insertTrade(inserter, trade, &added, error))
        return false;
    // Read inside the transaction, so that two copies saving at once each
    // see the other's length.
    const std::optional<qint64> recorded = recordedLogLength(error);
    // An empty result can mean that no length was recorded yet or that the read failed.
    // recordedLogLength() clears error first, so a text in it can only come from this read.
    if (!error->isEmpty())
        return false;
    // With 400 recorded, a block from 400 to 520 follows on and 520 is recorded. A block that
    // starts at 450 leaves 50 bytes unaccounted for, so 400 stays recorded. Without a record the
    // length counts as 0, which fits the first block of a new log, and an unknown start of -1
    // counts as behind.
    const bool behind = recorded.value_or(0) != blockStart;
    if (!behind && !recordLogLength(blockEnd, error))
        return false;
    if (!transaction.commit(error))
        return false;
    // Told only after the commit, so a failed save leaves it false.
    if (logBehind)
        *logBehind = behind;
    return true;
}

// The log's length up to which the database is known to hold its blocks, or nothing when none was
// recorded. error tells a failed read from a missing row.
std::optional<qint64> TradeStore::recordedLogLength(QString* error)
{
    if (error)
        error->clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT length FROM trade_log WHERE id = 1"))) {
        if (error)
            *error = queryError(q);
        return std::nullopt;
    }
    if (!q.next()) {
        if (q.lastError().isValid() && error)
            *error = queryError(q);
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

// Overwrites the single row with id 1. Makes no transaction of its own, so saveAppended() can
// commit it together with the trade.
bool TradeStore::recordLogLength(qint64 length, QString* error)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT INTO trade_log (id, length) VALUES (1, ?) ON CONFLICT (id) DO UPDATE SET length = excluded.length"));
    q.addBindValue(length);
    return run(q, error);
}

// Also right for a statement that was never prepared, since finalizing a null pointer does
// nothing.
NativeStatement::~NativeStatement() { sqlite3_finalize(statement_); }

// May be called again on the same object: the earlier statement is finalized first. The handle is
// only borrowed, so the connection has to outlive the statement.
bool NativeStatement::prepare(sqlite3* db, const char* sql)
{
    db_ = db;
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    // nativeHandle() gives null for a connection of another driver; this turns that into an
    // ordinary failure.
    if (!db) {
        error_ = QStringLiteral("the trade database is not an SQLite database");
        return false;
    }
    // The flag tells SQLite that the statement will be kept and run many times; the -1 lets it
    // read the text up to its end mark.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
        failed();
        return false;
    }
    return true;
}

// Has to run right after the call that failed, because SQLite keeps only the latest error of a
// connection. The extended code is stored as text, in the form sqliteCode() reads.
void NativeStatement::failed()
{
    sqlError_ = QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db_)), QSqlError::StatementError,
        QString::number(sqlite3_extended_errcode(db_)));
    error_ = databaseErrorText(sqlError_);
}

// Columns that must not be NULL are therefore wrapped in coalesce(?, '') in the statements of the
// Inserter.
void NativeStatement::bind(int index, const QString& text)
{
    // Qt SQL binds a null text as NULL; so does this.
    if (text.isNull())
        bindNull(index);
    else
        bindUtf8(index, text.toUtf8());
}

// SQLITE_STATIC makes SQLite read from our memory instead of copying, so held_ owns the bytes
// until reset(). Adding more entries does not move them: a QByteArray keeps its bytes outside
// itself.
void NativeStatement::bindUtf8(int index, QByteArray text)
{
    held_.push_back(std::move(text));
    const QByteArray& kept = held_.back();
    sqlite3_bind_text(statement_, index, kept.constData(), static_cast<int>(kept.size()), SQLITE_STATIC);
}

// Holds on to the bytes in the same way as for text; the array shares them with the caller's, so
// nothing is copied.
void NativeStatement::bindBlob(int index, const QByteArray& bytes)
{
    held_.push_back(bytes);
    const QByteArray& kept = held_.back();
    sqlite3_bind_blob(statement_, index, kept.constData(), static_cast<int>(kept.size()), SQLITE_STATIC);
}

void NativeStatement::bind(int index, qint64 value) { sqlite3_bind_int64(statement_, index, value); }

void NativeStatement::bindNull(int index) { sqlite3_bind_null(statement_, index); }

// True for each row. False means the end or a failure, so a caller that reads rows must look at
// error() afterwards.
bool NativeStatement::next()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        failed();
    return false;
}

// For statements that give no rows: one step does all the work. Earlier errors are cleared first,
// so the answer speaks of this run alone.
bool NativeStatement::run()
{
    error_.clear();
    sqlError_ = QSqlError();
    next();
    return !sqlError_.isValid();
}

// To be called before the statement is bound again. The bindings are cleared before held_ is, so
// that SQLite does not keep pointers to bytes already freed. The error goes too, so its text has
// to be copied before.
void NativeStatement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    held_.clear();
    error_.clear();
    sqlError_ = QSqlError();
}

qint64 NativeStatement::columnInt(int column) const { return sqlite3_column_int64(statement_, column); }

// The text is fetched before its length, because fetching may convert the value and so change the
// number of bytes. A NULL column gives a null pointer and a length of 0, which becomes a null
// string.
QString NativeStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
}

// Copies the bytes, as SQLite's pointer is good only until the next step or reset.
QByteArray NativeStatement::columnBlob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return QByteArray(bytes, sqlite3_column_bytes(statement_, column));
}

// Qt hands out the connection's own sqlite3 pointer inside a QVariant. The type name is compared
// before the cast, so another driver gives null. The connection keeps ownership, and the pointer
// must not be closed here.
sqlite3* nativeHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

TradeStore::Inserter::Inserter(const QSqlDatabase& db) : handle(nativeHandle(db))
{
    // The chain stops at the first statement that cannot be prepared, so at most one has an error.
    // bind() fills the placeholders by number from left to right: 14 for a trade and 18 for a leg,
    // and a column added here shifts the numbers in insertTrade(). Result and profit are not among
    // the columns, so a new leg is open.
    const bool ok = find.prepare(handle, "SELECT 1 FROM trades WHERE head_key = ? AND block_key = ?")
        && trade.prepare(handle,
            "INSERT INTO trades (saved_at, date_text, time_text, title, note, summary, window, block, block_hash, search,"
            " block_key, head_key, line_count, offer) VALUES (?, coalesce(?, ''), coalesce(?, ''), coalesce(?, ''),"
            " coalesce(?, ''), coalesce(?, ''), ?, ?, ?, coalesce(?, ''), ?, ?, ?, coalesce(?, ''))")
        && text.prepare(handle, "INSERT INTO trades_text (rowid, body) VALUES (?, ?)")
        && bookmaker.prepare(handle, "SELECT bookmaker FROM bookmaker_names WHERE description = ?")
        && leg.prepare(handle,
            "INSERT INTO legs (trade_id, position, description, outcome, side, price_text, price_exact, commission, kind,"
            " fixed, stake_text, stake_cents, currency, rate, bookmaker, base_stake_cents, stake_returned, account_id) VALUES (?, ?,"
            " coalesce(?, ''), coalesce(?, ''), ?, coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), ?, ?, coalesce(?, ''), ?,"
            " coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), ?, ?, ?)")
        && account.prepare(handle, "SELECT id, name FROM accounts WHERE name_key = ?");
    if (!ok)
        for (const NativeStatement* q : {&find, &trade, &text, &bookmaker, &leg, &account})
            if (!q->error().isEmpty()) {
                // A copy, because callers look at this text and not at the single statements.
                error = q->error();
                break;
            }
}

// Reads the remembered bookmakers into memory, so that insertTrade() asks a hash instead of
// running a query for each leg. Worth calling before many trades are stored.
bool TradeStore::Inserter::loadBookmakers(QString* why)
{
    NativeStatement all;
    if (!all.prepare(handle, "SELECT description, bookmaker FROM bookmaker_names")) {
        *why = all.error();
        return false;
    }
    QHash<QString, QString> names;
    while (all.next())
        names.insert(all.columnText(0), all.columnText(1));
    // Rows that end on an error look like the end of the table; half a list would store legs
    // without their bookmaker.
    if (!all.error().isEmpty()) {
        *why = all.error();
        return false;
    }
    // Replaced only after a complete read; a failed one leaves insertTrade() asking the database.
    bookmakers = std::move(names);
    return true;
}

// Stores one trade with its legs and its searched text. Must run inside the caller's transaction:
// on false some rows may already be written, and only the caller's rollback takes them away. A
// trade already stored gives true with added false.
bool TradeStore::insertTrade(Inserter& inserter, const TradeRecord& trade, bool* added, QString* error)
{
    *added = false;
    // The text is copied before reset() clears it. The reset lets the statement be used again.
    const auto failed = [error](NativeStatement& q) {
        if (error)
            *error = q.error();
        q.reset();
        return false;
    };
    // Equal keys mean the same block, even if an editor changed how the log was saved. The lookup
    // goes by head first, which has an index.
    const BlockKey key = blockKey(trade.block);
    NativeStatement& find = inserter.find;
    find.bind(1, key.head);
    find.bindBlob(2, key.key);
    const bool stored = find.next();
    if (!find.error().isEmpty())
        return failed(find);
    // Ends the read before the inserts below and makes the statement ready for the next trade.
    find.reset();
    if (stored)
        return true;
    // Each leg's bookmaker as remembered for its description; their names
    // join the searched text.
    // A leg that names its account is linked to it, under the account's
    // own spelling; a name no account has is kept as written.
    QStringList names;
    // names and accounts get one entry for each leg, empty or not, because the insert below reads
    // them by the leg's index. This list takes only the names that exist and serves the search
    // alone.
    QStringList bookmakers;
    QList<std::optional<qint64>> accounts;
    for (const LegRecord& l : trade.legs) {
        accounts << std::nullopt;
        if (!l.bookmaker.isEmpty()) {
            NativeStatement& account = inserter.account;
            account.bind(1, accountNameKey(l.bookmaker));
            const bool known = account.next();
            if (!account.error().isEmpty())
                return failed(account);
            // Both columns are read before the reset below, which ends the row.
            names << (known ? account.columnText(1) : l.bookmaker);
            if (known)
                accounts.back() = account.columnInt(0);
            account.reset();
        } else if (inserter.bookmakers) {
            // A description without a remembered bookmaker gives an empty name.
            names << inserter.bookmakers->value(l.description);
        } else {
            NativeStatement& bookmaker = inserter.bookmaker;
            bookmaker.bind(1, l.description);
            names << (bookmaker.next() ? bookmaker.columnText(0) : QString());
            if (!bookmaker.error().isEmpty())
                return failed(bookmaker);
            bookmaker.reset();
        }
        if (!names.back().isEmpty())
            bookmakers << names.back();
    }
    QString search = searchText(trade);
    // Character 1 marks where the bookmakers begin. refreshSearchText() finds it again to replace
    // them, so the part before it must not be joined on in any other way.
    if (!bookmakers.isEmpty())
        search += QChar(1) + lowered(bookmakers.join(QLatin1Char('\n')));
    NativeStatement& q = inserter.trade;
    // A trade whose time could not be read is stored with NULL, which also keeps it out of the
    // totals by day.
    if (trade.savedAt.isValid())
        q.bindUtf8(1, trade.savedAt.toString(kIsoSeconds).toUtf8());
    else
        q.bindNull(1);
    q.bind(2, trade.dateText);
    q.bind(3, trade.timeText);
    q.bind(4, trade.title);
    q.bind(5, trade.note);
    q.bind(6, trade.summary);
    q.bind(7, trade.window);
    // As Qt SQL would store the text: what is no UTF-8 read as UTF-8 does.
    if (QByteArrayView(trade.block).isValidUtf8())
        q.bindUtf8(8, trade.block);
    else
        q.bind(8, QString::fromUtf8(trade.block));
    // The hash of the exact bytes. Its column is UNIQUE, so the same bytes cannot be stored twice
    // even if the lookup above missed them.
    q.bindUtf8(9, sha256(trade.block).toHex());
    q.bind(10, search);
    q.bindBlob(11, key.key);
    q.bind(12, key.head);
    q.bind(13, qint64(key.lines));
    q.bind(14, trade.offer);
    if (!q.run())
        return failed(q);
    q.reset();
    // Taken before the inserts that follow, since each of them sets a new last row id. Rows added
    // by the triggers do not disturb it: SQLite puts the value back when a trigger ends.
    const qint64 tradeId = sqlite3_last_insert_rowid(inserter.handle);
    // When set, the row for the text index is left out here, and the trade is not found through
    // the index until something else adds it.
    if (!inserter.deferText) {
        NativeStatement& text = inserter.text;
        text.bind(1, tradeId);
        text.bind(2, search);
        if (!text.run())
            return failed(text);
        text.reset();
    }
    NativeStatement& leg = inserter.leg;
    for (qsizetype i = 0; i < trade.legs.size(); ++i) {
        const LegRecord& l = trade.legs[i];
        // Without a readable rate the stake has no value in the base currency, so the whole trade
        // is refused and not stored with a wrong total.
        const std::optional<qint64> baseStake = baseCents(l.stakeCents, l.rate);
        if (!baseStake) {
            *error = QStringLiteral("the rate %1 of \"%2\" is not a number").arg(l.rate, l.description);
            return false;
        }
        leg.bind(1, tradeId);
        // Positions start at 1; legs() turns them back into indexes with position - 1, and
        // settleWinner() is given one of them.
        leg.bind(2, qint64(i + 1));
        leg.bind(3, l.description);
        leg.bind(4, l.outcome);
        leg.bind(5, l.side);
        leg.bind(6, l.priceText);
        leg.bind(7, l.priceExact);
        leg.bind(8, l.commission);
        leg.bind(9, l.kind);
        leg.bind(10, qint64(l.fixed ? 1 : 0));
        leg.bind(11, l.stakeText);
        leg.bind(12, l.stakeCents);
        leg.bind(13, l.currency);
        leg.bind(14, l.rate);
        leg.bind(15, names[i]);
        leg.bind(16, *baseStake);
        leg.bind(17, qint64(l.stakeReturned ? 1 : 0));
        // An unlinked leg gets NULL and not 0, so the name stored with it is the one shown.
        if (accounts[i])
            leg.bind(18, *accounts[i]);
        else
            leg.bindNull(18);
        // The insert trigger adds the leg to its bookmaker's totals as part of this statement.
        if (!leg.run())
            return failed(leg);
        leg.reset();
    }
    *added = true;
    return true;
}

// To be called inside the transaction that changed a leg's bookmaker, so that the column, the
// index and the leg change together.
bool TradeStore::refreshSearchText(qint64 tradeId, QString* error)
{
    // The trade's own text and its legs' bookmakers, in both the column
    // and the index.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // Keeps what stands before character 1, or the whole text if there is none, and appends the
    // names as they are now. With no bookmaker left, group_concat gives NULL, the coalesce turns
    // the whole tail into an empty text, and the mark goes too.
    q.prepare(QStringLiteral("UPDATE trades SET search = substr(search, 1, CASE WHEN instr(search, char(1)) > 0"
                             " THEN instr(search, char(1)) - 1 ELSE length(search) END)"
                             " || coalesce((SELECT char(1) || lower(group_concat(bookmaker, char(10))) FROM legs"
                             " WHERE trade_id = :id AND bookmaker <> ''), '') WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), tradeId);
    if (!run(q, error))
        return false;
    // The index keeps its own copy of the text and does not follow the trades table, so its row is
    // deleted and written again.
    q.prepare(QStringLiteral("DELETE FROM trades_text WHERE rowid = ?"));
    q.addBindValue(tradeId);
    if (!run(q, error))
        return false;
    q.prepare(QStringLiteral("INSERT INTO trades_text (rowid, body) SELECT id, search FROM trades WHERE id = ?"));
    q.addBindValue(tradeId);
    return run(q, error);
}

// One page of the history, newest first. First the ids of the page are found, for a text filter in
// one of three ways, and then the shown columns are read for those ids. After a failure the rows
// read so far are returned and lastError_ is set.
QList<StoredTrade> TradeStore::trades(const TradeFilter& filter, int limit, int offset) const
{
    lastError_.clear();
    QList<StoredTrade> rows;
    if (limit <= 0)
        return rows;
    // A negative offset counts as the start of the list.
    offset = std::max(offset, 0);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QStringList where;
    QVariantList values;
    if (filter.from.isValid()) {
        where << QStringLiteral("t.saved_at >= ?");
        // A day alone sorts before every time on that day, so the whole first day is included.
        values << filter.from.toString(Qt::ISODate);
    }
    if (filter.to.isValid()) {
        // Every time of the last day sorts before the day followed by 'U',
        // the letter after the 'T' that starts a time: no day after it is
        // needed, which beyond 9999-12-31 has no ISO text.
        where << QStringLiteral("t.saved_at < ?");
        values << filter.to.toString(Qt::ISODate) + QLatin1Char('U');
    }
    if (!filter.status.isEmpty()) {
        // A comment has no status to filter by.
        where << QStringLiteral("t.status = ? AND EXISTS (SELECT 1 FROM legs l WHERE l.trade_id = t.id)");
        values << filter.status;
    }
    const auto whereText = [](const QStringList& terms) {
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    };
    // The id decides between trades of the same second; without it their order could change
    // between two pages, and a trade be shown twice or not at all.
    const QString newestFirst = QStringLiteral(" ORDER BY t.saved_at DESC, t.id DESC");
    // The ids of the page first, then the columns of those rows alone: the
    // legs' sums for every match would cost more than the match itself.
    QList<qint64> ids;
    // Appends to ids, so a caller that runs a second query has to clear them first, as is done
    // below.
    const auto readIds = [&](const QString& sql, const QVariantList& bound) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant& v : bound)
            q.addBindValue(v);
        if (!q.exec()) {
            lastError_ = queryError(q);
            return false;
        }
        while (q.next())
            ids << q.value(0).toLongLong();
        return !readFailed(q, &lastError_);
    };
    // The stored text is in lower case, so the filter must be too.
    const QString text = filter.text.trimmed().toLower();
    // Added in 64 bits, where two large 32-bit numbers cannot overflow.
    const qint64 wanted = qint64(offset) + limit;
    bool found = false;
    if (!text.isEmpty()) {
        // A text that many trades hold is found among the newest trades,
        // in time order, long before an index has listed every match; a
        // rarer text is then looked up in the index.
        QVariantList bound = values;
        // Bound in the order of the marks in the SQL: the filters, the number of newest trades to
        // look at, the text, and the matches needed. With offset 50 and limit 50 that is 100
        // matches.
        bound << kNewestSearched << text << wanted;
        if (!readIds(QStringLiteral("SELECT p.id FROM (SELECT t.id, t.search FROM trades t%1%2 LIMIT ?) p"
                                    " WHERE instr(p.search, ?) > 0 LIMIT ?")
                         .arg(whereText(where), newestFirst),
                bound))
            return rows;
        // Enough matches among the newest are the same ones a full search would list first, so the
        // page is cut out of them. With 99 of 100 an older match could still belong to the page,
        // so the result is thrown away and the search starts again over everything.
        found = ids.size() == wanted;
        if (found)
            ids = ids.mid(offset);
        else
            ids.clear();
    }
    if (!found) {
        QStringList terms = where;
        QVariantList bound = values;
        // Counted in whole characters and not in UTF-16 units, as the index counts them: an emoji
        // is one character though it takes two units.
        if (text.toUcs4().size() >= 3) {
            // The trigram index finds any three characters or more, anywhere.
            QString phrase = text;
            // Inside quotes FTS5 takes the text as one phrase, so words such as OR and signs such
            // as * are searched for and not obeyed. Quotes in the text itself are doubled.
            phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
            terms << QStringLiteral("t.id IN (SELECT rowid FROM trades_text WHERE trades_text MATCH ?)");
            bound << QLatin1Char('"') + phrase + QLatin1Char('"');
        } else if (!text.isEmpty()) {
            // Fewer than three characters: every text read, from the index's
            // copy of them, whose rows hold nothing else.
            terms << QStringLiteral("t.id IN (SELECT rowid FROM trades_text WHERE instr(body, ?) > 0)");
            bound << text;
        }
        // Here the database skips the offset itself, so ids holds just the page.
        bound << limit << offset;
        if (!readIds(QStringLiteral("SELECT t.id FROM trades t%1%2 LIMIT ? OFFSET ?").arg(whereText(terms), newestFirst), bound))
            return rows;
    }
    // A page of 1200 ids is read as 500, 500 and 200. The ids are in order and each query sorts
    // its part the same way, so appending the parts keeps the order of the whole.
    for (qsizetype first = 0; first < ids.size(); first += kIdsPerQuery) {
        const QList<qint64> chunk = ids.mid(first, kIdsPerQuery);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Columns 8 and 10 are the high and low halves of the staked sum, split as in splitSum(),
        // and free bets count as 0. The descriptions are limited in an inner query, so a trade
        // with very many legs does not build a long text.
        q.prepare(QStringLiteral("SELECT t.id, t.saved_at, t.title, t.window, t.status, t.profit_cents, t.note,"
                                 " (SELECT count(*) FROM legs l WHERE l.trade_id = t.id),"
                                 " (SELECT sum(CASE WHEN l.kind = 'money' THEN l.base_stake_cents ELSE 0 END >> 32)"
                                 "  FROM legs l WHERE l.trade_id = t.id),"
                                 " (SELECT group_concat(d, ' / ') FROM (SELECT l.description AS d FROM legs l"
                                 "  WHERE l.trade_id = t.id ORDER BY l.position, l.id LIMIT %1)),"
                                 " (SELECT sum(CASE WHEN l.kind = 'money' THEN l.base_stake_cents ELSE 0 END & 4294967295)"
                                 "  FROM legs l WHERE l.trade_id = t.id)"
                                 " FROM trades t WHERE t.id IN (%2)%3")
                      .arg(StoredTrade::kLegsInText)
                      .arg(marks.join(QLatin1Char(',')), newestFirst));
        for (const qint64 id : chunk)
            q.addBindValue(id);
        if (!q.exec()) {
            lastError_ = queryError(q);
            return rows;
        }
        while (q.next()) {
            StoredTrade t;
            t.id = q.value(0).toLongLong();
            t.savedAt = q.value(1).toString();
            t.title = q.value(2).toString();
            t.window = q.value(3).toString();
            t.status = q.value(4).toString();
            if (!q.value(5).isNull())
                t.profitCents = q.value(5).toLongLong();
            t.note = q.value(6).toString();
            t.legCount = q.value(7).toInt();
            CentsSum staked;
            // A trade without legs gives two NULLs here, and the stake comes out as 0.
            staked.addSplit(q.value(8), q.value(10));
            t.stakedCents = staked.cents();
            t.legsText = q.value(9).toString();
            // Shows that the text leaves out some of the legs.
            if (t.legCount > StoredTrade::kLegsInText)
                t.legsText += QStringLiteral(" / \u2026");
            rows << t;
        }
        if (readFailed(q, &lastError_))
            return rows;
    }
    return rows;
}

// The legs of a trade in order, with how each is paid, which has no column of its own. A trade
// without legs and a failed read both give an empty list; lastError_ tells them apart.
QList<StoredLeg> TradeStore::legs(qint64 tradeId) const
{
    lastError_.clear();
    QList<StoredLeg> rows;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT %1 FROM legs WHERE trade_id = ? ORDER BY position").arg(kLegColumns));
    q.addBindValue(tradeId);
    if (!q.exec()) {
        lastError_ = queryError(q);
        return rows;
    }
    while (q.next())
        rows << legFromQuery(q);
    readFailed(q, &lastError_);
    // How each leg is paid is read from the trade as logged, which says it
    // once for the trade and once for each leg paid to the nearest cent.
    QSqlQuery block(QSqlDatabase::database(connection_, false));
    block.prepare(QStringLiteral("SELECT block FROM trades WHERE id = ?"));
    block.addBindValue(tradeId);
    if (!rows.isEmpty() && block.exec() && block.next()) {
        // The block is read anew and matched to the rows by position. If it does not parse or has
        // another number of legs, the two cannot be matched and the rows keep their default.
        if (const auto trade = parseTradeBlock(block.value(0).toByteArray()); trade && trade->legs.size() == rows.size())
            for (StoredLeg& leg : rows)
                if (leg.position >= 1 && leg.position <= trade->legs.size())
                    leg.leg.paid = trade->legs[leg.position - 1].paid;
    }
    return rows;
}

// Gives 0 on failure too, with the reason in lastError_.
int TradeStore::legCount(qint64 tradeId) const
{
    lastError_.clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT count(*) FROM legs WHERE trade_id = ?"));
    q.addBindValue(tradeId);
    if (!q.exec()) {
        lastError_ = queryError(q);
        return 0;
    }
    const int count = q.next() ? q.value(0).toInt() : 0;
    readFailed(q, &lastError_);
    return count;
}

// A part of a long trade's legs, for showing. Unlike legs() it does not parse the block, so how a
// leg is paid is not filled in.
QList<StoredLeg> TradeStore::legPage(qint64 tradeId, int limit, int offset) const
{
    lastError_.clear();
    QList<StoredLeg> rows;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM legs WHERE trade_id = ? ORDER BY position, id LIMIT ? OFFSET ?").arg(kLegColumns));
    q.addBindValue(tradeId);
    q.addBindValue(limit);
    q.addBindValue(offset);
    if (!q.exec()) {
        lastError_ = queryError(q);
        return rows;
    }
    while (q.next())
        rows << legFromQuery(q);
    readFailed(q, &lastError_);
    return rows;
}

// Works out status, profit and settling time from the legs. Must run inside the transaction that
// changed them; the UPDATE then moves the day's total by its trigger.
bool TradeStore::updateTradeStatus(qint64 tradeId, QString* error)
{
    // Settled when every leg has a result; the trade's profit is theirs,
    // added exactly.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT %1 FROM legs WHERE trade_id = ?").arg(splitSum(QStringLiteral("base_profit_cents"))));
    q.addBindValue(tradeId);
    if (!run(q, error) || !q.next()) {
        if (error && error->isEmpty())
            *error = queryError(q);
        return false;
    }
    // The two halves stay exact where a plain sum() would fail on overflow.
    CentsSum profit;
    profit.addSplit(q.value(0), q.value(1));
    q.finish();
    // Refused here, so that the marker for a lost sum is not stored as if it were a profit.
    if (profit.any() && profit.cents() == kTooLargeCents) {
        if (error)
            *error = QStringLiteral("The profit of this trade would be beyond what Brelkin can count.");
        return false;
    }
    // One leg without a result keeps the trade open, with no profit and no time. With legs won,
    // lost and void it is settled; with all of them void it is void. The coalesce keeps the time
    // of the first settling when a result is only corrected, and reopening clears it.
    q.prepare(QStringLiteral(
        "UPDATE trades SET"
        " status = CASE WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result IS NULL) > 0"
        "   OR (SELECT count(*) FROM legs WHERE trade_id = :id) = 0 THEN 'open'"
        "   WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result <> 'void') = 0 THEN 'void'"
        "   ELSE 'settled' END,"
        " profit_cents = CASE WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result IS NULL) > 0 THEN NULL"
        "   ELSE :profit END,"
        " settled_at = CASE WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result IS NULL) > 0 THEN NULL"
        "   ELSE coalesce(settled_at, :now) END"
        " WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), tradeId);
    q.bindValue(QStringLiteral(":now"), QDateTime::currentDateTime().toString(kIsoSeconds));
    // A typed null when no leg has a profit in the base currency, so the column becomes NULL and
    // not 0.
    q.bindValue(QStringLiteral(":profit"), profit.any() ? QVariant(profit.cents()) : QVariant(QMetaType(QMetaType::LongLong)));
    return run(q, error);
}

// The one path by which results are written; the settling methods below differ only in the
// function they pass. It is asked once for each leg and may refuse by giving nothing, with its
// reason in the text. Legs and trade change in one transaction, so a refusal at the third leg
// undoes the first two.
bool TradeStore::settleLegs(qint64 tradeId,
    const std::function<std::optional<LegResult>(const StoredLeg&, QString*)>& resultOf, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db, path_);
    if (!transaction.started()) {
        *error = transaction.error();
        return false;
    }
    // Read inside the transaction, so that no other copy can change the legs between this read and
    // the updates.
    const QList<StoredLeg> all = legs(tradeId);
    if (all.isEmpty()) {
        *error = QStringLiteral("The trade has no legs to settle.");
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE legs SET result = ?, profit_cents = ?, base_profit_cents = ? WHERE id = ?"));
    for (const StoredLeg& leg : all) {
        const std::optional<LegResult> chosen = resultOf(leg, error);
        if (!chosen)
            return false;
        const LegResult result = *chosen;
        bool tooLarge = false;
        const auto profit = legProfitCents(leg.leg, result, &tooLarge);
        // Only an open leg may go without a profit. For the others it means that the price cannot
        // be used or that the amount does not fit, and the message says which.
        if (result != LegResult::Open && !profit) {
            *error = tooLarge ? QStringLiteral("The profit of this trade would be beyond what Brelkin can count.") : QStringLiteral("The price of \"%1\" (%2) is not a decimal price.").arg(leg.leg.description, leg.leg.priceText);
            return false;
        }
        // Open is stored as NULL, never as a name, because the triggers, the totals and
        // updateTradeStatus() all test for NULL.
        q.addBindValue(result == LegResult::Open ? QVariant(QMetaType(QMetaType::QString)) : QVariant(resultName(result)));
        // The leg keeps its profit in its own currency and, at the rate it was saved with, in the
        // base; the totals use the second.
        const std::optional<qint64> base = profit ? baseCents(*profit, leg.leg.rate) : std::nullopt;
        q.addBindValue(profit ? QVariant(*profit) : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(base ? QVariant(*base) : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(leg.id);
        // The update trigger takes the old result out of the bookmaker's totals and puts the new
        // one in, so settling again does not count twice.
        if (!run(q, error))
            return false;
    }
    // After the last leg, since the status depends on them all.
    if (!updateTradeStatus(tradeId, error))
        return false;
    return transaction.commit(error);
}

// Settles the whole trade from one winning leg, given by its position.
bool TradeStore::settleWinner(qint64 tradeId, int winningPosition, QString* error)
{
    // In the multi-way window rows with the same outcome ("on" text, or
    // description) are bets on one outcome, such as a back and its lay.
    QString winner;
    {
        // For other windows there is no row and winner stays empty; the winning leg is then known
        // by its position alone.
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.prepare(QStringLiteral("SELECT l.outcome FROM legs l JOIN trades t ON t.id = l.trade_id"
                                 " WHERE l.trade_id = ? AND l.position = ? AND t.window = 'multi-way'"));
        q.addBindValue(tradeId);
        q.addBindValue(winningPosition);
        if (q.exec() && q.next())
            winner = outcomeKey(q.value(0).toString());
    }
    // A back bet on the winner wins; a lay on it loses.
    return settleLegs(tradeId, [winningPosition, winner](const StoredLeg& leg, QString*) -> std::optional<LegResult> {
        // An empty outcome is not compared, or all legs without one would count as the same.
        const bool onWinner = leg.position == winningPosition || (!winner.isEmpty() && outcomeKey(leg.leg.outcome) == winner);
        const bool lay = leg.leg.side == QLatin1String("lay");
        // The other two cases follow from the same test: a lay on a loser wins, and a back bet on
        // a loser loses.
        return onWinner != lay ? LegResult::Won : LegResult::Lost;
    }, error);
}

// Settles each leg by its own line and the goals. A leg that the score cannot decide stops the
// whole trade, and the message names it by its position.
bool TradeStore::settleByScore(qint64 tradeId, int homeGoals, int awayGoals, QString* error)
{
    return settleLegs(tradeId, [homeGoals, awayGoals](const StoredLeg& leg, QString* e) {
        QString why;
        const std::optional<LegResult> result = lineResult(leg.leg, homeGoals, awayGoals, &why);
        if (!result && e)
            *e = QStringLiteral("Leg %1 cannot be settled by the score: %2.").arg(leg.position).arg(why);
        return result;
    }, error);
}

// Sets one leg and gives the others the result they already have. They pass through settleLegs()
// as well, so their profits are worked out again and the trade's status follows.
bool TradeStore::setLegResult(qint64 legId, LegResult result, QString* error)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT trade_id FROM legs WHERE id = ?"));
    q.addBindValue(legId);
    if (!run(q, error) || !q.next())
        return false;
    const qint64 tradeId = q.value(0).toLongLong();
    return settleLegs(tradeId, [legId, result](const StoredLeg& leg, QString*) -> std::optional<LegResult> {
        return leg.id == legId ? result : leg.result;
    }, error);
}

bool TradeStore::voidTrade(qint64 tradeId, QString* error)
{
    return settleLegs(tradeId, [](const StoredLeg&, QString*) -> std::optional<LegResult> { return LegResult::Void; }, error);
}

// Opening each leg clears its profits, and updateTradeStatus() then makes the trade open, without
// profit or settling time; the triggers take it out of the totals.
bool TradeStore::undoSettlement(qint64 tradeId, QString* error)
{
    return settleLegs(tradeId, [](const StoredLeg&, QString*) -> std::optional<LegResult> { return LegResult::Open; }, error);
}

// Names the bookmaker of one leg, remembers the name for later trades with the same description,
// and renews the searched text, all in one transaction. Other legs already stored with that
// description are not changed.
bool TradeStore::setBookmaker(qint64 legId, const QString& bookmaker, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db, path_);
    if (!transaction.started()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QVariant account;
    QString name = bookmaker.trimmed();
    // May replace the typed name by the account's own spelling, so the leg, the remembered name
    // and the search get the same one.
    if (!accountNamed(db, &account, &name, error))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE legs SET bookmaker = coalesce(?, ''), account_id = ? WHERE id = ?"));
    q.addBindValue(name);
    q.addBindValue(account);
    q.addBindValue(legId);
    if (!run(q, error))
        return false;
    // A leg without a description is left out, or its bookmaker would be proposed for every other
    // leg without one. The newest choice replaces the older.
    q.prepare(QStringLiteral("INSERT INTO bookmaker_names (description, bookmaker)"
                             " SELECT description, ? FROM legs WHERE id = ? AND description <> ''"
                             " ON CONFLICT(description) DO UPDATE SET bookmaker = excluded.bookmaker"));
    q.addBindValue(name);
    q.addBindValue(legId);
    if (!run(q, error))
        return false;
    // The search text belongs to the trade, so the leg's trade has to be found first.
    q.prepare(QStringLiteral("SELECT trade_id FROM legs WHERE id = ?"));
    q.addBindValue(legId);
    if (!run(q, error) || !q.next() || !refreshSearchText(q.value(0).toLongLong(), error))
        return false;
    return transaction.commit(error);
}

// Records a deposit or withdrawal after checking that the sums and the balance can still be
// counted with it. Without a time given, the present one is used.
bool TradeStore::addMovement(
    const QString& bookmaker, bool deposit, qint64 cents, const QString& note, QString* error, const QDateTime& at)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db, path_);
    if (!transaction.started()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QVariant account;
    QString name = bookmaker.trimmed();
    if (!accountNamed(db, &account, &name, error))
        return false;
    // The account as it is, read inside the transaction that changes it.
    const Figures now = figures();
    // figures() returns what it could read; a check against half the sums could let a too large
    // amount through.
    if (!lastError_.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot read the trade database %1: %2").arg(path_, lastError_);
        return false;
    }
    // A bookmaker without figures yet keeps this fresh object, so the amount is checked on its
    // own.
    BookmakerFigures book;
    for (const BookmakerFigures& b : now.bookmakers)
        if (b.bookmaker == name)
            book = b;
    // Refers to the sum this movement belongs to, so that the new total is tried out in book and
    // balanceCents() already sees it.
    qint64& moved = deposit ? book.deposits : book.withdrawals;
    if (moved != kTooLargeCents)
        moved = fitted(Wide(moved) + cents);
    if (book.deposits == kTooLargeCents || book.withdrawals == kTooLargeCents
        || book.balanceCents() == kTooLargeCents) {
        if (error)
            *error = QStringLiteral("This amount would take the balance of %1 beyond what Brelkin can count.").arg(name);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO movements (bookmaker, at, kind, cents, note, account_id) VALUES (?, ?, ?, ?, coalesce(?, ''), ?)"));
    q.addBindValue(name);
    q.addBindValue((at.isValid() ? at : QDateTime::currentDateTime()).toString(kIsoSeconds));
    q.addBindValue(deposit ? QStringLiteral("deposit") : QStringLiteral("withdrawal"));
    q.addBindValue(cents);
    q.addBindValue(note);
    q.addBindValue(account);
    // A failed insert skips the commit, and the transaction rolls back.
    return run(q, error) && transaction.commit(error);
}

// Puts the overall figures, those of each bookmaker and the profit over time together from the
// running totals. Only open lays are read one by one. A failed read does not stop the rest: what
// was read is returned, and lastError_ must be checked before the figures are trusted.
Figures TradeStore::figures() const
{
    lastError_.clear();
    struct BookSums {
        CentsSum deposits, withdrawals, staked, settledStaked, realised, open;
    };
    // Ordered by name, which is also the order of the result. An entry appears when any of the
    // queries first names the bookmaker, so one with deposits but no bets is listed too.
    QMap<QString, BookSums> books;
    CentsSum staked, settledStaked, realised, open;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // The triggers keep the sums; only open lays, whose liability needs
    // their exact price, come back one by one.
    q.exec(QStringLiteral("SELECT bookmaker, staked, settled_staked, realised, open_back FROM book_totals"));
    while (q.next()) {
        BookSums& book = books[q.value(0).toString()];
        // A total that no longer fits comes out as the marker, and CentsSum carries it on into
        // both the bookmaker's sum and the overall one.
        const qint64 values[] = {storedCents(q.value(1)), storedCents(q.value(2)), storedCents(q.value(3)),
            storedCents(q.value(4))};
        book.staked.add(values[0]);
        book.settledStaked.add(values[1]);
        book.realised.add(values[2]);
        book.open.add(values[3]);
        staked.add(values[0]);
        settledStaked.add(values[1]);
        realised.add(values[2]);
        open.add(values[3]);
    }
    readFailed(q, &lastError_);
    q.exec(QStringLiteral("SELECT bookmaker, price_exact, commission, stake_cents, rate FROM legs"
                          " WHERE result IS NULL AND side = 'lay'"));
    while (q.next()) {
        // Only the fields the exposure is worked out from are filled.
        LegRecord leg;
        leg.side = QStringLiteral("lay");
        leg.priceExact = q.value(1).toString();
        leg.commission = q.value(2).toString();
        leg.stakeCents = q.value(3).toLongLong();
        // The stake is in the leg's own currency, so the exposure is as well and has to be
        // converted before it joins the open back bets.
        const qint64 own = legExposureCents(leg);
        const qint64 exposure = baseCents(own, q.value(4).toString()).value_or(own);
        books[q.value(0).toString()].open.add(exposure);
        open.add(exposure);
    }
    readFailed(q, &lastError_);
    // Gives at most two rows for each bookmaker, one of deposits and one of withdrawals, each with
    // the two halves of its sum.
    q.exec(QStringLiteral("SELECT bookmaker, kind, %1 FROM movements GROUP BY bookmaker, kind").arg(splitSum(QStringLiteral("cents"))));
    while (q.next()) {
        BookSums& book = books[q.value(0).toString()];
        (q.value(1).toString() == QLatin1String("deposit") ? book.deposits : book.withdrawals).addSplit(q.value(2), q.value(3));
    }
    readFailed(q, &lastError_);
    Figures f;
    f.stakedCents = staked.cents();
    f.settledStakedCents = settledStaked.cents();
    f.realisedCents = realised.cents();
    f.openExposureCents = open.cents();
    for (auto it = books.cbegin(); it != books.cend(); ++it) {
        BookmakerFigures book;
        book.bookmaker = it.key();
        book.deposits = it->deposits.cents();
        book.withdrawals = it->withdrawals.cents();
        book.stakedCents = it->staked.cents();
        book.settledStakedCents = it->settledStaked.cents();
        book.realisedCents = it->realised.cents();
        book.openCents = it->open.cents();
        f.bookmakers << book;
    }
    // By the day each trade was made, which its events follow within days,
    // not by the day the user got round to settling it; one point a day.
    q.exec(QStringLiteral("SELECT day, profit FROM day_totals ORDER BY day"));
    // Daily profits of 500, -200 and 100 give the points 500, 300 and 400. A day with a lost total
    // makes its own point and each later one too large to tell.
    CentsSum running;
    QMap<QString, CentsSum> months;
    while (q.next()) {
        const qint64 profit = storedCents(q.value(1));
        running.add(profit);
        f.cumulative << qMakePair(q.value(0).toString(), running.cents());
        // The first seven characters of the day are its year and month.
        months[q.value(0).toString().left(7)].add(profit);
    }
    readFailed(q, &lastError_);
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        f.byMonth << qMakePair(it.key(), it.value().cents());
    return f;
}

// The same two series as in figures(), for one bookmaker and by leg instead of by trade. Both
// lists are emptied first, so they never hold an earlier answer.
void TradeStore::profitOverTime(const QString& bookmaker, QList<QPair<QString, qint64>>* cumulative,
    QList<QPair<QString, qint64>>* byMonth) const
{
    lastError_.clear();
    cumulative->clear();
    byMonth->clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // A null name is bound as NULL, which equals nothing in SQL; the coalesce lets it find the
    // legs without a bookmaker.
    q.prepare(QStringLiteral("SELECT day, profit FROM book_days WHERE bookmaker = coalesce(?, '') ORDER BY day"));
    q.addBindValue(bookmaker);
    if (!q.exec()) {
        lastError_ = queryError(q);
        return;
    }
    CentsSum running;
    QMap<QString, CentsSum> months;
    while (q.next()) {
        const qint64 profit = storedCents(q.value(1));
        running.add(profit);
        *cumulative << qMakePair(q.value(0).toString(), running.cents());
        months[q.value(0).toString().left(7)].add(profit);
    }
    // A curve that stops half way would look complete, so it is emptied. The months are not filled
    // before this point.
    if (readFailed(q, &lastError_)) {
        cumulative->clear();
        return;
    }
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        *byMonth << qMakePair(it.key(), it.value().cents());
}

// The whole history as CSV in UTF-8. Gives an empty array when the read fails, with the reason in
// lastError_; an empty history still has its header line.
QByteArray TradeStore::csv() const
{
    // The first 25 columns keep their places for the sheets made from
    // them; new columns only ever go at the end.
    const QStringList header = {QStringLiteral("trade_id"), QStringLiteral("saved_at"), QStringLiteral("title"),
        QStringLiteral("window"), QStringLiteral("status"), QStringLiteral("trade_profit"), QStringLiteral("note"),
        QStringLiteral("leg"), QStringLiteral("description"), QStringLiteral("outcome"), QStringLiteral("side"),
        QStringLiteral("price_text"), QStringLiteral("price"), QStringLiteral("commission_percent"),
        QStringLiteral("kind"), QStringLiteral("fixed"), QStringLiteral("stake_text"), QStringLiteral("stake"),
        QStringLiteral("currency"), QStringLiteral("rate"), QStringLiteral("bookmaker"), QStringLiteral("result"),
        QStringLiteral("leg_profit"), QStringLiteral("stake_base"), QStringLiteral("leg_profit_base"),
        QStringLiteral("record"), QStringLiteral("offer")};
    lastError_.clear();
    // The names are plain words without commas or quotes, so they need no csvField().
    QString out = header.join(QLatin1Char(',')) + QLatin1String("\r\n");
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // A leg's row, a comment's (a block without legs) and a deposit's or
    // withdrawal's (its account in bookmaker, its amount in stake and
    // stake_base), in the order they happened.
    q.exec(QStringLiteral(
        "SELECT t.id, t.saved_at, t.title, t.window, t.status, t.profit_cents, t.note, l.position,"
        " l.description, l.outcome, l.side, l.price_text, l.price_exact, l.commission,"
        " CASE WHEN l.stake_returned THEN l.kind || ', stake returned' ELSE l.kind END, l.fixed,"
        " l.stake_text, l.stake_cents, l.currency, l.rate, l.bookmaker, l.result, l.profit_cents, l.base_stake_cents,"
        " l.base_profit_cents, 'leg' AS record, t.offer, t.saved_at AS at, 0 AS kind_order, t.id AS row_id,"
        " l.position AS position"
        " FROM trades t JOIN legs l ON l.trade_id = t.id"
        " UNION ALL"
        " SELECT t.id, t.saved_at, t.title, t.window, NULL, NULL, t.note, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
        " NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'comment', NULL, t.saved_at, 0, t.id, 0"
        " FROM trades t WHERE NOT EXISTS (SELECT 1 FROM legs l WHERE l.trade_id = t.id)"
        " UNION ALL"
        " SELECT NULL, m.at, NULL, NULL, NULL, NULL, m.note, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
        " m.cents, NULL, NULL, m.bookmaker, NULL, NULL, m.cents, NULL, m.kind, NULL, m.at, 1, m.id, 0"
        " FROM movements m"
        " ORDER BY at, kind_order, row_id, position"));
    while (q.next()) {
        QStringList row;
        // The query has four more columns than the header, at, kind_order, row_id and position,
        // which serve the sorting alone and are not written. The others must stay in the order of
        // the header, as they are matched by number.
        for (int c = 0; c < header.size(); ++c) {
            const QVariant v = q.value(c);
            // Leg amounts in the leg's currency and in the base; the
            // trade's profit in the base.
            const bool money = c == 5 || c == 17 || c == 22 || c == 23 || c == 24;
            // The apostrophe is added before the quoting, so that it ends up inside the quotes as
            // part of the text. Money is formatted from cents, and NULL gives an empty cell.
            row << csvField(formulaSafe(
                money ? optionalCents(v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong())) : v.toString()));
        }
        out += row.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    // Half a file would pass for the whole history.
    if (readFailed(q, &lastError_))
        return {};
    return out.toUtf8();
}

// Writes the history to a file the user chose. An existing file is replaced only when replace is
// set, and own names the program's files so that the target can be checked against them.
bool TradeStore::exportCsv(const QString& fileName, const OwnFiles& own, bool replace, QString* error) const
{
    // Refused before the history is read, and again as it is written.
    const ExportTarget target = checkExportTarget(fileName, own);
    if (!target.writable() || (target.kind == ExportTarget::Kind::Existing && !replace)) {
        if (error)
            *error = exportRefusal(target);
        return false;
    }
    const QByteArray text = csv();
    // The text alone does not show a failure, so lastError_ is asked before anything is written.
    if (!lastError_.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot read the trade database %1: %2").arg(path_, lastError_);
        return false;
    }
    return writeExport(fileName, own, text, replace, error);
}

// The short form does not replace an existing file, and names only the database as the program's
// own.
bool TradeStore::exportCsv(const QString& fileName, QString* error) const
{
    return exportCsv(fileName, OwnFiles{QString(), path_}, false, error);
}

} // namespace storage
