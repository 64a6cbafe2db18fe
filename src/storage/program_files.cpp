#include "program_files.h"

#include <QDir>

namespace storage {

namespace {
QString inFolder(const QString& folder, const char* name)
{
    return QDir(folder).absoluteFilePath(QString::fromLatin1(name));
}
} // namespace

QString settingsFilePath(const QString& programFolder) { return inFolder(programFolder, "brelkin.ini"); }
QString tradeLogFilePath(const QString& programFolder) { return inFolder(programFolder, "TradeLog.txt"); }
QString manualFilePath(const QString& programFolder) { return inFolder(programFolder, "Brelkin.pdf"); }

} // namespace storage
