#!/bin/sh
# An installed copy started by a user the user database does not know,
# without HOME: Brelkin says at the start that it cannot keep its files,
# the trade log's error box says why, and nothing is written under "/".
# Needs root to become such a user; skipped (77) otherwise.
set -eu
runner=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "becoming a user the database does not know takes root"
    exit 77
fi
stranger=54321
while getent passwd "$stranger" >/dev/null; do
    stranger=$((stranger + 1))
done
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
# A program folder the user cannot write: an installed copy.
mkdir "$place/program"
cp "$runner" "$place/"
cat >"$place/no_home.script" <<'SCRIPT'
show ET_Text1
answer ok Note|Waited
click SpdBtn_SaveCommentintoLogfile
click mxCaptionReadLogFile
syscommand 1026
close
SCRIPT
chmod 755 "$place" "$place/program" "$place/$(basename "$runner")"
chmod 644 "$place/no_home.script"
actual=$(setpriv --reuid="$stranger" --regid="$stranger" --clear-groups --reset-env \
    env -u HOME QT_QPA_PLATFORM=offscreen LC_ALL=C TMPDIR=/tmp \
    "$place/$(basename "$runner")" --dir "$place/program" "$place/no_home.script" 2>/dev/null)
reason='there is no home folder (HOME is unset, relative or "/", and the user database names no other for this user)'
expected="message: Brelkin cannot keep its settings file and its trade log: $reason. Set HOME to your home folder and start Brelkin again.
ET_Text1=Team1
dialog: |
error: Cannot write to the trade log: $reason
dialog: Note|Waited
message: Brelkin keeps no trade log: $reason.
message: Brelkin keeps no trade log: $reason."
if [ "$actual" != "$expected" ]; then
    printf -- '--- expected\n%s\n--- actual\n%s\n' "$expected" "$actual"
    exit 1
fi
if [ -e /.config/brelkin ] || [ -e /.local/share/brelkin ]; then
    echo "files were made under /"
    exit 1
fi
