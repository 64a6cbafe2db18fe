// Opening trades.sqlite when it is held, linked, beside files that are not
// regular files, of a version no Brelkin makes or with tables that do not
// match: the file is left as it is and the message says why in words. And
// sums beyond 64 bits of cents: exact or "too large to show", never an
// error that calls the database damaged.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <functional>
#include <grp.h>
#include <iostream>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "account_store.h"
#include "special_files.h"
#include "trade_blocks.h"
#include "trade_log.h"
#include "trade_store.h"

using storage::TradeStore;

// Failures show the texts, not their UTF-16 units.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int kShortWaitMs = 100;

QByteArray tradeBlock(const QString& title)
{
    return storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:05:31"),
        title + QStringLiteral("\r\nTeam1      - Odds:2.10     - Bet:$49.40 - Ret:$100.00 - Profit:$1.00  - Profit:1.00% \r\n"
                               "Team2      - Odds:2.05     - Bet:$50.60 - Ret:$100.00 - Profit:$1.00  - Profit:1.00% \r\n"
                               "Arbs: 96.40% - Profit: 3.60%\r\n"));
}

storage::TradeRecord trade(const QString& title)
{
    return storage::parseTradeBlock(tradeBlock(title)).value_or(storage::TradeRecord{});
}

// A connection of the test's own, as another program holds the file.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path) : name_(QStringLiteral("other-%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~OtherProgram()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool run(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString();
        while (q.next()) {
        }
        return ok;
    }

private:
    QString name_;
    static inline int count_ = 0;
};

// Runs body in a child process that must end within seconds: a FIFO that
// blocks the open fails the case rather than the whole run. body returns
// what went wrong, empty for nothing.
QString inChild(int seconds, const std::function<QString()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const QByteArray why = body().toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], why.constData(), static_cast<size_t>(why.size()));
        ::_exit(why.isEmpty() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    for (int waited = 0; waited < seconds * 20; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            QByteArray why(4096, '\0');
            const ssize_t n = ::read(pipeEnds[0], why.data(), static_cast<size_t>(why.size()));
            ::close(pipeEnds[0]);
            if (WIFSIGNALED(status))
                return QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
            return WEXITSTATUS(status) == 0 ? QString() : QString::fromUtf8(why.left(qMax<ssize_t>(n, 0)));
        }
        ::usleep(50000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ::close(pipeEnds[0]);
    return QStringLiteral("still opening after %1 s").arg(seconds);
}

// A symbolic link made by the user uid, as another user would plant it.
bool plantLink(const QByteArray& target, const QString& link, uid_t uid, gid_t gid)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(::symlink(target.constData(), QFile::encodeName(link).constData()) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class StoreOpening : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("trades.sqlite")); }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A database of ours with one trade and a deposit, written through.
    void makeDatabase() const
    {
        TradeStore store(path());
        QString error;
        ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
        ASSERT_TRUE(store.save(trade(QStringLiteral("Kept")), nullptr, &error)) << error.toStdString();
        ASSERT_TRUE(store.addMovement(QStringLiteral("Pinnacle"), true, 10000, QString(), &error)) << error.toStdString();
    }
    QStringList setAside() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*set-aside*")}, QDir::AllEntries | QDir::System);
    }
    // The trade and the deposit are still there when the file is free.
    void expectHistoryKept() const
    {
        TradeStore store(path());
        QString error;
        ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
        const auto trades = store.trades({}, 10);
        ASSERT_EQ(trades.size(), 1);
        EXPECT_EQ(trades[0].title, QStringLiteral("Kept"));
        const storage::Figures f = store.figures();
        ASSERT_EQ(f.bookmakers.size(), 2);
        EXPECT_EQ(f.bookmakers[1].deposits, 10000);
    }
};

} // namespace

