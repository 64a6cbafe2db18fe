#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program_files.h"
#include "trade_log.h"

using storage::locateProgramFiles;

namespace {

// Sets an environment variable, or unsets it, for one test only.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<QByteArray> value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString path(const QString& relative) const { return QDir::cleanPath(root.path() + QLatin1Char('/') + relative); }
    QString folder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    void touch(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
    ScopedVariable home{"HOME", root.path().toUtf8() + "/home"};
    ScopedVariable config{"XDG_CONFIG_HOME", root.path().toUtf8() + "/config"};
    ScopedVariable data{"XDG_DATA_HOME", root.path().toUtf8() + "/data"};
};

} // namespace

TEST_F(ProgramFilesTest, WritableFolderKeepsEverythingBesideTheProgram)
{
    const auto files = locateProgramFiles(folder(QStringLiteral("Brelkin")));
    EXPECT_TRUE(files.portable);
    EXPECT_EQ(files.settings, path(QStringLiteral("Brelkin/brelkin.ini")));
    EXPECT_EQ(files.tradeLog, path(QStringLiteral("Brelkin/TradeLog.txt")));
    EXPECT_EQ(files.manual, path(QStringLiteral("Brelkin/Brelkin.pdf")));
}

// An install's bin folder is shared with other programs: even where it can
// be written (root, or a prefix in the home folder) the files go to the
// user's folders and the manual is the installed one.
TEST_F(ProgramFilesTest, InstallBinFolderUsesTheUserFolders)
{
    folder(QStringLiteral("usr/share"));
    const QString bin = folder(QStringLiteral("usr/bin"));
    for (const QString& spelling : {bin, bin + QStringLiteral("/"), path(QStringLiteral("usr/share")) + QStringLiteral("/../bin")}) {
        SCOPED_TRACE(spelling.toStdString());
        const auto files = locateProgramFiles(spelling);
        EXPECT_FALSE(files.portable);
        EXPECT_EQ(files.settings, path(QStringLiteral("config/brelkin/brelkin.ini")));
        EXPECT_EQ(files.tradeLog, path(QStringLiteral("data/brelkin/TradeLog.txt")));
        EXPECT_EQ(files.manual, path(QStringLiteral("usr/share/doc/brelkin/Brelkin.pdf")));
    }
    // A folder merely called bin, with no share beside it, is portable.
    EXPECT_TRUE(locateProgramFiles(folder(QStringLiteral("tools/bin"))).portable);
}

TEST_F(ProgramFilesTest, ManualBesideTheProgramComesFirst)
{
    const QString program = folder(QStringLiteral("opt/bin"));
    folder(QStringLiteral("opt/share"));
    touch(QStringLiteral("opt/share/doc/brelkin/Brelkin.pdf"));
    EXPECT_EQ(locateProgramFiles(program).manual, path(QStringLiteral("opt/share/doc/brelkin/Brelkin.pdf")));
    touch(QStringLiteral("opt/bin/Brelkin.pdf"));
    EXPECT_EQ(locateProgramFiles(program).manual, path(QStringLiteral("opt/bin/Brelkin.pdf")));

    // A portable folder finds a manual in a documentation folder beside it
    // too, and names its own path while there is none at all.
    const QString portable = folder(QStringLiteral("p/Brelkin"));
    EXPECT_EQ(locateProgramFiles(portable).manual, path(QStringLiteral("p/Brelkin/Brelkin.pdf")));
    touch(QStringLiteral("p/share/doc/brelkin/Brelkin.pdf"));
    EXPECT_EQ(locateProgramFiles(portable).manual, path(QStringLiteral("p/share/doc/brelkin/Brelkin.pdf")));
}

