#!/bin/sh
# Runs a test program as an unprivileged user when started as root, so
# that read-only files and folders really are read-only to it. The program
# is copied to a folder that user can reach, wherever the build lives.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
program=$1
shift
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
cp "$program" "$place/"
chmod 755 "$place" "$place/$(basename "$program")"
setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env HOME=/tmp TMPDIR=/tmp "$place/$(basename "$program")" "$@"
