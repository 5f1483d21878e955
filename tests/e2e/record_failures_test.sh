#!/usr/bin/env bash
# Recordings that cannot be made or kept. A destination that cannot be
# created (a missing directory, a directory, one without write permission, a
# full device) is refused before anything else: one line on standard error
# naming it and the reason, exit status 2, nothing on standard output, no
# window (the refusals run without a display); an empty value is no
# destination and refuses nothing. Then a recording cut short
# during play by the file size limit, which fails writes as a full disk does:
# one warning, the game plays on and quits normally, and the file holds the
# whole lines written before, which the demo player (DEMO_PLAYER) replays.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/system_lines.sh"
e2e_init "$@"
player=${DEMO_PLAYER:?DEMO_PLAYER names the demo player}

# A tree that someone other than root can walk, for the permission case.
places="$E2E_DIR/places"
mkdir -p "$places/read_only" "$places/a_directory"
chmod 755 "$E2E_DIR" "$places"
chmod 555 "$places/read_only"
# Root may write anywhere: the permission case then runs as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

refused() { # PATH REASON [PREFIX...]
    local path=$1 reason=$2 status
    shift 2
    status=0
    (cd "$places" && env -u DISPLAY GRIDCASTER_RECORD="$path" timeout 10 "$@" "$E2E_GAME") \
        >"$E2E_DIR/refused.stdout" 2>"$E2E_DIR/refused.stderr" || status=$?
    e2e_expect_eq "$status" 2 "exit status recording to $path"
    e2e_expect_eq "$(cat "$E2E_DIR/refused.stderr")" "gridcaster: cannot record to $path: $reason" \
        "standard error recording to $path"
    [ ! -s "$E2E_DIR/refused.stdout" ] || e2e_fail "the game printed on standard output recording to $path"
}

refused missing/game.demo "No such file or directory"
refused a_directory "Is a directory"
refused "$places/read_only/game.demo" "Permission denied" "${as_user[@]}"
refused /dev/full "No space left on device"

# An empty GRIDCASTER_RECORD records nothing, as if unset: the game goes on
# past it to the window, which without a display it cannot open.
status=0
(cd "$places" && env -u DISPLAY GRIDCASTER_RECORD= timeout 10 "$E2E_GAME") \
    >"$E2E_DIR/empty.stdout" 2>"$E2E_DIR/empty.stderr" || status=$?
e2e_expect_eq "$status" 1 "exit status with GRIDCASTER_RECORD empty and no display"
e2e_expect_eq "$(tail -n 1 "$E2E_DIR/empty.stderr")" \
    "gridcaster: cannot open the window: DISPLAY is not set, so there is no X display to open it on" \
    "the last line on standard error with GRIDCASTER_RECORD empty"

# 8 KiB: about 27 bytes a frame fill it in 5 s at 60 frames a second, and
# within the minute waited for even at 5 (a sanitizer build on a loaded
# machine); standard output and error stay well below it.
recording="$E2E_DIR/cut.demo"
e2e_start_game bash -c 'ulimit -f 8 && exec env GRIDCASTER_RECORD="$0" "$1"' "$recording"
e2e_wait_for_line "$E2E_CHECK_LINE"
warning="gridcaster: cannot record to $recording: File too large; the game plays on, the recording keeps its first"
for ((i = 0; i < 120; i++)); do
    grep -qF "$warning" "$E2E_STDERR" && break
    e2e_hold_keys 0.3 "$E2E_KEY_A"
    sleep 0.2
done
grep -qF "$warning" "$E2E_STDERR" || e2e_fail "no warning of the failed write within a minute"
# Still playing: the minimap shows.
e2e_hold_keys_until_region_colour 800 600 100 100 "24 24 24" "$E2E_KEY_RIGHT_ALT"
e2e_stop 0
e2e_expect_system_stdout >/dev/null
e2e_expect_eq "$(grep -c "cannot record" "$E2E_STDERR")" 1 "warnings of the failed write"
kept=$(sed -n "s/^.*keeps its first \([0-9]*\) frames\$/\1/p" "$E2E_STDERR")
[ "$(tail -c 1 "$recording" | od -An -c | tr -d ' ')" = '\n' ] || e2e_fail "the recording ends in a partial line"
replayed=$(cd "$E2E_REPO_ROOT" && "$player" "$recording" 2>&1 >/dev/null) ||
    e2e_fail "the demo player refused the cut recording: $replayed"
e2e_expect_eq "$(awk '!/^#/ && NF {n += $1} END {print n + 0}' "$recording")" "$kept" "frames in the cut recording"
echo "[$E2E_SCENARIO] the recording stopped at $(wc -c <"$recording") bytes, $kept frames"
