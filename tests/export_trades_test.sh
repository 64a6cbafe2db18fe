#!/bin/sh
# brelkin --export-trades FILE: no window system needed, the CSV of a
# portable copy's database, status 0; status 1 and a message otherwise.
# A table of export targets: what is refused (one line, status 1, the
# target as it was) and what is written.
#   export_trades_test.sh BRELKIN BRELKIN_SCRIPT
set -eu
brelkin=$1
runner=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

cp "$brelkin" "$work/brelkin"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# No database yet: the header alone, and none made for it.
"$work/brelkin" --export-trades "$work/empty.csv" || fail "exit $? without a database"
[ "$(wc -l < "$work/empty.csv")" -eq 1 ] || fail "more than the header without a database"
[ ! -e "$work/trades.sqlite" ] || fail "a database was made by an export"
# Nor onto the database's name before there is one.
if "$work/brelkin" --export-trades "$work/trades.sqlite" 2> "$work/err"; then
    fail "exit 0 onto the database's own name"
fi
[ ! -e "$work/trades.sqlite" ] || fail "an export made the database's file"

# A trade saved through the real window, then exported.
cat > "$work/save.script" <<'SCRIPT'
clock 2026-12-13 21:05:31
click ET_Input1
type ET_Input1 2.10
click ET_Input2
type ET_Input2 2.05
answer ok Home, "the" v Away
click BtBtn_SaveLog
SCRIPT
QT_QPA_PLATFORM=offscreen "$runner" --dir "$work" "$work/save.script" > /dev/null 2>&1 || fail "the runner could not save"
"$work/brelkin" --export-trades "$work/trades.csv" 2> "$work/err" || fail "exit $?: $(cat "$work/err")"
python3 - "$work/trades.csv" <<'PY' || status=1
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))
assert len(rows) == 2, rows
assert rows[0]['title'] == 'Home, "the" v Away', rows[0]['title']
assert [r['description'] for r in rows] == ['Team1', 'Team2'], rows
assert rows[1]['stake'] == '50.60', rows[1]['stake']
assert [r['record'] for r in rows] == ['leg', 'leg'], rows
PY
cp "$work/trades.csv" "$work/expected.csv"

# What a path is: "regular N bytes", "FIFO", "link to T", "device", "folder", "none".
what() {
    if [ -L "$1" ]; then echo "link to $(readlink "$1")"
    elif [ -p "$1" ]; then echo FIFO
    elif [ -c "$1" ] || [ -b "$1" ]; then echo device
    elif [ -d "$1" ]; then echo folder
    elif [ -f "$1" ]; then echo "regular $(cat "$1" | cksum)"
    else echo none; fi
}

# refused FILE REASON [--force]: status 1, exactly one line
# "brelkin: FILE REASON", and FILE (and the log and database) as they were.
refused() {
    file=$1 reason=$2
    shift 2
    before=$(what "$file") log=$(what "$work/TradeLog.txt") db=$(what "$work/trades.sqlite")
    code=0
    timeout 20 "$work/brelkin" --export-trades "$file" "$@" > "$work/out" 2> "$work/err" || code=$?
    [ $code -eq 1 ] || fail "$file $*: exit $code, expected 1"
    expected="brelkin: $file $reason"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$file $*: said '$(cat "$work/err")', expected '$expected'"
    [ ! -s "$work/out" ] || fail "$file $*: wrote to standard output"
    [ "$(what "$file")" = "$before" ] || fail "$file $*: was $before, is $(what "$file")"
    [ "$(what "$work/TradeLog.txt")" = "$log" ] || fail "$file $*: the trade log changed"
    [ "$(what "$work/trades.sqlite")" = "$db" ] || fail "$file $*: the trade database changed"
}

# written FILE [--force]: status 0, nothing said, FILE the whole CSV.
written() {
    file=$1
    shift
    code=0
    timeout 20 "$work/brelkin" --export-trades "$file" "$@" 2> "$work/err" || code=$?
    [ $code -eq 0 ] || fail "$file $*: exit $code: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$file $*: said $(cat "$work/err")"
    cmp -s "$file" "$work/expected.csv" || fail "$file $*: not the CSV"
}

exists="exists; add --force to replace it"
not_regular="is not a regular file"

# An existing file: kept without --force, replaced whole with it, as a new
# file renamed into place with the old one's permissions.
printf 'my own sheet\n' > "$work/sheet.csv"
chmod 640 "$work/sheet.csv"
refused "$work/sheet.csv" "$exists"
ino=$(stat -c %i "$work/sheet.csv")
written "$work/sheet.csv" --force
[ "$(stat -c %i "$work/sheet.csv")" != "$ino" ] || fail "--force wrote into the old file instead of renaming a new one"
[ "$(stat -c %a "$work/sheet.csv")" = 640 ] || fail "--force changed the permissions to $(stat -c %a "$work/sheet.csv")"
written "$work/sheet.csv" --force
ls -A "$work" | grep -q '^\.sheet' && fail "a temporary file was left: $(ls -A "$work")"
# --force also before the file.
"$work/brelkin" --export-trades --force "$work/sheet.csv" 2> "$work/err" || fail "--force FILE: $(cat "$work/err")"

