#include "trade_store.h"

#include "file_io.h"
#include "program_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <functional>

namespace storage {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
const QString kIsoSeconds = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// What one leg adds to its bookmaker's totals, for NEW or OLD; the
// amounts from columns stake_cents and profit_cents, or their base twins.
QString legContribution(const QString& row, const QString& sign, bool base = false)
{
    const QString stake = base ? QStringLiteral("base_stake_cents") : QStringLiteral("stake_cents");
    const QString profit = base ? QStringLiteral("base_profit_cents") : QStringLiteral("profit_cents");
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
    const QString minus = QStringLiteral("-");
    const QString dropEmpty = QStringLiteral("DELETE FROM book_totals WHERE leg_count = 0; DELETE FROM book_days WHERE legs = 0;");
    const QString newRow = QStringLiteral("NEW"), oldRow = QStringLiteral("OLD");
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
    return QStringLiteral(
        "INSERT INTO day_totals (day, trades, profit)"
        " SELECT substr(%1.saved_at, 1, 10), %2 1, %2 coalesce(%1.profit_cents, 0)"
        " WHERE %1.status <> 'open' AND %1.saved_at IS NOT NULL"
        " ON CONFLICT (day) DO UPDATE SET trades = trades + excluded.trades, profit = profit + excluded.profit;")
        .arg(row, sign);
}

QStringList bookTotalSteps()
{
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

// Each version's steps, run in one transaction with the version that
// follows them; a database is never left between two versions.
const QList<QStringList>& migrations()
{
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
    };
    return steps;
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("brelkin-trades-%1").arg(++counter);
}

QString queryError(const QSqlQuery& query) { return query.lastError().text(); }

// How many of the newest trades a text filter reads in time order before it
// asks the trigram index: a text most trades hold fills a page long before.
constexpr int kNewestSearched = 4000;
// Bound values in one query, well below SQLite's limit.
constexpr qsizetype kIdsPerQuery = 500;

// A damaged page shows only when a query reaches it, as often in next()
// as in exec(): both end the rows, and only the error tells them apart.
bool readFailed(const QSqlQuery& query, QString* error)
{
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
    explicit WriteTransaction(QSqlDatabase db) : db_(std::move(db))
    {
        QSqlQuery begin(db_);
        started_ = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!started_)
            error_ = queryError(begin);
    }
    ~WriteTransaction()
    {
        if (started_ && !done_)
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    }
    bool started() const { return started_; }
    const QString& error() const { return error_; }
    bool commit(QString* error)
    {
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
    QSqlDatabase db_;
    bool started_ = false;
    bool done_ = false;
    QString error_;
};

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

QString searchText(const TradeRecord& trade)
{
    QStringList parts{trade.title, trade.note};
    for (const LegRecord& leg : trade.legs)
        parts << leg.description;
    return parts.join(QLatin1Char('\n')).toLower();
}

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
    s.result = resultFromName(q.value(14).toString()).value_or(LegResult::Open);
    if (!q.value(15).isNull())
        s.profitCents = q.value(15).toLongLong();
    s.bookmaker = q.value(16).toString();
    s.leg.stakeReturned = q.value(17).toBool();
    return s;
}

const QString kLegColumns = QStringLiteral(
    "id, position, description, outcome, side, price_text, price_exact, commission, kind, fixed, stake_text,"
    " stake_cents, currency, rate, result, profit_cents, bookmaker, stake_returned");

// RFC 4180: a field with a comma, quote or line break is quoted, its
// quotes doubled; lines end with CR LF.
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Outcome names are one when equal ignoring case and blanks.
QString outcomeKey(const QString& name)
{
    QString key;
    for (const QChar c : name)
        if (!c.isSpace())
            key += c.toCaseFolded();
    return key;
}

QString optionalCents(std::optional<qint64> cents) { return cents ? centsText(*cents) : QString(); }

} // namespace

QString tradeDatabasePath(const QString& logPath)
{
    if (logPath.isEmpty())
        return {};
    return QFileInfo(logPath).dir().filePath(QStringLiteral("trades.sqlite"));
}

std::optional<double> BookmakerFigures::returnPercent() const
{
    if (settledStakedCents <= 0)
        return std::nullopt;
    return 100.0 * static_cast<double>(realisedCents) / static_cast<double>(settledStakedCents);
}

