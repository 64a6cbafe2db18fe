#include "trade_log.h"

#include "file_io.h"
#include "program_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

// Every CR LF, lone CR and lone LF becomes CR LF, so the log keeps one
// kind of line end whatever the dialog handed over.
QString withCrLf(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write to the trade log %1: %2").arg(path, reason);
}

QString failure(const QString& path, int error) { return failure(path, QString::fromLocal8Bit(std::strerror(error))); }

QString notRegularFailure(const QString& path) { return failure(path, QStringLiteral("Not a regular file")); }

} // namespace

QByteArray tradeLogBlock(const QString& date, const QString& time, const QString& entry)
{
    return QByteArray("\r\n") + QStringLiteral("%1 - %2 - %3").arg(date, time, withCrLf(entry)).toUtf8()
        + QByteArray(75, '=') + "\r\n";
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Other copies of Brelkin hold the lock for one write and its fsync; a
// program that keeps it longer is not waited for, since each block goes
// out in one write anyway.
void lockForAppend(int fd)
{
    for (int tries = 0; tries < 200; ++tries) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            return;
        ::usleep(10000);
    }
}

// A log open for appending, locked where the lock could be had.
struct OpenLog {
    OpenedFile file;
    bool created = false;
};

OpenLog openLog(const QByteArray& name)
{
    OpenLog log;
    // A log that a failed save of another copy removed while this one
    // waited for the lock is opened again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The end of the chain of links is the file itself, not a link
        // swapped in since.
        log.file = openRegularFile(name, O_WRONLY | O_APPEND | O_NOFOLLOW);
        log.created = false;
        if (log.file.fd < 0 && !log.file.notRegular && log.file.error == ENOENT) {
            log.file = openRegularFile(name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            if (log.file.fd < 0 && log.file.error == EEXIST)
                continue;
            log.created = true;
        }
        if (log.file.fd < 0)
            return log;
        lockForAppend(log.file.fd);
        struct stat st {};
        if (::fstat(log.file.fd, &st) == 0 && st.st_nlink == 0) {
            ::close(log.file.fd);
            continue;
        }
        return log;
    }
    log.file.fd = -1;
    log.file.error = ENOENT;
    return log;
}

// Where this append's bytes went: with O_APPEND each write lands at the
// end of the file as it is then, so its place is read off afterwards.
struct Written {
    off_t start = -1;
    off_t end = -1;
    bool inOnePiece = true; // nothing of anyone else's between our writes
};

int appendBlock(int fd, const QByteArray& block, Written& written)
{
    const char* data = block.constData();
    qsizetype left = block.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        const off_t after = ::lseek(fd, 0, SEEK_CUR);
        if (after < 0)
            written.inOnePiece = false;
        else if (written.start < 0)
            written.start = after - n;
        else if (after - n != written.end)
            written.inOnePiece = false;
        written.end = after;
        data += n;
        left -= n;
    }
    return 0;
}

// Leaves the file as it was before a failed append: cut back to where the
// block began, and gone when this append made it. Bytes another program
// appended after ours are never cut, so the cut is made only when the
// file still ends where our last byte went.
void takeBack(int fd, const Written& written, bool created, const QByteArray& name)
{
    struct stat st {};
    if (written.start >= 0) {
        if (!written.inOnePiece || ::fstat(fd, &st) != 0 || st.st_size != written.end)
            return;
        if (::ftruncate(fd, written.start) != 0)
            return;
        ::fsync(fd);
    }
    struct stat named {};
    if (created && ::fstat(fd, &st) == 0 && st.st_size == 0 && ::lstat(name.constData(), &named) == 0
        && sameFile(st, named))
        ::unlink(name.constData());
}

} // namespace

