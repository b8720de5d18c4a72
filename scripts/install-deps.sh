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
    libarchive-dev hydrogen drumgizmo libxml2-utils musescore3
    ardour jalv jackd2 python3-mido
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

# apt-get, waiting (up to 20 minutes) while another apt or dpkg holds its
# locks, as a fresh machine's automatic updates do for minutes; any other
# failure stops at once.
apt_get() {
    local deadline=$((SECONDS + 1200)) log status
    log=$(mktemp)
    while true; do
        status=0
        $sudo apt-get -o DPkg::Lock::Timeout=60 "$@" 2>"$log" || status=$?
        cat "$log" >&2
        [ $status -eq 0 ] && break
        if ! grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock" "$log" || [ $SECONDS -ge $deadline ]; then
            rm -f "$log"
            return $status
        fi
        echo "apt is busy: another apt or dpkg holds its lock; trying again in 10 s" >&2
        sleep 10
    done
    rm -f "$log"
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
