#!/bin/sh
# Starts the real brelkin under Xvfb, waits for its main window and checks
# that the program is still running a moment later.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/brelkin"

xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  QT_QPA_PLATFORM=xcb "$1/brelkin" & pid=$!
  found=""
  for i in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Brelkin \""; then found=yes; break; fi
    sleep 0.1
  done
  sleep 1
  alive=no; kill -0 $pid 2>/dev/null && alive=yes
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  [ "$found" = yes ] || { echo "no main window appeared"; exit 1; }
  [ "$alive" = yes ] || { echo "brelkin did not keep running"; exit 1; }
  echo "main window appeared and brelkin kept running"
' sh "$work"
