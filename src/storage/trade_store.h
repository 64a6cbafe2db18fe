#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>

#include "export_target.h"
#include "settlement.h"
#include "trade_blocks.h"

// trades.sqlite beside the trade log: every saved trade as data, its
// settlement, its bookmakers and the money moved to and from them.
namespace storage {

// The database's name beside the trade log at logPath; empty with it.
QString tradeDatabasePath(const QString& logPath);

// A sum of cents that does not fit in 64 bits: shown as "too large to
// show", never as a made-up figure. Every sum below is either exact or
// this.
inline constexpr qint64 kTooLargeCents = std::numeric_limits<qint64>::min();

// What a save says when another program holds the database: the trade is
// in the log, which the history catches up with.
QString busyDatabaseSaveMessage(const QString& databasePath);

struct StoredTrade {
    qint64 id = 0;
    QString savedAt; // ISO local time, empty when the block's date was unreadable
    QString title;
    QString window;
    QString status;  // "open", "settled" or "void"
    qint64 stakedCents = 0;
    std::optional<qint64> profitCents; // once settled
    int legCount = 0;
    // The descriptions, joined by " / "; of a trade of many legs the first
    // kLegsInText and then an ellipsis, as a row of a table has room for.
    static constexpr int kLegsInText = 50;
    QString legsText;
    QString note;
};

struct StoredLeg {
    qint64 id = 0;
    int position = 0;
    LegRecord leg;
    QString bookmaker;
    LegResult result = LegResult::Open;
    std::optional<qint64> profitCents;
};

struct TradeFilter {
    QString text; // in the title, note or a leg's description or bookmaker
    QDate from, to;
    QString status; // empty for all
};

struct ImportReport {
    int read = 0;     // blocks that were trades or comments
    int added = 0;
    int skipped = 0;  // already in the database
    QStringList unreadable; // "line N: why"
    // Lines that could not be read at all (NUL bytes, a line over 64 KiB,
    // a block over 1 MiB): first and last of each run, counted from 1.
    QList<QPair<qint64, qint64>> damaged;
    // Past the first hundred of each, only counted.
    int moreUnreadable = 0, moreDamaged = 0;
    bool cancelled = false; // what was read before stays stored
};

struct ImportOptions {
    // The program's own log: its length is recorded once it is read to
    // its end, so that a start or save can tell when it grew without the
    // database.
    bool ownLog = false;
    // Bytes read so far and the file's size, every MiB or so.
    std::function<void(qint64 done, qint64 total)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

struct BookmakerFigures {
    QString bookmaker; // empty for the legs without one
    qint64 deposits = 0, withdrawals = 0;
    qint64 stakedCents = 0, settledStakedCents = 0, realisedCents = 0, openCents = 0;
    // kTooLargeCents when it, or any of its parts, does not fit.
    qint64 balanceCents() const;
    // realised / settled stake, in percent; nothing before a settled stake
    std::optional<double> returnPercent() const;
};

struct Figures {
    qint64 stakedCents = 0;        // money staked on legs that are not void
    qint64 settledStakedCents = 0; // of which on settled legs
    qint64 realisedCents = 0;
    qint64 openExposureCents = 0;
    // realised / settled stake, in percent; nothing before a settled stake
    std::optional<double> returnPercent() const;
    QList<BookmakerFigures> bookmakers;
    // By the day the trades were made: running realised profit per day, and
    // the profit of the trades of each month ("yyyy-MM").
    QList<QPair<QString, qint64>> cumulative;
    QList<QPair<QString, qint64>> byMonth;
};

class TradeStore {
public:
    static constexpr int kSchemaVersion = 8;
    static constexpr int kApplicationId = 0x42726B6E;
    static constexpr int kBusyTimeoutMs = 10000;

    // busyTimeoutMs: how long a write waits for another program's.
    explicit TradeStore(QString path, int busyTimeoutMs = kBusyTimeoutMs);
    ~TradeStore();
    TradeStore(const TradeStore&) = delete;
    TradeStore& operator=(const TradeStore&) = delete;

    // Opens or creates the database and brings its schema up to date. Only
    // a file that SQLite finds damaged or no database at all, or another
    // program's database, is renamed aside and a new one started; notice
    // then says so. Anything else (another program holding it, files
    // beside it that are not regular files or links of another user,
    // tables that do not match, a schema version no Brelkin makes) leaves
    // the file as it is: false with error saying why in words.
    bool open(QString* notice, QString* error);
    bool isOpen() const { return open_; }
    // Whether the last open or write failed because another program holds
    // the database.
    bool busy() const { return busy_; }
    const QString& path() const { return path_; }
    // The Qt SQL connection of the open database, for the account store.
    const QString& connectionName() const { return connection_; }

