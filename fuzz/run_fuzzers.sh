#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time, all at once, each from a
# temporary copy of its seed corpus (fuzz/corpus/<target>), so a run never
# grows the repository. Prints one line per target with its executions; a
# crash, a sanitizer report, a failed property or a hang fails the run and
# leaves the input in <build dir>/fuzz/findings.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]    (default 25)
set -euo pipefail

build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-25}
here=$(cd "$(dirname "$0")" && pwd)
targets=(cast_ray_fuzz collisions_fuzz renderers_fuzz occupied_cells_fuzz room_grid_fuzz)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/fuzz/findings"
mkdir -p "$findings"

pids=()
for t in "${targets[@]}"; do
  binary="$build/fuzz/$t"
  [ -x "$binary" ] || { echo "fuzz: $binary is not built" >&2; exit 1; }
  mkdir -p "$work/$t"
  cp "$here/corpus/$t/"* "$work/$t/"
  # -timeout: one input running longer than 10 s is a hang.
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-" "$work/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $t: ${runs:-?} executions in ${seconds} s, no finding"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz: $t: FAILED (exit status $status) after ${runs:-?} executions; input kept in $findings" >&2
    grep -E 'ERROR|runtime error|property failed|SUMMARY|Test unit written' "$work/$t.log" | head -n 20 >&2 || true
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
