#!/usr/bin/env bash
# Builds the state fuzzer in the clang AddressSanitizer tree (build-asan/, see
# scripts/sanitizer-trees.sh), replays every kept regression input, then
# fuzzes for FUZZ_SECONDS (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

source scripts/sanitizer-trees.sh
build_dir="${FUZZ_BUILD_DIR:-build-asan}"
configure_asan_tree "$build_dir"
cmake --build "$build_dir" --target TamborixStateFuzzer --parallel "$(nproc)"
fuzzer="$build_dir/tools/fuzz/TamborixStateFuzzer"

mkdir -p "$build_dir/corpus" "$build_dir/findings"
cp -n tests/fuzz/corpus/* "$build_dir/corpus/"

regressions=(tests/fuzz/regressions/*)
if [ -e "${regressions[0]}" ]; then
    echo "Replaying ${#regressions[@]} kept regression input(s)"
    "$fuzzer" "${regressions[@]}"
fi

echo "Fuzzing setStateInformation for ${FUZZ_SECONDS:-60} s"
log="$build_dir/fuzz.log"
if ! "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build_dir/findings/" "$build_dir/corpus" > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "The fuzzer found a failing input in $build_dir/findings/; fix it and keep the input in tests/fuzz/regressions/." >&2
    exit 1
fi
grep -E "^(Done|stat::)" "$log" || tail -n 5 "$log"