std::optional<double> Figures::returnPercent() const
{
    if (settledStakedCents <= 0)
        return std::nullopt;
    return 100.0 * static_cast<double>(realisedCents) / static_cast<double>(settledStakedCents);
}

TradeStore::TradeStore(QString path) : path_(std::move(path)), connection_(nextConnectionName()) {}

TradeStore::~TradeStore() { closeConnection(); }

void TradeStore::closeConnection()
{
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
}

bool TradeStore::openConnection(QString* error)
{
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
        *error = QStringLiteral("Qt's SQLite driver is not installed (Debian package libqt6sql6-sqlite)");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connection_);
    db.setDatabaseName(path_);
    // A second copy of Brelkin writing at the same moment is waited for.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

QString TradeStore::unusableReason()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // Reading the schema finds a damaged header or schema; a whole check
    // would read every page, which a long history cannot wait for at
    // each start.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !q.next())
        return QStringLiteral("it is damaged (%1)").arg(queryError(q));
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return queryError(q);
    const int id = q.value(0).toInt();
    q.finish();
    if (id == kApplicationId)
        return {};
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !q.next())
        return queryError(q);
    // An empty database (such as one just created) is taken over.
    if (id == 0 && q.value(0).toInt() == 0)
        return {};
    return QStringLiteral("it is not a database of Brelkin's trades");
}

bool TradeStore::setAside(const QString& reason, QString* notice, QString* error)
{
    closeConnection();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".set-aside-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path_ + QStringLiteral(".set-aside-") + stamp + QLatin1Char('-') + QString::number(n);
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

bool TradeStore::open(QString* notice, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    if (open_)
        return true;
    if (path_.isEmpty()) {
        *error = QStringLiteral("Brelkin keeps no trade database: %1").arg(noHomeFolderReason());
        return false;
    }
    makeFolderFor(path_);
    const QFileInfo info(path_);
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("%1 is not a regular file").arg(path_);
        return false;
    }
    // Not even SQLite's header: set aside before SQLite touches it.
    if (info.exists() && info.size() > 0) {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 cannot be read: %2").arg(path_, file.errorString());
            return false;
        }
        const QByteArray head = file.read(16);
        if (head != QByteArray("SQLite format 3\0", 16) && !setAside(QStringLiteral("it is not an SQLite database"), notice, error))
            return false;
    }
    if (!openConnection(error))
        return false;
    const QString reason = unusableReason();
    if (!reason.isEmpty()) {
        if (!setAside(reason, notice, error) || !openConnection(error))
            return false;
    }
    // A newer Brelkin's database is left exactly as it is: not even its
    // journal mode changes.
    if (schemaVersion() > kSchemaVersion) {
        *error = QStringLiteral("%1: the database was made by a newer Brelkin (schema %2)").arg(path_).arg(schemaVersion());
        closeConnection();
        return false;
    }
    bool ready = false;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        // WAL: readers never wait for a writer; FULL: a committed trade is
        // on disk before the save is reported.
        ready = runText(db, QStringLiteral("PRAGMA journal_mode=WAL"), error)
            && runText(db, QStringLiteral("PRAGMA synchronous=FULL"), error)
            && runText(db, QStringLiteral("PRAGMA foreign_keys=ON"), error) && migrate(error);
    }
    if (!ready) {
        *error = QStringLiteral("%1: %2").arg(path_, *error);
        closeConnection();
        return false;
    }
    open_ = true;
    return true;
}

int TradeStore::schemaVersion() const
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool TradeStore::migrate(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (schemaVersion() == kSchemaVersion)
        return true;
    WriteTransaction transaction(db);
    if (!transaction.started()) {
        *error = transaction.error();
        return false;
    }
    // Read again inside the transaction: another copy may have just done it.
    const int version = schemaVersion();
    if (version > kSchemaVersion) {
        *error = QStringLiteral("the database was made by a newer Brelkin (schema %1)").arg(version);
        return false;
    }
    for (int v = version; v < kSchemaVersion; ++v)
        for (const QString& step : migrations()[v])
            if (!runText(db, step, error))
                return false;
    if (!runText(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId), error)
        || !runText(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion), error))
        return false;
    return transaction.commit(error);
}

