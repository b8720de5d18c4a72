#!/usr/bin/env bash
# Starts the standalone app in a virtual X display (Xvfb), presses the kick's
# trigger button with a real mouse click, and saves a screenshot of the screen.
#   scripts/screenshot-standalone.sh [OUTPUT.png]     (default docs/standalone.png)
# Builds the app in build-release/ first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."

output="${1:-docs/standalone.png}"
scripts/install-deps.sh

build_dir="${BUILD_DIR:-build-release}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBORIX_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" --target Tamborix_Standalone --parallel "$(nproc)"
app="$(find "$build_dir/Tamborix_artefacts" -path '*Standalone/Tamborix' -type f | head -n 1)"

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
home="$(mktemp -d)" # a fresh settings folder for the app
cleanup() { kill "$app_pid" "$xvfb" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
sleep 1

HOME="$home" DISPLAY="$display" "$app" > "$home/app.log" 2>&1 &
app_pid=$!

export DISPLAY="$display"
window="$(xdotool search --sync --onlyvisible --name '^Tamborix$' | head -n 1)"
xdotool windowmove "$window" 0 0
sleep 2

# The kick's trigger button sits at x 850, y 40 of the editor, below the
# standalone window's options bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
editor_top=$((HEIGHT - 600))
xdotool mousemove --window "$window" 880 $((editor_top + 60)) mousedown 1
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$output"
xdotool mouseup 1

echo "$output"
