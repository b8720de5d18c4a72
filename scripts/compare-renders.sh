#!/usr/bin/env bash
# Renders the same seeded sounds with two builds of tamborix-render and
# compares them byte for byte: the demo groove with no kit and with every
# factory kit, two driven settings (every drive, echo, room, resonance,
# saturation, pan and velocity amount far from its default), and the stems
# of one kit, each in mono and stereo at blocks 1, 17, 512 and 4096. For a
# change that must leave the sound alone (an optimisation, a refactoring).
#
#   scripts/compare-renders.sh OLD/tamborix-render NEW/tamborix-render
#
# Prints one line per render that differs and a summary; exits 1 if any does.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 OLD-RENDERER NEW-RENDERER" >&2; exit 2; }
old="$1" new="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

driven=(--set KICK_DRIVE=10 --set KICK_NOISE=0.2 --set SNARE_DRIVE=9 --set SNARE_REVERB=1 --set SNARE_REVERB_SIZE=0.9
        --set SNARE_GATE_THRESHOLD=-10 --set HIHAT_DRIVE=8 --set HIHAT_DELAY=0.11 --set HIHAT_DELAY_LEVEL=0.8
        --set HIHAT_DELAY_FEEDBACK=6 --set WOOD_REVERB=1 --set WOOD_REVERB_SIZE=0.8 --set WOOD_CUTOFF=900
        --set GLOBAL_DELAY=0.23 --set GLOBAL_DELAY_LEVEL=0.6 --set GLOBAL_DELAY_FEEDBACK=4 --set GLOBAL_CUTOFF=3000
        --set GLOBAL_RES=0.8 --set GLOBAL_SATURATION_LEVEL=0.7 --set KICK_PAN=-1 --set SNARE_PAN=0.4 --set HIHAT_PAN=1
        --set WOOD_PAN=-0.3 --set KICK_VELOCITY=1 --set SNARE_VELOCITY=0.7 --set HIHAT_VELOCITY=1 --set WOOD_VELOCITY=0.6)
quiet=(--set SNARE_REVERB=0 --set WOOD_REVERB=0 --set HIHAT_DELAY_LEVEL=0 --set GLOBAL_SATURATION_LEVEL=0 --set KICK_PAN=0.2)

sounds=("default")
while IFS=$'\t' read -r kit _; do sounds+=("kit:$kit"); done < <("$new" --list-kits)
sounds+=("driven" "dry" "stems:Techno")

renders=0 differing=0
for sound in "${sounds[@]}"; do
    case "$sound" in
        default) arguments=() ;;
        kit:*) arguments=(--kit "${sound#kit:}") ;;
        driven) arguments=("${driven[@]}") ;;
        dry) arguments=("${quiet[@]}") ;;
        stems:*) arguments=(--kit "${sound#stems:}") ;;
    esac
    for channels in 1 2; do
        for block in 1 17 512 4096; do
            for build in old new; do
                binary=$old
                [ $build = new ] && binary=$new
                out="$work/$build"
                rm -rf "$out" && mkdir -p "$out"
                if [ "${sound%%:*}" = stems ]; then
                    where=(--stems "$out/stems")
                else
                    where=(-o "$out/render.wav")
                fi
                "$binary" "${arguments[@]}" "${where[@]}" --seed 7 --channels $channels --block $block -q > /dev/null
            done
            renders=$((renders + 1))
            if ! diff -r -q "$work/old" "$work/new" > /dev/null; then
                differing=$((differing + 1))
                echo "differs: $sound, $channels channel(s), block $block"
            fi
        done
    done
done

echo "$renders renders compared, $differing differ"
[ $differing -eq 0 ]
