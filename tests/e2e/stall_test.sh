#!/usr/bin/env bash
# A stalled process: walking backwards (S) from the start towards the wall
# cell (5, 5) of the diagonal, the game is stopped for 3 s mid-walk and then
# continued. Its next frame lasts those 3 s; the simulation plays it as a
# quarter of a second in steps of at most half a cell, so the minimap then
# shows the player stopped on the near side of the wall, not past it.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"
e2e_start_game
e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"

e2e_hold_key_through_stall "$E2E_KEY_S"

e2e_hold_keys_until_region_colour 800 600 100 100 "24 24 24" "$E2E_KEY_RIGHT_ALT"
sleep 0.3
e2e_screenshot minimap.png
read -r mx my <<<"$(e2e_minimap_marker_corner minimap.png)"
# The hitbox stops at x 4.9 before the cell (5, 5): the marker's corner,
# at 50 pixels a cell, at most 244; the row is unchanged.
[ "$mx" -ge 150 ] && [ "$mx" -le 244 ] && [ "$my" -eq 299 ] ||
    e2e_fail "after the stall the marker corner is ($mx, $my), expected x 150-244 and y 299"
e2e_stop 0