std::optional<QString> appendToTradeLog(const QString& path, const QString& date, const QString& time,
    const QString& entry, AppendedBlock* where)
{
    if (path.isEmpty())
        return QStringLiteral("Cannot write to the trade log: %1").arg(noHomeFolderReason());
    const QByteArray block = tradeLogBlock(date, time, entry);
    const FollowedPath followed = followLinks(QFile::encodeName(path));
    if (followed.refused())
        return failure(path, refusedLinkReason(followed));
    if (followed.path.isEmpty())
        return failure(path, ELOOP);

    // An existing log must be a regular file that is not read-only; a
    // missing one is created, with 0666 less the umask.
    const OpenLog log = openLog(followed.path);
    if (log.file.notRegular)
        return notRegularFailure(path);
    if (log.file.fd < 0)
        return failure(path, log.file.error);
    const int fd = log.file.fd;
    struct stat st {};
    if (!log.created && ::fstat(fd, &st) == 0 && readOnlyMode(st.st_mode)) {
        ::close(fd);
        return failure(path, EACCES);
    }

    Written written;
    int error = appendBlock(fd, block, written);
    // The data must be on disk before the user is told it was saved.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (error != 0)
        takeBack(fd, written, log.created, followed.path);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return failure(path, error);
    // Pieces of another program's between ours: no place to tell.
    if (where && written.inOnePiece) {
        where->start = written.start;
        where->end = written.end;
    }
    return std::nullopt;
}

namespace {

// One piece of a Qt date-time format: a field such as "hh" or "AP", or
// literal text (quotes already taken away).
struct FormatPart {
    QString field;
    QString literal;
};

QList<FormatPart> splitTimeFormat(const QString& format)
{
    QList<FormatPart> parts;
    auto addLiteral = [&](QChar c) {
        if (parts.isEmpty() || !parts.back().field.isEmpty())
            parts.append(FormatPart{});
        parts.back().literal += c;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // 'text' is literal; '' is a quote, inside quotes or out.
            if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                addLiteral(c);
                i += 2;
                continue;
            }
            for (++i; i < format.size(); ++i) {
                if (format[i] == QLatin1Char('\'')) {
                    if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                        addLiteral(format[i]);
                        ++i;
                        continue;
                    }
                    break;
                }
                addLiteral(format[i]);
            }
            ++i;
            continue;
        }
        if (c.unicode() < 128 && c.isLetter()) {
            qsizetype end = i + 1;
            while (end < format.size() && format[end] == c)
                ++end;
            // "AP" and "ap" are one field.
            if ((c == QLatin1Char('a') || c == QLatin1Char('A')) && end < format.size()
                && (format[end] == QLatin1Char('p') || format[end] == QLatin1Char('P')))
                ++end;
            parts.append(FormatPart{format.mid(i, end - i), QString()});
            i = end;
            continue;
        }
        addLiteral(c);
        ++i;
    }
    return parts;
}

// Hours, minutes, seconds, milliseconds and AM/PM; the zone ("t") and the
// letters Qt does not know (such as the day period "B" of some locales)
// go.
bool isClockField(const QString& field)
{
    const QChar c = field[0];
    return c == QLatin1Char('h') || c == QLatin1Char('H') || c == QLatin1Char('m') || c == QLatin1Char('s')
        || c == QLatin1Char('z') || c == QLatin1Char('a') || c == QLatin1Char('A');
}

// What sets a zone apart from the time: blanks, brackets and commas.
bool isZoneSeparator(QChar c)
{
    return c.isSpace() || QStringLiteral("()[]{},\uFF08\uFF09\uFF0C\u3001").contains(c);
}

} // namespace

QString tradeLogTime(const QLocale& locale, const QTime& time)
{
    QList<FormatPart> parts = splitTimeFormat(locale.timeFormat(QLocale::LongFormat));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].field.isEmpty() || isClockField(parts[i].field))
            continue;
        if (i > 0 && parts[i - 1].field.isEmpty()) {
            QString& before = parts[i - 1].literal;
            while (!before.isEmpty() && isZoneSeparator(before.back()))
                before.chop(1);
        }
        if (i + 1 < parts.size() && parts[i + 1].field.isEmpty()) {
            QString& after = parts[i + 1].literal;
            while (!after.isEmpty() && isZoneSeparator(after.front()))
                after.remove(0, 1);
        }
        parts[i].field.clear();
    }
    QString format;
    for (const FormatPart& part : parts) {
        if (!part.field.isEmpty()) {
            format += part.field;
        } else if (!part.literal.isEmpty()) {
            QString quoted = part.literal;
            quoted.replace(QLatin1Char('\''), QLatin1String("''"));
            format += QLatin1Char('\'') + quoted + QLatin1Char('\'');
        }
    }
    return locale.toString(time, format).trimmed();
}

} // namespace storage
