// "Import trade log..." and the catch-up after a save that reached only the
// log: the log read as a stream of lines, the blocks the database holds
// found first, the rest split by the writer's rule and stored in batches.
#include "log_import.h"

#include "file_io.h"
#include "trade_store_inserter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

constexpr qsizetype kMaxLine = 64 * 1024;
constexpr qsizetype kMaxBlock = 1024 * 1024;
constexpr qsizetype kChunk = 1024 * 1024;
constexpr int kBatch = 5000;
constexpr int kMaxNamed = 100;
// SQLite's own setting for the search index, where none is stored.
constexpr qint64 kDefaultAutomerge = 4;

const QByteArray kSeparator(75, '=');

struct LogLine {
    QByteArray text; // without its line end; empty when damaged
    qint64 number = 0; // counted from 1
    bool ended = false;
    bool damaged = false; // a NUL byte, or longer than kMaxLine
    QByteArrayView key() const { return keyLine(text); }
    bool blank() const { return !damaged && key().isEmpty(); }
};

// The lines of a file, CR LF, LF or a lone CR ending each, read a chunk
// at a time: however long a line, no more than kMaxLine of it is kept.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    bool next(LogLine& line)
    {
        if (pos_ >= buffer_.size() && !fill())
            return false;
        line = LogLine{};
        line.number = ++number_;
        qsizetype length = 0;
        for (;;) {
            const char* begin = buffer_.constData() + pos_;
            const qsizetype available = buffer_.size() - pos_;
            const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(available)));
            const qsizetype scan = lf ? lf - begin : available;
            const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<size_t>(scan)));
            const qsizetype end = cr ? cr - begin : scan;
            length += end;
            if (!line.damaged) {
                if (length > kMaxLine) {
                    line.damaged = true;
                    line.text = QByteArray();
                } else {
                    line.text.append(begin, end);
                }
            }
            if (cr || lf) {
                line.ended = true;
                advance(end + 1);
                // CR LF is one line end, though a chunk may part them.
                if (cr && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n')
                    advance(1);
                break;
            }
            advance(available);
            if (!fill())
                break;
        }
        if (line.number == 1 && line.text.startsWith("\xEF\xBB\xBF"))
            line.text.remove(0, 3);
        if (!line.damaged && line.text.contains('\0')) {
            line.damaged = true;
            line.text = QByteArray();
        }
        return true;
    }
    qint64 consumed() const { return offset_; }
    int error() const { return error_; }

private:
    void advance(qsizetype n)
    {
        pos_ += n;
        offset_ += n;
    }
    bool fill()
    {
        if (error_ != 0 || eof_)
            return false;
        buffer_.remove(0, pos_);
        pos_ = 0;
        const qsizetype kept = buffer_.size();
        buffer_.resize(kept + kChunk);
        ssize_t n = 0;
        do
            n = ::read(fd_, buffer_.data() + kept, static_cast<size_t>(kChunk));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            error_ = errno;
        buffer_.resize(kept + std::max<ssize_t>(n, 0));
        eof_ = n == 0;
        return n > 0;
    }

    int fd_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    int error_ = 0;
    qint64 offset_ = 0;
    qint64 number_ = 0;
};

// What kind of file a path names that is not a regular one.
QString fileKind(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return QStringLiteral("not a regular file");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a FIFO, not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("a device, not a regular file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder, not a regular file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket, not a regular file");
    return QStringLiteral("not a regular file");
}

bool same(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

bool exec(QSqlQuery& q, QString* error, const QString& path)
{
    if (q.exec())
        return true;
    *error = queryFailure(q.lastError(), path);
    return false;
}

} // namespace

QMutex& tradeStoreOpening()
{
    static QMutex mutex;
    return mutex;
}

QString damagedLinesText(const QList<QPair<qint64, qint64>>& damaged, int more)
{
    QStringList sentences;
    for (const auto& [first, last] : damaged)
        sentences << (first == last ? QStringLiteral("Line %1 could not be read.").arg(first)
                                    : QStringLiteral("Lines %1\u2013%2 could not be read.").arg(first).arg(last));
    if (more > 0)
        sentences << QStringLiteral("%1 more runs of lines could not be read.").arg(more);
    return sentences.join(QLatin1Char(' '));
}