bool TradeStore::save(const TradeRecord& trade, bool* added, QString* error)
{
    int count = 0;
    const bool ok = saveAll({trade}, &count, error);
    if (added)
        *added = count > 0;
    return ok;
}

bool TradeStore::saveAll(const QList<TradeRecord>& trades, int* added, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    if (added)
        *added = 0;
    if (!open_ && !open(nullptr, error))
        return false;
    WriteTransaction transaction(QSqlDatabase::database(connection_, false));
    if (!transaction.started()) {
        *error = transaction.error();
        return false;
    }
    int count = 0;
    for (const TradeRecord& trade : trades) {
        bool one = false;
        if (!insertTrade(trade, &one, error))
            return false;
        count += one ? 1 : 0;
    }
    if (!transaction.commit(error))
        return false;
    if (added)
        *added = count;
    return true;
}

bool TradeStore::insertTrade(const TradeRecord& trade, bool* added, QString* error)
{
    *added = false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(trade.block, QCryptographicHash::Sha256).toHex());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM trades WHERE block_hash = ?"));
    q.addBindValue(hash);
    if (!run(q, error))
        return false;
    if (q.next())
        return true;
    q.finish();
    q.prepare(QStringLiteral("INSERT INTO trades (saved_at, date_text, time_text, title, note, summary, window, block,"
                             " block_hash, search) VALUES (?, coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), coalesce(?, ''),"
                             " coalesce(?, ''), ?, ?, ?, coalesce(?, ''))"));
    q.addBindValue(trade.savedAt.isValid() ? trade.savedAt.toString(kIsoSeconds) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(trade.dateText);
    q.addBindValue(trade.timeText);
    q.addBindValue(trade.title);
    q.addBindValue(trade.note);
    q.addBindValue(trade.summary);
    q.addBindValue(trade.window);
    q.addBindValue(QString::fromUtf8(trade.block));
    q.addBindValue(hash);
    q.addBindValue(searchText(trade));
    if (!run(q, error))
        return false;
    const qint64 tradeId = q.lastInsertId().toLongLong();
    q.prepare(QStringLiteral("INSERT INTO trades_text (rowid, body) VALUES (?, ?)"));
    q.addBindValue(tradeId);
    q.addBindValue(searchText(trade));
    if (!run(q, error))
        return false;

    QSqlQuery bookmaker(db);
    bookmaker.prepare(QStringLiteral("SELECT bookmaker FROM bookmaker_names WHERE description = ?"));
    QSqlQuery leg(db);
    leg.prepare(QStringLiteral(
        "INSERT INTO legs (trade_id, position, description, outcome, side, price_text, price_exact, commission, kind,"
        " fixed, stake_text, stake_cents, currency, rate, bookmaker, base_stake_cents, stake_returned) VALUES (?, ?,"
        " coalesce(?, ''), coalesce(?, ''), ?, coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), ?, ?, coalesce(?, ''), ?,"
        " coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), ?, ?)"));
    for (qsizetype i = 0; i < trade.legs.size(); ++i) {
        const LegRecord& l = trade.legs[i];
        bookmaker.addBindValue(l.description);
        if (!run(bookmaker, error))
            return false;
        const QString name = bookmaker.next() ? bookmaker.value(0).toString() : QString();
        bookmaker.finish();
        const std::optional<qint64> baseStake = baseCents(l.stakeCents, l.rate);
        if (!baseStake) {
            *error = QStringLiteral("the rate %1 of \"%2\" is not a number").arg(l.rate, l.description);
            return false;
        }
        for (const QVariant& value : {QVariant(tradeId), QVariant(static_cast<int>(i) + 1), QVariant(l.description),
                 QVariant(l.outcome), QVariant(l.side), QVariant(l.priceText), QVariant(l.priceExact),
                 QVariant(l.commission), QVariant(l.kind), QVariant(l.fixed ? 1 : 0), QVariant(l.stakeText),
                 QVariant(l.stakeCents), QVariant(l.currency), QVariant(l.rate), QVariant(name), QVariant(*baseStake),
                 QVariant(l.stakeReturned ? 1 : 0)})
            leg.addBindValue(value);
        if (!run(leg, error))
            return false;
    }
    *added = true;
    return refreshSearchText(tradeId, error);
}

