#!/bin/sh
# Installs what building and testing Brelkin needs on Debian 12, and only
# what is missing. Safe to run again.
set -eu

packages="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libqt6sql6-sqlite libsqlite3-dev libssl-dev qt6-charts-dev libqt6opengl6-dev
libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev libglpk-dev xvfb xauth x11-utils xdotool fonts-wine fonts-liberation2 xdg-utils
dpkg-dev file lintian appstream poppler-utils"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    # No recommends: Qt would otherwise pull in GTK and a desktop's worth.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi
