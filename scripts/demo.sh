#!/usr/bin/env bash
# Hear Tamborix in one command: installs what is missing, builds the renderer
# (Release, in build-release/) and renders the built-in demo groove to
# out/demo.wav with its picture out/demo.png. Extra arguments go to the
# renderer, e.g. scripts/demo.sh --seed 7 --set KICK_DECAY=0.6
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir="${BUILD_DIR:-build-release}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMBORIX_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" --target tamborix-render --parallel "$(nproc)"

mkdir -p out
"$build_dir/tools/render/tamborix-render" -o out/demo.wav --plot out/demo.png "$@"
