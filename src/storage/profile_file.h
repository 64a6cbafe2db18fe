#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace storage {

// A profile (INI) file with the private-profile rules: "[section]" lines,
// "key=value" lines, names compared without regard to case, the first
// section and key of a name winning. Writing a key changes only that
// key's line, or adds it at the end of its section; every other line,
// comments and unknown keys included, stays byte for byte.
//
// The file is read once when the object is made and written back only by
// save(), atomically: a new file is written beside it and renamed over it,
// so a crash or a full disk never leaves a half-written file.
class ProfileFile {
public:
    explicit ProfileFile(const QString& path);

    // Whether the file could be read; a missing file reads as empty.
    bool readable() const { return readable_; }

    // The stored text (up to 2047 characters), or the default.
    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // A decimal integer, or hexadecimal after "0x", "0X" or "$"; the
    // default for anything else.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // An integer, true when not 0.
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes the file; false when it could not be written, and then the
    // file on disk is as it was.
    bool save();

    // Values are stored on one line: a backslash is doubled and line breaks
    // become "\r" and "\n", so no value can add a key or a section.
    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& stored);

private:
    std::optional<QString> rawValue(const QString& section, const QString& key) const;
    QByteArray rewritten() const;

    QString path_;
    bool readable_ = true;
    QByteArray bom_;
    QByteArray bytes_; // the file as read, without its byte-order mark
    QByteArray lineEnd_ = "\r\n";
    // The first value of each key of each section, by lower-case names.
    QHash<QString, QHash<QString, QByteArray>> values_;
    // Keys written since reading, in writing order, per section.
    struct Written {
        QString section;
        QString key; // lower case
        QByteArray line;
    };
    QList<Written> written_;
};

// An integer as the profile functions read it: blanks, a sign, decimal
// digits, or "0x", "0X" or "$" and hexadecimal digits; nothing else.
std::optional<int> parseProfileInteger(const QString& text);

} // namespace storage
