#include "profile_file.h"

#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

constexpr qsizetype kMaxTextLength = 2047;

QByteArray trimmedBlanks(const QByteArray& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return line.mid(start, end - start);
}

bool isSectionHeader(const QByteArray& line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            return c == '[';
    }
    return false;
}

QString sectionName(const QByteArray& line)
{
    const QByteArray t = trimmedBlanks(line);
    const qsizetype close = t.indexOf(']');
    return QString::fromUtf8(trimmedBlanks(t.mid(1, close < 0 ? -1 : close - 1)));
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The key of a "key=value" line, or a null string.
QString lineKey(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return QString();
    return QString::fromUtf8(trimmedBlanks(line.left(eq)));
}

} // namespace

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

namespace {

// Calls visit(line) for each line of bytes, without its line end.
template <class Visit>
void forEachLine(const QByteArray& bytes, Visit visit)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', static_cast<size_t>(size - start));
        const qsizetype end = found ? static_cast<const char*>(found) - data : size;
        qsizetype stop = end;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        visit(QByteArray::fromRawData(data + start, stop - start), found != nullptr);
        start = end + 1;
    }
}

} // namespace

ProfileFile::ProfileFile(const QString& path) : path_(path)
{
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        readable_ = false;
        return;
    }
    bytes_ = file.readAll();
    if (bytes_.startsWith("\xEF\xBB\xBF")) {
        bom_ = bytes_.left(3);
        bytes_.remove(0, 3);
    }
    const qsizetype firstBreak = bytes_.indexOf('\n');
    if (firstBreak >= 0)
        lineEnd_ = firstBreak > 0 && bytes_[firstBreak - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");

    // One pass: the first value of each key in the first section of each
    // name. Lines of other kinds are left for save() to copy.
    QHash<QString, QByteArray>* section = nullptr;
    forEachLine(bytes_, [&](const QByteArray& line, bool) {
        if (isSectionHeader(line)) {
            const QString name = sectionName(line).toLower();
            section = values_.contains(name) ? nullptr : &values_[name];
            return;
        }
        if (!section)
            return;
        const QString key = lineKey(line);
        if (!key.isNull() && !section->contains(key.toLower()))
            section->insert(key.toLower(), QByteArray(line.constData() + line.indexOf('=') + 1,
                                                line.size() - line.indexOf('=') - 1));
    });
}

std::optional<QString> ProfileFile::rawValue(const QString& section, const QString& key) const
{
    const auto s = values_.constFind(section.toLower());
    if (s == values_.constEnd())
        return std::nullopt;
    const auto v = s->constFind(key.toLower());
    if (v == s->constEnd())
        return std::nullopt;
    return QString::fromUtf8(*v);
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const std::optional<QString> raw = rawValue(section, key);
    if (!raw)
        return fallback;
    QString value = decodeValue(*raw);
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
    const std::optional<QString> raw = rawValue(section, key);
    if (!raw)
        return fallback;
    return parseProfileInteger(*raw).value_or(fallback);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QByteArray stored = encodeValue(value).toUtf8();
    const QByteArray line = key.toUtf8() + '=' + stored;
    values_[section.toLower()][key.toLower()] = stored;
    for (Written& w : written_) {
        if (sameName(w.section, section) && w.key == key.toLower()) {
            w.line = line;
            return;
        }
    }
    written_.append({section, key.toLower(), line});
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
    // One pass over the old lines: a written key replaces its own line in
    // the first section of its name; the keys that section lacks go after
    // its last line that is not blank; sections never seen go at the end.
    QByteArray out = bom_;
    out.reserve(bom_.size() + bytes_.size() + 64 * written_.size() + 64);
    QList<bool> done(written_.size(), false);
    QSet<QString> seen;
    QString current; // lower-case name of the section being copied, if it is a first one
    bool inFirst = false;
    QByteArray blanks; // blank lines held back at the end of a section

    auto flushMissing = [&]() {
        if (!inFirst)
            return;
        for (qsizetype i = 0; i < written_.size(); ++i) {
            if (!done[i] && written_[i].section.toLower() == current) {
                out += written_[i].line + lineEnd_;
                done[i] = true;
            }
        }
    };
    forEachLine(bytes_, [&](const QByteArray& line, bool hadBreak) {
        // The line as it stood, its own line end included.
        const char* end = line.constData() + line.size();
        qsizetype own = line.size();
        if (hadBreak)
            own += (end[0] == '\r') ? 2 : 1;
        QByteArray original(line.constData(), own);
        if (!hadBreak)
            original += lineEnd_;
        if (isSectionHeader(line)) {
            flushMissing();
            out += blanks;
            blanks.clear();
            current = sectionName(line).toLower();
            inFirst = !seen.contains(current);
            seen.insert(current);
            out += original;
            return;
        }
        if (inFirst && trimmedBlanks(line).isEmpty()) {
            blanks += original;
            return;
        }
        out += blanks;
        blanks.clear();
        const QString key = inFirst ? lineKey(line).toLower() : QString();
        if (!key.isNull()) {
            for (qsizetype i = 0; i < written_.size(); ++i) {
                if (!done[i] && written_[i].key == key && written_[i].section.toLower() == current) {
                    out += written_[i].line + lineEnd_;
                    done[i] = true;
                    return;
                }
            }
        }
        out += original;
    });
    flushMissing();
    out += blanks;
    for (qsizetype i = 0; i < written_.size(); ++i) {
        if (done[i])
            continue;
        const QString section = written_[i].section;
        out += '[' + section.toUtf8() + ']' + lineEnd_;
        for (qsizetype j = i; j < written_.size(); ++j) {
            if (!done[j] && sameName(written_[j].section, section)) {
                out += written_[j].line + lineEnd_;
                done[j] = true;
            }
        }
    }
    return out;
}

bool ProfileFile::save()
{
    // Follow a link to the file it names, so the link stays a link.
    const QFileInfo info(path_);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path_;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (!readable_ || (exists && ::access(targetName.constData(), W_OK) != 0))
        return false;

    const QByteArray bytes = rewritten();

    QByteArray temporary = QFile::encodeName(QFileInfo(target).absolutePath() + QStringLiteral("/.")
        + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), targetName.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself must reach the disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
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
