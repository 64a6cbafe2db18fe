#include "program_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace storage {

namespace {

const QString kSettingsName = QStringLiteral("brelkin.ini");
const QString kTradeLogName = QStringLiteral("TradeLog.txt");
const QString kManualName = QStringLiteral("Brelkin.pdf");
const QString kOwnFolder = QStringLiteral("brelkin");

// A home folder worth keeping files under: absolute, and not the root
// folder itself.
QString usableHome(const QByteArray& path)
{
    if (!path.startsWith('/'))
        return QString();
    const QString clean = QDir::cleanPath(QFile::decodeName(path));
    return clean == QLatin1String("/") ? QString() : clean;
}

QString xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    // Relative paths are invalid by the XDG rules and ignored.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = homeFolder();
    if (home.isEmpty())
        return QString();
    return QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}

// PREFIX/bin beside PREFIX/share: /usr/bin, /usr/local/bin, ~/.local/bin.
// Other programs live there too, so it is never a portable folder, even
// for root or for a user who owns it.
bool isInstallBinFolder(const QDir& folder)
{
    return folder.dirName() == QLatin1String("bin") && QFileInfo(folder.absoluteFilePath(QStringLiteral("../share"))).isDir();
}

} // namespace

QString homeFolder()
{
    // QDir::homePath() falls back to "/" without HOME, which would put the
    // files into /.config and /.local/share.
    const QString fromEnvironment = usableHome(qgetenv("HOME"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 4096);
    passwd entry {};
    passwd* found = nullptr;
    int error;
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_dir)
        return QString();
    return usableHome(QByteArray(found->pw_dir));
}

QString noHomeFolderReason()
{
    return QStringLiteral("there is no home folder (HOME is unset, relative or \"/\", and the user database names "
                          "no other for this user)");
}

QString userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
QString userDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

ProgramFiles locateProgramFiles(const QString& programFolder)
{
    const QDir folder(programFolder);
    const bool installed = isInstallBinFolder(folder);
    ProgramFiles files;
    files.portable = !installed && QFileInfo(folder.absolutePath()).isWritable();
    if (files.portable) {
        files.settings = folder.absoluteFilePath(kSettingsName);
        files.tradeLog = folder.absoluteFilePath(kTradeLogName);
    } else {
        // Without a home folder a path would be relative or under "/":
        // none at all, and the window says why.
        const QString config = userConfigFolder();
        const QString data = userDataFolder();
        if (!config.isEmpty())
            files.settings = QDir(config).filePath(kOwnFolder + QLatin1Char('/') + kSettingsName);
        if (!data.isEmpty())
            files.tradeLog = QDir(data).filePath(kOwnFolder + QLatin1Char('/') + kTradeLogName);
    }

    const QString beside = folder.absoluteFilePath(kManualName);
    const QString documentation
        = QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("../share/doc/brelkin/") + kManualName));
    if (QFileInfo::exists(beside))
        files.manual = beside;
    else if (QFileInfo::exists(documentation) || installed)
        files.manual = documentation;
    else
        files.manual = beside;
    return files;
}

QString settingsFilePath(const QString& programFolder) { return locateProgramFiles(programFolder).settings; }
QString tradeLogFilePath(const QString& programFolder) { return locateProgramFiles(programFolder).tradeLog; }
QString manualFilePath(const QString& programFolder) { return locateProgramFiles(programFolder).manual; }

bool makeFolderFor(const QString& filePath)
{
    // Folders made here are the user's alone (0700), as the XDG rules ask:
    // the trade log is nobody else's business.
    // No path (no home folder) has no folder either.
    if (filePath.isEmpty())
        return false;
    const QString target = QFileInfo(filePath).absolutePath();
    QStringList missing;
    for (QString path = target; !QFileInfo(path).exists();) {
        const QString parent = QFileInfo(path).absolutePath();
        if (QDir(path).isRoot() || parent == path)
            return false;
        missing.prepend(path);
        path = parent;
    }
    for (const QString& path : missing)
        if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            && !QFileInfo(path).isDir())
            return false;
    return QFileInfo(target).isDir();
}

} // namespace storage
