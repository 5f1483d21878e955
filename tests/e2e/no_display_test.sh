#!/usr/bin/env bash
# The game without an X display: DISPLAY unset, empty, naming a display no
# server holds, and garbage. Each time it must say so on standard error,
# naming DISPLAY, and end with status 1 at once, having printed the room
# layout (which comes before the window) and none of the asset store's lines
# (which come after it). The 10 s limit only tells an end from the old silent
# run, which never ended; the end itself takes a few hundredths of a second.
# Then SDL's drivers chosen by the player: one that cannot open the window is
# named, and on the offscreen driver the game runs without a display.
#
#   bash tests/e2e/no_display_test.sh GAME     (from the repository root; no Xvfb)
set -euo pipefail

game=${1:?usage: no_display_test.sh GAME}
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-no-display.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A display number no server holds: no socket and no lock file.
free=900
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do
    free=$((free + 1))
done

no_window() { # WHY EXPECTED_STDERR_LINE [DISPLAY]: DISPLAY unset without the third argument
    local why=$1 want=$2 status=0
    if [ $# -ge 3 ]; then
        DISPLAY=$3 timeout 10 "$game" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
    else
        env -u DISPLAY timeout 10 "$game" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
    fi
    local problem=""
    if [ "$status" -ne 1 ]; then
        problem="exit status $status, expected 1 (124: still running after 10 s)"
    elif [ "$(tail -n 1 "$work/stderr")" != "$want" ]; then
        problem="the last line on standard error is '$(tail -n 1 "$work/stderr")', expected '$want'"
    elif [ "$(wc -l <"$work/stdout")" -ne 54 ] || [[ $(head -n 1 "$work/stdout") =~ [^\ ~] ]]; then
        problem="standard output is not the 54 lines of the room layout alone: $(tail -n 2 "$work/stdout")"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL [no_display] $why: $problem" >&2
        failures=$((failures + 1))
    fi
}

unset_line="gridcaster: cannot open the window: DISPLAY is not set, so there is no X display to open it on"
names() { echo "gridcaster: cannot open the window on the X display DISPLAY names, '$1': is an X server there?"; }
no_window "DISPLAY unset" "$unset_line"
no_window "DISPLAY empty" "$unset_line" ""
no_window "no server on the display" "$(names ":$free")" ":$free"
no_window "DISPLAY garbage" "$(names garbage)" garbage

# A driver the player chose that cannot open the window is named instead.
status=0
env -u DISPLAY SDL_VIDEODRIVER=dummy timeout 10 "$game" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
dummy_line="gridcaster: cannot open the window on SDL's video driver 'dummy', which SDL_VIDEODRIVER names"
if [ "$status" -ne 1 ] || [ "$(tail -n 1 "$work/stderr")" != "$dummy_line" ]; then
    echo "FAIL [no_display] SDL_VIDEODRIVER=dummy: exit status $status, last line '$(tail -n 1 "$work/stderr")'" >&2
    failures=$((failures + 1))
fi

# The player's own choice of SDL's video driver stands: on the offscreen
# driver, which needs no X display, the game starts without one and plays on
# until it is ended.
check_line="TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
env -u DISPLAY SDL_VIDEODRIVER=offscreen timeout 60 "$game" >"$work/stdout" 2>"$work/stderr" </dev/null &
offscreen=$!
for ((i = 0; i < 200; i++)); do
    grep -qxF "$check_line" "$work/stdout" && break
    kill -0 "$offscreen" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$offscreen" 2>/dev/null; then
    status=0
    wait "$offscreen" || status=$?
    echo "FAIL [no_display] SDL_VIDEODRIVER=offscreen: the game ended with status $status:" \
        "$(tail -n 1 "$work/stderr")" >&2
    failures=$((failures + 1))
else
    grep -qxF "$check_line" "$work/stdout" || {
        echo "FAIL [no_display] SDL_VIDEODRIVER=offscreen: no asset check line within 20 s" >&2
        failures=$((failures + 1))
    }
    kill -TERM "$offscreen"
    wait "$offscreen" || true
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS [no_display]"
