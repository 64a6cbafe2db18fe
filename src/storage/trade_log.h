#pragma once

#include <QString>

#include <optional>

namespace storage {

// One block of the trade log: an empty line, "date - time - entry", and a
// separator of 75 "=". The entry brings its own line breaks; every line
// break in it is written as CR LF.
QByteArray tradeLogBlock(const QString& date, const QString& time, const QString& entry);

// Appends a block to the file at path, creating it when missing. The file
// is opened for appending only, so no byte already in it can change.
// Returns nothing on success, or the error text naming the file and the
// system's reason; whatever was written before a failure stays.
std::optional<QString> appendToTradeLog(const QString& path, const QString& date, const QString& time,
    const QString& entry);

} // namespace storage
