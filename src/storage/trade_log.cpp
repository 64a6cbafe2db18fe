#include "trade_log.h"

#include "file_io.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

QString failure(const QString& path, int error)
{
    return QStringLiteral("Cannot write to the trade log %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray headerLine(const QString& date, const QString& time, const QString& entry)
{
    return QStringLiteral("%1 - %2 - %3").arg(date, time, withCrLf(entry)).toUtf8();
}

QByteArray separatorLine() { return QByteArray(75, '=') + "\r\n"; }

} // namespace

QByteArray tradeLogBlock(const QString& date, const QString& time, const QString& entry)
{
    return QByteArray("\r\n") + headerLine(date, time, entry) + separatorLine();
}

std::optional<QString> appendToTradeLog(const QString& path, const QString& date, const QString& time,
    const QString& entry)
{
    // Written in three steps, as the format has them; the first failure
    // ends the append.
    const QByteArray parts[] = {"\r\n", headerLine(date, time, entry), separatorLine()};

    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return failure(path, errno);
    std::optional<QString> result;
    for (const QByteArray& part : parts) {
        if (!writeAll(fd, part)) {
            result = failure(path, errno);
            break;
        }
    }
    // The data must be on disk before the user is told it was saved.
    if (!result && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        result = failure(path, errno);
    if (::close(fd) != 0 && !result)
        result = failure(path, errno);
    return result;
}

} // namespace storage