bool TradeStore::refreshSearchText(qint64 tradeId, QString* error)
{
    // The trade's own text and its legs' bookmakers, in both the column
    // and the index.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE trades SET search = substr(search, 1, CASE WHEN instr(search, char(1)) > 0"
                             " THEN instr(search, char(1)) - 1 ELSE length(search) END)"
                             " || coalesce((SELECT char(1) || lower(group_concat(bookmaker, char(10))) FROM legs"
                             " WHERE trade_id = :id AND bookmaker <> ''), '') WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), tradeId);
    if (!run(q, error))
        return false;
    q.prepare(QStringLiteral("DELETE FROM trades_text WHERE rowid = ?"));
    q.addBindValue(tradeId);
    if (!run(q, error))
        return false;
    q.prepare(QStringLiteral("INSERT INTO trades_text (rowid, body) SELECT id, search FROM trades WHERE id = ?"));
    q.addBindValue(tradeId);
    return run(q, error);
}

ImportReport TradeStore::importLog(const QString& logPath, QString* error)
{
    ImportReport report;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the trade log %1: %2").arg(logPath, file.errorString());
        return report;
    }
    const QByteArray log = file.readAll();
    // Batches of one transaction each, so that a long log is not one fsync
    // per block; a batch that fails is saved block by block to name the
    // block at fault.
    QList<TradeRecord> batch;
    QList<int> lines;
    const auto flush = [&] {
        int added = 0;
        QString why;
        if (saveAll(batch, &added, &why)) {
            report.added += added;
            report.skipped += static_cast<int>(batch.size()) - added;
        } else {
            for (qsizetype i = 0; i < batch.size(); ++i) {
                bool one = false;
                if (save(batch[i], &one, &why))
                    ++(one ? report.added : report.skipped);
                else
                    report.unreadable << QStringLiteral("line %1: not saved: %2").arg(lines[i]).arg(why);
            }
        }
        batch.clear();
        lines.clear();
    };
    for (const LogPiece& piece : splitTradeLog(log)) {
        QString why;
        auto trade = parseTradeBlock(piece.bytes, &why);
        if (!trade) {
            report.unreadable << QStringLiteral("line %1: %2").arg(piece.firstLine).arg(why);
            continue;
        }
        ++report.read;
        batch << std::move(*trade);
        lines << piece.firstLine;
        if (batch.size() == 500)
            flush();
    }
    if (!batch.isEmpty())
        flush();
    return report;
}

