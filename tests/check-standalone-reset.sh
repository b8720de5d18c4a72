#!/usr/bin/env bash
# The standalone app's Options, "Reset to default state...", through real
# pointer and key events on a virtual display: it asks first; Escape and
# "Cancel" keep everything (here, the patterns' page the person turned to),
# "Reset" starts afresh (the sounds' page).
#   check-standalone-reset.sh APP    (run under scripts/with-display.sh)
set -uo pipefail
source "$(dirname "$0")/standalone-window.sh"
app_pid= home=
cleanup() { kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
start_standalone "$1"

# The colour of one pixel of the window, as "R G B".
pixel() {
    xwd -id "$window" -silent | xwdtopnm 2>/dev/null | /usr/bin/python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, i = [], 0
while len(fields) < 4:
    while data[i:i+1].isspace(): i += 1
    if data[i:i+1] == b"#":
        while data[i:i+1] != b"\n": i += 1
        continue
    j = i
    while not data[j:j+1].isspace(): j += 1
    fields.append(data[i:j]); i = j
i += 1
width = int(fields[1]); x, y = int(sys.argv[1]), int(sys.argv[2])
o = i + 3 * (y * width + x)
print(data[o], data[o+1], data[o+2])' "$1" "$2"
}
# The shown page's button is lit orange.
lit() {
    read -r r g b <<<"$(pixel $((left + $1)) $((top + 10)))"
    [ "$r" -gt 200 ] && [ "$g" -gt 120 ] && [ "$g" -lt 200 ] && [ "$b" -lt 80 ]
}
# Whether the page's button is lit, waiting up to 5 s for the window to
# show it (a first start paints late).
page_lit() {
    local x=$1 want=$2
    for _ in $(seq 1 25); do
        if lit "$x"; then [ "$want" = on ] && return 0; else [ "$want" = off ] && return 0; fi
        sleep 0.2
    done
    return 1
}
patterns_lit() { page_lit "$patterns_button_x" on; }
patterns_unlit() { page_lit "$patterns_button_x" off; }
sounds_lit() { page_lit "$sounds_button_x" on; }
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.4; }
ask_reset() {
    click $((X + 30)) $((Y + 12))   # Options, in the title bar
    click $((X + 100)) $((Y + 122)) # its last item
    timeout 10 xdotool search --sync --name '^Reset Tamborix$' >/dev/null
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sounds_lit || fail "the window never showed the sounds' page"
click $((left + patterns_button_x)) $((top + 20))
patterns_lit || fail "the patterns' page is not shown after its button"

ask_reset || fail "no question before a reset"
xdotool key Escape
sleep 0.5
xdotool search --name '^Reset Tamborix$' >/dev/null && fail "Escape left the question up"
patterns_lit || fail "Escape reset the app"

ask_reset || fail "no question the second time"
question="$(xdotool search --name '^Reset Tamborix$' | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$question" | sed 's/^/Q_/')"
# "Reset" is the first of the two buttons, left of the middle.
click $((Q_X + Q_WIDTH / 2 - 50)) $((Q_Y + Q_HEIGHT - 35))
sleep 1
xdotool search --name '^Reset Tamborix$' >/dev/null && fail "the question stayed after Reset"
patterns_unlit || fail "Reset kept the state"
kill -0 "$app_pid" 2>/dev/null || fail "the app quit"

[ $failures -eq 0 ] && echo "ok: the reset asks, Escape keeps, Reset resets"
exit $failures
