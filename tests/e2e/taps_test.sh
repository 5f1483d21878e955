#!/usr/bin/env bash
# Taps are never lost: with the pistol in hand, Space and then right Alt are
# tapped twenty times each as fast as xdotool can, each tap a press and
# release far shorter than a frame, several within one frame. Every tap must
# be a shot (a "Raycast" line) and a frame with the key pressed in the game's
# recording (GRIDCASTER_RECORD), and twenty toggles leave the view showing,
# as it was before them.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"
TAPS=20
BACKGROUND="24 24 24"
recording="$E2E_DIR/taps.demo"
e2e_start_game env GRIDCASTER_RECORD="$recording"
e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"

# The pistol, as play_test.sh picks it up: back into the wall cell (5, 5),
# then a strafe through the pickup.
e2e_hold_keys 1 "$E2E_KEY_S"
e2e_hold_keys 0.4 "$E2E_KEY_LEFT_ALT" "$E2E_KEY_D"
e2e_wait_for_line "TODO: implement picking up items."

shots() { grep -cE '^Raycast (hits|MISSES)$' "$E2E_STDOUT"; }

e2e_tap_key "$TAPS" "$E2E_KEY_SPACE"
for ((i = 0; i < E2E_WAIT_SECONDS * 10; i++)); do
    [ "$(shots)" -ge "$TAPS" ] && break
    sleep 0.1
done
e2e_tap_key "$TAPS" "$E2E_KEY_RIGHT_ALT"
sleep 1
e2e_screenshot after.png
e2e_stop 0

# The frames in which the recording has KEY pressed: a pressed key starts a
# step, and is pressed on the step's first frame alone.
frames_pressed() { # KEY
    awk -v key="$1" '!/^#/ && NF == 4 && index("," $4 ",", "," key ",") {n++} END {print n + 0}' "$recording"
}

summary="$(shots) shots, $(frames_pressed SPACE) frames with Space pressed, $(frames_pressed RALT) with right Alt"
echo "[$E2E_SCENARIO] $TAPS taps of each key: $summary"
e2e_expect_eq "$(shots)" "$TAPS" "shots after $TAPS taps of Space"
e2e_expect_eq "$(frames_pressed SPACE)" "$TAPS" "frames with Space pressed"
e2e_expect_eq "$(frames_pressed RALT)" "$TAPS" "frames with right Alt pressed, each a toggle of the minimap"
[ "$(e2e_region_colours after.png 1500 0 100 900)" != "$BACKGROUND" ] ||
    e2e_fail "after $TAPS toggles the minimap is on"
