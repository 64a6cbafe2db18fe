#pragma once
// Files that are not regular files, made for the tests: the program must
// neither block on them nor read or write them.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

enum class SpecialKind { Fifo, Socket, Folder, DevZero, DevNull, DevFull, LinkToFifo };

struct SpecialFile {
    SpecialKind kind;
    const char* name;
};

inline constexpr SpecialFile kSpecialFiles[] = {
    {SpecialKind::Fifo, "FIFO"},
    {SpecialKind::Socket, "socket"},
    {SpecialKind::Folder, "folder"},
    {SpecialKind::DevZero, "link to /dev/zero"},
    {SpecialKind::DevNull, "link to /dev/null"},
    {SpecialKind::DevFull, "link to /dev/full"},
    {SpecialKind::LinkToFifo, "link to a FIFO"},
};

// Makes a file of that kind at path; false when it could not.
inline bool makeSpecialFile(SpecialKind kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case SpecialKind::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0;
    case SpecialKind::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (fd < 0 || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    case SpecialKind::Folder:
        return ::mkdir(name.constData(), 0777) == 0;
    case SpecialKind::DevZero:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case SpecialKind::DevNull:
        return ::symlink("/dev/null", name.constData()) == 0;
    case SpecialKind::DevFull:
        return ::symlink("/dev/full", name.constData()) == 0;
    case SpecialKind::LinkToFifo:
        return ::mkfifo((name + ".fifo").constData(), 0666) == 0
            && ::symlink((name + ".fifo").constData(), name.constData()) == 0;
    }
    return false;
}

// The file type at path without following a link: S_IFIFO, S_IFLNK, ...
inline mode_t fileType(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}
