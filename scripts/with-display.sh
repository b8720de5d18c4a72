#!/usr/bin/env bash
# Runs a command on a virtual display of its own and returns its status.
# Any number of these can start at once: each tries display numbers from one
# of its own choosing, and Xvfb's lock decides which is whose; a number
# taken makes the server fail at once, and the next is tried. Numbers start
# at 100: JUCE connects to :0 when DISPLAY is unset, and a test that needs
# no display must not meet another's server there.
# The server keeps running when its last client leaves (-noreset): one that
# resets then refuses connections for a moment, and a test whose app opens
# and closes a connection of its own while starting can meet that.
#   scripts/with-display.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARGS...]
set -uo pipefail
screen=1280x1024x24
if [ "${1:-}" = -s ]; then
    screen="$2"
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARGS...]" >&2; exit 2; }

dir="$(mktemp -d)"
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# The server writes its number, and a newline, once it takes connections;
# if it fails first, the read meets the end of the pipe.
display=
first=$((100 + ($$ % 800)))
for number in $(seq "$first" $((first + 40))); do
    rm -f "$dir/display"
    mkfifo "$dir/display"
    Xvfb ":$number" -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb=$!
    read -r -t 30 display <"$dir/display"
    [ -n "$display" ] && break
    wait "$xvfb" 2>/dev/null
    xvfb=
done
if [ -z "$display" ]; then
    echo "$0: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
