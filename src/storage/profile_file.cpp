#include "profile_file.h"

#include "file_io.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

constexpr qsizetype kMaxTextLength = 2047;

QByteArrayView trimmedBlanks(QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return line.sliced(start, end - start);
}

bool isSectionHeader(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            return c == '[';
    }
    return false;
}

QByteArrayView sectionName(QByteArrayView line)
{
    const QByteArrayView t = trimmedBlanks(line);
    const qsizetype close = t.indexOf(']');
    return trimmedBlanks(close < 0 ? t.sliced(1) : t.sliced(1, close - 1));
}

// The key of a "key=value" line; nothing for other lines.
std::optional<QByteArrayView> lineKey(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return trimmedBlanks(line.first(eq));
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

char lowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A name as it stands in the file, compared without regard to case and
// decoded only when it is not plain ASCII and might match, so that a file
// of a million names costs no allocation per name.
class StoredName {
public:
    explicit StoredName(QByteArrayView bytes) : bytes_(bytes), ascii_(isAscii(bytes)) {}

    template <class Name>
    bool matches(const Name& name) const
    {
        if (ascii_ && name.ascii) {
            if (bytes_.size() != name.asciiLower.size())
                return false;
            for (qsizetype i = 0; i < bytes_.size(); ++i) {
                if (lowerAsciiChar(bytes_[i]) != name.asciiLower[i])
                    return false;
            }
            return true;
        }
        // UTF-8 takes one to three bytes per UTF-16 unit.
        if (bytes_.size() < name.text.size() || bytes_.size() > 3 * name.text.size())
            return false;
        if (!text_)
            text_ = textFromUtf8(bytes_);
        return text_->compare(name.text, Qt::CaseInsensitive) == 0;
    }

private:
    QByteArrayView bytes_;
    bool ascii_;
    mutable std::optional<QString> text_;
};

// One line of the file: its text without the line end, and where the
// next line starts.
struct Line {
    QByteArrayView text;
    qsizetype start = 0;
    qsizetype next = 0;
    bool hadBreak = false;
};

Line lineAt(const QByteArray& bytes, qsizetype start)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    const void* found = std::memchr(data + start, '\n', static_cast<size_t>(size - start));
    const qsizetype end = found ? static_cast<const char*>(found) - data : size;
    qsizetype stop = end;
    if (stop > start && data[stop - 1] == '\r')
        --stop;
    return Line{QByteArrayView(data + start, stop - start), start, found ? end + 1 : size, found != nullptr};
}

