#!/usr/bin/env bash
# A long run of the real program: keys held in changing patterns that walk the
# player out through the open side of the map and on and on, spin it, fire,
# strafe and toggle the minimap, for SOAK_SECONDS (default 60). The game must
# not crash, every line it prints must be one of its own, and its resident
# memory after the warm-up must stay flat: VmRSS, sampled after every key
# pattern, may not rise more than SOAK_RSS_TOLERANCE_KB (default 4 MiB)
# above the level it had when the warm-up (a sixth of the run, at least 5 s)
# ended.
SOAK_SECONDS=${SOAK_SECONDS:-60}
E2E_MAX_SECONDS=${E2E_MAX_SECONDS:-$((SOAK_SECONDS + 60))}
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/system_lines.sh"
e2e_init "$@"

tolerance_kb=${SOAK_RSS_TOLERANCE_KB:-$((4 * 1024))}
if [ "${E2E_SANITIZED:-0}" = 1 ]; then
    # AddressSanitizer keeps freed memory in quarantine (256 MiB by default)
    # before reusing it; a small one lets the resident memory settle. ctest
    # sets E2E_SANITIZED for the sanitizer build; a direct run of that build
    # needs it too.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=4"
fi
warm_up=$((SOAK_SECONDS / 6 > 5 ? SOAK_SECONDS / 6 : 5))
start=""
baseline=""
peak=0
samples=0

# Holds the keys, then samples the resident memory.
step() {
    e2e_hold_keys "$@"
    local rss
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$E2E_GAME_PID/status" 2>/dev/null)
    [ -n "$rss" ] || e2e_fail "the game is gone: no VmRSS in /proc/$E2E_GAME_PID/status"
    if [ -z "$baseline" ]; then
        ((SECONDS - start >= warm_up)) && baseline=$rss
        return 0
    fi
    samples=$((samples + 1))
    ((rss > peak)) && peak=$rss
    ((rss - baseline <= tolerance_kb)) ||
        e2e_fail "resident memory grew from $baseline kB to $rss kB after $((SECONDS - start)) s" \
            "(tolerance $tolerance_kb kB)"
}

# Every kind of input once. The turns cancel out and walking forwards
# dominates, so each round carries the player some 15 cells further on.
round() {
    step 2.0 "$E2E_KEY_W"                                  # walk
    step 0.15 "$E2E_KEY_SPACE"                             # fire (only the pistol prints)
    step 0.15 "$E2E_KEY_RIGHT_ALT"                         # minimap on
    step 0.6 "$E2E_KEY_W" "$E2E_KEY_LEFT_ALT" "$E2E_KEY_A" # forwards and to the left
    step 0.8 "$E2E_KEY_A"                                  # spin one way
    step 0.15 "$E2E_KEY_RIGHT_ALT"                         # minimap off
    step 0.8 "$E2E_KEY_D"                                  # and back
    step 0.6 "$E2E_KEY_W" "$E2E_KEY_LEFT_ALT" "$E2E_KEY_D" # forwards and to the right
    step 0.4 "$E2E_KEY_W" "$E2E_KEY_S"                     # S wins: a step back
}

e2e_start_game
e2e_wait_for_line "$E2E_CHECK_LINE"
[ "$(readlink "/proc/$E2E_GAME_PID/exe")" = "$E2E_GAME" ] ||
    e2e_fail "process $E2E_GAME_PID is not the game, its memory would not be the game's"
start=$SECONDS
# Backwards and to the right, over the pickup at (5, 7) at 60 frames a second:
# from then on every shot prints a line. (Walking distances grow with the
# frame time, so a slower build may miss the pickup; the checks hold anyway.)
step 0.3 "$E2E_KEY_S"
step 0.3 "$E2E_KEY_LEFT_ALT" "$E2E_KEY_D"
# Turn towards +y: the rounds then walk out through the open bottom of the
# map and on, ever further away.
step 0.4 "$E2E_KEY_D"
rounds=0
while ((SECONDS - start < SOAK_SECONDS)); do
    round
    rounds=$((rounds + 1))
done
((samples > 0)) || e2e_fail "the soak ended before its warm-up of $warm_up s was over"
e2e_stop 0
play_lines=$(e2e_expect_system_stdout soak)
echo "soak: $rounds rounds in $((SECONDS - start)) s; VmRSS $baseline kB after the warm-up, peak $peak kB" \
    "over $samples samples (+$((peak > baseline ? peak - baseline : 0)) kB, tolerance $tolerance_kb kB);" \
    "$play_lines lines printed during play"
