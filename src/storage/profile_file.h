#pragma once

#include <QByteArray>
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
// so a crash or a full disk never leaves a half-written file. Only a
// regular file of at most kMaxFileSize bytes is read; time and memory stay
// proportional to its size whatever its lines hold.
class ProfileFile {
public:
    static constexpr qsizetype kMaxFileSize = 1 << 20;
    // A file with less room than this left below the limit may not take
    // the settings at the next save.
    static constexpr qsizetype kSaveRoom = 8 << 10;

    explicit ProfileFile(const QString& path);

    // Whether the file could be read; a missing file reads as empty, and
    // so does one that is too large, in UTF-16 or behind a refused link.
    bool readable() const { return state_ != State::Unreadable; }
    // The file holds more than kMaxFileSize bytes: it was not read, and
    // save() leaves it alone.
    bool tooLarge() const { return state_ == State::TooLarge; }
    // The file is UTF-16 (it starts with FF FE or FE FF): it was not read,
    // and save() leaves it alone, byte for byte.
    bool utf16() const { return state_ == State::Utf16; }
    // The path leads through a symbolic link that followLinks refuses: the
    // file was not read, save() leaves it alone, and refusal() says why.
    bool refusedLink() const { return state_ == State::RefusedLink; }
    // The file was read and has less than kSaveRoom left below the limit.
    bool nearlyFull() const { return nearlyFull_; }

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
    // file on disk is as it was. Through a symbolic link the file it leads
    // to is replaced, and the link stays; a link of another user's is not
    // followed (followLinks). A replaced file keeps its owner,
    // group and mode, or is not replaced at all; a new one gets 0666 less
    // the umask. A file that is not regular, or whose mode is read-only,
    // is never replaced, and neither is one the result would make larger
    // than kMaxFileSize. Temporaries left by saves that were killed are
    // removed.
    bool save();
    // Why the file was not read or not saved, when the reason is one of
    // Brelkin's own rules (a refused link, the size limit) rather than
    // the system's; empty otherwise.
    QString refusal() const { return refusal_; }

    // Values are stored on one line: a backslash is doubled and line breaks
    // become "\r" and "\n", so no value can add a key or a section.
    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& stored);

private:
    enum class State { Read, Unreadable, TooLarge, Utf16, RefusedLink };

    // A name as given by the caller, ready for comparing with stored ones.
    struct Name {
        explicit Name(const QString& text);
        QString text;
        bool ascii = false;
        QByteArray asciiLower;
    };
    struct Written {
        Name section;
        Name key;
        QByteArray value;
    };
    // The bytes of the first section of a name, after its header line.
    struct SectionRange {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    std::optional<QByteArray> storedValue(const QString& section, const QString& key) const;
    std::optional<SectionRange> findSection(const Name& section) const;
    QByteArray rewritten() const;

    QString path_;
    State state_ = State::Read;
    bool nearlyFull_ = false;
    QString refusal_;
    QByteArray bom_;
    QByteArray bytes_; // the file as read, without its byte-order mark
    QByteArray lineEnd_ = "\r\n";
    QList<Written> written_; // in writing order, one per key
    // The last section looked up, since reads come in runs of one section.
    mutable std::optional<std::pair<QString, std::optional<SectionRange>>> lastSection_;
};

// An integer as the profile functions read it: blanks, a sign, decimal
// digits, or "0x", "0X" or "$" and hexadecimal digits; nothing else.
std::optional<int> parseProfileInteger(const QString& text);

// Decodes UTF-8 and keeps a leading U+FEFF, which QString::fromUtf8 drops.
QString textFromUtf8(QByteArrayView bytes);

} // namespace storage