ImportReport TradeStore::importLog(const QString& logPath, QString* error)
{
    return importLog(logPath, ImportOptions{}, error);
}

ImportReport TradeStore::importLog(const QString& logPath, const ImportOptions& options, QString* error)
{
    ImportReport report;
    QString scratch;
    if (!error)
        error = &scratch;
    error->clear();
    const QByteArray name = QFile::encodeName(logPath);
    const FollowedPath followed = followLinks(name);
    if (followed.refused() || followed.path.isEmpty()) {
        *error = QStringLiteral("Cannot read the trade log %1: %2")
                     .arg(logPath, followed.refused() ? refusedLinkReason(followed) : QString::fromLocal8Bit(std::strerror(ELOOP)));
        return report;
    }
    const OpenedFile file = openRegularFile(followed.path, O_RDONLY);
    if (file.notRegular) {
        *error = QStringLiteral("Cannot read the trade log %1: it is %2.").arg(logPath, fileKind(followed.path));
        return report;
    }
    if (file.fd < 0) {
        *error = QStringLiteral("Cannot read the trade log %1: %2").arg(logPath, QString::fromLocal8Bit(std::strerror(file.error)));
        return report;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{file.fd};
    struct stat st {};
    const qint64 size = ::fstat(file.fd, &st) == 0 ? st.st_size : 0;

    if (!open_ && !open(nullptr, error))
        return report;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    Inserter inserter(db);
    NativeStatement candidates;
    inserter.deferText = true;
    QSqlQuery begin(db), commit(db), rollback(db), lastId(db), indexText(db);
    if (!inserter.ready()
        || !candidates.prepare(inserter.handle, "SELECT line_count, block_key FROM trades WHERE head_key = ? ORDER BY line_count DESC")
        || !begin.prepare(QStringLiteral("BEGIN IMMEDIATE")) || !commit.prepare(QStringLiteral("COMMIT"))
        || !rollback.prepare(QStringLiteral("ROLLBACK")) || !lastId.prepare(QStringLiteral("SELECT (SELECT coalesce(max(id), 0) FROM trades), (SELECT coalesce(max(id), 0) FROM legs)"))
        || !indexText.prepare(QStringLiteral("INSERT INTO trades_text (rowid, body) SELECT id, search FROM trades WHERE id > ?"))) {
        *error = inserter.ready() ? QStringLiteral("the trade database cannot be read") : inserter.error;
        return report;
    }
    // For the import alone: a batch's pages stay in memory until it
    // commits (32 MB at most), statement journals too, and a commit waits
    // for no disk flush, the WAL is flushed at each checkpoint and once at
    // the end instead. No crash can damage the database so; a power cut
    // during the import may take back its last batches, which are still
    // in the log, and the log's length is recorded last, so the next
    // start reads them again.
    QSqlQuery pragma(db);
    const auto setting = [&pragma](const char* name, const QString& otherwise) {
        const bool read = pragma.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) && pragma.next();
        const QString value = read ? pragma.value(0).toString() : otherwise;
        pragma.finish();
        return value;
    };
    const QList<QPair<const char*, QString>> kept = {{"cache_size", setting("cache_size", QStringLiteral("-2000"))},
        {"temp_store", setting("temp_store", QStringLiteral("0"))}, {"synchronous", setting("synchronous", QStringLiteral("2"))},
        {"wal_autocheckpoint", setting("wal_autocheckpoint", QStringLiteral("1000"))}};
    for (const char* set : {"cache_size=-32768", "temp_store=MEMORY", "synchronous=NORMAL", "wal_autocheckpoint=8192"})
        pragma.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(set)));
    struct SettingsRestorer {
        QSqlQuery& pragma;
        const QList<QPair<const char*, QString>>& kept;
        ~SettingsRestorer()
        {
            for (const auto& [name, value] : kept)
                pragma.exec(QStringLiteral("PRAGMA %1=%2").arg(QLatin1String(name), value));
        }
    } restorer{pragma, kept};

    // A batch is one transaction; the blocks are kept until it commits,
    // so that a block the database refuses can be named: the batch is
    // then saved again a block at a time.
    // A log of junk names its first faults and counts the rest.
    const auto unreadable = [&report](const QString& entry) {
        if (report.unreadable.size() < kMaxNamed)
            report.unreadable << entry;
        else
            ++report.moreUnreadable;
    };
    struct Pending {
        TradeRecord trade;
        qint64 line;
    };
    QList<Pending> batch;
    int batchAdded = 0, batchSkipped = 0;
    bool inTransaction = false;
    qint64 idsBefore = 0, legIdsBefore = 0; // the trades and legs of the batch come after
    // A batch's totals are added once, from all its legs and trades,
    // rather than by a trigger for each row: the insert triggers are
    // dropped inside the batch's transaction and made again, exactly as
    // they were, before it commits, so that no other connection ever
    // sees the database without them and a rolled back batch keeps them.
    QList<QPair<QString, QString>> triggers; // name and SQL, while dropped
    bool totalsFailed = false; // a sum beyond 64 bits, which the triggers take a leg at a time
    QSqlQuery totals(db);
    const auto dropTriggers = [&](QString* why) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger'"
                                   " AND name IN ('legs_totals_insert', 'trades_totals_insert')"))) {
            *why = queryFailure(q.lastError(), path_);
            return false;
        }
        QList<QPair<QString, QString>> found;
        while (q.next())
            found.append({q.value(0).toString(), q.value(1).toString()});
        q.finish();
        for (const auto& [name, sql] : std::as_const(found))
            if (!q.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name))) {
                *why = queryFailure(q.lastError(), path_);
                return false;
            }
        triggers = found;
        return true;
    };
    const auto addTotalsAndTriggers = [&](QString* why) {
        if (triggers.isEmpty())
            return true;
        const QStringList steps = {
            QStringLiteral("INSERT INTO book_totals (bookmaker, leg_count, staked, settled_staked, realised, open_back)"
                           " SELECT bookmaker, count(*),"
                           " sum(CASE WHEN kind = 'money' AND coalesce(result, '') <> 'void' THEN base_stake_cents ELSE 0 END),"
                           " sum(CASE WHEN kind = 'money' AND result IS NOT NULL AND result <> 'void' THEN base_stake_cents ELSE 0 END),"
                           " sum(CASE WHEN result IS NOT NULL THEN coalesce(base_profit_cents, 0) ELSE 0 END),"
                           " sum(CASE WHEN result IS NULL AND side = 'back' AND kind = 'money' THEN base_stake_cents ELSE 0 END)"
                           " FROM legs WHERE id > :legs GROUP BY bookmaker"
                           " ON CONFLICT (bookmaker) DO UPDATE SET leg_count = leg_count + excluded.leg_count,"
                           " staked = staked + excluded.staked, settled_staked = settled_staked + excluded.settled_staked,"
                           " realised = realised + excluded.realised, open_back = open_back + excluded.open_back"),
            QStringLiteral("INSERT INTO book_days (bookmaker, day, legs, profit)"
                           " SELECT l.bookmaker, substr(t.saved_at, 1, 10), count(*), sum(coalesce(l.base_profit_cents, 0))"
                           " FROM legs l JOIN trades t ON t.id = l.trade_id"
                           " WHERE l.id > :legs AND l.result IS NOT NULL AND t.saved_at IS NOT NULL GROUP BY 1, 2"
                           " ON CONFLICT (bookmaker, day) DO UPDATE SET legs = legs + excluded.legs, profit = profit + excluded.profit"),
            QStringLiteral("INSERT INTO day_totals (day, trades, profit)"
                           " SELECT substr(saved_at, 1, 10), count(*), sum(coalesce(profit_cents, 0)) FROM trades"
                           " WHERE id > :trades AND status <> 'open' AND saved_at IS NOT NULL GROUP BY 1"
                           " ON CONFLICT (day) DO UPDATE SET trades = trades + excluded.trades, profit = profit + excluded.profit")};
        for (const QString& step : steps) {
            totals.prepare(step);
            if (step.contains(QLatin1String(":legs")))
                totals.bindValue(QStringLiteral(":legs"), legIdsBefore);
            else
                totals.bindValue(QStringLiteral(":trades"), idsBefore);
            if (!exec(totals, why, path_)) {
                totalsFailed = true;
                return false;
            }
        }
        for (const auto& [name, sql] : std::as_const(triggers))
            if (!totals.exec(sql)) {
                *why = queryFailure(totals.lastError(), path_);
                return false;
            }
        triggers.clear();
        return true;
    };
    bool batchTransaction = false;
    const auto beginTransaction = [&](QString* why, bool setBased) {
        triggers.clear();
        batchTransaction = setBased;
        if (!exec(begin, why, path_))
            return false;
        // A batch reads the remembered bookmakers once; a block saved on
        // its own looks up its legs' alone.
        inserter.bookmakers.reset();
        if ((!setBased || inserter.loadBookmakers(why)) && exec(lastId, why, path_) && lastId.next()) {
            idsBefore = lastId.value(0).toLongLong();
            legIdsBefore = lastId.value(1).toLongLong();
            lastId.finish();
            if (!setBased || dropTriggers(why))
                return true;
        }
        exec(rollback, &scratch, path_);
        triggers.clear();
        return false;
    };
    // The index's rows of a batch are written with its segments' merging
    // left off, and its setting put back as it was before the batch
    // commits: merging as it goes would rewrite the growing index again
    // and again, for no different search result.
    QSqlQuery merging(db);
    const auto indexBatch = [&](QString* why) {
        if (!merging.exec(QStringLiteral("SELECT v FROM trades_text_config WHERE k = 'automerge'"))) {
            *why = queryFailure(merging.lastError(), path_);
            return false;
        }
        const QVariant was = merging.next() ? merging.value(0) : QVariant();
        merging.finish();
        indexText.addBindValue(idsBefore);
        if (!merging.exec(QStringLiteral("INSERT INTO trades_text (trades_text, rank) VALUES ('automerge', 0)")) || !exec(indexText, why, path_)
            || !merging.exec(QStringLiteral("INSERT INTO trades_text (trades_text, rank) VALUES ('automerge', %1)")
                                 .arg(was.isValid() ? was.toLongLong() : kDefaultAutomerge))
            || (!was.isValid() && !merging.exec(QStringLiteral("DELETE FROM trades_text_config WHERE k = 'automerge'")))) {
            if (why->isEmpty())
                *why = queryFailure(merging.lastError(), path_);
            return false;
        }
        return true;
    };
    const auto commitTransaction = [&](QString* why) {
        if (batchTransaction)
            return addTotalsAndTriggers(why) && indexBatch(why) && exec(commit, why, path_);
        indexText.addBindValue(idsBefore);
        return exec(indexText, why, path_) && exec(commit, why, path_);
    };
    const auto beginBatch = [&]() {
        if (inTransaction)
            return true;
        inTransaction = beginTransaction(error, true);
        return inTransaction;
    };
    // The batch again, one transaction a block, each with its triggers:
    // after a refused block, or totals that would not add up at once.
    std::function<void()> saveOneByOne;
    const auto commitBatch = [&]() {
        QString why;
        totalsFailed = false;
        const bool ok = !inTransaction || commitTransaction(&why);
        if (!ok) {
            exec(rollback, &scratch, path_);
            triggers.clear();
            inTransaction = false;
            if (totalsFailed && !batch.isEmpty()) {
                saveOneByOne();
                return true;
            }
            *error = why;
            batch.clear();
            batchAdded = batchSkipped = 0;
            return false;
        }
        inTransaction = false;
        report.added += batchAdded;
        report.skipped += batchSkipped;
        batch.clear();
        batchAdded = batchSkipped = 0;
        return true;
    };
    saveOneByOne = [&]() {
        exec(rollback, &scratch, path_);
        triggers.clear();
        inTransaction = false;
        for (const Pending& p : std::as_const(batch)) {
            bool added = false;
            QString why;
            if (beginTransaction(&why, false) && insertTrade(inserter, p.trade, &added, &why) && commitTransaction(&why)) {
                ++(added ? report.added : report.skipped);
            } else {
                exec(rollback, &scratch, path_);
                unreadable(QStringLiteral("line %1: not saved: %2").arg(p.line).arg(why));
            }
        }
        batch.clear();
        batchAdded = batchSkipped = 0;
    };
    const auto addDamaged = [&](qint64 first, qint64 last) {
        if (!report.damaged.isEmpty() && report.damaged.back().second + 1 >= first)
            report.damaged.back().second = std::max(report.damaged.back().second, last);
        else if (report.damaged.size() < kMaxNamed)
            report.damaged.append({first, last});
        else
            ++report.moreDamaged;
    };

    LineReader reader(file.fd);
    std::deque<LogLine> ahead;
    const auto peek = [&](size_t i) -> const LogLine* {
        while (ahead.size() <= i) {
            LogLine line;
            if (!reader.next(line))
                return nullptr;
            ahead.push_back(std::move(line));
        }
        return &ahead[i];
    };
    const auto drop = [&](size_t n) {
        for (size_t i = 0; i < n && !ahead.empty(); ++i)
            ahead.pop_front();
    };
    // The stored block, if any, that starts at line i: the longest whose
    // lines match.
    const auto storedBlockAt = [&](size_t i, size_t* lines) -> bool {
        const LogLine* head = peek(i);
        if (!head || head->damaged)
            return false;
        candidates.bind(1, headKey(head->key()));
        QList<QPair<int, QByteArray>> found;
        while (candidates.next())
            found.append({static_cast<int>(candidates.columnInt(0)), candidates.columnBlob(1)});
        if (!candidates.error().isEmpty()) {
            *error = queryFailure(candidates.sqlError(), path_);
            candidates.reset();
            return false;
        }
        candidates.reset();
        for (const auto& [count, key] : found) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            qsizetype bytes = 0;
            bool whole = count > 0;
            for (int k = 0; whole && k < count; ++k) {
                const LogLine* line = peek(i + static_cast<size_t>(k));
                whole = line && !line->damaged && (bytes += line->text.size()) <= kMaxBlock;
                if (whole) {
                    hash.addData(line->key());
                    hash.addData(QByteArrayView("\n"));
                }
            }
            if (whole && hash.result() == key) {
                *lines = static_cast<size_t>(count);
                return true;
            }
        }
        return false;
    };

    bool failed = false;
    qint64 lastProgress = -1;
    qint64 carriedFirstLine = 0; // of the blank lines that ended the block before
    for (;;) {
        if (options.cancel && options.cancel->load()) {
            report.cancelled = true;
            break;
        }
        if (options.progress && reader.consumed() - lastProgress >= kChunk) {
            lastProgress = reader.consumed();
            options.progress(lastProgress, size);
        }
        // Blank lines between blocks: only the last is kept, so that a
        // log of nothing but line ends is read in bounded memory.
        while (peek(0) && peek(0)->blank() && peek(1) && peek(1)->blank())
            drop(1);
        size_t start = 0;
        while (peek(start) && peek(start)->blank())
            ++start;
        if (!peek(start)) {
            drop(ahead.size());
            break;
        }
        size_t stored = 0;
        if (storedBlockAt(start, &stored)) {
            ++report.read;
            ++report.skipped;
            drop(start + stored);
            carriedFirstLine = 0;
            continue;
        }
        if (!error->isEmpty()) {
            failed = true;
            break;
        }
        // The writer's rule: the block ends at a separator line followed
        // by the log's end, or by an empty line and a header.
        // The blank line the block before took is this block's first.
        const qint64 firstLine = carriedFirstLine > 0 ? carriedFirstLine : peek(0)->number;
        carriedFirstLine = 0;
        const qint64 firstTaken = peek(0)->number; // texts[0]'s line
        qint64 lastLine = firstLine;
        QList<QByteArray> texts;
        qsizetype bytes = 0;
        bool damaged = false;
        const auto keep = [&](QByteArray text, bool lineDamaged) {
            bytes += text.size() + 2;
            if (lineDamaged || bytes > kMaxBlock) {
                damaged = true;
                texts.clear();
            } else if (!damaged) {
                texts << std::move(text);
            }
        };
        // Blank lines after a separator are counted, not kept, until the
        // block goes on after them.
        bool afterSeparator = false;
        qsizetype blanks = 0;
        for (;;) {
            if (!peek(0))
                break;
            LogLine taken = std::move(ahead.front());
            ahead.pop_front();
            if (afterSeparator && taken.blank()) {
                if (blanks++ == 0)
                    carriedFirstLine = taken.number;
                // A damaged line there may be a damaged header: the block
                // before it is kept whole.
                const LogLine* next = peek(0);
                if (!next || next->damaged || isBlockHeader(next->text))
                    break;
                if (next->blank())
                    continue;
                for (; blanks > 0 && !damaged; --blanks)
                    keep(QByteArray(), false);
                blanks = 0;
                carriedFirstLine = 0;
                afterSeparator = false;
                lastLine = taken.number;
                continue;
            }
            lastLine = taken.number;
            const bool separator = !taken.damaged && taken.ended && same(taken.key(), kSeparator);
            keep(std::move(taken.text), taken.damaged);
            afterSeparator = separator;
            if (separator && !peek(0))
                break;
        }
        if (damaged) {
            addDamaged(firstLine, lastLine);
            continue;
        }
        qsizetype first = 0, last = texts.size();
        while (first < last && keyLine(texts[first]).isEmpty())
            ++first;
        while (last > first && keyLine(texts[last - 1]).isEmpty())
            --last;
        if (first == last)
            continue;
        QByteArray block("\r\n");
        for (qsizetype k = first; k < last; ++k)
            block += texts[k] + "\r\n";
        QString why;
        int whyLine = 0;
        auto trade = parseTradeBlock(block, &why, &whyLine);
        if (!trade) {
            const qint64 at = whyLine >= 2 ? firstTaken + static_cast<qint64>(first) + whyLine - 2 : firstLine;
            unreadable(QStringLiteral("line %1: %2").arg(at).arg(why));
            continue;
        }
        ++report.read;
        if (!beginBatch()) {
            failed = true;
            break;
        }
        bool added = false;
        QString notSaved;
        batch.append({*trade, firstLine});
        if (insertTrade(inserter, *trade, &added, &notSaved))
            ++(added ? batchAdded : batchSkipped);
        else
            saveOneByOne();
        if (batch.size() >= kBatch && !commitBatch()) {
            failed = true;
            break;
        }
    }
    if (!failed && reader.error() != 0) {
        *error = QStringLiteral("Cannot read the trade log %1: %2").arg(logPath, QString::fromLocal8Bit(std::strerror(reader.error())));
        failed = true;
    }
    // Read to its end: the length up to which the database holds the log.
    if (!failed && !report.cancelled && options.ownLog
        && (!beginBatch() || !recordLogLength(reader.consumed(), error)))
        failed = true;
    if (failed) {
        const QString why = *error;
        commitBatch();
        *error = why;
    } else if (!commitBatch()) {
        return report;
    }
    // The batches' commits waited for no flush of the WAL: it reaches the
    // disk here, once, so that all the import stored (finished, cancelled
    // or stopped) outlasts a power cut, as each single save does.
    if (const OpenedFile wal = openRegularFile(QFile::encodeName(opened_ + QStringLiteral("-wal")), O_RDONLY | O_NOFOLLOW);
        wal.fd >= 0) {
        ::fdatasync(wal.fd);
        ::close(wal.fd);
    }
    if (options.progress && !failed)
        options.progress(reader.consumed(), std::max(size, reader.consumed()));
    return report;
}

std::optional<qint64> logCatchUpNeeded(TradeStore& store, const QString& logPath, QString* error)
{
    struct stat st {};
    if (logPath.isEmpty() || ::stat(QFile::encodeName(logPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const std::optional<qint64> recorded = store.recordedLogLength(error);
    if (error && !error->isEmpty())
        return std::nullopt;
    if (recorded.value_or(0) == st.st_size)
        return std::nullopt;
    return st.st_size;
}

} // namespace storage
