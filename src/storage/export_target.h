#pragma once

#include <QByteArray>
#include <QString>

// Where an export of the trade history may be written, one rule for the
// command line and the window: never onto Brelkin's own files, never
// through another user's link, never onto anything but a regular file,
// and onto an existing file only when the user said to replace it.
namespace storage {

// Brelkin's own files, which no export may write onto.
struct OwnFiles {
    QString tradeLog;
    QString tradeDatabase; // its -wal, -shm and -journal count as the database
};

struct ExportTarget {
    enum class Kind {
        New,        // nothing there yet: written
        Existing,   // a regular file: replaced only when the user says so
        NotRegular, // a FIFO, a device, a folder, a socket
        ForeignLink,
        OwnLog,
        OwnDatabase,
        Unusable,   // the path cannot be followed (a loop, a missing folder, no access)
    };
    Kind kind = Kind::Unusable;
    QString file;      // as named
    QByteArray path;   // the file itself, at the end of the user's own links
    QString problem;   // for Unusable: what failed, in words
    bool writable() const { return kind == Kind::New || kind == Kind::Existing; }
};

ExportTarget checkExportTarget(const QString& file, const OwnFiles& own);

// Why target is refused, naming its file as it was named: "FILE is not a
// regular file" and so on; for an existing file, the command line's
// "FILE exists; add --force to replace it".
QString exportRefusal(const ExportTarget& target);

// Writes bytes whole to a new file in the target's folder, then renames it
// into place: a reader never sees half a file, and a failed write leaves
// what was there. The target is checked again first; an existing file is
// replaced only with replace, and keeps its permissions. False with error
// (a refusal as exportRefusal words it) otherwise.
bool writeExport(const QString& file, const OwnFiles& own, const QByteArray& bytes, bool replace, QString* error);

} // namespace storage
