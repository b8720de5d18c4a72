# Sourced by the standalone app's window tests (run under scripts/with-display.sh).
# start_standalone APP starts the app with a fresh HOME and XDG_CACHE_HOME
# of the test's own (its settings and caches go there), waits for its
# window and puts it in the screen's corner. It sets home, app_pid, window,
# the window's X Y WIDTH HEIGHT, and left and top: where the editor
# (1000 x 640) lies in the window, below the title bar.
start_standalone() {
    home="$(mktemp -d)"
    export HOME="$home" XDG_CACHE_HOME="$home/cache"
    "$1" >"$home/app.log" 2>&1 &
    app_pid=$!
    window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tamborix$' | head -n 1)"
    [ -n "$window" ] || { echo "FAIL: no window"; cat "$home/app.log"; exit 1; }
    xdotool windowmove --sync "$window" 0 0
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    left=$(( (WIDTH - 1000) / 2 ))
    top=$(( HEIGHT - 640 - left ))
}

# The top bar's page buttons, "Sounds", "More" and "Patterns", at x 420 to
# 485, 485 to 540 and 540 to 610 of the editor, y 6 to 34.
sounds_button_x=452
patterns_button_x=575
