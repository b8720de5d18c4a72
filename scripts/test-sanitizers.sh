#!/usr/bin/env bash
# The test suite again under the sanitizers: AddressSanitizer with
# UndefinedBehaviorSanitizer (build-asan/), ThreadSanitizer (build-tsan/), and
# a bounded run of the state fuzzer. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

run_suite() {
    local build_dir="$1" sanitize="$2"
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMBORIX_SANITIZE="$sanitize"
    cmake --build "$build_dir" --target TamborixTests tamborix-render --parallel "$(nproc)"
    echo "== test suite with -fsanitize=$sanitize"
    TAMBORIX_FUZZ_SECONDS="${TAMBORIX_FUZZ_SECONDS:-10}" xvfb-run -a "$build_dir/tests/TamborixTests" --gtest_brief=1
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

run_suite build-asan address,undefined
run_suite build-tsan thread
scripts/fuzz-state.sh