QList<StoredTrade> TradeStore::trades(const TradeFilter& filter, int limit, int offset) const
{
    lastError_.clear();
    QList<StoredTrade> rows;
    if (limit <= 0)
        return rows;
    offset = std::max(offset, 0);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QStringList where;
    QVariantList values;
    if (filter.from.isValid()) {
        where << QStringLiteral("t.saved_at >= ?");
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
    const QString newestFirst = QStringLiteral(" ORDER BY t.saved_at DESC, t.id DESC");
    // The ids of the page first, then the columns of those rows alone: the
    // legs' sums for every match would cost more than the match itself.
    QList<qint64> ids;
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
    const QString text = filter.text.trimmed().toLower();
    const qint64 wanted = qint64(offset) + limit;
    bool found = false;
    if (!text.isEmpty()) {
        // A text that many trades hold is found among the newest trades,
        // in time order, long before an index has listed every match; a
        // rarer text is then looked up in the index.
        QVariantList bound = values;
        bound << kNewestSearched << text << wanted;
        if (!readIds(QStringLiteral("SELECT p.id FROM (SELECT t.id, t.search FROM trades t%1%2 LIMIT ?) p"
                                    " WHERE instr(p.search, ?) > 0 LIMIT ?")
                         .arg(whereText(where), newestFirst),
                bound))
            return rows;
        found = ids.size() == wanted;
        if (found)
            ids = ids.mid(offset);
        else
            ids.clear();
    }
    if (!found) {
        QStringList terms = where;
        QVariantList bound = values;
        if (text.toUcs4().size() >= 3) {
            // The trigram index finds any three characters or more, anywhere.
            QString phrase = text;
            phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
            terms << QStringLiteral("t.id IN (SELECT rowid FROM trades_text WHERE trades_text MATCH ?)");
            bound << QLatin1Char('"') + phrase + QLatin1Char('"');
        } else if (!text.isEmpty()) {
            // Fewer than three characters: every text read, from the index's
            // copy of them, whose rows hold nothing else.
            terms << QStringLiteral("t.id IN (SELECT rowid FROM trades_text WHERE instr(body, ?) > 0)");
            bound << text;
        }
        bound << limit << offset;
        if (!readIds(QStringLiteral("SELECT t.id FROM trades t%1%2 LIMIT ? OFFSET ?").arg(whereText(terms), newestFirst), bound))
            return rows;
    }
    for (qsizetype first = 0; first < ids.size(); first += kIdsPerQuery) {
        const QList<qint64> chunk = ids.mid(first, kIdsPerQuery);
        QStringList marks;
        marks.fill(QStringLiteral("?"), chunk.size());
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT t.id, t.saved_at, t.title, t.window, t.status, t.profit_cents, t.note,"
                                 " (SELECT count(*) FROM legs l WHERE l.trade_id = t.id),"
                                 " (SELECT coalesce(sum(CASE WHEN l.kind = 'money' THEN l.base_stake_cents ELSE 0 END), 0)"
                                 "  FROM legs l WHERE l.trade_id = t.id),"
                                 " (SELECT group_concat(d, ' / ') FROM (SELECT l.description AS d FROM legs l"
                                 "  WHERE l.trade_id = t.id ORDER BY l.position, l.id LIMIT %1))"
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
            t.stakedCents = q.value(8).toLongLong();
            t.legsText = q.value(9).toString();
            if (t.legCount > StoredTrade::kLegsInText)
                t.legsText += QStringLiteral(" / \u2026");
            rows << t;
        }
        if (readFailed(q, &lastError_))
            return rows;
    }
    return rows;
}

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
        if (const auto trade = parseTradeBlock(block.value(0).toByteArray()); trade && trade->legs.size() == rows.size())
            for (StoredLeg& leg : rows)
                if (leg.position >= 1 && leg.position <= trade->legs.size())
                    leg.leg.paid = trade->legs[leg.position - 1].paid;
    }
    return rows;
}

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

bool TradeStore::updateTradeStatus(qint64 tradeId, QString* error)
{
    // Settled when every leg has a result; the trade's profit is theirs.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral(
        "UPDATE trades SET"
        " status = CASE WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result IS NULL) > 0"
        "   OR (SELECT count(*) FROM legs WHERE trade_id = :id) = 0 THEN 'open'"
        "   WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result <> 'void') = 0 THEN 'void'"
        "   ELSE 'settled' END,"
        " profit_cents = CASE WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result IS NULL) > 0 THEN NULL"
        "   ELSE (SELECT sum(base_profit_cents) FROM legs WHERE trade_id = :id) END,"
        " settled_at = CASE WHEN (SELECT count(*) FROM legs WHERE trade_id = :id AND result IS NULL) > 0 THEN NULL"
        "   ELSE coalesce(settled_at, :now) END"
        " WHERE id = :id"));
    q.bindValue(QStringLiteral(":id"), tradeId);
    q.bindValue(QStringLiteral(":now"), QDateTime::currentDateTime().toString(kIsoSeconds));
    return run(q, error);
}

bool TradeStore::settleLegs(qint64 tradeId,
    const std::function<std::optional<LegResult>(const StoredLeg&, QString*)>& resultOf, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db);
    if (!transaction.started()) {
        *error = transaction.error();
        return false;
    }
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
        const auto profit = legProfitCents(leg.leg, result);
        if (result != LegResult::Open && !profit) {
            *error = QStringLiteral("The price of \"%1\" (%2) is not a decimal price.").arg(leg.leg.description, leg.leg.priceText);
            return false;
        }
        q.addBindValue(result == LegResult::Open ? QVariant(QMetaType(QMetaType::QString)) : QVariant(resultName(result)));
        const std::optional<qint64> base = profit ? baseCents(*profit, leg.leg.rate) : std::nullopt;
        q.addBindValue(profit ? QVariant(*profit) : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(base ? QVariant(*base) : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(leg.id);
        if (!run(q, error))
            return false;
    }
    if (!updateTradeStatus(tradeId, error))
        return false;
    return transaction.commit(error);
}

