#!/usr/bin/env bash
# "Drag MIDI" on the patterns' page, dragged by real pointer events
# (xdotool) from the standalone app onto a window that speaks XDND as a
# toolkit's does (TamborixXdndTarget): the URI it receives names a .mid file
# that exists, that python3-mido reads, and that the renderer renders to the
# same bytes as the pattern itself (--pattern 1 --bars 4, one seed).
#   check-midi-drag.sh APP TARGET RENDERER    (run under scripts/with-display.sh)
set -uo pipefail
target="$2" renderer="$3"
source "$(dirname "$0")/standalone-window.sh"
app_pid= target_pid= home=
cleanup() {
    kill "$app_pid" "$target_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
start_standalone "$1"

"$target" "$home/dropped.txt" $((WIDTH + 40)) 100 40 >"$home/target.log" 2>&1 &
target_pid=$!
for _ in $(seq 1 50); do grep -q ready "$home/target.log" && break; sleep 0.1; done

# The patterns' page, then the handle (x 560 to 670, y 448 to 476 of the
# page, which starts 40 below the editor's top) dragged onto the target.
xdotool mousemove --sync $((left + patterns_button_x)) $((top + 20)) click 1
sleep 0.5
hx=$((left + 615)) hy=$((top + 40 + 462))
xdotool mousemove --sync "$hx" "$hy" mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove --sync $((hx + step * (WIDTH + 190 - hx) / 12)) $((hy + step * (200 - hy) / 12))
    sleep 0.05
done
sleep 0.3
xdotool mousemove $((WIDTH + 191)) 201
sleep 0.3
xdotool mouseup 1
wait "$target_pid"
target_status=$?
target_pid=

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ $target_status -eq 0 ] || { fail "the target got no drop ($target_status)"; cat "$home/target.log" "$home/app.log"; exit 1; }
cat "$home/target.log"
uri="$(head -n 1 "$home/dropped.txt" | tr -d '\r\n')"
case "$uri" in file://*.mid) ;; *) fail "not a file URI of a .mid: $uri" ;; esac
path="${uri#file://}"
[ -f "$path" ] || fail "the dropped file $path is not there"
case "$path" in "$home/cache/tamborix/midi-drags/"tamborix-pattern-1-4-bars-*.mid) ;; *) fail "not in the drag folder: $path" ;; esac

/usr/bin/python3 -c '
import sys, mido
m = mido.MidiFile(sys.argv[1])
notes = [x for x in m.tracks[0] if x.type == "note_on" and x.velocity > 0]
assert notes, "no notes"
assert sum(x.time for x in m.tracks[0]) == 4 * 4 * 1200, "not four bars"
print("mido reads", len(notes), "notes")' "$path" || fail "python3-mido does not read it"

"$renderer" -q --seed 3 -o "$home/dropped.wav" "$path" || fail "the renderer refused it"
"$renderer" -q --seed 3 -o "$home/pattern.wav" --pattern 1 --bars 4 || fail "the pattern did not render"
cmp -s "$home/dropped.wav" "$home/pattern.wav" || fail "the dropped file renders otherwise than the pattern"

[ $failures -eq 0 ] && echo "ok: dropped $path"
exit $failures
