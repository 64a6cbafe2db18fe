#pragma once

#include <QString>

// The three files that live beside the program.
namespace storage {

QString settingsFilePath(const QString& programFolder); // brelkin.ini
QString tradeLogFilePath(const QString& programFolder); // TradeLog.txt
QString manualFilePath(const QString& programFolder);   // Brelkin.pdf

} // namespace storage
