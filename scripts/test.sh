#!/bin/sh
# Sets up, builds, and runs every test: the arithmetic, the window's
# scenario scripts and the start-up of the real program under Xvfb.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)"