// Another program holding the database, however it holds it: no open or
// save sets it aside; each says another program is using it, and when it
// is free the whole history is there.
TEST_F(StoreOpening, HeldDatabaseIsNeverSetAside)
{
    const struct {
        const char* name;
        QStringList hold;
    } cases[] = {
        {"BEGIN EXCLUSIVE", {QStringLiteral("BEGIN EXCLUSIVE")}},
        {"locking_mode=EXCLUSIVE and a write",
            {QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), QStringLiteral("UPDATE trades SET note = note")}},
        {"BEGIN EXCLUSIVE with a rollback journal",
            {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("BEGIN EXCLUSIVE")}},
    };
    const QString busy = QStringLiteral("Another program is using the trade database %1; try again when it is free.").arg(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        makeDatabase();
        {
            OtherProgram other(path());
            for (const QString& sql : c.hold)
                ASSERT_TRUE(other.run(sql));
            TradeStore store(path(), kShortWaitMs);
            QString notice, error;
            const bool opened = store.open(&notice, &error);
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
            if (!opened) {
                EXPECT_TRUE(store.busy());
                EXPECT_EQ(error, busy);
            }
            error.clear();
            EXPECT_FALSE(store.save(trade(QStringLiteral("While held")), nullptr, &error));
            EXPECT_TRUE(store.busy());
            EXPECT_EQ(error, busy);
            if (opened) {
                error.clear();
                EXPECT_FALSE(store.addMovement(QStringLiteral("Pinnacle"), true, 500, QString(), &error));
                EXPECT_EQ(error, busy);
            }
            // An import of the program's own log, which records the log's
            // length at its end: told in the same words, never the driver's.
            QFile log(dir.filePath(QStringLiteral("TradeLog.txt")));
            ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
            log.write(tradeBlock(QStringLiteral("Kept")) + tradeBlock(QStringLiteral("Only in the log")));
            log.close();
            storage::ImportOptions own;
            own.ownLog = true;
            error.clear();
            const storage::ImportReport report = store.importLog(log.fileName(), own, &error);
            EXPECT_EQ(error.toStdString(), busy.toStdString());
            EXPECT_EQ(report.added, 0);
            EXPECT_TRUE(setAside().isEmpty()) << setAside().join(QLatin1Char(' ')).toStdString();
        }
        expectHistoryKept();
    }
    EXPECT_EQ(storage::busyDatabaseSaveMessage(path()),
        QStringLiteral("Another program is using the trade database %1; this trade is in the trade log and will be added "
                       "to the history when the database is free.")
            .arg(path()));
}

