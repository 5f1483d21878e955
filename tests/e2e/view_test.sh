#!/usr/bin/env bash
# The 3-D view of the real program at the start: the 800 x 450 picture
# stretched to the 1600 x 900 window (every pixel a 2 x 2 block), the value-3
# wall filling the left half in flat magenta, and the white horizon band
# (view rows 223-227, window rows 446-455) where no wall stands in front.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"
e2e_start_game
e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
sleep 0.5

e2e_screenshot view.png
e2e_expect_eq "$(e2e_image_size view.png)" "1600 900" "screenshot size"
e2e_expect_blocks view.png 2

# View columns 0-400 look at the wall (1, 5) and the diagonal, close enough to
# fill rows 0-448; row 449 is never drawn by the walls.
e2e_expect_region_colour view.png 0 0 802 898 "255 0 255"
[ "$(e2e_pixel view.png 10 898)" != "255 0 255" ] || e2e_fail "view row 449 shows the wall colour"

# View columns 401-799 see no wall: the band is there, all white.
e2e_expect_region_colour view.png 802 446 798 10 "255 255 255"

e2e_stop 0
