#include "program_files.h"

#include <QDir>
#include <QFileInfo>

namespace storage {

namespace {

const QString kSettingsName = QStringLiteral("brelkin.ini");
const QString kTradeLogName = QStringLiteral("TradeLog.txt");
const QString kManualName = QStringLiteral("Brelkin.pdf");
const QString kOwnFolder = QStringLiteral("brelkin");

QString xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    // Relative paths are invalid by the XDG rules and ignored.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}

// PREFIX/bin beside PREFIX/share: /usr/bin, /usr/local/bin, ~/.local/bin.
// Other programs live there too, so it is never a portable folder, even
// for root or for a user who owns it.
bool isInstallBinFolder(const QDir& folder)
{
    return folder.dirName() == QLatin1String("bin") && QFileInfo(folder.absoluteFilePath(QStringLiteral("../share"))).isDir();
}

} // namespace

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
        files.settings = QDir(userConfigFolder()).filePath(kOwnFolder + QLatin1Char('/') + kSettingsName);
        files.tradeLog = QDir(userDataFolder()).filePath(kOwnFolder + QLatin1Char('/') + kTradeLogName);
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
    const QString target = QFileInfo(filePath).absolutePath();
    QStringList missing;
    for (QString path = target; !QFileInfo(path).exists(); path = QFileInfo(path).absolutePath()) {
        if (QDir(path).isRoot())
            return false;
        missing.prepend(path);
    }
    for (const QString& path : missing)
        if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            && !QFileInfo(path).isDir())
            return false;
    return QFileInfo(target).isDir();
}

} // namespace storage
