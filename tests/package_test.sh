#!/bin/sh
# Installs the Debian package into a scratch root (dpkg -x) and runs the
# installed brelkin there under Xvfb as an ordinary user, for whom the
# program's folder is read-only: a trade saved and the window closed leave
# the settings and the trade log in the user's XDG folders, and the next
# start brings the odds back from there.
#   package_test.sh PACKAGE.deb
set -eu
deb=$(readlink -f "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
dpkg -x "$deb" "$work/root"
chmod a-w "$work/root/usr/bin"
mkdir "$work/home"

user_run() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:nogroup "$work/home"
        setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
            env PATH=/usr/bin:/bin TMPDIR=/tmp "$@"
    else
        env "$@"
    fi
}

cat > "$work/drive.sh" <<'DRIVE'
set -eu
work=$1
program=$work/root/usr/bin/brelkin
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8

fail() { echo "FAIL: $*"; exit 1; }

# The first window whose name matches, within thirty seconds (a loaded
# machine starts slowly; a working run waits about a second).
window() {
    for i in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# A click at X,Y of the main window (its client layout is fixed).
click_at() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
    sleep 0.2
}

save_trade() {
    click_at 668 110                     # the page with a pen
    dialog=$(window '^Save Trade into Log file$') || fail "no log entry dialog"
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 0.3
}

run_once() {
    "$program" > "$HOME/run$1.txt" 2>&1 & pid=$!
    main=$(window '^Brelkin $') || fail "run $1: no main window: $(cat "$HOME/run$1.txt")"
    xdotool windowfocus --sync "$main"
    if [ "$1" = 1 ]; then
        click_at 121 59; xdotool type --delay 20 2.10   # ET_Input1
        click_at 121 83; xdotool type --delay 20 2.05   # ET_Input2
    fi
    save_trade "Smoke $1"
    click_at 755 12                      # the caption bar's close button
    for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { kill $pid; fail "run $1: brelkin did not close"; }
    wait $pid || fail "run $1: brelkin ended with status $?: $(cat "$HOME/run$1.txt")"
    return 0
}

run_once 1
ini=$XDG_CONFIG_HOME/brelkin/brelkin.ini
log=$XDG_DATA_HOME/brelkin/TradeLog.txt
grep -q '^ODDS1=2.10' "$ini" || fail "settings not in $ini"
grep -q ' - Smoke 1' "$log" || fail "trade not in $log"
run_once 2
grep -q '^ODDS1=2.10' "$ini" && grep -q '^ODDS2=2.05' "$ini" || fail "settings lost at the restart: $(cat "$ini")"
# The second trade was saved without typing: its note holds the odds and
# stakes the restart brought back.
[ "$(grep -c '^===========' "$log")" -eq 2 ] || fail "expected two log entries: $(cat "$log")"
sed -n '/ - Smoke 2/,$p' "$log" | grep -q 'Odds:2.10 .*Bet:\$49.40' || fail "odds not restored: $(cat "$log")"
# Both trades are in the database beside the log, and the installed
# program exports them (one row per leg) without a window.
[ -f "$XDG_DATA_HOME/brelkin/trades.sqlite" ] || fail "no trade database beside $log"
env -u DISPLAY "$program" --export-trades "$HOME/trades.csv" || fail "--export-trades ended with status $?"
rows=$(grep -c '^[0-9][0-9]*,[^,]*,Smoke [12],' "$HOME/trades.csv" || true)
[ "$rows" -eq 4 ] || fail "expected four legs in the export: $(cat "$HOME/trades.csv")"
leftovers=$(ls "$work/root/usr/bin" | grep -v '^brelkin$' || true)
[ -z "$leftovers" ] || fail "files beside the installed program: $leftovers"
echo "settings, trade log and trade database kept in the user's folders across a restart; export works"
DRIVE

# Displays from 200 up: the startup test's server on :99, run just before
# as another user, may not have let go of its socket yet.
user_run xvfb-run -a -n 200 -s "-screen 0 1024x768x24" sh "$work/drive.sh" "$work"
