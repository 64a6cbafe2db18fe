#pragma once

#include <QByteArray>

namespace storage {

// Writes all of bytes to the file descriptor, going on after partial
// writes and interruptions; false with errno set on failure.
bool writeAll(int fd, const QByteArray& bytes);

} // namespace storage
