#!/usr/bin/env bash
# The timedemo keeps a fixed amount of memory whatever the demo's length: on
# a demo of 10^7 frames, the player's resident memory may not rise by more
# than MEMORY_TOLERANCE_KB (default 256) over MEMORY_SECONDS (default 10)
# once a warm-up of 2 s is over. Keeping every frame's six times would add
# 48 bytes a frame, about 60 KiB a second at this build's pace. The player
# is stopped when the time is up: the whole demo would take hours.
#
#   bash tests/demos/timedemo_memory_test.sh PLAYER     (from the repository root)
set -euo pipefail

player=${1:?usage: timedemo_memory_test.sh PLAYER}
seconds=${MEMORY_SECONDS:-10}
tolerance_kb=${MEMORY_TOLERANCE_KB:-256}
warm_up=2
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-demo-memory.XXXXXX")
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [demo timedemo memory]: $*" >&2
    exit 1
}

# Walking and turning, against the walls and round the level.
printf '10000000 0.016666668 W,D -\n' >"$work/long.demo"
"$player" "$work/long.demo" --timedemo >/dev/null 2>"$work/stderr" &
pid=$!

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true; }

sleep "$warm_up"
baseline=$(rss_kb)
[ -n "$baseline" ] || fail "the player is gone: $(tail -n 3 "$work/stderr")"
peak=$baseline
for ((i = 0; i < seconds; i++)); do
    sleep 1
    rss=$(rss_kb)
    [ -n "$rss" ] || fail "the player is gone: $(tail -n 3 "$work/stderr")"
    ((rss > peak)) && peak=$rss
done
growth=$((peak - baseline))
[ "$growth" -le "$tolerance_kb" ] ||
    fail "resident memory grew by $growth KiB in $seconds s (from $baseline KiB), more than $tolerance_kb KiB"
echo "PASS [demo timedemo memory]: $baseline KiB after the warm-up, at most $peak KiB in the next $seconds s"
