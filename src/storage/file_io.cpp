/*
 * Writes byte arrays whole, opens regular files only, and follows symbolic links by the rule of
 * who owns them. Reading a log passes through it in order: followLinks gives the path at the
 * chain's end or the link it refused, refusedLinkReason words that refusal, and openRegularFile
 * then opens the path. The functions share no state; results come back in small structs or, from
 * writeAll, through errno.
 */
#include "file_io.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // May take fewer bytes than asked: of 10 with 4 taken, data moves on 4 and left is 6 for
        // the next round. Empty bytes never get here and count as written.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

OpenedFile openRegularFile(const QByteArray& path, int flags, mode_t mode)
{
    OpenedFile opened;
    // Opening some devices does something by itself, so those seen
    // beforehand are not opened at all; the check after opening covers
    // a file swapped in between. A folder is left to open(), which names
    // it.
    struct stat before {};
    if (::stat(path.constData(), &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        opened.notRegular = true;
        return opened;
    }
    int fd;
    do
        fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opened.error = errno;
        // A FIFO without a reader or a socket, refused by O_NONBLOCK.
        opened.notRegular = errno == ENXIO;
        return opened;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        opened.error = errno;
        opened.notRegular = true;
        ::close(fd);
        return opened;
    }
    // Blocking again, so that a write is never cut short for want of room.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is the caller's from here on, and the caller has to close it.
    opened.fd = fd;
    return opened;
}

namespace {

// "log" gives ".", "/log" gives "/", "/a/log" gives "/a".
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QString userName(uid_t uid)
{
    char buffer[4096];
    passwd entry {};
    passwd* found = nullptr;
    // A uid without an entry also returns 0 but leaves found null, hence both checks. pw_name
    // points into buffer, so the name is copied before returning.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(uid);
}

} // namespace

FollowedPath followLinks(const QByteArray& start)
{
    FollowedPath followed;
    QByteArray path = start;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            followed.path = path;
            return followed;
        }
        struct stat folder {};
        // The folder is looked at only for a link that is not the user's; one that cannot be read
        // counts as a refusal.
        if (link.st_uid != ::geteuid()
            && (::stat(folderOf(path).constData(), &folder) != 0 || folder.st_uid != link.st_uid)) {
            followed.refusedLink = path;
            followed.refusedOwner = link.st_uid;
            return followed;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        // A target that fills the buffer may have been cut short, so it is not followed and path
        // stays empty.
        if (n <= 0 || n >= target.size())
            return followed;
        target.truncate(n);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            // A relative target starts from the link's folder: "/a/link" to "b/log" becomes
            // "/a/b/log".
            target = (slash < 0 ? QByteArray() : path.left(slash + 1)) + target;
        }
        path = target;
    }
    // Links that lead in a circle end here, with path empty and nothing refused.
    return followed;
}

QString refusedLinkReason(const FollowedPath& followed)
{
    return QStringLiteral("the symbolic link %1 belongs to another user (%2), not to you or to the owner of its "
                          "folder, so Brelkin does not follow it")
        .arg(QFile::decodeName(followed.refusedLink), userName(followed.refusedOwner));
}

bool readOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

} // namespace storage
