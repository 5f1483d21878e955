#!/usr/bin/env bash
# The room layout at the top of stdout, under a clock that starts at a fixed
# second: two runs print the same layout, it is the one the generator makes
# in-process from that second, and its drawing and counts agree. The game
# still paces frames under the shifted clock: on the minimap, holding a turn
# key for a moment turns the view direction (the turn is scaled by the frame
# time), and Escape ends the game cleanly.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"

tool=${ROOM_LAYOUT_TOOL:-}
[ -x "$tool" ] || e2e_fail "ROOM_LAYOUT_TOOL ('$tool') is not an executable file"
command -v faketime >/dev/null || e2e_fail "faketime is not installed (scripts/install-deps.sh installs it)"

start="2026-01-01 00:00:00"
seed=$(TZ=UTC date -d "$start" +%s)
check_line="TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
free_line="TODO: IMPLEMENT FREEING ASSETS"
# For a sanitizer build: libfaketime is preloaded, so the sanitizer runtime
# cannot be the first library, and LeakSanitizer's exit-time scan aborts on a
# futex error beside libfaketime. The startup scenario still checks for leaks.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0"

for run in 1 2; do
    e2e_start_game env TZ=UTC ASAN_OPTIONS="$asan_options" faketime -f "@$start"
    e2e_wait_for_line "$check_line"
    head -n 54 "$E2E_STDOUT" >"$E2E_DIR/layout_$run.txt"
    problem=$("$tool" check <"$E2E_DIR/layout_$run.txt" 2>&1) ||
        e2e_fail "run $run: the first 54 stdout lines are not one layout: $problem"

    e2e_hold_keys_until_region_colour 1500 0 100 900 "24 24 24" "$E2E_KEY_RIGHT_ALT"
    sleep 0.3
    e2e_screenshot "before_$run.png"
    changed=$(e2e_hold_keys_until_changed "before_$run.png" "after_$run.png" 0 "$E2E_KEY_A")
    [ "$changed" -gt 0 ] || e2e_fail "run $run: holding A left the minimap unchanged"

    e2e_stop 0
    e2e_expect_eq "$(e2e_stdout_last_line)" "$free_line" "run $run: last stdout line"
done

cmp -s "$E2E_DIR/layout_1.txt" "$E2E_DIR/layout_2.txt" ||
    e2e_fail "two runs from $start printed different layouts: $(diff "$E2E_DIR/layout_1.txt" "$E2E_DIR/layout_2.txt" | head -n 6)"
"$tool" print "$seed" >"$E2E_DIR/expected.txt" || e2e_fail "room_layout_tool print $seed failed"
cmp -s "$E2E_DIR/layout_1.txt" "$E2E_DIR/expected.txt" ||
    e2e_fail "the layout differs from the generator's for seed $seed: $(diff "$E2E_DIR/expected.txt" "$E2E_DIR/layout_1.txt" | head -n 6)"
