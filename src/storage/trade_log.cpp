#include "trade_log.h"

#include "file_io.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

std::optional<QString> appendToTradeLog(const QString& path, const QString& date, const QString& time,
    const QString& entry)
{
    const QByteArray block = tradeLogBlock(date, time, entry);
    const QByteArray name = QFile::encodeName(path);

    // An existing log must be a regular file that is not read-only; a
    // missing one is created, with 0666 less the umask.
    OpenedFile file = openRegularFile(name, O_WRONLY | O_APPEND);
    bool created = false;
    if (file.fd < 0 && !file.notRegular && file.error == ENOENT) {
        file = openRegularFile(name, O_WRONLY | O_APPEND | O_CREAT, 0666);
        created = true;
    }
    if (file.notRegular)
        return notRegularFailure(path);
    if (file.fd < 0)
        return failure(path, file.error);
    struct stat st {};
    if (!created && ::fstat(file.fd, &st) == 0 && readOnlyMode(st.st_mode)) {
        ::close(file.fd);
        return failure(path, EACCES);
    }

    std::optional<QString> result;
    if (!writeAll(file.fd, block))
        result = failure(path, errno);
    // The data must be on disk before the user is told it was saved.
    else if (::fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS)
        result = failure(path, errno);
    if (::close(file.fd) != 0 && !result)
        result = failure(path, errno);
    return result;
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
