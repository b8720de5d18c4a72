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
# Options, then its last item; true once the question is up and has the
# keys. A JUCE menu takes no click in its first moments (that would be the
# click that opened it), so the item is clicked a while after the menu is
# seen, however late a loaded machine shows it.
ask_reset() {
    click $((X + 30)) $((Y + 12)) # Options, in the title bar
    local menu
    menu="$(timeout 10 xdotool search --sync --onlyvisible --name '^menu$' | head -n 1)"
    [ -n "$menu" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/M_/')"
    sleep 0.5
    click $((M_X + 80)) $((M_Y + M_HEIGHT - 14))
    question="$(timeout 10 xdotool search --sync --onlyvisible --name '^Reset Tamborix$' | head -n 1)"
    [ -n "$question" ] || return 1
    for _ in $(seq 1 50); do
        [ "$(xdotool getwindowfocus)" = "$question" ] && return 0
        sleep 0.1
    done
    return 1
}

# Whether the question is gone, waiting up to 5 s for it to close.
question_gone() {
    for _ in $(seq 1 25); do
        xdotool search --name '^Reset Tamborix$' >/dev/null || return 0
        sleep 0.2
    done
    return 1
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sounds_lit || fail "the window never showed the sounds' page"
# A window just mapped may not take its first click yet (a loaded machine):
# the button is clicked once more if the page did not change.
click $((left + patterns_button_x)) $((top + 20))
patterns_lit || { click $((left + patterns_button_x)) $((top + 20)); patterns_lit; } || fail "the patterns' page is not shown after its button"

ask_reset || { fail "no question before a reset"; exit $failures; }
xdotool key Escape
question_gone || fail "Escape left the question up"
patterns_lit || fail "Escape reset the app"

ask_reset || { fail "no question the second time"; exit $failures; }
eval "$(xdotool getwindowgeometry --shell "$question" | sed 's/^/Q_/')"
# "Reset" is the first of the two buttons, left of the middle.
click $((Q_X + Q_WIDTH / 2 - 50)) $((Q_Y + Q_HEIGHT - 35))
question_gone || fail "the question stayed after Reset"
patterns_unlit || fail "Reset kept the state"
kill -0 "$app_pid" 2>/dev/null || fail "the app quit"

[ $failures -eq 0 ] && echo "ok: the reset asks, Escape keeps, Reset resets"
exit $failures
