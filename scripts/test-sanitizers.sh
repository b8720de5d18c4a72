#!/usr/bin/env bash
# The test suite again under the sanitizers, in two clang trees (see
# scripts/sanitizer-trees.sh). Installs what is missing first.
#   scripts/test-sanitizers.sh asan   the whole suite with AddressSanitizer and
#                                     UndefinedBehaviorSanitizer (build-asan/)
#   scripts/test-sanitizers.sh fuzz   a bounded run of the state fuzzer, in the
#                                     same tree (scripts/fuzz-state.sh)
#   scripts/test-sanitizers.sh tsan   the two-thread tests with ThreadSanitizer
#                                     (build-tsan/)
#   scripts/test-sanitizers.sh        all three
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
source scripts/sanitizer-trees.sh

# Runs a test binary as two shards side by side, one per core, each on its
# own virtual display, with any further arguments; prints a shard's log only
# when it fails.
run_in_two_shards() {
    local binary="$1" logs pids=() failed=0
    logs="$(mktemp -d)"
    for shard in 0 1; do
        GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard TAMBORIX_FUZZ_SECONDS="${TAMBORIX_FUZZ_SECONDS:-10}" \
            scripts/with-display.sh "$binary" --gtest_brief=1 "${@:2}" > "$logs/shard$shard.log" 2>&1 &
        pids+=($!)
    done
    for shard in 0 1; do
        if wait "${pids[$shard]}"; then
            grep -E "^\[  PASSED  \]|tests? from .* ran" "$logs/shard$shard.log" | sed "s/^/shard $shard: /"
        else
            failed=1
            echo "== shard $shard failed:"
            grep -v -E "FM ?Signal" "$logs/shard$shard.log" | tail -n 80
        fi
    done
    rm -rf "$logs"
    return $failed
}

run_asan() {
    configure_asan_tree build-asan
    cmake --build build-asan --target TamborixTests tamborix-render --parallel "$(nproc)"
    echo "== test suite with AddressSanitizer and UndefinedBehaviorSanitizer"
    # The kits' seed sweep, their tails and their sounds side by side, the
    # click search, DrumGizmo's velocity sweep, the layers' differences,
    # the packs' choke and SFZ in their players, the roll measurements, the
    # pinned renders, the sleeping drums' match and the clap's 48-hit
    # envelope render audio only to measure it, through code the rest of
    # the suite runs too (the clap's voice in the kits' tests among it): the
    # plain tree runs them.
    local measured=(
        'Kits/FactoryKitSeedSweep.*' Kits.ReportedTailCoversEveryEchoAndRoom Kits.EveryDrumOfEveryFactoryKitIsHeardAndEveryPairOfKitsSoundsApart
        DawMidi.NoKitClicksWhereNoDrumStarts RenderTool.PacksDrumGizmoKitPlaysTheLayerTheSfzGivesEachVelocity
        RenderTool.PackLayersDifferWhereTheKitShapesVelocity RenderTool.PacksChokeTheOpenHatWithTheClosedHat
        RenderTool.PacksSfzPlaysInMuseScoresSamplePlayer Rolls.RolledDrumsAreAudibleFiniteAndApart
        Rolls.StayInTheirRangesMoveLittleWhenSubtleAndLeaveBalanceAndLocksAlone RenderTool.RollStatisticsPrintATableOfWhatRollsMake
        RenderTool.SeededRendersKeepTheirPinnedBytes Sleep.RendersMatchAProcessorThatNeverSleeps
        Clap.BurstsFallAtTheSpreadInTheBandAndTheTailLastsItsTime
    )
    run_in_two_shards build-asan/tests/TamborixTests "--gtest_filter=-$(IFS=:; echo "${measured[*]}")"
}

run_tsan() {
    configure_tsan_tree build-tsan
    cmake --build build-tsan --target TamborixThreadTests --parallel "$(nproc)"
    echo "== two-thread tests with ThreadSanitizer"
    build-tsan/tests/TamborixThreadTests --gtest_brief=1 2>&1 | grep -v -E "FM ?Signal"
    return "${PIPESTATUS[0]}"
}

case "${1:-all}" in
    asan) run_asan ;;
    fuzz) FUZZ_BUILD_DIR=build-asan scripts/fuzz-state.sh ;;
    tsan) run_tsan ;;
    all)
        run_asan
        FUZZ_BUILD_DIR=build-asan scripts/fuzz-state.sh
        run_tsan
        ;;
    *)
        echo "usage: $0 [asan|fuzz|tsan]" >&2
        exit 2
        ;;
esac
