#!/usr/bin/env bash
# Installs the Debian packages Tamborix needs to build, test and run, if any
# are missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
    lilv-utils liblilv-dev lv2-dev sordi fluidsynth xvfb xauth fonts-dejavu-core xdotool x11-apps netpbm
    dpkg-dev lintian desktop-file-utils appstream man-db
    libarchive-dev hydrogen drumgizmo libxml2-utils
    ardour jalv jackd2
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
