#!/usr/bin/env bash
# A game recorded as it is played, then replayed: with GRIDCASTER_RECORD the
# real program, driven through its window, shows and hides the minimap, walks
# backwards into the wall cell (5, 5), is stalled for 3 s mid-walk (one long
# frame), strafes through the pickup, fires and quits, recording over a
# longer file. The demo player
# (DEMO_PLAYER) then replays the recording: it must print exactly the lines
# the game printed during play, and every screenshot taken during play (with
# the game stopped, so that the recording's length says which frame is on the
# screen) must be one of its views stretched 2 x, in the order taken; a
# screenshot of the minimap must show the player's marker where the replay's
# draw list puts it.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/system_lines.sh"
e2e_init "$@"
player=${DEMO_PLAYER:?DEMO_PLAYER names the demo player}
recording="$E2E_DIR/game.demo"
replay="$E2E_DIR/replay"
# A longer file where the recording goes, which the game empties: none of it
# may stay behind the recording's last line.
yes "a file that was here before the game, longer than the recording" | head -n 20000 >"$recording"
e2e_start_game env GRIDCASTER_RECORD="$recording"
e2e_wait_for_line "$E2E_CHECK_LINE"

# The frames in the recording: the sum of its step lines' counts.
recorded_frames() {
    awk '!/^#/ && NF {n += $1} END {print n + 0}' "$recording"
}

# NAME: a screenshot of the stopped game, and the frames recorded by then. A
# frame's view is on the screen from its drawing until the next frame's, and
# its input is recorded in between: so the screen shows frame N (stopped
# before the input of frame N was read) or frame N - 1 (after it was
# recorded), where N is the count of recorded frames.
shots=()
stopped_screenshot() {
    kill -STOP "$E2E_GAME_PID"
    sleep 0.3
    shots+=("$1 $(recorded_frames)")
    e2e_screenshot "$1.png"
    kill -CONT "$E2E_GAME_PID"
    sleep 0.2
}

press() { e2e_hold_keys 0.3 "$@"; }

sleep 0.5
stopped_screenshot start
press "$E2E_KEY_RIGHT_ALT"
sleep 0.3
stopped_screenshot minimap
press "$E2E_KEY_RIGHT_ALT"
sleep 0.3
stopped_screenshot view
e2e_hold_key_through_stall "$E2E_KEY_S"
stopped_screenshot walked
e2e_hold_keys 0.4 "$E2E_KEY_LEFT_ALT" "$E2E_KEY_D"
e2e_wait_for_line "TODO: implement picking up items."
sleep 0.5
stopped_screenshot collected
press "$E2E_KEY_SPACE"
sleep 0.5
stopped_screenshot fired
e2e_stop 0
e2e_expect_system_stdout >/dev/null

# The replay: the lines of play, and the candidate frames of every shot.
frames=()
for shot in "${shots[@]}"; do
    n=${shot#* }
    [ "$n" -ge 1 ] || e2e_fail "no frame was recorded before the screenshot ${shot% *}"
    frames+=("$((n - 1))" "$n")
done
mkdir -p "$replay"
(cd "$E2E_REPO_ROOT" && "$player" "$recording" --png "$replay" --draw-lists "$replay" \
    --frames "$(IFS=,; echo "${frames[*]}")") >"$E2E_DIR/replay.stdout" 2>"$E2E_DIR/replay.stderr" ||
    e2e_fail "the demo player refused the recording: $(tail -n 3 "$E2E_DIR/replay.stderr")"
sed -n '59,$p' "$E2E_STDOUT" | sed '$d' >"$E2E_DIR/play.stdout"
diff -u "$E2E_DIR/play.stdout" "$E2E_DIR/replay.stdout" >&2 ||
    e2e_fail "the replay printed other lines than the game did during play"
e2e_expect_eq "$(paste -sd '|' "$E2E_DIR/replay.stdout")" "TODO: implement picking up items.|Raycast MISSES" \
    "lines of play"

# The frame that a screenshot shows: the candidate whose view, stretched 2 x,
# equals it in every pixel, or whose minimap marker is where the screenshot
# has it. The two pictures compared are PPM, which ImageMagick writes and
# reads several times faster than PNG, with the same pixels.
view_matches() { # SHOT FRAME
    local view
    view=$(printf '%s/frame_%06d.png' "$replay" "$2")
    convert "$view" -alpha off -sample 200% "$E2E_DIR/stretched.ppm" || e2e_fail "no view of frame $2"
    convert "$(e2e_image_path "$1.png")" -alpha off "$E2E_DIR/shot.ppm"
    [ "$(e2e_region_difference shot.ppm stretched.ppm 0 0 1600 900)" -eq 0 ]
}
marker_matches() { # SHOT FRAME
    local list
    list=$(printf '%s/frame_%06d.txt' "$replay" "$2")
    grep -qxF "minimap rectangle $(e2e_minimap_marker_corner "$1.png") 10 10 255 255 0 255" "$list"
}

previous=-1
summary=()
for shot in "${shots[@]}"; do
    name=${shot% *}
    n=${shot#* }
    match=""
    for frame in "$n" "$((n - 1))"; do
        if [ "$name" = minimap ]; then
            marker_matches "$name" "$frame" && match=$frame && break
        else
            view_matches "$name" "$frame" && match=$frame && break
        fi
    done
    [ -n "$match" ] || e2e_fail "the screenshot $name (recording at $n frames) is neither frame $((n - 1)) nor frame $n of the replay"
    [ "$match" -ge "$previous" ] || e2e_fail "the screenshot $name shows frame $match, before the previous one's $previous"
    previous=$match
    summary+=("$name=$match/$n")
done
echo "[$E2E_SCENARIO] $(recorded_frames) frames in $(grep -cv '^#' "$recording") lines, $(wc -c <"$recording") bytes;" \
    "screenshots equal to the replay's frames (frame/frames recorded by then): ${summary[*]}"
