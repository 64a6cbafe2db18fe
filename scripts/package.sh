#!/bin/sh
# Sets up, builds, and makes the Debian package build/brelkin_VERSION_ARCH.deb.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh
cd build
cpack -G DEB