# A FIFO: never opened, with or without --force (no reader would hang).
mkfifo "$work/pipe.csv"
refused "$work/pipe.csv" "$not_regular"
refused "$work/pipe.csv" "$not_regular" --force
# A folder.
mkdir "$work/folder.csv"
refused "$work/folder.csv" "$not_regular" --force
refused "$work/new-folder/" "$not_regular"
[ ! -e "$work/new-folder" ] || fail "a name ending in / made a file"

# The program's own files, by their names, through the user's own link and
# as a hard link.
refused "$work/TradeLog.txt" "is Brelkin's own trade log"
refused "$work/TradeLog.txt" "is Brelkin's own trade log" --force
refused "$work/trades.sqlite" "is Brelkin's own trade database"
refused "$work/trades.sqlite" "is Brelkin's own trade database" --force
ln -s trades.sqlite "$work/mylink.csv"
refused "$work/mylink.csv" "is Brelkin's own trade database" --force
ln "$work/TradeLog.txt" "$work/hardlink.csv"
refused "$work/hardlink.csv" "is Brelkin's own trade log" --force
refused "$work/./folder.csv/../trades.sqlite" "is Brelkin's own trade database" --force
if [ -e "$work/trades.sqlite-wal" ]; then
    refused "$work/trades.sqlite-wal" "is Brelkin's own trade database" --force
fi

# The user's own link to a new file: followed, the link kept.
ln -s "$work/target.csv" "$work/own-link.csv"
written "$work/own-link.csv"
[ -L "$work/own-link.csv" ] || fail "the user's own link was replaced"
cmp -s "$work/target.csv" "$work/expected.csv" || fail "the user's own link was not followed"

# "-": standard output, and no file called "-".
(cd "$work" && ./brelkin --export-trades - > "$work/stdout.csv" 2> "$work/err") || fail "- : exit $?: $(cat "$work/err")"
cmp -s "$work/stdout.csv" "$work/expected.csv" || fail "- did not write the CSV to standard output"
[ ! -e "$work/-" ] || fail "- made a file called -"

# A relative name is relative to the folder brelkin runs in.
mkdir "$work/here"
(cd "$work/here" && ../brelkin --export-trades rel.csv 2> "$work/err") || fail "rel.csv: exit $?: $(cat "$work/err")"
cmp -s "$work/here/rel.csv" "$work/expected.csv" || fail "rel.csv was not written in the current folder"
(cd "$work/here" && ../brelkin --export-trades rel.csv 2> "$work/err") || true
[ "$(cat "$work/err")" = "brelkin: rel.csv $exists" ] || fail "rel.csv again: $(cat "$work/err")"

if [ "$(id -u)" -eq 0 ]; then
    # A device node, as root: refused, never replaced by a regular file.
    # A scratch node of the null device here, and /dev/null itself in a
    # private mount namespace where /dev is a small tmpfs of its own.
    if mknod -m 666 "$work/null.csv" c 1 3 2> /dev/null; then
        refused "$work/null.csv" "$not_regular"
        refused "$work/null.csv" "$not_regular" --force
    else
        echo "SKIP: no mknod here"
    fi
    if unshare --mount true 2> /dev/null; then
        unshare --mount --propagation private sh -c '
            mount -t tmpfs -o size=64k,mode=755 scratch /dev && mknod -m 666 /dev/null c 1 3 || exit 9
            "$1" --export-trades /dev/null --force 2> "$2/err"
            echo "exit $? $(stat -c %F /dev/null)" > "$2/devnull"' sh "$work/brelkin" "$work" || true
        [ "$(cat "$work/devnull" 2>/dev/null)" = "exit 1 character special file" ] \
            || fail "/dev/null --force as root: $(cat "$work/devnull" 2>/dev/null)"
        [ "$(cat "$work/err")" = "brelkin: /dev/null $not_regular" ] || fail "/dev/null: $(cat "$work/err")"
    else
        echo "SKIP: no private mount namespace here"
    fi

    # A link planted by another user (nobody) in a folder anyone may
    # write, to a file of root's: never followed, with or without --force.
    mkdir -m 1777 "$work/shared"
    printf 'root only\n' > "$work/precious"
    setpriv --reuid=nobody --regid=nogroup --clear-groups ln -s "$work/precious" "$work/shared/planted.csv"
    setpriv --reuid=nobody --regid=nogroup --clear-groups ln -s "$work/new-file" "$work/shared/dangling.csv"
    foreign="is a link that belongs to another user"
    refused "$work/shared/planted.csv" "$foreign"
    refused "$work/shared/planted.csv" "$foreign" --force
    refused "$work/shared/dangling.csv" "$foreign"
    [ ! -e "$work/new-file" ] || fail "a planted link to a new file was followed"
    # Nor at the end of the user's own link.
    ln -s "$work/shared/planted.csv" "$work/chain.csv"
    refused "$work/chain.csv" "$foreign" --force
    [ "$(cat "$work/precious")" = "root only" ] || fail "the planted link's target was written"
else
    echo "SKIP: the device and planted-link cases need root"
fi

# A file that cannot be written, and no file named.
if "$work/brelkin" --export-trades "$work/no/such/folder/x.csv" 2> "$work/err"; then
    fail "exit 0 for a file that cannot be written"
fi
grep -q "Cannot write" "$work/err" || fail "no message: $(cat "$work/err")"
if "$work/brelkin" --export-trades 2> "$work/err"; then
    fail "exit 0 without a file"
fi
grep -q "usage" "$work/err" || fail "no usage line"
[ $status -eq 0 ] && echo "export works without a window system, and replaces nothing it should not"
exit $status
