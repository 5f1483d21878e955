#!/usr/bin/env bash
# Start-up and shutdown of the real program: the window, everything printed
# before the first frame, the stretched view, the minimap key and Escape.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"
e2e_start_game

e2e_expect_eq "$(e2e_window_name)" "hello from tovik" "window caption"
e2e_expect_eq "$(e2e_window_size)" "1600 900" "window size"

loader_line="TODO: don't do this, make it similar to the '@get' interface, and make the sizes not be constants because that's a bit schewpid in the year of our lord twenty twenty four"
check_line="TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
free_line="TODO: IMPLEMENT FREEING ASSETS"
e2e_wait_for_line "$check_line"

mapfile -t out <"$E2E_STDOUT"
[ "${#out[@]}" -ge 58 ] || e2e_fail "expected the 54 layout lines and 4 asset lines, got ${#out[@]} lines"
for ((i = 0; i < 50; i++)); do
    [[ ${out[i]} =~ ^[\ ~]{50}$ ]] ||
        e2e_fail "layout line $((i + 1)) is not 50 characters of ' ' and '~': '${out[i]}'"
done
for ((i = 50; i < 54; i++)); do
    [[ ${out[i]} =~ ^[0-4]{4}$ ]] || e2e_fail "door-count line $((i + 1)) is not 4 digits 0-4: '${out[i]}'"
done
# Drawing and counts must describe the same grid: a room's outline always
# covers the top-left corner of its 12 x 12 square, and a cell without a room
# leaves that corner blank.
for ((y = 0; y < 4; y++)); do
    for ((x = 0; x < 4; x++)); do
        corner=${out[12 * y]:12 * x:1}
        count=${out[50 + y]:x:1}
        if [ "$count" = 0 ]; then want=" "; else want="~"; fi
        e2e_expect_eq "$corner" "$want" "corner of room ($x, $y), whose door count is $count"
    done
done
for ((i = 54; i < 57; i++)); do
    e2e_expect_eq "${out[i]}" "$loader_line" "stdout line $((i + 1))"
done
e2e_expect_eq "${out[57]}" "$check_line" "stdout line 58"

# A few frames later the window shows the 800 x 450 view, every pixel of it
# as a 2 x 2 block.
sleep 0.5
e2e_screenshot view.png
e2e_expect_blocks view.png 2
colours=$(e2e_region_colours view.png 1500 0 100 900)
[ "$colours" != "24 24 24" ] || e2e_fail "the view leaves window columns 1500-1599 plain background"

# The minimap leaves the right end of the window to the background.
e2e_hold_keys_until_region_colour 1500 0 100 900 "24 24 24" "$E2E_KEY_RIGHT_ALT"

e2e_stop 0
e2e_expect_eq "$(e2e_stdout_last_line)" "$free_line" "last stdout line"
e2e_expect_eq "$(e2e_stdout_line_count)" 59 "number of stdout lines (nothing printed during play)"