// A save in progress holds a lock on its temporary; one nobody holds was
// left by a save that was killed.
bool isTemporaryName(const char* entry, const QByteArray& prefix)
{
    if (std::strncmp(entry, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
        return false;
    const char* suffix = entry + prefix.size();
    if (std::strlen(suffix) != 6)
        return false;
    for (const char* c = suffix; *c; ++c) {
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')))
            return false;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void removeStaleTemporaries(const QByteArray& folder, const QByteArray& prefix)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        const QByteArray name = folder + '/' + entry->d_name;
        // Any descriptor takes the lock; a temporary of a write-only file
        // opens only for writing, which changes nothing in it.
        int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && ::lstat(name.constData(), &named) == 0 && sameFile(opened, named))
            ::unlink(name.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

// A new file named prefix and six random characters, locked for as long
// as it is open; -1 when none could be made.
int createTemporary(const QByteArray& prefix, mode_t mode, QByteArray& name)
{
    static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kCharacters[QRandomGenerator::global()->bounded(62)];
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Another save cleaning up may have taken it in the meantime.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
            && ::lstat(name.constData(), &named) == 0 && sameFile(opened, named))
            return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

QString textFromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

std::optional<int> parseProfileInteger(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    QString hex;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = t.mid(2);
    else if (t.startsWith(QLatin1Char('$')))
        hex = t.mid(1);
    if (!hex.isNull()) {
        // Digits only after the prefix; up to 0xFFFFFFFF, read as the
        // 32-bit pattern it spells.
        if (hex.isEmpty() || hex.startsWith(QLatin1Char('-')) || hex.startsWith(QLatin1Char('+')))
            return std::nullopt;
        const qulonglong value = hex.toULongLong(&ok, 16);
        if (!ok || value > UINT_MAX)
            return std::nullopt;
        return static_cast<int>(static_cast<unsigned int>(value));
    }
    const int value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

ProfileFile::Name::Name(const QString& name) : text(name)
{
    ascii = true;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        asciiLower = name.toLatin1();
        for (char& c : asciiLower)
            c = lowerAsciiChar(c);
    }
}

ProfileFile::ProfileFile(const QString& path) : path_(path)
{
    if (path_.isEmpty())
        return;
    const FollowedPath followed = followLinks(QFile::encodeName(path_));
    if (followed.refused()) {
        state_ = State::RefusedLink;
        refusal_ = refusedLinkReason(followed);
        return;
    }
    // Never waits on a FIFO, and reads no more than the limit and one byte
    // of anything, /dev/zero and a sparse file of many gigabytes included.
    // The end of the chain is opened itself, not a link swapped in since.
    const OpenedFile file = followed.path.isEmpty() ? OpenedFile{-1, ELOOP, false}
                                                    : openRegularFile(followed.path, O_RDONLY | O_NOFOLLOW);
    if (file.fd < 0) {
        if (file.notRegular || file.error != ENOENT)
            state_ = State::Unreadable;
        return;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || st.st_size > kMaxFileSize) {
        state_ = st.st_size > kMaxFileSize ? State::TooLarge : State::Unreadable;
        ::close(file.fd);
        return;
    }
    // The size is a hint: the file may grow while it is read.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > kMaxFileSize)
                break;
            bytes.resize(kMaxFileSize + 1);
        }
        const ssize_t n = ::read(file.fd, bytes.data() + size, static_cast<size_t>(bytes.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            state_ = State::Unreadable;
        if (n <= 0)
            break;
        size += n;
    }
    ::close(file.fd);
    if (state_ != State::Read)
        return;
    if (size > kMaxFileSize) {
        state_ = State::TooLarge;
        return;
    }
    bytes.truncate(size);
    // UTF-16, as some Windows editors save it, is left exactly as it is:
    // read as UTF-8 it holds no key, and lines added in UTF-8 would spoil
    // it for the editor that wrote it.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        state_ = State::Utf16;
        return;
    }
    nearlyFull_ = size > kMaxFileSize - kSaveRoom;
    bytes_ = bytes;
    if (bytes_.startsWith("\xEF\xBB\xBF")) {
        bom_ = bytes_.left(3);
        bytes_.remove(0, 3);
    }
    const qsizetype firstBreak = bytes_.indexOf('\n');
    if (firstBreak >= 0)
        lineEnd_ = firstBreak > 0 && bytes_[firstBreak - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

std::optional<ProfileFile::SectionRange> ProfileFile::findSection(const Name& section) const
{
    if (lastSection_ && lastSection_->first.compare(section.text, Qt::CaseInsensitive) == 0)
        return lastSection_->second;
    std::optional<SectionRange> found;
    for (qsizetype start = 0; start < bytes_.size();) {
        const Line line = lineAt(bytes_, start);
        start = line.next;
        if (!isSectionHeader(line.text))
            continue;
        if (found) {
            found->end = line.start;
            break;
        }
        if (StoredName(sectionName(line.text)).matches(section))
            found = SectionRange{line.next, bytes_.size()};
    }
    lastSection_.emplace(section.text, found);
    return found;
}

std::optional<QByteArray> ProfileFile::storedValue(const QString& section, const QString& key) const
{
    for (const Written& w : written_) {
        if (w.section.text.compare(section, Qt::CaseInsensitive) == 0
            && w.key.text.compare(key, Qt::CaseInsensitive) == 0)
            return w.value;
    }
    const std::optional<SectionRange> range = findSection(Name(section));
    if (!range)
        return std::nullopt;
    const Name name(key);
    for (qsizetype start = range->begin; start < range->end;) {
        const Line line = lineAt(bytes_, start);
        start = line.next;
        const std::optional<QByteArrayView> k = lineKey(line.text);
        if (k && StoredName(*k).matches(name))
            return line.text.sliced(line.text.indexOf('=') + 1).toByteArray();
    }
    return std::nullopt;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const std::optional<QByteArray> stored = storedValue(section, key);
    if (!stored)
        return fallback;
    QString value = decodeValue(textFromUtf8(*stored));
    if (value.size() > kMaxTextLength) {
        qsizetype cut = kMaxTextLength;
        if (value[cut - 1].isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}

int ProfileFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const std::optional<QByteArray> stored = storedValue(section, key);
    if (!stored)
        return fallback;
    return parseProfileInteger(textFromUtf8(*stored)).value_or(fallback);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray stored = encodeValue(value).toUtf8();
    for (Written& w : written_) {
        if (w.section.text.compare(section, Qt::CaseInsensitive) == 0
            && w.key.text.compare(key, Qt::CaseInsensitive) == 0) {
            w.value = stored;
            return;
        }
    }
    written_.append(Written{Name(section), Name(key), stored});
}

void ProfileFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray ProfileFile::rewritten() const
{
    // The written keys by section, in writing order.
    QList<qsizetype> groupOf(written_.size(), -1);
    QList<const Name*> groups;
    for (qsizetype i = 0; i < written_.size(); ++i) {
        for (qsizetype g = 0; g < groups.size(); ++g) {
            if (groups[g]->text.compare(written_[i].section.text, Qt::CaseInsensitive) == 0)
                groupOf[i] = g;
        }
        if (groupOf[i] < 0) {
            groupOf[i] = groups.size();
            groups.append(&written_[i].section);
        }
    }
    auto keyLine = [&](qsizetype i) { return written_[i].key.text.toUtf8() + '=' + written_[i].value + lineEnd_; };

    // One pass over the old lines: a written key replaces its own line in
    // the first section of its name; the keys that section lacks go after
    // its last line that is not blank; sections never seen go at the end.
    QByteArray out = bom_;
    out.reserve(bom_.size() + bytes_.size() + 64 * written_.size() + 64);
    QList<bool> done(written_.size(), false);
    QList<bool> groupSeen(groups.size(), false);
    qsizetype current = -1; // the group of the section being copied, if it is its first one
    QByteArray blanks;      // blank lines held back at the end of that section

    auto flushMissing = [&]() {
        if (current < 0)
            return;
        for (qsizetype i = 0; i < written_.size(); ++i) {
            if (!done[i] && groupOf[i] == current) {
                out += keyLine(i);
                done[i] = true;
            }
        }
    };
    for (qsizetype start = 0; start < bytes_.size();) {
        const Line line = lineAt(bytes_, start);
        start = line.next;
        // The line as it stood, its own line end included.
        const QByteArrayView original(bytes_.constData() + line.start, line.next - line.start);
        auto copyOriginal = [&](QByteArray& to) {
            to.append(original);
            if (!line.hadBreak)
                to += lineEnd_;
        };
        if (isSectionHeader(line.text)) {
            flushMissing();
            out += blanks;
            blanks.clear();
            current = -1;
            const StoredName name(sectionName(line.text));
            for (qsizetype g = 0; g < groups.size(); ++g) {
                if (name.matches(*groups[g])) {
                    if (!groupSeen[g])
                        current = g;
                    groupSeen[g] = true;
                    break;
                }
            }
            copyOriginal(out);
            continue;
        }
        if (current >= 0 && trimmedBlanks(line.text).isEmpty()) {
            copyOriginal(blanks);
            continue;
        }
        out += blanks;
        blanks.clear();
        bool replaced = false;
        if (const std::optional<QByteArrayView> k = current >= 0 ? lineKey(line.text) : std::nullopt) {
            const StoredName key(*k);
            for (qsizetype i = 0; i < written_.size() && !replaced; ++i) {
                if (!done[i] && groupOf[i] == current && key.matches(written_[i].key)) {
                    out += keyLine(i);
                    done[i] = true;
                    replaced = true;
                }
            }
        }
        if (!replaced)
            copyOriginal(out);
    }
    flushMissing();
    out += blanks;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (groupSeen[g])
            continue;
        out += '[' + groups[g]->text.toUtf8() + ']' + lineEnd_;
        for (qsizetype i = 0; i < written_.size(); ++i) {
            if (groupOf[i] == g)
                out += keyLine(i);
        }
    }
    return out;
}

bool ProfileFile::save()
{
    if (state_ != State::Read || path_.isEmpty())
        return false;
    // Through a link, the file it leads to is replaced and the link stays.
    const FollowedPath followed = followLinks(QFile::encodeName(path_));
    if (followed.refused()) {
        refusal_ = refusedLinkReason(followed);
        return false;
    }
    const QByteArray target = followed.path;
    if (target.isEmpty())
        return false;
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists
        && (!S_ISREG(existing.st_mode) || readOnlyMode(existing.st_mode) || ::access(target.constData(), W_OK) != 0))
        return false;

    const QByteArray bytes = rewritten();
    // Whatever is saved can be read again.
    if (bytes.size() > kMaxFileSize) {
        refusal_ = QStringLiteral("with your settings the file would be larger than 1 MiB, the most Brelkin reads, "
                                  "so it is kept as it was; remove lines Brelkin does not use to make room");
        return false;
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray prefix = '.' + target.mid(slash + 1) + '.';
    removeStaleTemporaries(folder, prefix);
    QByteArray temporary;
    // A new file gets 0666 less the umask; a replaced one its old mode.
    const int fd = createTemporary(folder + '/' + prefix, exists ? 0600 : 0666, temporary);
    if (fd < 0)
        return false;
    bool ok = true;
    if (exists) {
        struct stat created {};
        ok = ::fstat(fd, &created) == 0;
        if (ok && (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid))
            ok = ::fchown(fd, existing.st_uid, existing.st_gid) == 0;
        ok = ok && ::fchmod(fd, existing.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Renamed while still locked, so that no cleanup can take it first.
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        return false;
    // The rename itself must reach the disk.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

QString ProfileFile::encodeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString ProfileFile::decodeValue(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar next = stored[i + 1];
            if (next == QLatin1Char('\\') || next == QLatin1Char('r') || next == QLatin1Char('n')) {
                out += next == QLatin1Char('\\') ? QLatin1Char('\\') : next == QLatin1Char('r') ? QLatin1Char('\r') : QLatin1Char('\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace storage
