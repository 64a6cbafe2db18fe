#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace storage {

// One block of the trade log: an empty line, "date - time - entry", and a
// separator of 75 "=". The entry brings its own line breaks; every line
// break in it is written as CR LF.
QByteArray tradeLogBlock(const QString& date, const QString& time, const QString& entry);

// Appends a block to the file at path, creating it when missing. The file
// is opened for appending only, so no byte already in it can change, and
// the block goes out in one write, so that another program appending at
// the same moment cannot land inside it. Only a regular file is written
// to, never one whose mode makes it read-only, and a symbolic link only
// under the rule of followLinks. Returns nothing on success, or the error
// text naming the file and the reason; a failed append leaves the file as
// it was: cut back to its old length, or removed when it made the file.
// An empty path means there is no home folder to keep the log in.
// Where the block went: its first byte and the end of the file after it,
// for the trade database to record how far it holds the log.
struct AppendedBlock {
    qint64 start = -1;
    qint64 end = -1;
};
std::optional<QString> appendToTradeLog(const QString& path, const QString& date, const QString& time,
    const QString& entry, AppendedBlock* where = nullptr);

// The time of a block in the locale's long time format, made of its hour,
// minute, second and AM/PM parts only: the time zone that the long
// formats carry goes, together with the brackets, commas and blanks that
// set it apart.
QString tradeLogTime(const QLocale& locale, const QTime& time);

} // namespace storage
