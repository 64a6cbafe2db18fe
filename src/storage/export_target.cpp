#include "export_target.h"

#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

// Where a path leads when only the user's own links are followed. A link
// in a folder on the way may also belong to that folder's owner (the
// kernel's protected-symlinks rule: /home may be root's link); the file's
// own name, and every link it leads through, must be the user's: another
// user's link would have the user's rights replace the file it points to.
struct Followed {
    QByteArray path;
    bool foreignLink = false;
    int error = 0; // a chain that never ends
};

QByteArray joined(const QByteArray& prefix, const QList<QByteArray>& parts)
{
    QByteArray path = prefix;
    for (const QByteArray& part : parts)
        if (!part.isEmpty())
            path += '/' + part;
    return path.isEmpty() ? QByteArray("/") : path;
}

Followed followOwnLinks(const QByteArray& start)
{
    Followed followed;
    QByteArray absolute = start;
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    QList<QByteArray> pending = absolute.split('/');
    const auto onlyDots = [&pending] {
        for (const QByteArray& part : pending)
            if (!part.isEmpty() && part != ".")
                return false;
        return true;
    };
    // The folders walked so far, with no link among them.
    QByteArray prefix;
    for (int links = 0; !pending.isEmpty();) {
        const QByteArray part = pending.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            prefix.truncate(std::max<qsizetype>(prefix.lastIndexOf('/'), 0));
            continue;
        }
        const bool last = onlyDots();
        const QByteArray candidate = prefix + '/' + part;
        struct stat st {};
        if (::lstat(candidate.constData(), &st) != 0) {
            // Nothing there (a new file, or a folder that is missing):
            // opening it says which.
            followed.path = joined(candidate, pending);
            return followed;
        }
        if (!S_ISLNK(st.st_mode)) {
            prefix = candidate;
            continue;
        }
        struct stat folder {};
        const QByteArray folderPath = prefix.isEmpty() ? QByteArray("/") : prefix;
        const bool ours = st.st_uid == ::geteuid()
            || (!last && ::stat(folderPath.constData(), &folder) == 0 && folder.st_uid == st.st_uid);
        if (!ours) {
            followed.foreignLink = true;
            followed.path = candidate;
            return followed;
        }
        if (++links > 40) {
            followed.error = ELOOP;
            return followed;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(candidate.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n <= 0 || n >= target.size()) {
            followed.error = n < 0 ? errno : ENAMETOOLONG;
            return followed;
        }
        target.truncate(n);
        if (target.startsWith('/'))
            prefix.clear();
        pending = target.split('/') + pending;
    }
    followed.path = prefix.isEmpty() ? QByteArray("/") : prefix;
    return followed;
}

bool sameFile(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// Whether path is the own file named by own, however it is reached: by
// another name, through a link, or as a hard link.
bool isOwn(const QByteArray& path, const QString& own)
{
    if (own.isEmpty())
        return false;
    return sameFile(path, followOwnLinks(QFile::encodeName(own)).path);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

ExportTarget checkExportTarget(const QString& file, const OwnFiles& own)
{
    ExportTarget target;
    target.file = file;
    // "name/" and "name/." name a folder, whatever is there.
    if (file.endsWith(QLatin1Char('/')) || file.endsWith(QLatin1String("/.")) || file.endsWith(QLatin1String("/.."))
        || file == QLatin1String(".") || file == QLatin1String("..")) {
        target.kind = ExportTarget::Kind::NotRegular;
        return target;
    }
    const Followed followed = followOwnLinks(QFile::encodeName(file));
    if (followed.foreignLink) {
        target.kind = ExportTarget::Kind::ForeignLink;
        return target;
    }
    if (followed.error) {
        target.problem = errorText(followed.error);
        return target;
    }
    target.path = followed.path;
    if (isOwn(target.path, own.tradeLog)) {
        target.kind = ExportTarget::Kind::OwnLog;
        return target;
    }
    if (!own.tradeDatabase.isEmpty()) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            if (isOwn(target.path, own.tradeDatabase + QLatin1String(suffix))) {
                target.kind = ExportTarget::Kind::OwnDatabase;
                return target;
            }
        }
    }
    struct stat st {};
    if (::lstat(target.path.constData(), &st) != 0) {
        if (errno == ENOENT) {
            target.kind = ExportTarget::Kind::New;
        } else {
            target.problem = errorText(errno);
        }
        return target;
    }
    target.kind = S_ISREG(st.st_mode) ? ExportTarget::Kind::Existing : ExportTarget::Kind::NotRegular;
    return target;
}

