#!/usr/bin/env bash
# Playing the real program through its window: the keys arrive and act, and
# the minimap's pixels are where they belong. Right Alt shows and hides the
# minimap; Space does nothing without a gun; S walks the player back into the
# wall cell (5, 5), left Alt + D strafes it through the pickup, which prints
# its line once, and Space then fires. The exact positions and the shots of a
# whole play-through are the demo tests' (demos/play.demo): they replay the
# same keys frame by frame, without a clock. Here the frame time is the real
# one, so the checks are those that hold at any steady pace.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"
e2e_start_game
e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
start_lines=$(e2e_stdout_line_count)

YELLOW="255 255 0"
GREEN="0 255 0"
BACKGROUND="24 24 24"
# Inside the 10 x 10 marker whose corner is (149, 299) at the start position,
# clear of its edges, where the green view line begins.
MARKER_INSIDE="151 301 6 6"

# A press that the game sees in one frame and releases in a later one.
press() { e2e_hold_keys 0.5 "$@"; }

expect_region_has() { # FILE X Y W H "R G B" WHAT
    e2e_region_colours "$1" "$2" "$3" "$4" "$5" | grep -qxF "$6" || e2e_fail "$7: no ($6) in region $2 $3 $4 $5 of $1"
}

expect_region_lacks() { # FILE X Y W H "R G B" WHAT
    e2e_region_colours "$1" "$2" "$3" "$4" "$5" | grep -qxF "$6" && e2e_fail "$7: ($6) in region $2 $3 $4 $5 of $1"
    return 0
}

# Waits for the motion to die down: two screenshots 1 s apart that agree
# (the second a PPM, which ImageMagick writes faster than PNG).
settled_screenshot() { # FILE
    local i
    for ((i = 0; i < E2E_WAIT_SECONDS; i++)); do
        e2e_screenshot "$1"
        sleep 1
        e2e_screenshot settle.ppm
        [ "$(e2e_region_difference "$1" settle.ppm 0 0 1600 900)" -eq 0 ] && return 0
    done
    e2e_fail "the picture kept changing for $E2E_WAIT_SECONDS s"
}

new_lines() { tail -n +"$((start_lines + 1))" "$E2E_STDOUT"; }

# Waits until exactly COUNT lines followed the start-up lines.
wait_for_new_line_count() { # COUNT WHAT
    local i
    for ((i = 0; i < E2E_WAIT_SECONDS * 10; i++)); do
        [ "$(new_lines | wc -l)" -ge "$1" ] && break
        sleep 0.1
    done
    e2e_expect_eq "$(new_lines | wc -l)" "$1" "$2: lines printed during play"
}

# The minimap at the start position, on the plain background.
e2e_hold_keys_until_region_colour $MARKER_INSIDE "$YELLOW" "$E2E_KEY_RIGHT_ALT"
e2e_screenshot minimap.png
e2e_expect_eq "$(e2e_minimap_marker_corner minimap.png)" "149 299" "marker corner at the start position"
expect_region_has minimap.png 105 297 40 6 "$GREEN" "view line from (150, 300) towards (50, 299)"
expect_region_has minimap.png 50 297 6 5 "$GREEN" "left end of the view line"
expect_region_lacks minimap.png 40 295 8 10 "$GREEN" "past the left end of the view line"
expect_region_has minimap.png 97 303 6 27 "$YELLOW" "camera-plane line from (100, 299) to (100, 332)"
expect_region_lacks minimap.png 97 336 6 10 "$YELLOW" "below the end of the camera-plane line"
# Wall cells (5, 0), (1, 5) and (10, 10): one translucent grey over the background.
grey=$(e2e_region_colours minimap.png 260 10 30 30)
read -r r g b extra <<<"$(echo "$grey" | paste -sd ' ' -)"
[ -z "$extra" ] && [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -ge 88 ] && [ "$r" -le 98 ] ||
    e2e_fail "wall cell (5, 0) should be one grey near 93, is: $(echo "$grey" | paste -sd ',' -)"
e2e_expect_region_colour minimap.png 60 260 30 30 "$grey"
e2e_expect_region_colour minimap.png 510 510 30 30 "$grey"
e2e_expect_region_colour minimap.png 160 410 30 30 "$BACKGROUND"
# No 3-D view behind the minimap.
e2e_expect_region_colour minimap.png 800 600 100 100 "$BACKGROUND"

press "$E2E_KEY_RIGHT_ALT"
for ((i = 0; i < E2E_WAIT_SECONDS * 4; i++)); do
    e2e_screenshot view.png
    [ "$(e2e_region_colours view.png 1500 0 100 900)" != "$BACKGROUND" ] && break
    sleep 0.25
done
[ "$(e2e_region_colours view.png 1500 0 100 900)" != "$BACKGROUND" ] || e2e_fail "a second right Alt left the minimap on"
expect_region_lacks view.png 145 295 20 20 "$YELLOW" "marker after the minimap was hidden"
e2e_hold_keys_until_region_colour $MARKER_INSIDE "$YELLOW" "$E2E_KEY_RIGHT_ALT"

press "$E2E_KEY_SPACE"
sleep 1
e2e_expect_eq "$(new_lines | wc -l)" 0 "Space without a gun"

# S walks backwards, along +x, until the wall cell (5, 5) stops the hitbox
# short of x = 5; a step is at most 0.14 cells at 60 frames per second.
e2e_hold_keys 1 "$E2E_KEY_S"
settled_screenshot walked.png
read -r mx my <<<"$(e2e_minimap_marker_corner walked.png)"
# Corner 222 to 244 is x from 4.45 to 4.9: the hitbox overlaps the pickup's column.
[ "$mx" -ge 222 ] && [ "$mx" -le 244 ] && [ "$my" -eq 299 ] ||
    e2e_fail "after walking into the wall the marker corner is ($mx, $my), expected x 222-244 and y 299"
e2e_expect_eq "$(new_lines | wc -l)" 0 "walking along the pickup's side"

# Left Alt + D strafes towards +y, through the pickup and on down the open
# column x = 4.
e2e_hold_keys 0.4 "$E2E_KEY_LEFT_ALT" "$E2E_KEY_D"
e2e_wait_for_line "TODO: implement picking up items."
settled_screenshot collected.png
read -r sx sy <<<"$(e2e_minimap_marker_corner collected.png)"
[ "$sy" -gt 299 ] || e2e_fail "after strafing right the marker corner is ($sx, $sy), expected below y 299"
e2e_expect_eq "$(new_lines)" "TODO: implement picking up items." "the pickup's line, once"

# Still facing -x: the ray runs along the player's row, which holds no wall
# and no occupied cell to the left of the player.
press "$E2E_KEY_SPACE"
wait_for_new_line_count 2 "Space facing -x"
e2e_expect_eq "$(new_lines | tail -n 1)" "Raycast MISSES" "Space facing -x"

e2e_stop 0
e2e_expect_eq "$(new_lines | paste -sd '|' -)" \
    "TODO: implement picking up items.|Raycast MISSES|TODO: IMPLEMENT FREEING ASSETS" "lines printed during play"
