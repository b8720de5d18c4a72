#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds and runs
# every test with ctest. Build folder: build/ (override with BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMBORIX_BUILD_TESTS=ON
cmake --build "$build_dir" --parallel "$(nproc)"
# Fresh heap memory is filled with a byte that is no usable sample or
# pointer, so a read of memory nothing initialised fails every run.
MALLOC_PERTURB_=165 ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
