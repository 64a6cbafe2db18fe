#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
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
    opened.fd = fd;
    return opened;
}

bool readOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

} // namespace storage
