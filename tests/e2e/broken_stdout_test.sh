#!/usr/bin/env bash
# Standard output that cannot be written: into a pipe whose reader leaves
# after the first line, closed before the game starts, and on /dev/full; and
# standard error closed, alone and with standard output. Each time the window
# opens, the game plays (walks onto the pickup, fires, shows the minimap) and
# Escape ends it with status 0: a failed write is ignored, a closed pipe kills
# nothing, and a closed descriptor 1 or 2 is not taken over by the window's X
# connection, which the game's warnings and text lines would garble.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
e2e_init "$@"

# The start-up walk of the play scenario, in real time: S into the wall
# (5, 5), left Alt + D through the pickup, Space, then right Alt.
play_and_stop() { # WHAT
    e2e_hold_keys 0.8 "$E2E_KEY_S"
    e2e_hold_keys 0.4 "$E2E_KEY_LEFT_ALT" "$E2E_KEY_D"
    e2e_hold_keys 0.2 "$E2E_KEY_SPACE"
    # The minimap replaces the view: the game is still drawing and reading keys.
    e2e_hold_keys_until_region_colour 800 600 100 100 "24 24 24" "$E2E_KEY_RIGHT_ALT"
    e2e_stop 0
    echo "$1: played and ended with status 0"
}

# pipefail: the status is the game's own, 141 if SIGPIPE had ended it.
HEAD_OUT="$E2E_DIR/head.txt"
export HEAD_OUT
e2e_start_game bash -c 'set -o pipefail; "$0" | head -n 1 >"$HEAD_OUT"'
play_and_stop "a pipe closed after the first line"
first=$(cat "$HEAD_OUT")
[[ $first =~ ^[\ ~]{50}$ ]] || e2e_fail "the pipe's one line should be the first layout line, is '$first'"

e2e_start_game bash -c 'exec "$0" >&-'
play_and_stop "standard output closed"

e2e_start_game bash -c 'exec "$0" >/dev/full'
play_and_stop "standard output on /dev/full"

e2e_start_game bash -c 'exec "$0" 2>&-'
play_and_stop "standard error closed"

e2e_start_game bash -c 'exec "$0" >&- 2>&-'
play_and_stop "standard output and standard error closed"