bool TradeStore::settleWinner(qint64 tradeId, int winningPosition, QString* error)
{
    // In the multi-way window rows with the same outcome ("on" text, or
    // description) are bets on one outcome, such as a back and its lay.
    QString winner;
    {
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
        const bool onWinner = leg.position == winningPosition || (!winner.isEmpty() && outcomeKey(leg.leg.outcome) == winner);
        const bool lay = leg.leg.side == QLatin1String("lay");
        return onWinner != lay ? LegResult::Won : LegResult::Lost;
    }, error);
}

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

bool TradeStore::undoSettlement(qint64 tradeId, QString* error)
{
    return settleLegs(tradeId, [](const StoredLeg&, QString*) -> std::optional<LegResult> { return LegResult::Open; }, error);
}

bool TradeStore::setBookmaker(qint64 legId, const QString& bookmaker, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    WriteTransaction transaction(db);
    if (!transaction.started()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE legs SET bookmaker = coalesce(?, '') WHERE id = ?"));
    q.addBindValue(bookmaker.trimmed());
    q.addBindValue(legId);
    if (!run(q, error))
        return false;
    q.prepare(QStringLiteral("INSERT INTO bookmaker_names (description, bookmaker)"
                             " SELECT description, ? FROM legs WHERE id = ? AND description <> ''"
                             " ON CONFLICT(description) DO UPDATE SET bookmaker = excluded.bookmaker"));
    q.addBindValue(bookmaker.trimmed());
    q.addBindValue(legId);
    if (!run(q, error))
        return false;
    q.prepare(QStringLiteral("SELECT trade_id FROM legs WHERE id = ?"));
    q.addBindValue(legId);
    if (!run(q, error) || !q.next() || !refreshSearchText(q.value(0).toLongLong(), error))
        return false;
    return transaction.commit(error);
}

bool TradeStore::addMovement(const QString& bookmaker, bool deposit, qint64 cents, const QString& note, QString* error)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT INTO movements (bookmaker, at, kind, cents, note) VALUES (?, ?, ?, ?, coalesce(?, ''))"));
    q.addBindValue(bookmaker.trimmed());
    q.addBindValue(QDateTime::currentDateTime().toString(kIsoSeconds));
    q.addBindValue(deposit ? QStringLiteral("deposit") : QStringLiteral("withdrawal"));
    q.addBindValue(cents);
    q.addBindValue(note);
    return run(q, error);
}

Figures TradeStore::figures() const
{
    lastError_.clear();
    Figures f;
    QMap<QString, BookmakerFigures> books;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // The triggers keep the sums; only open lays, whose liability needs
    // their exact price, come back one by one.
    q.exec(QStringLiteral("SELECT bookmaker, staked, settled_staked, realised, open_back FROM book_totals"));
    while (q.next()) {
        BookmakerFigures& book = books[q.value(0).toString()];
        book.bookmaker = q.value(0).toString();
        book.stakedCents = q.value(1).toLongLong();
        book.settledStakedCents = q.value(2).toLongLong();
        book.realisedCents = q.value(3).toLongLong();
        book.openCents = q.value(4).toLongLong();
        f.stakedCents += book.stakedCents;
        f.settledStakedCents += q.value(2).toLongLong();
        f.realisedCents += book.realisedCents;
        f.openExposureCents += book.openCents;
    }
    readFailed(q, &lastError_);
    q.exec(QStringLiteral("SELECT bookmaker, price_exact, commission, stake_cents, rate FROM legs"
                          " WHERE result IS NULL AND side = 'lay'"));
    while (q.next()) {
        LegRecord leg;
        leg.side = QStringLiteral("lay");
        leg.priceExact = q.value(1).toString();
        leg.commission = q.value(2).toString();
        leg.stakeCents = q.value(3).toLongLong();
        const qint64 own = legExposureCents(leg);
        const qint64 exposure = baseCents(own, q.value(4).toString()).value_or(own);
        books[q.value(0).toString()].openCents += exposure;
        f.openExposureCents += exposure;
    }
    readFailed(q, &lastError_);
    q.exec(QStringLiteral("SELECT bookmaker, kind, sum(cents) FROM movements GROUP BY bookmaker, kind"));
    while (q.next()) {
        BookmakerFigures& book = books[q.value(0).toString()];
        book.bookmaker = q.value(0).toString();
        (q.value(1).toString() == QLatin1String("deposit") ? book.deposits : book.withdrawals) += q.value(2).toLongLong();
    }
    f.bookmakers = books.values();
    // By the day each trade was made, which its events follow within days,
    // not by the day the user got round to settling it; one point a day.
    readFailed(q, &lastError_);
    q.exec(QStringLiteral("SELECT day, profit FROM day_totals ORDER BY day"));
    qint64 running = 0;
    QMap<QString, qint64> months;
    while (q.next()) {
        running += q.value(1).toLongLong();
        f.cumulative << qMakePair(q.value(0).toString(), running);
        months[q.value(0).toString().left(7)] += q.value(1).toLongLong();
    }
    readFailed(q, &lastError_);
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        f.byMonth << qMakePair(it.key(), it.value());
    return f;
}

