#!/bin/sh
# Runs a test program as an unprivileged user when started as root, so
# that read-only files and folders really are read-only to it.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
user=nobody
if ! setpriv --reuid="$user" --regid=nogroup --clear-groups test -x "$1" 2>/dev/null; then
    echo "$user cannot run $1 from here; the read-only tests need a build folder others can read"
    exit 1
fi
exec setpriv --reuid="$user" --regid=nogroup --clear-groups --reset-env env HOME=/tmp TMPDIR=/tmp "$@"
