#!/usr/bin/env bash
# Refreshes docs/screenshot.png from the real program: the view a moment after
# start-up and a short turn, scaled back from the window to the 800 x 450
# picture the game computes (the window shows each pixel as a 2 x 2 block).
#   bash tests/e2e/take_screenshot.sh build/default/gridcaster
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"
e2e_start_game
e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
sleep 0.5
e2e_hold_keys 0.25 "$E2E_KEY_A"
# Turning is damped every frame, so the view settles well within a second.
sleep 1
e2e_screenshot window.png
e2e_expect_blocks window.png 2
mkdir -p "$E2E_REPO_ROOT/docs"
convert "$E2E_DIR/window.png" -sample 50% -strip "$E2E_REPO_ROOT/docs/screenshot.png" ||
    e2e_fail "could not write docs/screenshot.png"
e2e_stop 0
echo "wrote $E2E_REPO_ROOT/docs/screenshot.png ($(e2e_image_size "$E2E_REPO_ROOT/docs/screenshot.png"))"
