#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "settlement.h"
#include "trade_blocks.h"

// trades.sqlite beside the trade log: every saved trade as data, its
// settlement, its bookmakers and the money moved to and from them.
namespace storage {

// The database's name beside the trade log at logPath; empty with it.
QString tradeDatabasePath(const QString& logPath);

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
};

struct BookmakerFigures {
    QString bookmaker; // empty for the legs without one
    qint64 deposits = 0, withdrawals = 0;
    qint64 stakedCents = 0, settledStakedCents = 0, realisedCents = 0, openCents = 0;
    qint64 balanceCents() const { return deposits - withdrawals + realisedCents - openCents; }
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
    static constexpr int kSchemaVersion = 5;
    static constexpr int kApplicationId = 0x42726B6E;

    explicit TradeStore(QString path);
    ~TradeStore();
    TradeStore(const TradeStore&) = delete;
    TradeStore& operator=(const TradeStore&) = delete;

    // Opens or creates the database and brings its schema up to date. A
    // file that is not one of ours, or is damaged, is renamed aside and a
    // new one started; notice then says so. False with error when the
    // database cannot be used at all.
    bool open(QString* notice, QString* error);
    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }

    // One trade and its legs in one transaction. False with error when it
    // failed (nothing of it is kept); true with added false when the same
    // block is already stored.
    bool save(const TradeRecord& trade, bool* added, QString* error);
    // Many trades in one transaction, for imports: all or none are kept.
    bool saveAll(const QList<TradeRecord>& trades, int* added, QString* error);
    // The blocks of the log file at logPath, each saved as above.
    ImportReport importLog(const QString& logPath, QString* error);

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
    bool addMovement(const QString& bookmaker, bool deposit, qint64 cents, const QString& note, QString* error);

    Figures figures() const;
    // The chart data of figures() for the legs at one bookmaker ("" for the
    // legs without one): each day's and month's settled profit there.
    void profitOverTime(const QString& bookmaker, QList<QPair<QString, qint64>>* cumulative,
        QList<QPair<QString, qint64>>* byMonth) const;
    // RFC 4180: a header row, then one row per leg with its trade's columns.
    bool exportCsv(const QString& file, QString* error) const;
    QByteArray csv() const;

    int schemaVersion() const;
    QString lastError() const { return lastError_; }

private:
    bool openConnection(QString* error);
    void closeConnection();
    // Why the file at path is not a database of ours, empty when it is.
    QString unusableReason();
    bool setAside(const QString& reason, QString* notice, QString* error);
    bool migrate(QString* error);
    // Inside a write transaction; added false when the block is there.
    bool insertTrade(const TradeRecord& trade, bool* added, QString* error);
    bool refreshSearchText(qint64 tradeId, QString* error);
    // resultOf may refuse a leg: nothing is changed then, and error says why.
    bool settleLegs(qint64 tradeId, const std::function<std::optional<LegResult>(const StoredLeg&, QString*)>& resultOf,
        QString* error);
    bool updateTradeStatus(qint64 tradeId, QString* error);

    QString path_;
    QString connection_;
    bool open_ = false;
    mutable QString lastError_;
};

} // namespace storage
