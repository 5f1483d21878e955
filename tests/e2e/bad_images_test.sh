#!/usr/bin/env bash
# The real program started with a damaged or unusual assets/missing.png, one
# image at a time, in a temporary copy of the working directory (the
# repository's assets stay untouched). Whatever the file, the window opens and
# keeps rendering, standard output carries exactly the normal lines, Escape
# ends the program with status 0, and standard error warns about the file
# exactly when it could not be used.
#
#   bash tests/e2e/bad_images_test.sh GAME [K N]
#
# With K and N, only the cases K, K + N, K + 2N, ... (from 0) run: ctest runs
# the N pieces side by side, as the runs of the game are independent.
E2E_MAX_SECONDS=${E2E_MAX_SECONDS:-280}
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/system_lines.sh"
e2e_init "$@"

workdir=$(e2e_make_workdir)
image="$workdir/assets/missing.png"
original="$E2E_DIR/original.png"
cp "$image" "$original"
warning="warning: assets/missing.png"
gradient="gradient:#ff8000-#0040c0"

# NAME: replaces the image by that kind of file (or by none).
make_image() {
    rm -f "$image"
    case $1 in
    missing) ;;
    empty) : >"$image" ;;
    truncated) head -c 100 "$original" >"$image" ;;
    not-a-png) echo "this is not an image" >"$image" ;;
    rgb) convert -size 64x64 "$gradient" PNG24:"$image" ;;
    grey) convert -size 64x64 gradient: -depth 8 -define png:color-type=0 PNG:"$image" ;;
    grey-alpha) convert -size 64x64 gradient: -depth 8 -alpha set -channel A -evaluate set 50% \
        -define png:color-type=4 PNG:"$image" ;;
    16-bit) convert -size 64x64 "$gradient" -alpha set PNG64:"$image" ;;
    palette) convert -size 64x64 "$gradient" -colors 16 PNG8:"$image" ;;
    1x1) convert -size 1x1 "xc:rgba(200,40,40,1)" PNG32:"$image" ;;
    3x5) convert -size 3x5 "$gradient" -alpha set PNG32:"$image" ;;
    4096x4096) convert -size 4096x4096 "$gradient" -alpha set PNG32:"$image" ;;
    *) e2e_fail "unknown image case $1" ;;
    esac
}

# Each case with whether the game can use that image.
cases=(
    "missing no" "empty no" "truncated no" "not-a-png no"
    "rgb yes" "grey yes" "grey-alpha yes" "16-bit yes" "palette yes"
    "1x1 yes" "3x5 yes" "4096x4096 yes"
)
piece=${2:-0}
pieces=${3:-1}
[[ $piece =~ ^[0-9]+$ && $pieces =~ ^[1-9][0-9]*$ ]] && ((piece < pieces)) ||
    e2e_fail "usage: $0 GAME [K N], K from 0 to N - 1"
for ((index = piece; index < ${#cases[@]}; index += pieces)); do
    read -r case usable <<<"${cases[$index]}"
    make_image "$case"
    e2e_start_game -C "$workdir"
    e2e_wait_for_line "$E2E_CHECK_LINE"
    # From the start the wall cell (1, 5) fills the left of the view, flat
    # magenta whatever the image: the view is being drawn.
    e2e_wait_region_colour 100 300 400 300 "255 0 255"
    # The screenshots are PPM, which ImageMagick writes and reads several
    # times faster than PNG, with the same pixels.
    e2e_screenshot "$case-start.ppm"
    # Some frames of turning, so every renderer samples the image anew; the
    # view keeps being drawn and follows the player. Turning on the spot, the
    # player stays clear of the pickup however long the game takes to show it.
    e2e_hold_keys_until_changed "$case-start.ppm" "$case-turned.ppm" 10000 "$E2E_KEY_D" >/dev/null
    changed=$(e2e_region_difference "$case-start.ppm" "$case-turned.ppm" 0 0 1000 900)
    ((changed > 10000)) || e2e_fail "[$case] the view did not follow the player: $changed pixels changed"
    e2e_stop 0
    play_lines=$(e2e_expect_system_stdout "$case")
    e2e_expect_eq "$play_lines" 0 "[$case] lines printed during play"
    if [ "$usable" = yes ]; then
        ! grep -qF "$warning" "$E2E_STDERR" ||
            e2e_fail "[$case] the image is usable, yet stderr warns: $(grep -F "$warning" "$E2E_STDERR")"
    else
        grep -qF "$warning" "$E2E_STDERR" || e2e_fail "[$case] no warning about the unusable image on stderr"
    fi
    echo "bad image [$case]: survived$([ "$usable" = no ] && echo ", warned")"
done
