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
# A folder of that user's that others can write, where another user (root)
# has planted links to that user's own files.
mkdir "$place/planted" "$place/victim"
printf '[Global]\r\nET1=mine\r\n' >"$place/victim/brelkin.ini"
printf 'my trades\r\n' >"$place/victim/TradeLog.txt"
chown -R nobody:nogroup "$place/planted" "$place/victim"
chmod 777 "$place/planted"
ln -s "$place/victim/brelkin.ini" "$place/planted/brelkin.ini"
ln -s "$place/victim/TradeLog.txt" "$place/planted/TradeLog.txt"
setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env HOME=/tmp TMPDIR=/tmp BRELKIN_PLANTED_LINKS="$place/planted" "$place/$(basename "$program")" "$@"
