// Modes, owners, the umask, symbolic links and the temporaries of saves:
// what the settings file and the trade log become on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "profile_file.h"
#include "special_files.h"
#include "trade_log.h"

using storage::ProfileFile;

namespace {

// Section for the settings reads and writes below; it appears on disk as the [Global] line that
// the expected bytes spell out.
const QString G = QStringLiteral("Global");

// Each test gets its own fixture object, and so a fresh folder that is deleted with its contents
// when the test ends. The helpers are static where they need no folder, and work on full paths
// built by file().
class FilesOnDisk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
    // The gtest ASSERT macros need a void function, and a failure here returns from put() alone,
    // so the calling test goes on. Truncating an existing file keeps its inode, and with it the
    // mode and owner set earlier.
    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The "<missing>" marker keeps a file that cannot be opened distinct from one that is empty,
    // so a comparison with expected bytes fails visibly.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // stat follows symbolic links, so a link's path yields the owner and mode of its target. If
    // the call fails, the zeroed structure comes back and the mode reads as 0.
    static struct stat statOf(const QString& path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    }
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    static mode_t modeOf(const QString& path) { return statOf(path).st_mode & 07777; }
    // chmod is not subject to the umask, so the file gets exactly this mode.
    static void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }
};

// A new ProfileFile per call means that each save starts from what is on disk, not from values
// held by an earlier save.
bool saveSettings(const QString& path, const QString& value)
{
    ProfileFile file(path);
    file.writeString(G, QStringLiteral("ET1"), value);
    return file.save();
}