    // One trade and its legs in one transaction. False with error when it
    // failed (nothing of it is kept); true with added false when the same
    // block is already stored.
    bool save(const TradeRecord& trade, bool* added, QString* error);
    // Many trades in one transaction, for imports: all or none are kept.
    bool saveAll(const QList<TradeRecord>& trades, int* added, QString* error);
    // The blocks of the log file at logPath that the database lacks. Only
    // a regular file is read, as a stream in bounded memory, committed in
    // batches; the blocks already stored are found in the log first (at
    // block starts, longest first), so that a log entry quoted in a
    // stored block is never read as one of its own.
    ImportReport importLog(const QString& logPath, QString* error);
    ImportReport importLog(const QString& logPath, const ImportOptions& options, QString* error);
    // A block just appended to the log at [blockStart, blockEnd), saved as
    // save() does. The log's length is recorded with it where the database
    // held the log up to blockStart; logBehind is set where it did not, and
    // an import of the log (ownLog) then brings in what it lacks.
    bool saveAppended(const TradeRecord& trade, qint64 blockStart, qint64 blockEnd, bool* logBehind, QString* error);
    // The log's length at its last save or import; nothing before the first.
    std::optional<qint64> recordedLogLength(QString* error = nullptr);

    // Newest first.
    QList<StoredTrade> trades(const TradeFilter& filter, int limit, int offset = 0) const;
    QList<StoredLeg> legs(qint64 tradeId) const;
    // For a view of a trade of any size: its number of legs, and limit of
    // them from offset in position order. How each leg is paid (leg.paid)
    // is read by legs() alone, from the whole block.
    int legCount(qint64 tradeId) const;
    QList<StoredLeg> legPage(qint64 tradeId, int limit, int offset) const;

    // Settling: each is one short transaction that also sets the trade's
    // status and profit.
    bool settleWinner(qint64 tradeId, int winningPosition, QString* error);
    // Every leg by the match's final score, each leg's outcome read as a
    // line; nothing changes when one is no line.
    bool settleByScore(qint64 tradeId, int homeGoals, int awayGoals, QString* error);
    bool setLegResult(qint64 legId, LegResult result, QString* error);
    bool voidTrade(qint64 tradeId, QString* error);
    bool undoSettlement(qint64 tradeId, QString* error);

    // The leg's bookmaker, remembered for the next leg with its description.
    bool setBookmaker(qint64 legId, const QString& bookmaker, QString* error);
    // At the time at (the program's clock), or now when that is empty.
    // Refused when it would take the account's deposits, withdrawals or
    // balance beyond what 64 bits of cents can count.
    bool addMovement(const QString& bookmaker, bool deposit, qint64 cents, const QString& note, QString* error,
        const QDateTime& at = QDateTime());

    // Sums that do not fit are kTooLargeCents.
    Figures figures() const;
    // The chart data of figures() for the legs at one bookmaker ("" for the
    // legs without one): each day's and month's settled profit there.
    void profitOverTime(const QString& bookmaker, QList<QPair<QString, qint64>>* cumulative,
        QList<QPair<QString, qint64>>* byMonth) const;
    // RFC 4180: a header row, then one row per leg with its trade's
    // columns, per comment and per deposit or withdrawal, by time; the
    // column record says which. A cell a spreadsheet would read as a
    // formula starts with an apostrophe.
    QByteArray csv() const;
    // Written as writeExport writes: never onto own's files or through
    // another user's link, onto an existing file only with replace.
    bool exportCsv(const QString& file, const OwnFiles& own, bool replace, QString* error) const;
    // Onto a new file only, never onto this database.
    bool exportCsv(const QString& file, QString* error) const;

    // The file's PRAGMA user_version; -1 when it cannot be read.
    int schemaVersion() const;
    QString lastError() const { return lastError_; }

private:
    // The link rule of the trade log for the database and its -wal, -shm
    // and -journal: false with error when one of them may not be opened.
    bool checkFiles(QString* error);
    bool openConnection(QString* error);
    void closeConnection();
    // Why the file is not a database of ours: empty when it is; a reason
    // with setAside true when it is damaged or another program's, false
    // when it must be left as it is.
    QString unusableReason(bool* setAside);
    bool setAside(const QString& reason, QString* notice, QString* error);
    bool migrate(QString* error);
    // Inside a write transaction; added false when the block is there.
    // The queries are prepared once for many blocks.
    struct Inserter;
    bool insertTrade(Inserter& inserter, const TradeRecord& trade, bool* added, QString* error);
    bool recordLogLength(qint64 length, QString* error);
    bool refreshSearchText(qint64 tradeId, QString* error);
    // resultOf may refuse a leg: nothing is changed then, and error says why.
    bool settleLegs(qint64 tradeId, const std::function<std::optional<LegResult>(const StoredLeg&, QString*)>& resultOf,
        QString* error);
    bool updateTradeStatus(qint64 tradeId, QString* error);

    QString path_;
    QString opened_; // path_ at the end of its links, as SQLite is given it
    int busyTimeoutMs_;
    QString connection_;
    bool open_ = false;
    bool busy_ = false;
    mutable QString lastError_;
};

} // namespace storage
