# Sourced by the sanitizer scripts: how each sanitizer tree is configured.
# Both are clang Debug trees (assertions abort; see TAMBORIX_ASSERTIONS_ABORT).

# build-asan/: AddressSanitizer over everything, UndefinedBehaviorSanitizer
# over our own code, and libFuzzer's coverage, so that the test suite and the
# state fuzzer share one build of JUCE.
configure_asan_tree() {
    local build_dir="$1"
    [ -f "$build_dir/CMakeCache.txt" ] && return 0
    CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DTAMBORIX_SANITIZE=address,undefined -DTAMBORIX_BUILD_FUZZERS=ON -DTAMBORIX_BUILD_TESTS=ON
}

# build-tsan/: ThreadSanitizer over everything, for the two-thread tests.
configure_tsan_tree() {
    local build_dir="$1"
    [ -f "$build_dir/CMakeCache.txt" ] && return 0
    CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DTAMBORIX_SANITIZE=thread -DTAMBORIX_BUILD_TESTS=ON
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
