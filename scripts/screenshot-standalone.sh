#!/usr/bin/env bash
# Starts the standalone app in a virtual X display (Xvfb), presses the kick's
# trigger button with a real mouse click, and saves a screenshot of the screen.
#   scripts/screenshot-standalone.sh [OUTPUT.png]     (default docs/standalone.png)
# Builds the app in build-release/ first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."

output="${1:-docs/standalone.png}"
app="${TAMBORIX_SCREENSHOT_APP:-}"
if [ -z "$app" ]; then
    scripts/install-deps.sh
    build_dir="${BUILD_DIR:-build-release}"
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBORIX_BUILD_TESTS=OFF
    fi
    cmake --build "$build_dir" --target Tamborix_Standalone --parallel "$(nproc)"
    app="$(find "$build_dir/Tamborix_artefacts" -path '*Standalone/Tamborix' -type f | head -n 1)"
    # The rest runs again, on a virtual display of its own.
    exec scripts/with-display.sh -s 1280x800x24 env TAMBORIX_SCREENSHOT_APP="$app" "$0" "$output"
fi

home="$(mktemp -d)" # a fresh settings folder for the app
HOME="$home" "$app" > "$home/app.log" 2>&1 &
app_pid=$!
cleanup() { kill "$app_pid" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT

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
