#!/usr/bin/env bash
# The 3-D view of the real program at the start: the 800 x 450 picture
# stretched to the 1600 x 900 window (every pixel a 2 x 2 block), the value-3
# wall filling the left half in flat magenta, and the white horizon band
# (view rows 223-227, window rows 446-455) where no wall stands in front.
# The window shows, pixel for pixel, frame 0 of the headless demo player
# (DEMO_PLAYER, which ctest sets) stretched 2 x: both run the same frame.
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

# Nothing moves before a key is pressed, so every frame so far drew frame 0.
[ -n "${DEMO_PLAYER:-}" ] || e2e_fail "DEMO_PLAYER is not set (ctest sets it to gridcaster_demo)"
printf '1 0.016666668 - -\n' >"$E2E_DIR/start.demo"
(cd "$E2E_REPO_ROOT" && "$DEMO_PLAYER" "$E2E_DIR/start.demo" --png "$E2E_DIR/demo" --frames 0) ||
    e2e_fail "the demo player could not write frame 0"
convert "$E2E_DIR/demo/frame_000000.png" -sample 200% -alpha off "$E2E_DIR/demo_stretched.png"
e2e_expect_eq "$(e2e_image_size demo_stretched.png)" "1600 900" "demo frame 0 stretched"
e2e_expect_eq "$(e2e_region_difference view.png demo_stretched.png 0 0 1600 900)" 0 \
    "window pixels that differ from the demo player's frame 0 stretched 2 x"

e2e_stop 0
