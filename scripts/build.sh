#!/bin/sh
# Sets up the machine and builds build/brelkin and build/brelkin-script.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${BRELKIN_CMAKE_ARGS:-}
cmake --build build -j "$(nproc)"
