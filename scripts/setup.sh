#!/bin/sh
# Installs every Debian 12 package Ovelin needs to build, run and test (clang, its sanitizer
# runtimes and lld are for the checking build, ./scripts/build.sh --sanitize, which CI runs too;
# the window managers are those the standalone window's tests run under, xsettingsd announces
# a display scale to them, wmctrl closes a window by its title as desktop tools do).
# Idempotent: when everything is present it returns after one dpkg query.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config ccache git
juce-modules-source
libasound2-dev libjack-jackd2-dev
libfreetype-dev libfontconfig1-dev
libx11-dev libxcb1-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev
libcurl4-openssl-dev ca-certificates
libflac-dev libvorbis-dev libogg-dev
libpng-dev libjpeg-dev zlib1g-dev
libfftw3-dev libebur128-dev
fonts-jetbrains-mono
googletest libgtest-dev libgmock-dev libbenchmark-dev
libpugixml-dev nlohmann-json3-dev
xvfb xauth
openbox kwin-x11 kwin-style-breeze dbus-daemon fluxbox xfwm4 xsettingsd wmctrl
python3 openssl
clang-14 clang libclang-rt-14-dev llvm-14 lld-14 lld
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
