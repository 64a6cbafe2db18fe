#!/bin/sh
# Starts the real brelkin where no window system can be opened: no display,
# a display nobody serves, a dead X server, an unknown platform. Each must
# end with status 1 and one line on standard error, never an abort.
set -u
program=$1
work=$(mktemp -d)
xvfb=""
trap 'rm -rf "$work"; [ -n "$xvfb" ] && kill -9 "$xvfb" 2>/dev/null' EXIT

# A display number no X server uses.
free_display() {
    n=9000
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    echo "$n"
}

failures=0
arguments=""
expect_clean_failure() {
    name=$1
    shift
    # $arguments: words for the program itself, unquoted on purpose.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 30 "$program" $arguments >"$work/out" 2>"$work/err"
    status=$?
    lines=$(wc -l <"$work/err")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] \
        || ! grep -q '^brelkin: cannot start: no window system could be opened (' "$work/err"; then
        echo "FAIL $name: status $status, standard error:"
        cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   $name: $(cat "$work/err")"
    fi
}

empty=$(free_display)
expect_clean_failure "no display set" QT_QPA_PLATFORM=xcb
expect_clean_failure "no display, no platform set"
expect_clean_failure "display nobody serves" QT_QPA_PLATFORM=xcb DISPLAY=":$empty"
expect_clean_failure "unknown platform" QT_QPA_PLATFORM=nosuch DISPLAY=":$empty"
arguments="-platform nosuch"
expect_clean_failure "unknown platform argument" DISPLAY=":$empty"
arguments=""

# A dead X server: killed so that its socket is left behind, refusing.
dead=$(free_display)
Xvfb ":$dead" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for i in $(seq 1 100); do [ -S "/tmp/.X11-unix/X$dead" ] && break; sleep 0.1; done
kill -9 "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
if [ -S "/tmp/.X11-unix/X$dead" ]; then
    expect_clean_failure "dead X server" QT_QPA_PLATFORM=xcb DISPLAY=":$dead"
else
    echo "FAIL dead X server: Xvfb left no socket behind"
    failures=$((failures + 1))
fi
rm -f "/tmp/.X11-unix/X$dead" "/tmp/.X$dead-lock"

[ "$failures" -eq 0 ]
