#!/bin/sh
# brelkin --export-trades FILE: no window system needed, the CSV of a
# portable copy's database, status 0; status 1 and a message otherwise.
#   export_trades_test.sh BRELKIN BRELKIN_SCRIPT
set -eu
brelkin=$1
runner=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cp "$brelkin" "$work/brelkin"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# No database yet: the header alone, and none made for it.
"$work/brelkin" --export-trades "$work/empty.csv" || fail "exit $? without a database"
[ "$(wc -l < "$work/empty.csv")" -eq 1 ] || fail "more than the header without a database"
[ ! -e "$work/trades.sqlite" ] || fail "a database was made by an export"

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
PY

# A file that cannot be written, and no file named.
if "$work/brelkin" --export-trades "$work/no/such/folder/x.csv" 2> "$work/err"; then
    fail "exit 0 for a file that cannot be written"
fi
grep -q "Cannot write" "$work/err" || fail "no message: $(cat "$work/err")"
if "$work/brelkin" --export-trades 2> "$work/err"; then
    fail "exit 0 without a file"
fi
grep -q "usage" "$work/err" || fail "no usage line"
[ $status -eq 0 ] && echo "export works without a window system"
exit $status
