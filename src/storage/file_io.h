#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace storage {

// Writes all of bytes to the file descriptor, going on after partial
// writes and interruptions; false with errno set on failure.
bool writeAll(int fd, const QByteArray& bytes);

// A descriptor of a regular file, or why there is none.
struct OpenedFile {
    int fd = -1;
    int error = 0;           // errno of the failed open
    bool notRegular = false; // a FIFO, a device, a socket or a folder
};

// Opens path as open(2) does, but never waits on a FIFO or a device and
// keeps the descriptor only when it names a regular file; anything else
// is closed again before a byte is read or written.
OpenedFile openRegularFile(const QByteArray& path, int flags, mode_t mode = 0);

// Where a chain of symbolic links leads. A link is followed only when it
// belongs to the user running Brelkin or to the owner of the folder it
// stands in, the kernel's protected-symlinks rule, applied in every
// folder: in a folder others can write, a link planted by one of them
// would otherwise have the user's own files rewritten.
struct FollowedPath {
    QByteArray path;        // the end of the chain; empty when it never ends
    QByteArray refusedLink; // the link that was not followed, if any
    uid_t refusedOwner = 0; // and its owner
    bool refused() const { return !refusedLink.isEmpty(); }
};
FollowedPath followLinks(const QByteArray& path);

// Why a refused link is not followed, naming it and its owner.
QString refusedLinkReason(const FollowedPath& followed);

// Whether the mode says the file is read-only: no write bit for anyone.
// Permission checks pass everything for root; the mode does not.
bool readOnlyMode(mode_t mode);

} // namespace storage
