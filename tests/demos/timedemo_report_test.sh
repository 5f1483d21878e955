#!/usr/bin/env bash
# The demo player's --timedemo on the tour: the game's lines first, unchanged,
# then the report: the baseline line, a Markdown table of the four passes and
# the whole frame, and the frames per second. Timings differ from run to run,
# so the numbers are checked for their form and order (min <= median <= p99),
# never against a time, and the whole frame against its passes.
#
#   bash tests/demos/timedemo_report_test.sh PLAYER     (from the repository root)
set -euo pipefail

player=${1:?usage: timedemo_report_test.sh PLAYER}
out=$("$player" demos/tour.demo --timedemo)

fail() {
    echo "FAIL [demo timedemo report]: $*" >&2
    echo "--- output:" >&2
    echo "$out" >&2
    exit 1
}

mapfile -t lines <<<"$out"
[ "${#lines[@]}" -eq 14 ] || fail "${#lines[@]} lines, expected 14"
[ "$(printf '%s\n' "${lines[@]:0:3}")" = "$(cat tests/demos/expected/tour.stdout)" ] ||
    fail "the game's lines are not those of the tour"
number='[0-9]+\.[0-9]'
[[ ${lines[3]} =~ ^"timedemo of demos/tour.demo: 400 frames on the "(baseline|avx2|avx512)" instructions; one fill of the pixel buffer takes "$number" µs (median of 400)"$ ]] ||
    fail "baseline line: '${lines[3]}'"
[ "${lines[4]}" = "" ] || fail "no blank line after the baseline"
[ "${lines[5]}" = "| pass | min µs | median µs | p99 µs | min × fill | median × fill | p99 × fill |" ] ||
    fail "table header: '${lines[5]}'"
[ "${lines[6]}" = "|---|---:|---:|---:|---:|---:|---:|" ] || fail "table alignment row: '${lines[6]}'"
row=0
for pass in "floor and ceiling" walls sprites simulation "whole frame"; do
    line=${lines[$((7 + row))]}
    [[ $line =~ ^"| $pass | "($number+)" | "($number+)" | "($number+)" | "($number+)" | "($number+)" | "($number+)" |"$ ]] ||
        fail "row of $pass: '$line'"
    awk -v a="${BASH_REMATCH[1]}" -v b="${BASH_REMATCH[2]}" -v c="${BASH_REMATCH[3]}" \
        -v d="${BASH_REMATCH[4]}" -v e="${BASH_REMATCH[5]}" -v f="${BASH_REMATCH[6]}" \
        'BEGIN {exit !(a <= b && b <= c && d <= e && e <= f)}' || fail "row of $pass is not min <= median <= p99"
    row=$((row + 1))
done
[ "${lines[12]}" = "" ] || fail "no blank line after the table"
[[ ${lines[13]} =~ ^"frames per second on one core: "[1-9][0-9]*" (400 frames in "[0-9]+\.[0-9]{3}" s)"$ ]] ||
    fail "frames per second line: '${lines[13]}'"

# The whole frame leaves out what the player writes: with a view written every
# 10th frame (a PNG takes some 30 times a frame's drawing), the whole frame's
# 99th percentile stays within 8 times the sum of its passes': room for a
# loaded machine's stray pause, far below what a counted write would add.
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-timedemo-report.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$("$player" demos/tour.demo --timedemo --png "$work" --every 10)
echo "$out" | awk -F' *[|] *' '
    /^[|] (floor and ceiling|walls|sprites|simulation) [|]/ { passes += $5 }
    /^[|] whole frame [|]/ { whole = $5 }
    END { exit !(passes > 0 && whole < 8 * passes) }' ||
    fail "with views written, the whole frame's 99th percentile is over 8 times the sum of its passes'"
echo "PASS [demo timedemo report]"
