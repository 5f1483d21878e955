#!/usr/bin/env bash
# Abuse of the keyboard: every key the game reads (W, S, A, D, left Alt,
# Space, right Alt) held down together, then all of them pressed and released
# on alternate frames, for a few seconds each. The game must keep running,
# print only its own lines, and still end with status 0 on Escape.
ABUSE_SECONDS=${ABUSE_SECONDS:-4}
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/system_lines.sh"
e2e_init "$@"

keys=("$E2E_KEY_W" "$E2E_KEY_S" "$E2E_KEY_A" "$E2E_KEY_D" "$E2E_KEY_LEFT_ALT" "$E2E_KEY_SPACE" "$E2E_KEY_RIGHT_ALT")

e2e_start_game
e2e_wait_for_line "$E2E_CHECK_LINE"

e2e_hold_keys "$ABUSE_SECONDS" "${keys[@]}"
e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game ended while every key was held"

# One xdotool call for the whole burst: down for one frame, up for the next.
frame=$(awk 'BEGIN {printf "%.4f", 1 / 60}')
burst=()
for ((i = 0; i < ABUSE_SECONDS * 30; i++)); do
    burst+=(keydown --delay 0 "${keys[@]}" sleep "$frame" keyup --delay 0 "${keys[@]}" sleep "$frame")
done
xdotool "${burst[@]}" || e2e_fail "xdotool could not play the key burst"
e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game ended during the key burst"

# Still drawing and still reading keys: whichever way the presses left the
# minimap switch, one more press of right Alt brings the stretched view back
# if needed, and the view is then drawn 2x, pixel for pixel.
e2e_screenshot after.png
if [ "$(e2e_region_colours after.png 1500 0 100 900)" = "24 24 24" ]; then
    e2e_hold_keys 0.2 "$E2E_KEY_RIGHT_ALT"
    sleep 0.3
    e2e_screenshot after.png
fi
e2e_expect_blocks after.png 2
e2e_stop 0
play_lines=$(e2e_expect_system_stdout abuse)
echo "abuse: all ${#keys[@]} keys held ${ABUSE_SECONDS} s, then pressed on alternate frames for ${ABUSE_SECONDS} s;" \
    "$play_lines lines printed during play"