// appendToTradeLog returns an optional error text, so the negation makes true mean success, as in
// saveSettings.
bool appendBlock(const QString& path)
{
    return !storage::appendToTradeLog(path, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
}

// Sets the umask for its lifetime.
class Umask {
public:
    // umask() installs the new mask and returns the old one in a single call, which is what the
    // destructor puts back. The mask belongs to the whole process, so leaving it changed would
    // affect later tests.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

} // namespace

TEST_F(FilesOnDisk, ReadOnlyModeIsNeverReplacedNorAppendedToEvenByRoot)
{
    const QByteArray before = "[Global]\r\nET1=kept\r\n";
    // None of these modes has a write bit. Root passes the kernel's permission checks regardless,
    // so under root the refusals below depend on the storage code looking at the mode itself.
    for (const mode_t mode : {0444, 0400, 0440, 0555, 0000}) {
        // The trace prints the mode in decimal: 0444 shows as 292.
        SCOPED_TRACE(mode);
        const QString settings = file(QStringLiteral("brelkin.ini"));
        const QString log = file(QStringLiteral("TradeLog.txt"));
        put(settings, before);
        put(log, before);
        setMode(settings, mode);
        setMode(log, mode);
        EXPECT_FALSE(saveSettings(settings, QStringLiteral("new")));
        const auto error = storage::appendToTradeLog(log, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, QStringLiteral("Cannot write to the trade log %1: Permission denied").arg(log));
        // The modes are opened up again before reading: for an ordinary user a file of mode 0000
        // would read as "<missing>", and put() could not rewrite it in the next round.
        setMode(settings, 0600);
        setMode(log, 0600);
        EXPECT_EQ(read(settings), before);
        EXPECT_EQ(read(log), before);
    }
}

TEST_F(FilesOnDisk, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode)
{
    for (const mode_t mask : {022, 077, 002, 027, 0}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        const QString settings = file(QStringLiteral("brelkin.ini"));
        const QString log = file(QStringLiteral("TradeLog.txt"));
        // Both files must be created anew under this mask; otherwise they would still carry 0660,
        // the last mode set in the previous round.
        QFile::remove(settings);
        QFile::remove(log);
        ASSERT_TRUE(saveSettings(settings, QStringLiteral("new")));
        ASSERT_TRUE(appendBlock(log));
        // With mask 027, 0666 & ~027 gives 0640; with 077 it gives 0600.
        EXPECT_EQ(modeOf(settings), 0666 & ~mask);
        EXPECT_EQ(modeOf(log), 0666 & ~mask);
        // Replacing and appending leave the mode alone, whatever the umask.
        for (const mode_t mode : {0600, 0640, 0604, 0666, 0660}) {
            SCOPED_TRACE(mode);
            // A mode that the mask would not produce exposes a replacement that merely takes
            // creation defaults: under mask 077 a new file gets 0600, while 0666 is expected to
            // survive here.
            setMode(settings, mode);
            setMode(log, mode);
            ASSERT_TRUE(saveSettings(settings, QStringLiteral("again")));
            ASSERT_TRUE(appendBlock(log));
            EXPECT_EQ(modeOf(settings), mode);
            EXPECT_EQ(modeOf(log), mode);
        }
    }
}

TEST_F(FilesOnDisk, ReplacedSettingsKeepTheirOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const QString settings = file(QStringLiteral("brelkin.ini"));
    const QString elsewhere = file(QStringLiteral("theirs/settings.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("theirs")));
    // The first round saves to the file directly, the second through a link in the main folder to
    // a file in another one. In both, a replacement created by root would belong to root unless
    // its owner were set to nobody.
    for (const QString& target : {settings, elsewhere}) {
        SCOPED_TRACE(target.toStdString());
        put(target, "[Global]\r\nET1=theirs\r\n");
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        setMode(target, 0640);
        const QString path = target == settings ? settings : file(QStringLiteral("brelkin-link.ini"));
        if (path != target) {
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        }
        ASSERT_TRUE(saveSettings(path, QStringLiteral("saved by root")));
        // Looking at the target and not at the path makes the check the same for both rounds.
        const struct stat st = statOf(target);
        EXPECT_EQ(st.st_uid, nobody->pw_uid);
        EXPECT_EQ(st.st_gid, nobody->pw_gid);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(ProfileFile(path).readString(G, QStringLiteral("ET1"), QString()), QStringLiteral("saved by root"));
    }
}

TEST_F(FilesOnDisk, SettingsWhoseOwnerCannotBeKeptAreNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to lay out another user's file";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    // root's file, writable by all, in a folder open to all: an unprivileged
    // save could only replace it with a file of its own.
    const QString shared = file(QStringLiteral("shared.ini"));
    const QByteArray before = "[Global]\r\nET1=root's\r\n";
    put(shared, before);
    setMode(shared, 0666);
    // QTemporaryDir creates its folder for the owner alone, so without this nobody could not even
    // reach the file, and the refusal would prove nothing about ownership.
    setMode(dir.path(), 0777);
    // Dropping root cannot be undone after setuid, so a child does it and the parent stays root to
    // inspect the result.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups go first and the user last, because once setuid has succeeded the process may no
        // longer change its groups. The child leaves through _exit, which runs no destructors: a
        // normal exit path could delete the folder that the parent still uses.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        ::_exit(saveSettings(shared, QStringLiteral("nobody's")) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    setMode(dir.path(), 0700);
    EXPECT_TRUE(WIFEXITED(status));
    // The child's code is inverted: a refused save exits with 0, a completed one with 1.
    // WEXITSTATUS means something only for a child that exited by itself, hence the check before
    // it.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: could not become nobody";
    EXPECT_EQ(read(shared), before);
    EXPECT_EQ(statOf(shared).st_uid, 0u);
    // Hidden entries are listed too, so a dot-named temporary left by the refused save would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("shared.ini")});
}

TEST_F(FilesOnDisk, LinksStayLinksAndTheirTargetsAreWritten)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const struct {
        const char* name;
        const char* link;   // what the link holds
        const char* target; // the file written, relative to the folder
        bool exists;        // the target is there before
    } cases[] = {
        {"relative link in the folder", "real.ini", "real.ini", true},
        {"link to another folder", "elsewhere/real.ini", "elsewhere/real.ini", true},
        {"chain of two links", "chain.ini", "elsewhere/end.ini", true},
        {"dangling link", "elsewhere/new.ini", "elsewhere/new.ini", false},
    };
    // The middle link of the chain is made once, since the loop removes only the first link and
    // the final file. The path then leads through chain.ini to elsewhere/end.ini.
    ASSERT_EQ(::symlink("elsewhere/end.ini", QFile::encodeName(file(QStringLiteral("chain.ini"))).constData()), 0);
    // Fixes the mode of a file created through the dangling link: 0666 & ~022 is 0644.
    const Umask umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"brelkin.ini", "TradeLog.txt"}) {
            SCOPED_TRACE(name);
            const QString path = file(QString::fromLatin1(name));
            const QString target = file(QString::fromLatin1(c.target));
            // Removing a path that is a link removes the link, not what it points to, so the
            // target needs its own removal. Without that, the dangling case would already find its
            // target when the log's turn comes.
            QFile::remove(path);
            QFile::remove(target);
            if (c.exists) {
                put(target, "[Global]\r\nET1=old\r\n");
                // 0604 differs from the 0644 that a new file would get, so a lost mode cannot go
                // unnoticed.
                setMode(target, 0604);
            }
            // The link text is relative and is resolved from the folder holding the link, not from
            // the working directory.
            ASSERT_EQ(::symlink(c.link, QFile::encodeName(path).constData()), 0);
            const bool settings = QLatin1String(name) == QLatin1String("brelkin.ini");
            ASSERT_TRUE(settings ? saveSettings(path, QStringLiteral("new")) : appendBlock(path));
            // Renaming a new file over the path itself would turn the link into a regular file and
            // leave the target old.
            EXPECT_EQ(fileType(path), S_IFLNK);
            EXPECT_EQ(modeOf(target), c.exists ? 0604u : 0644u);
            const QByteArray written = read(target);
            if (settings)
                EXPECT_EQ(written, QByteArray("[Global]\r\nET1=new\r\n"));
            else
                EXPECT_EQ(written, (c.exists ? QByteArray("[Global]\r\nET1=old\r\n") : QByteArray())
                        + storage::tradeLogBlock(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n")));
        }
    }
    // A loop of links leads nowhere: nothing is saved.
    QFile::remove(file(QStringLiteral("brelkin.ini")));
    // The link names itself, so resolving it never reaches a file.
    ASSERT_EQ(::symlink("brelkin.ini", QFile::encodeName(file(QStringLiteral("brelkin.ini"))).constData()), 0);
    EXPECT_FALSE(saveSettings(file(QStringLiteral("brelkin.ini")), QStringLiteral("x")));
    EXPECT_FALSE(appendBlock(file(QStringLiteral("brelkin.ini"))));
}

namespace {

// Makes a symbolic link as the user uid, in a child that becomes that user:
// the link is planted as another user would plant it.
bool plantLink(const QByteArray& target, const QString& link, uid_t uid, gid_t gid)
{
    // No change of user is needed here, so the link is made in this process and gid goes unused.
    if (uid == ::geteuid())
        return ::symlink(target.constData(), QFile::encodeName(link).constData()) == 0;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The exit code tells the stages apart, 2 for a failed change of user and 1 for a failed
        // symlink, though the parent treats both as failure.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(::symlink(target.constData(), QFile::encodeName(link).constData()) == 0 ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// A folder that others can write: a link planted there by another user is
// not followed, neither to read nor to write, and the reason names it. The
// user's own links and those of the folder's owner are followed.
TEST_F(FilesOnDisk, LinksOfOtherUsersAreNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making links as another user takes root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const uid_t me = ::geteuid();
    // Open to all, as a shared portable folder; and one of nobody's own.
    setMode(dir.path(), 0777);
    // The open folder has no sticky bit, so Linux's own protection against following others'
    // links, which covers sticky world-writable folders, does not step in. The refusals have to
    // come from the storage code.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("nobodys")));
    ASSERT_EQ(::chown(QFile::encodeName(file(QStringLiteral("nobodys"))).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    setMode(file(QStringLiteral("nobodys")), 0777);
    const QByteArray before = "[Global]\r\nET1=mine\r\n";
    const QByteArray target = QFile::encodeName(file(QStringLiteral("my-files.txt")));
    const QByteArray missing = QFile::encodeName(file(QStringLiteral("my-new-file.txt")));
    const QString hop = file(QStringLiteral("hop"));
    // This link stays in place for all cases; it is the second step of the case where the user's
    // own link leads through another user's.
    ASSERT_TRUE(plantLink(target, hop, nobody->pw_uid, nobody->pw_gid));
    // Tells which link the reason must name: the one at the saved path, or the one further along
    // the chain.
    enum Refused { Followed, LinkRefused, HopRefused };
    const struct {
        const char* name;
        const char* folder;  // where the link stands
        uid_t owner;         // who made it
        QByteArray leadsTo;
        Refused refused;
    } cases[] = {
        {"another user's link to my file", "", nobody->pw_uid, target, LinkRefused},
        {"another user's link to where my file would be made", "", nobody->pw_uid, missing, LinkRefused},
        {"my own link through another user's", "", me, QFile::encodeName(hop), HopRefused},
        {"my own link", "", me, target, Followed},
        {"the folder owner's link", "nobodys", nobody->pw_uid, target, Followed},
        {"my link in another user's folder", "nobodys", me, target, Followed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"brelkin.ini", "TradeLog.txt"}) {
            SCOPED_TRACE(name);
            const QString link = QDir(file(QString::fromLatin1(c.folder))).filePath(QString::fromLatin1(name));
            // An empty name means that the link is followed, and the expectations below branch on
            // that.
            const QString refused = c.refused == LinkRefused ? link : c.refused == HopRefused ? hop : QString();
            QFile::remove(link);
            // The target is rewritten each time because a followed link changes it, and the checks
            // compare with these bytes.
            put(QFile::decodeName(target), before);
            QFile::remove(QFile::decodeName(missing));
            ASSERT_TRUE(plantLink(c.leadsTo, link, c.owner, nobody->pw_gid));
            const QString reason = QStringLiteral("the symbolic link %1 belongs to another user (nobody), not to you or "
                                                  "to the owner of its folder, so Brelkin does not follow it")
                                       .arg(refused);
            const bool settings = QLatin1String(name) == QLatin1String("brelkin.ini");
            if (settings) {
                ProfileFile profile(link);
                // The refusal is expected to be known before any save is tried.
                EXPECT_EQ(profile.refusedLink(), !refused.isEmpty());
                // A refused link must act like an absent setting: the default Team1 comes back,
                // and "mine" is not read from the target.
                EXPECT_EQ(profile.readString(G, QStringLiteral("ET1"), QStringLiteral("Team1")),
                    refused.isEmpty() && c.leadsTo == target ? QStringLiteral("mine") : QStringLiteral("Team1"));
                profile.writeString(G, QStringLiteral("ET1"), QStringLiteral("new"));
                EXPECT_EQ(profile.save(), refused.isEmpty());
                EXPECT_EQ(profile.refusal(), refused.isEmpty() ? QString() : reason);
            } else {
                const auto error = storage::appendToTradeLog(link, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"));
                // value_or turns success into an empty string, so one comparison covers both
                // outcomes, including the exact wording of the error.
                EXPECT_EQ(error.value_or(QString()),
                    refused.isEmpty() ? QString() : QStringLiteral("Cannot write to the trade log %1: %2").arg(link, reason));
            }
            EXPECT_EQ(fileType(link), S_IFLNK);
            if (!refused.isEmpty()) {
                EXPECT_EQ(read(QFile::decodeName(target)), before);
                EXPECT_FALSE(QFile::exists(QFile::decodeName(missing)));
            } else {
                EXPECT_NE(read(QFile::decodeName(target)), before);
            }
        }
    }
    setMode(dir.path(), 0700);
}

TEST_F(FilesOnDisk, TemporariesOfKilledSavesAreRemovedAtTheNextSave)
{
    const QString settings = file(QStringLiteral("brelkin.ini"));
    put(settings, "[Global]\r\nET1=old\r\n");
    // Builds a temporary's name: a dot, the settings file's name, another dot and the suffix, as
    // in .brelkin.ini.Ab3xYz.
    auto temporary = [&](const char* suffix) { return file(QStringLiteral(".brelkin.ini.") + QLatin1String(suffix)); };
    // Left by killed saves: any size, any mode.
    put(temporary("Ab3xYz"), "[Global]\r\nET1=half");
    put(temporary("000000"), QByteArray(100000, 'x'));
    // Write-only for its owner, so cleaning up must not depend on being able to read the leftover
    // when the test runs as an ordinary user.
    setMode(temporary("000000"), 0200);
    // Another program's save in progress holds its lock.
    put(temporary("Locked"), "busy");
    QFile held(temporary("Locked"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // A flock lock belongs to the open file, not to the process, so this handle blocks a lock
    // attempt by the save below even within one process. LOCK_NB makes a conflict fail the test at
    // once instead of hanging it.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    // Not temporaries of this file, or not files.
    const QStringList kept = {QStringLiteral(".brelkin.ini.Short"), QStringLiteral(".brelkin.ini.TooLong"),
        QStringLiteral(".brelkin.ini.ab-cde"), QStringLiteral(".other.ini.Ab3xYz"), QStringLiteral("brelkin.ini.Ab3xYz")};
    // Each name misses the pattern in one way: a suffix of five characters, one of seven, a hyphen
    // among six, another file's name, and no leading dot.
    for (const QString& name : kept)
        put(file(name), "mine");
    // The fifo and the link below have names that fit the pattern, so only their type can spare
    // them.
    ASSERT_TRUE(makeSpecialFile(SpecialKind::Fifo, temporary("Fifo00")));
    ASSERT_EQ(::symlink("brelkin.ini", QFile::encodeName(temporary("Link00")).constData()), 0);

    ASSERT_TRUE(saveSettings(settings, QStringLiteral("new")));
    // The System filter is needed for the fifo to be listed at all.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected = kept;
    expected << QStringLiteral("brelkin.ini") << QStringLiteral(".brelkin.ini.Locked") << QStringLiteral(".brelkin.ini.Fifo00")
             << QStringLiteral(".brelkin.ini.Link00");
    // Both lists are sorted because the directory order need not match the order in which the
    // names were added.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(read(temporary("Locked")), QByteArray("busy"));

    // Once its save is over, that one goes too.
    held.close();
    // Closing the only handle released the lock, so this save finds the leftover free to remove.
    ASSERT_TRUE(saveSettings(settings, QStringLiteral("newer")));
    EXPECT_FALSE(QFile::exists(temporary("Locked")));
    EXPECT_EQ(read(settings), QByteArray("[Global]\r\nET1=newer\r\n"));
}

TEST_F(FilesOnDisk, SavesKilledAtAnyMomentLeaveAWholeFileAndNoTemporaryForLong)
{
    const QString settings = file(QStringLiteral("brelkin.ini"));
    // A long value stretches each save, which gives the kill more chance to land in the middle of
    // one.
    const QString big(200000, QLatin1Char('x'));
    // A complete file exists before the first kill, so even a child killed before finishing a save
    // leaves something whole to read.
    ASSERT_TRUE(saveSettings(settings, big + QStringLiteral("0")));
    for (int round = 1; round <= 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit: the child ends only by SIGKILL, which cannot be caught, so no
            // cleanup of its own can run. The changing last digit makes successive versions
            // differ.
            for (int n = 0;; ++n)
                saveSettings(settings, big + QString::number(n % 10));
        }
        // The pause varies from 1 to 7 milliseconds, to strike at different points: round 1 waits
        // 2, round 6 waits 7 and round 7 waits 1.
        const timespec pause{0, 1000000L * (1 + round % 7)};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // One whole version, whichever.
        const QByteArray bytes = read(settings);
        const QByteArray head = "[Global]\r\nET1=" + big.toLatin1();
        // The three extra bytes are the digit and the line end. The head has 14 + 200000 bytes, so
        // a whole file has 200017.
        ASSERT_EQ(bytes.size(), head.size() + 3) << "round " << round;
        ASSERT_TRUE(bytes.startsWith(head) && bytes.endsWith("\r\n")) << "round " << round;
    }
    // One undisturbed save must clear whatever the killed ones left, and the listing after it
    // includes hidden names.
    ASSERT_TRUE(saveSettings(settings, QStringLiteral("last")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("brelkin.ini")});
    EXPECT_EQ(read(settings), QByteArray("[Global]\r\nET1=last\r\n"));
}
