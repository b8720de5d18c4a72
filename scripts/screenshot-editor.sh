#!/usr/bin/env bash
# The README's pictures of the editor, each from a real window in a virtual
# X display (Xvfb): docs/editor.png at 1000 x 640 and docs/editor-2x.png at
# 2000 x 1280, with the kick's Decay knob hovered (it shows its value) and
# the snare's light lit; docs/more.png, the page of the clap, open hat, toms
# and cymbal at 1000 x 640, a tom hit; docs/patterns.png, the patterns' page
# at 1000 x 640 with a pattern playing. Builds the snapshot tool in build/ first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build_dir="${BUILD_DIR:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build_dir" --target TamborixEditorSnapshot --parallel "$(nproc)"

# No user kits: the menu shows what a fresh install shows.
data_home="$(mktemp -d)"
trap 'rm -rf "$data_home"' EXIT
for width in 1000 2000; do
    output=docs/editor.png
    [ "$width" = 2000 ] && output=docs/editor-2x.png
    XDG_DATA_HOME="$data_home" scripts/with-display.sh -s 2100x1400x24 \
        "$build_dir/tools/TamborixEditorSnapshot" --window "$width" "$output" | grep -v '^JUCE v'
done
XDG_DATA_HOME="$data_home" scripts/with-display.sh -s 2100x1400x24 \
    "$build_dir/tools/TamborixEditorSnapshot" --window 1000 --more docs/more.png | grep -v '^JUCE v'
XDG_DATA_HOME="$data_home" scripts/with-display.sh -s 2100x1400x24 \
    "$build_dir/tools/TamborixEditorSnapshot" --window 1000 --patterns docs/patterns.png | grep -v '^JUCE v'