QString exportRefusal(const ExportTarget& target)
{
    switch (target.kind) {
    case ExportTarget::Kind::New: return {};
    case ExportTarget::Kind::Existing: return QStringLiteral("%1 exists; add --force to replace it").arg(target.file);
    case ExportTarget::Kind::NotRegular: return QStringLiteral("%1 is not a regular file").arg(target.file);
    case ExportTarget::Kind::ForeignLink: return QStringLiteral("%1 is a link that belongs to another user").arg(target.file);
    case ExportTarget::Kind::OwnLog: return QStringLiteral("%1 is Brelkin's own trade log").arg(target.file);
    case ExportTarget::Kind::OwnDatabase: return QStringLiteral("%1 is Brelkin's own trade database").arg(target.file);
    case ExportTarget::Kind::Unusable: break;
    }
    return QStringLiteral("Cannot write %1: %2").arg(target.file, target.problem);
}

bool writeExport(const QString& file, const OwnFiles& own, const QByteArray& bytes, bool replace, QString* error)
{
    QString scratch;
    if (!error)
        error = &scratch;
    ExportTarget target = checkExportTarget(file, own);
    if (!target.writable() || (target.kind == ExportTarget::Kind::Existing && !replace)) {
        *error = exportRefusal(target);
        return false;
    }
    const auto cannot = [&](int code) {
        *error = QStringLiteral("Cannot write %1: %2").arg(file, errorText(code));
        return false;
    };

    // The new text goes into a file of its own beside the target, made
    // here (O_EXCL: nothing of anyone else's is opened), never a link.
    const QByteArray folder = folderOf(target.path);
    const QByteArray name = target.path.mid(target.path.lastIndexOf('/') + 1);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folder + "/." + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        do
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            return cannot(errno);
    }
    if (fd < 0)
        return cannot(EEXIST);
    const auto discard = [&](int code) {
        ::close(fd);
        ::unlink(temporary.constData());
        return cannot(code);
    };
    struct stat old {};
    if (target.kind == ExportTarget::Kind::Existing && ::stat(target.path.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 0777);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        return discard(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return cannot(code);
    }

    // Looked at again just before the rename: what was checked may have
    // been swapped meanwhile.
    const ExportTarget now = checkExportTarget(file, own);
    if (now.path != target.path || !now.writable() || (now.kind == ExportTarget::Kind::Existing && !replace)) {
        ::unlink(temporary.constData());
        *error = now.path != target.path && now.writable() ? QStringLiteral("%1 changed while it was written").arg(file)
                                                           : exportRefusal(now);
        return false;
    }
    int renamed = 0;
    if (now.kind == ExportTarget::Kind::Existing) {
        renamed = ::rename(temporary.constData(), target.path.constData());
    } else {
        // A new file never replaces one that appeared meanwhile.
        renamed = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.path.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            renamed = ::link(temporary.constData(), target.path.constData());
            if (renamed == 0)
                ::unlink(temporary.constData());
            else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP)
                renamed = ::rename(temporary.constData(), target.path.constData()); // a folder without hard links
        }
    }
    if (renamed != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        if (code == EEXIST) {
            target.kind = ExportTarget::Kind::Existing;
            *error = exportRefusal(target);
            return false;
        }
        return cannot(code);
    }
    // The rename itself on disk too.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace storage
