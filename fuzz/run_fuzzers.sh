#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time, all at once, each from a
# temporary copy of its seed corpus (fuzz/corpus/<target>), so a run never
# grows the repository. Prints one line per target with its executions; a
# crash, a sanitizer report, a failed property or a hang fails the run and
# leaves the input in <build dir>/fuzz/findings. The targets are those the
# build lists in <build dir>/fuzz/targets.txt (fuzz/CMakeLists.txt writes it).
# A missing list or binary, an empty corpus or a corpus of no listed target
# stops the run before any fuzzer starts; an interrupted run (Ctrl-C, SIGTERM)
# ends the fuzzers it started.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]    (default 25)
set -euo pipefail

build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-25}
here=$(cd "$(dirname "$0")" && pwd)
list="$build/fuzz/targets.txt"
if [ ! -s "$list" ]; then
  echo "fuzz: $list is missing or empty: configure the fuzz preset first" >&2
  exit 1
fi
mapfile -t targets <"$list"
# The asset store warns on stderr for every bad image: the target's own stderr
# is closed (libFuzzer and the sanitizers keep theirs).
declare -A target_options=([image_file_fuzz]=-close_fd_mask=2)

# Everything is checked before the first fuzzer starts, so a missing binary or
# corpus never leaves the others running unattended.
problems=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then
    echo "fuzz: $build/fuzz/$t is not built" >&2
    problems=$((problems + 1))
  fi
  if [ -z "$(ls -A "$here/corpus/$t" 2>/dev/null)" ]; then
    echo "fuzz: the seed corpus $here/corpus/$t is missing or empty" >&2
    problems=$((problems + 1))
  fi
done
# A seed corpus that no listed target reads is a target the build has lost.
for dir in "$here/corpus"/*/; do
  name=$(basename "$dir")
  if ! printf '%s\n' "${targets[@]}" | grep -qxF "$name"; then
    echo "fuzz: the seed corpus $here/corpus/$name belongs to no target in $list" >&2
    problems=$((problems + 1))
  fi
done
[ "$problems" -eq 0 ] || exit 1

pids=()
is_running() { # PID; a zombie has ended
  local state
  state=$(sed -n 's/.*) \([A-Za-z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}
# On any exit, interrupted or not, the fuzzers still running are ended (TERM
# lets libFuzzer write its statistics; KILL after 5 s) and reaped before
# their folder goes.
stop_fuzzers() {
  local pid i
  for pid in "${pids[@]}"; do
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  done
  for ((i = 0; i < 50; i++)); do
    local left=0
    for pid in "${pids[@]}"; do
      [ -n "$pid" ] && is_running "$pid" && left=$((left + 1))
    done
    [ "$left" -eq 0 ] && break
    sleep 0.1
  done
  for pid in "${pids[@]}"; do
    [ -n "$pid" ] || continue
    is_running "$pid" && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
work=$(mktemp -d)
trap 'stop_fuzzers; rm -rf "$work"' EXIT
# Background commands of a script ignore SIGINT, so Ctrl-C reaches only this
# shell; the exit trap passes it on.
trap 'exit 130' INT
trap 'exit 143' TERM
findings="$build/fuzz/findings"
mkdir -p "$findings"

for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  cp "$here/corpus/$t/"* "$work/$t/"
  # -timeout: one input running longer than 60 s is a hang. libFuzzer times
  # an input by the wall clock, and make test runs the fuzzers niced beside
  # the builds of a fresh clone: there an image input of 0.05 s was once kept
  # waiting for 12 s.
  "$build/fuzz/$t" ${target_options[$t]:-} -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-" "$work/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  # Reaped: its number may be reused, so the exit trap must not signal it.
  pids[i]=""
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
