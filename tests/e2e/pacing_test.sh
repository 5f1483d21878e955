#!/usr/bin/env bash
# The real program paces itself at 60 frames a second. What shows it from
# outside, without trusting any clock of the test: the walking velocity is
# damped by a fixed factor once a frame, not once a second, so holding W and D
# together walks a circle whose radius depends on the frame rate alone:
# about 61 window pixels (1.23 cells) at 60 fps, 82 at 30 fps, 37 at 120. The
# scenario holds both keys, follows the player's marker on the minimap with
# screenshots, fits a circle to the marker's positions and turns its radius
# back into frames a second with the same per-frame rules (walk_radius below).
#
# Measured, the scenario reads a game paced at 50, 55 or 70 frames a second
# as that very rate, and the game at its 60 as 58 to 60, also with both
# builds' games held to two cores beside two busy loops on each. So the rate
# must lie within PACING_MIN_FPS (default 55), which a game at 50 misses, and
# PACING_MAX_FPS (default 65), which one at 70 exceeds.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"

min_fps=${PACING_MIN_FPS:-55}
max_fps=${PACING_MAX_FPS:-65}
sample_seconds=10
# Taking a screenshot holds up the X server and can cost the game a frame:
# ImageMagick's import costs it one in three or so, a raw xwd dump far fewer,
# so the scenario dumps the window with xwd and reads the dump in between.
shot_pause=0.1
# Positions per circle fit: a dump about every quarter second lands some
# 1.3 rad further round a circle walked in 1.2 s, so seven go all round it.
window=7
# The region of the minimap (window pixels) that holds the circle at any frame
# rate from 20 to 240 fps: the player starts at (3, 6) heading along -x, and
# turning right bends the path towards +y.
crop_x=0
crop_y=150
crop_size=500

# The player's steady path at FPS frames a second with W and D held, by the
# per-frame rules of the controls: walking acceleration 50 cells/s² along the
# view, velocity integrated with the frame time and then damped by 0.9 (as a
# float); turning acceleration π/2 rad/s² integrated with the frame time, the
# turn applied once a frame and damped by 0.7. Answers the radius in cells,
# from the extent of the path after it has settled.
walk_radius_awk='
function walk_radius(fps,   dt, px, py, vx, vy, dir, turn, k, x0, x1, y0, y1) {
    dt = 1 / fps; px = 3; py = 6; vx = 0; vy = 0; dir = 3.1415927; turn = 0
    x0 = y0 = 1e9; x1 = y1 = -1e9
    for (k = 0; k < 12 * fps; k++) {
        vx += cos(dir) * 50 * dt; vy += sin(dir) * 50 * dt
        px += vx * dt; py += vy * dt
        vx *= 0.8999999761581421; vy *= 0.8999999761581421
        turn += 1.5707964 * dt; dir -= turn; turn *= 0.7
        if (k >= 4 * fps) {
            if (px < x0) x0 = px; if (px > x1) x1 = px
            if (py < y0) y0 = py; if (py > y1) y1 = py
        }
    }
    return (x1 - x0 + y1 - y0) / 4
}'