void TradeStore::profitOverTime(const QString& bookmaker, QList<QPair<QString, qint64>>* cumulative,
    QList<QPair<QString, qint64>>* byMonth) const
{
    lastError_.clear();
    cumulative->clear();
    byMonth->clear();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT day, profit FROM book_days WHERE bookmaker = coalesce(?, '') ORDER BY day"));
    q.addBindValue(bookmaker);
    if (!q.exec()) {
        lastError_ = queryError(q);
        return;
    }
    qint64 running = 0;
    QMap<QString, qint64> months;
    while (q.next()) {
        running += q.value(1).toLongLong();
        *cumulative << qMakePair(q.value(0).toString(), running);
        months[q.value(0).toString().left(7)] += q.value(1).toLongLong();
    }
    if (readFailed(q, &lastError_)) {
        cumulative->clear();
        return;
    }
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        *byMonth << qMakePair(it.key(), it.value());
}

QByteArray TradeStore::csv() const
{
    const QStringList header = {QStringLiteral("trade_id"), QStringLiteral("saved_at"), QStringLiteral("title"),
        QStringLiteral("window"), QStringLiteral("status"), QStringLiteral("trade_profit"), QStringLiteral("note"),
        QStringLiteral("leg"), QStringLiteral("description"), QStringLiteral("outcome"), QStringLiteral("side"),
        QStringLiteral("price_text"), QStringLiteral("price"), QStringLiteral("commission_percent"),
        QStringLiteral("kind"), QStringLiteral("fixed"), QStringLiteral("stake_text"), QStringLiteral("stake"),
        QStringLiteral("currency"), QStringLiteral("rate"), QStringLiteral("bookmaker"), QStringLiteral("result"),
        QStringLiteral("leg_profit"), QStringLiteral("stake_base"), QStringLiteral("leg_profit_base")};
    lastError_.clear();
    QString out = header.join(QLatin1Char(',')) + QLatin1String("\r\n");
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT t.id, t.saved_at, t.title, t.window, t.status, t.profit_cents, t.note, l.position,"
                          " l.description, l.outcome, l.side, l.price_text, l.price_exact, l.commission,"
                          " CASE WHEN l.stake_returned THEN l.kind || ', stake returned' ELSE l.kind END, l.fixed,"
                          " l.stake_text, l.stake_cents, l.currency, l.rate, l.bookmaker, l.result, l.profit_cents, l.base_stake_cents,"
                          " l.base_profit_cents"
                          " FROM trades t JOIN legs l ON l.trade_id = t.id ORDER BY t.saved_at, t.id, l.position"));
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < header.size(); ++c) {
            const QVariant v = q.value(c);
            // Leg amounts in the leg's currency and in the base; the
            // trade's profit in the base.
            const bool money = c == 5 || c == 17 || c == 22 || c == 23 || c == 24;
            row << csvField(money ? optionalCents(v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong()))
                                  : v.toString());
        }
        out += row.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    // Half a file would pass for the whole history.
    if (readFailed(q, &lastError_))
        return {};
    return out.toUtf8();
}

bool TradeStore::exportCsv(const QString& fileName, QString* error) const
{
    const QByteArray text = csv();
    if (!lastError_.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot read the trade database %1: %2").arg(path_, lastError_);
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace storage
