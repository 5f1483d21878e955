#!/usr/bin/env bash
# An installed game (GAME_BINARY, in a tree copied or extracted anywhere)
# started from / under Xvfb: it reads its image from the tree's
# share/gridcaster, gives no warning, and its window shows the
# textured start view, pixel for pixel the tree's demo player's frame 0
# (DEMO_PLAYER, run from the repository root) stretched 2 x. Run by
# package_test.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/system_lines.sh"
e2e_init "$@"
[ -n "${DEMO_PLAYER:-}" ] || e2e_fail "DEMO_PLAYER is not set"

e2e_start_game -C /
e2e_wait_for_line "$E2E_CHECK_LINE"
sleep 0.5
e2e_screenshot view.png
printf '1 0.016666668 - -\n' >"$E2E_DIR/start.demo"
(cd "$E2E_REPO_ROOT" && "$DEMO_PLAYER" "$E2E_DIR/start.demo" --png "$E2E_DIR/demo" --frames 0) ||
    e2e_fail "the demo player could not write frame 0"
convert "$E2E_DIR/demo/frame_000000.png" -sample 200% -alpha off "$E2E_DIR/demo_stretched.png"
e2e_expect_eq "$(e2e_region_difference view.png demo_stretched.png 0 0 1600 900)" 0 \
    "window pixels that differ from the demo player's frame 0 stretched 2 x"
e2e_stop 0
e2e_expect_system_stdout "installed" >/dev/null
image="$(dirname "$(dirname "$E2E_GAME")")/share/gridcaster/assets/missing.png"
grep -qxF "FILEIO: [$image] File loaded successfully" "$E2E_STDERR" || e2e_fail "the game did not read $image"
! grep -E "^gridcaster: |^WARNING" "$E2E_STDERR" ||
    e2e_fail "the installed game warned: $(grep -E "^gridcaster: |^WARNING" "$E2E_STDERR")"
