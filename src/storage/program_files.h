#pragma once

#include <QString>

// Where the program keeps its files. A portable copy keeps the settings
// file and the trade log beside itself; an installed one, whose folder the
// user cannot (or should not) write, keeps them in the user's folders by
// the XDG rules. The manual lies beside the program or in the install's
// documentation folder.
namespace storage {

struct ProgramFiles {
    QString settings; // brelkin.ini; empty when there is no home folder for it
    QString tradeLog; // TradeLog.txt; the same
    QString manual;   // Brelkin.pdf
    bool portable = true;
};

// Decided from the folder and the environment as they are now.
ProgramFiles locateProgramFiles(const QString& programFolder);

QString settingsFilePath(const QString& programFolder);
QString tradeLogFilePath(const QString& programFolder);
QString manualFilePath(const QString& programFolder);

// $HOME when it is absolute, else the home folder of the user database;
// empty when neither names one, or when it is "/".
QString homeFolder();
// Why a file that needs the home folder has no path, for messages.
QString noHomeFolderReason();

// $XDG_CONFIG_HOME and $XDG_DATA_HOME, or their defaults under the home
// folder when unset, empty or relative; empty without a home folder.
QString userConfigFolder();
QString userDataFolder();

// Creates the folder that is to hold filePath; true when it is there.
bool makeFolderFor(const QString& filePath);

} // namespace storage