// The files SQLite keeps beside the database, and the database itself,
// when they are not regular files or are links another user planted: the
// open refuses before SQLite touches them (a FIFO would block it for
// ever), names the file, and leaves everything as it was.
TEST_F(StoreOpening, FilesBesideTheDatabaseMustBeRegularAndNoOneElsesLinks)
{
    const passwd* nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0 && nobody;
    // Open to all, as a shared portable folder.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString victim = dir.filePath(QStringLiteral("my-notes.txt"));
    enum Kind { Folder, Fifo, Socket, OthersLink, OthersLinkToNothing };
    const struct {
        const char* name;
        Kind kind;
        const char* reason;
    } kinds[] = {
        {"folder", Folder, nullptr},
        {"FIFO", Fifo, nullptr},
        {"socket", Socket, nullptr},
        {"another user's link to my file", OthersLink, "the symbolic link %1 belongs to another user (nobody)"},
        {"another user's link to where a file would be made", OthersLinkToNothing,
            "the symbolic link %1 belongs to another user (nobody)"},
    };
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        for (const auto& k : kinds) {
            const std::string trace = std::string("trades.sqlite") + suffix + " as " + k.name;
            SCOPED_TRACE(trace);
            if ((k.kind == OthersLink || k.kind == OthersLinkToNothing) && !root) {
                std::cerr << "skipped (planting another user's link takes root): " << trace << '\n';
                continue;
            }
            for (const QString& f : QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                QFileInfo(dir.filePath(f)).isDir() && !QFileInfo(dir.filePath(f)).isSymLink()
                    ? (void)QDir(dir.filePath(f)).removeRecursively()
                    : (void)QFile::remove(dir.filePath(f));
            if (*suffix)
                makeDatabase();
            {
                QFile mine(victim);
                ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
                mine.write("mine\n");
            }
            const QString special = path() + QLatin1String(suffix);
            switch (k.kind) {
            case Folder:
                ASSERT_TRUE(makeSpecialFile(SpecialKind::Folder, special));
                break;
            case Fifo:
                ASSERT_TRUE(makeSpecialFile(SpecialKind::Fifo, special));
                break;
            case Socket:
                ASSERT_TRUE(makeSpecialFile(SpecialKind::Socket, special));
                break;
            case OthersLink:
                ASSERT_TRUE(plantLink(QFile::encodeName(victim), special, nobody->pw_uid, nobody->pw_gid));
                break;
            case OthersLinkToNothing:
                ASSERT_TRUE(plantLink(QFile::encodeName(dir.filePath(QStringLiteral("new-file"))), special,
                    nobody->pw_uid, nobody->pw_gid));
                break;
            }
            const QByteArray before = *suffix ? read(path()) : QByteArray();
            const QString expected = k.reason
                ? QStringLiteral("Cannot use the trade database %1: %2").arg(path(), QString::fromLatin1(k.reason).arg(special))
                : QStringLiteral("%1 is not a regular file").arg(special);
            const QString failure = inChild(10, [&]() -> QString {
                TradeStore store(path(), kShortWaitMs);
                QString notice, error;
                if (store.open(&notice, &error))
                    return QStringLiteral("opened");
                if (!store.save(trade(QStringLiteral("New")), nullptr, &error) && error.startsWith(expected) && !store.busy())
                    return {};
                return QStringLiteral("the save said: ") + error;
            });
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(fileType(special), k.kind == Folder ? S_IFDIR : k.kind == Fifo ? S_IFIFO : k.kind == Socket ? S_IFSOCK : S_IFLNK);
            EXPECT_EQ(read(victim), QByteArray("mine\n"));
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new-file"))));
            EXPECT_TRUE(setAside().isEmpty());
            if (*suffix) {
                EXPECT_EQ(read(path()), before);
            }
        }
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

// One flipped bit of the version, or any version no Brelkin makes: every
// open, save and export refuses with words and the file stays as it was.
TEST_F(StoreOpening, SchemaVersionNoBrelkinMakesIsRefused)
{
    const struct {
        int version;
        const char* says;
    } cases[] = {
        {-1, "it names schema version -1, which no Brelkin makes"},
        {INT_MIN, "it names schema version -2147483648, which no Brelkin makes"},
        {static_cast<int>(TradeStore::kSchemaVersion | 0x80000000u), nullptr},
        {INT_MAX, "the database was made by a newer Brelkin (schema 2147483647)"},
        {TradeStore::kSchemaVersion + 1, "the database was made by a newer Brelkin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        makeDatabase();
        {
            OtherProgram other(path());
            other.run(QStringLiteral("PRAGMA user_version=%1").arg(c.version));
        }
        const QByteArray before = read(path());
        const QString failure = inChild(30, [&]() -> QString {
            TradeStore store(path(), kShortWaitMs);
            QString notice, error;
            if (store.open(&notice, &error))
                return QStringLiteral("opened");
            const QString says = c.says ? QString::fromLatin1(c.says)
                                        : QStringLiteral("it names schema version %1, which no Brelkin makes")
                                              .arg(c.version);
            if (!error.contains(says))
                return QStringLiteral("the open said: ") + error;
            if (store.save(trade(QStringLiteral("New")), nullptr, &error) || !error.contains(says))
                return QStringLiteral("the save said: ") + error;
            const QString csv = QFileInfo(path()).dir().filePath(QStringLiteral("out.csv"));
            if (store.exportCsv(csv, &error) || QFile::exists(csv))
                return QStringLiteral("exported");
            return {};
        });
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(read(path()), before);
        EXPECT_TRUE(setAside().isEmpty());
    }
}

// Brelkin's id on tables that do not match their version, or another
// program's database: the message names what is wrong, never the driver's
// text, and the file is left to its owner.
TEST_F(StoreOpening, TablesThatDoNotMatchAreNamedInWords)
{
    const struct {
        const char* name;
        QStringList change;
        const char* says;
    } cases[] = {
        {"a column of legs missing", {QStringLiteral("ALTER TABLE legs DROP COLUMN stake_returned")},
            "its tables do not match those of schema version %v, which it names: its table legs has the columns"},
        {"a column too many", {QStringLiteral("ALTER TABLE movements ADD COLUMN extra TEXT")},
            "its table movements has the columns id, bookmaker, at, kind, cents, note, account_id, extra, not id, bookmaker, at, kind,"
            " cents, note, account_id"},
        {"an earlier version whose tables already exist", {QStringLiteral("PRAGMA user_version=3")},
            "its tables do not match those of schema version 3, which it names: it already has the index legs_by_account of a later version"},
        {"a trigger missing", {QStringLiteral("DROP TRIGGER legs_totals_insert")}, "it has no trigger legs_totals_insert"},
        {"another program's database with Brelkin's id gone", {QStringLiteral("PRAGMA application_id=7")},
            "it is not a database of Brelkin's trades (its application id is 7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // %v: the version this Brelkin makes.
        const QString says = QString::fromLatin1(c.says).replace(QLatin1String("%v"), QString::number(TradeStore::kSchemaVersion));
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        makeDatabase();
        {
            OtherProgram other(path());
            for (const QString& sql : c.change)
                other.run(sql);
        }
        const QByteArray before = read(path());
        TradeStore store(path(), kShortWaitMs);
        QString notice, error;
        EXPECT_FALSE(store.open(&notice, &error));
        EXPECT_TRUE(error.contains(says)) << error.toStdString();
        error.clear();
        EXPECT_FALSE(store.save(trade(QStringLiteral("New")), nullptr, &error));
        EXPECT_TRUE(error.contains(says)) << error.toStdString();
        for (const char* driver : {"Unable to", "mismatch", "already exists", "no such"})
            EXPECT_FALSE(error.contains(QLatin1String(driver))) << error.toStdString();
        EXPECT_EQ(read(path()), before);
        EXPECT_TRUE(setAside().isEmpty());
    }
    // Another program's own database is its, not Brelkin's to rename.
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(f));
    {
        OtherProgram other(path());
        other.run(QStringLiteral("CREATE TABLE contacts (name TEXT)"));
        other.run(QStringLiteral("INSERT INTO contacts VALUES ('x')"));
    }
    const QByteArray before = read(path());
    TradeStore store(path());
    QString notice, error;
    EXPECT_FALSE(store.open(&notice, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot use the trade database %1: it is not a database of Brelkin's trades (its "
                                    "application id is 0); it is left as it is.")
                         .arg(path()));
    EXPECT_EQ(read(path()), before);
    EXPECT_TRUE(setAside().isEmpty());
}

// Amounts near the top of the range: each deposit or withdrawal that would
// take an account beyond 64 bits of cents is refused with words; totals
// that no longer fit, as a database may hold them, are "too large" rather
// than an error that would call the file damaged.
TEST_F(StoreOpening, SumsBeyondTheRangeAreRefusedOrTooLargeToShow)
{
    constexpr qint64 kMost = 99999999999999999; // $999,999,999,999,999.99
    TradeStore store(path());
    QString error;
    ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
    for (const bool deposit : {true, false}) {
        SCOPED_TRACE(deposit ? "deposits" : "withdrawals");
        const QString account = deposit ? QStringLiteral("Bet365") : QStringLiteral("Pinnacle");
        int kept = 0;
        for (int i = 0; i < 93; ++i) {
            if (!store.addMovement(account, deposit, kMost, QString(), &error))
                break;
            ++kept;
        }
        EXPECT_EQ(kept, 92);
        EXPECT_EQ(error, QStringLiteral("This amount would take the balance of %1 beyond what Brelkin can count.").arg(account));
        const storage::Figures f = store.figures();
        EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
        for (const storage::BookmakerFigures& b : f.bookmakers) {
            if (b.bookmaker == account) {
                EXPECT_EQ(b.balanceCents(), (deposit ? 1 : -1) * 92 * kMost);
            }
        }
    }
    // A withdrawal from the full account is still taken.
    EXPECT_TRUE(store.addMovement(QStringLiteral("Bet365"), false, kMost, QString(), &error)) << error.toStdString();

    // As another program, or an older Brelkin, could have left them.
    ASSERT_TRUE(store.save(trade(QStringLiteral("Huge")), nullptr, &error)) << error.toStdString();
    {
        OtherProgram other(path());
        for (int i = 0; i < 3; ++i)
            other.run(QStringLiteral("INSERT INTO movements (bookmaker, at, kind, cents) VALUES ('Huge', 'now', 'deposit', %1)")
                          .arg(std::numeric_limits<qint64>::max()));
        other.run(QStringLiteral("UPDATE legs SET base_stake_cents = 9000000000000000000, stake_cents = 9000000000000000000"));
        other.run(QStringLiteral("UPDATE book_days SET profit = 9000000000000000000"));
    }
    const storage::Figures f = store.figures();
    EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
    EXPECT_EQ(f.stakedCents, storage::kTooLargeCents);
    bool huge = false;
    for (const storage::BookmakerFigures& b : f.bookmakers) {
        if (b.bookmaker == QLatin1String("Huge")) {
            huge = true;
            EXPECT_EQ(b.deposits, storage::kTooLargeCents);
            EXPECT_EQ(b.balanceCents(), storage::kTooLargeCents);
        }
    }
    EXPECT_TRUE(huge);
    const auto trades = store.trades({}, 10);
    EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
    ASSERT_EQ(trades.size(), 1);
    EXPECT_EQ(trades[0].stakedCents, storage::kTooLargeCents);
    EXPECT_FALSE(store.addMovement(QStringLiteral("Huge"), true, 1, QString(), &error));
    EXPECT_EQ(error, QStringLiteral("This amount would take the balance of Huge beyond what Brelkin can count."));
    // Settling the trade whose profit does not fit changes nothing.
    EXPECT_FALSE(store.settleWinner(trades[0].id, 1, &error));
    EXPECT_EQ(error, QStringLiteral("The profit of this trade would be beyond what Brelkin can count."));
    EXPECT_EQ(store.trades({}, 10)[0].status, QStringLiteral("open"));
}

// A database SQLite will only read (its header's write version is one no
// SQLite writes; a file the user may not write is the same to SQLite):
// each change is refused in words, never the driver's text, and nothing
// is set aside.
TEST_F(StoreOpening, ReadOnlyDatabaseIsToldInWords)
{
    makeDatabase();
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(18));
        ASSERT_EQ(file.write("\x03", 1), 1);
    }
    TradeStore store(path());
    QString error;
    ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
    ASSERT_EQ(store.trades({}, 10).size(), 1);
    const qint64 id = store.trades({}, 10)[0].id;
    const QString words = QStringLiteral("the trade database can only be read, not written");
    const struct {
        const char* name;
        std::function<bool(QString*)> change;
    } cases[] = {
        {"a save", [&](QString* e) { return store.save(trade(QStringLiteral("More")), nullptr, e); }},
        {"a deposit", [&](QString* e) { return store.addMovement(QStringLiteral("Pinnacle"), true, 500, QString(), e); }},
        {"a settlement", [&](QString* e) { return store.settleWinner(id, 1, e); }},
        {"a bookmaker", [&](QString* e) { return store.setBookmaker(store.legs(id)[0].id, QStringLiteral("Bet365"), e); }},
        {"an account", [&](QString* e) {
             storage::Account account;
             account.name = QStringLiteral("Smarkets");
             return storage::AccountStore(store).add(account, e);
         }},
        {"a currency rate", [&](QString* e) {
             return storage::AccountStore(store).setRate(QStringLiteral("EUR"), QStringLiteral("1.1"), QDate(2026, 12, 13), e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        EXPECT_FALSE(c.change(&error));
        EXPECT_EQ(error.toStdString(), words.toStdString());
    }
    EXPECT_TRUE(setAside().isEmpty());
}

// A full disk (a small tmpfs in a mount namespace of a child process) as
// a new database is made: the message says the disk is full.
TEST_F(StoreOpening, FullDiskIsToldAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs takes root";
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    const QString why = inChild(60, [&]() -> QString {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
            return QStringLiteral("skip");
        const QString database = disk + QStringLiteral("/trades.sqlite");
        TradeStore store(database);
        QString error;
        if (store.open(nullptr, &error))
            return QStringLiteral("opened on a full disk");
        const QString wanted = QStringLiteral("Cannot use the trade database %1: it could not be brought up to schema version %2 "
                                              "(the disk is full); it is left as it is.")
                                   .arg(database)
                                   .arg(TradeStore::kSchemaVersion);
        return error == wanted ? QString() : error;
    });
    if (why == QLatin1String("skip"))
        GTEST_SKIP() << "mounting a tmpfs was refused here";
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
}
