#!/bin/sh
# Sets up, builds, and starts Brelkin.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
exec build/brelkin