// The XDG rules: unset or empty means the default under the home folder,
// and a relative path is invalid and ignored.
TEST_F(ProgramFilesTest, UserFoldersFollowTheXdgRules)
{
    const QByteArray base = root.path().toUtf8();
    const struct {
        std::optional<QByteArray> value;
        QString configFolder;
        QString dataFolder;
    } cases[] = {
        {base + "/mine", path(QStringLiteral("mine")), path(QStringLiteral("mine"))},
        {base + "/mine/../other/", path(QStringLiteral("other")), path(QStringLiteral("other"))},
        {std::nullopt, path(QStringLiteral("home/.config")), path(QStringLiteral("home/.local/share"))},
        {QByteArray(""), path(QStringLiteral("home/.config")), path(QStringLiteral("home/.local/share"))},
        {QByteArray("relative/cfg"), path(QStringLiteral("home/.config")), path(QStringLiteral("home/.local/share"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value->constData() : "(unset)");
        ScopedVariable configHome("XDG_CONFIG_HOME", c.value);
        ScopedVariable dataHome("XDG_DATA_HOME", c.value);
        EXPECT_EQ(storage::userConfigFolder(), c.configFolder);
        EXPECT_EQ(storage::userDataFolder(), c.dataFolder);
    }
}

TEST_F(ProgramFilesTest, FoldersAreMadeOnFirstUseForTheUserAlone)
{
    const QString log = path(QStringLiteral("data/brelkin/TradeLog.txt"));
    ASSERT_TRUE(storage::makeFolderFor(log));
    for (const char* made : {"data", "data/brelkin"}) {
        SCOPED_TRACE(made);
        const QFileInfo info(path(QString::fromLatin1(made)));
        EXPECT_TRUE(info.isDir());
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    }
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_TRUE(storage::makeFolderFor(log)); // already there

    // A file where the folder should be.
    touch(QStringLiteral("blocked"));
    EXPECT_FALSE(storage::makeFolderFor(path(QStringLiteral("blocked/brelkin/brelkin.ini"))));
    // No path at all, as without a home folder: nothing to make.
    EXPECT_FALSE(storage::makeFolderFor(QString()));
}

// Without a usable HOME the home folder comes from the user database, not
// "/" (which would put the files into /.config and /.local/share).
TEST_F(ProgramFilesTest, HomeFolderFromTheUserDatabaseWhenHomeIsUnusable)
{
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_TRUE(me && me->pw_dir);
    const QString databaseHome = QDir::cleanPath(QFile::decodeName(me->pw_dir));
    ASSERT_NE(databaseHome, QStringLiteral("/")) << "this test needs a user whose home is not /";
    ScopedVariable configHome("XDG_CONFIG_HOME", std::nullopt);
    ScopedVariable dataHome("XDG_DATA_HOME", std::nullopt);
    folder(QStringLiteral("usr/share"));
    const QString bin = folder(QStringLiteral("usr/bin"));
    for (const std::optional<QByteArray>& value :
        {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("relative/home"),
            std::optional<QByteArray>("~"), std::optional<QByteArray>("/"), std::optional<QByteArray>("//.")}) {
        SCOPED_TRACE(value ? value->constData() : "(unset)");
        ScopedVariable home("HOME", value);
        EXPECT_EQ(storage::homeFolder(), databaseHome);
        const auto files = locateProgramFiles(bin);
        EXPECT_EQ(files.settings, databaseHome + QStringLiteral("/.config/brelkin/brelkin.ini"));
        EXPECT_EQ(files.tradeLog, databaseHome + QStringLiteral("/.local/share/brelkin/TradeLog.txt"));
    }
}

// A user the database does not know, without HOME: no path at all for an
// installed copy's files, rather than one under "/" or a relative one, and
// the trade log says why. A portable copy needs no home folder.
TEST_F(ProgramFilesTest, NoHomeFolderMeansNoPaths)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming a user the database does not know takes root";
    uid_t stranger = 54321;
    while (::getpwuid(stranger))
        ++stranger;
    folder(QStringLiteral("usr/share"));
    const QString bin = folder(QStringLiteral("usr/bin"));
    const QString portable = folder(QStringLiteral("portable"));
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    ::chmod(QFile::encodeName(portable).constData(), 0777);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(stranger) != 0 || ::setuid(stranger) != 0)
            ::_exit(2);
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        EXPECT_EQ(storage::homeFolder(), QString());
        const auto installed = locateProgramFiles(bin);
        EXPECT_EQ(installed.settings, QString());
        EXPECT_EQ(installed.tradeLog, QString());
        EXPECT_EQ(storage::appendToTradeLog(installed.tradeLog, QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("x\r\n"))
                      .value_or(QString()),
            QStringLiteral("Cannot write to the trade log: there is no home folder (HOME is unset, relative or \"/\", "
                           "and the user database names no other for this user)"));
        // XDG_CONFIG_HOME alone gives the settings a place.
        qputenv("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(locateProgramFiles(bin).settings, QStringLiteral("/somewhere/config/brelkin/brelkin.ini"));
        EXPECT_EQ(locateProgramFiles(bin).tradeLog, QString());
        EXPECT_EQ(locateProgramFiles(portable).tradeLog, portable + QStringLiteral("/TradeLog.txt"));
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the failures are printed above; 2: could not become the stranger";
}