# XWD_FILE: answers "X Y", the window position of the middle of the player's
# 10 x 10 marker, or nothing when it is not in the region. The view lines are
# one pixel wide, so eroding the yellow and green pixels leaves the marker.
marker_position() {
    local box
    box=$(convert "xwd:$1" -crop "${crop_size}x${crop_size}+${crop_x}+${crop_y}" +repage \
        -fill white -opaque 'rgb(255,255,0)' -opaque 'rgb(0,255,0)' -fill black +opaque white \
        -morphology Erode Square:1 -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
    # 8 x 8 inside the marker, up to 10 x 10 where a line runs along its edge.
    ((BASH_REMATCH[1] >= 8 && BASH_REMATCH[1] <= 10 && BASH_REMATCH[2] >= 8 && BASH_REMATCH[2] <= 10)) || return 0
    awk -v x=$((crop_x + BASH_REMATCH[3])) -v y=$((crop_y + BASH_REMATCH[4])) -v w="${BASH_REMATCH[1]}" \
        -v h="${BASH_REMATCH[2]}" 'BEGIN {printf "%.1f %.1f\n", x + w / 2, y + h / 2}'
}

e2e_start_game
e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
# Nothing but the background right of the map once the minimap shows; the
# key is held until then, since a loaded machine's first frames may take
# longer than any fixed hold.
e2e_hold_keys_until_region_colour 1500 0 100 900 "24 24 24" "$E2E_KEY_RIGHT_ALT"

xdotool keydown "$E2E_KEY_W" "$E2E_KEY_D" || e2e_fail "xdotool could not press W and D"
# The speed and the turn settle within half a second.
sleep 1
positions="$E2E_DIR/positions.txt"
: >"$positions"
shots=0
end=$((SECONDS + sample_seconds))
while ((SECONDS < end)); do
    e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game ended while walking"
    xwd -id "$E2E_WINDOW" -silent -out "$E2E_DIR/shot.xwd" || e2e_fail "could not dump window $E2E_WINDOW"
    shots=$((shots + 1))
    marker_position "$E2E_DIR/shot.xwd" >>"$positions"
    sleep "$shot_pause"
done
xdotool keyup "$E2E_KEY_D" "$E2E_KEY_W" || e2e_fail "xdotool could not release W and D"
convert "xwd:$E2E_DIR/shot.xwd" "$E2E_DIR/last_shot.png"
rm "$E2E_DIR/shot.xwd"
found=$(wc -l <"$positions")
((found >= 2 * window)) || e2e_fail "the marker was in only $found of $shots screenshots of the minimap"

# Each run of `window` consecutive positions gets a least-squares circle
# (x² + y² + D x + E y + F = 0) and its RMS distance from them; the centre
# wanders a little over the whole run, since every late frame bends the path.
# The median radius is turned into the frame rate at which the rules above
# walk a circle of that size (the radius falls as the rate rises).
read -r radius residual fps < <(awk -v cell=50 -v window="$window" "$walk_radius_awk"'
    function det3(a, b, c, d, e, f, g, h, i) { return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g) }
    function median(v, n,   i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { n++; x[n] = $1; y[n] = $2 }
    END {
        for (s = 1; s + window - 1 <= n; s++) {
            sx = sy = sxx = syy = sxy = sxz = syz = sz = sq = 0
            for (i = s; i < s + window; i++) {
                z = x[i] * x[i] + y[i] * y[i]
                sx += x[i]; sy += y[i]; sxx += x[i] * x[i]; syy += y[i] * y[i]; sxy += x[i] * y[i]
                sxz += x[i] * z; syz += y[i] * z; sz += z
            }
            # [sxx sxy sx; sxy syy sy; sx sy window] (D E F) = -(sxz syz sz), by Cramer.
            a = det3(sxx, sxy, sx, sxy, syy, sy, sx, sy, window)
            # Positions on one line or one spot: no circle at all.
            if (a == 0) { fits++; radii[fits] = 0; residuals[fits] = 1e9; continue }
            d = det3(-sxz, sxy, sx, -syz, syy, sy, -sz, sy, window) / a
            e = det3(sxx, -sxz, sx, sxy, -syz, sy, sx, -sz, window) / a
            f = det3(sxx, sxy, -sxz, sxy, syy, -syz, sx, sy, -sz) / a
            cx = -d / 2; cy = -e / 2; r = sqrt(cx * cx + cy * cy - f)
            for (i = s; i < s + window; i++) {
                off = sqrt((x[i] - cx) ^ 2 + (y[i] - cy) ^ 2) - r
                sq += off * off
            }
            fits++; radii[fits] = r; residuals[fits] = sqrt(sq / window)
        }
        r = median(radii, fits)
        lo = 10; hi = 480
        while (hi - lo > 0.1) {
            mid = (lo + hi) / 2
            if (walk_radius(mid) * cell > r) lo = mid; else hi = mid
        }
        printf "%.1f %.1f %.0f\n", r, median(residuals, fits), (lo + hi) / 2
    }' "$positions")
summary="circles of median radius $radius px (median RMS off them $residual px) through $found of $shots screenshots"
# A marker stuck on a wall or keys that were not held give no circle.
awk -v r="$residual" 'BEGIN {exit !(r <= 5)}' || e2e_fail "the marker did not walk a circle: $summary"
((fps >= min_fps && fps <= max_fps)) ||
    e2e_fail "the game runs at about $fps frames a second, not 60 (allowed $min_fps to $max_fps): $summary"
e2e_stop 0
echo "pacing: about $fps frames a second: $summary"
