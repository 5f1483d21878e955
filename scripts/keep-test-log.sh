#!/usr/bin/env bash
# Runs a command with its output shown and kept in LOG. When the command
# fails, the lines of LOG that say what failed (a failed or timed-out test,
# GoogleTest's name of a failed test inside a shard, a TAP "not ok", a FAIL
# line of the scenarios and package checks, a fuzz finding, a compiler error,
# make's own error lines) are shown again at the
# end: the passes of `make test` run side by side and a failed one is printed
# when it ends, often minutes before the last, where a reader of only the
# last lines (a CI's summary) would never see it.
#
#   scripts/keep-test-log.sh LOG COMMAND [ARG...]
set -uo pipefail

log=${1:?usage: keep-test-log.sh LOG COMMAND [ARG...]}
shift
mkdir -p "$(dirname "$log")"
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "== what failed (the whole output is in $log):"
  grep -E '\*\*\*(Failed|Timeout|Exception)|Not Run|^\[  FAILED  \] [^0-9]|^not ok |FAIL \[|^fuzz: .*FAILED|[^ ]: (fatal )?error: |^make(\[[0-9]+\])?: \*\*\*' "$log" |
    sed -E 's/ \.{4,} / ... /' | cut -c1-400 | awk '!seen[$0]++' | head -n 60
fi
exit "$status"
