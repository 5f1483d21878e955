#!/usr/bin/env bash
# What the demo player refuses: each bad demo in tests/demos/bad/, a demo that
# cannot be read, and mistakes on the command line (a value missing, empty
# or looking like an option, in both of its forms). Each must end with exit
# status 2 and exactly the expected message on standard error, print nothing
# on standard output and write no file: nothing of a refused demo runs. An
# output directory that cannot be made is a failure of the run, status 1;
# --help and --version print on standard output with status 0.
#
#   bash tests/demos/refusals_test.sh PLAYER     (from the repository root)
set -euo pipefail

player=${1:?usage: refusals_test.sh PLAYER}
bad=tests/demos/bad
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-demo-refusals.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
usage="usage: gridcaster_demo DEMO [--png DIR] [--draw-lists DIR] [--frames LIST | --every N] [--trace FILE] [--timedemo]"
held="expected HELD to be '-' or a comma list of W, S, A, D, LALT"
frames="expected FRAMES to be a whole number from 1 to 1000000000"
frame_time="expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float"
fields="expected 4 fields FRAMES FRAME_TIME HELD PRESSED"

refused() { # WHY EXPECTED_STDERR ARG...: the player, run with ARG..., must refuse
    local why=$1 want=$2 status=0
    shift 2
    rm -rf "$work/out"
    "$player" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
    local problem=""
    if [ "$status" -ne 2 ]; then
        problem="exit status $status, expected 2"
    elif [ "$(cat "$work/stderr")" != "$want" ]; then
        problem="standard error is '$(cat "$work/stderr")', expected '$want'"
    elif [ -s "$work/stdout" ]; then
        problem="standard output is not empty: $(head -n 3 "$work/stdout")"
    elif [ -e "$work/out" ]; then
        problem="it wrote $work/out"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL [demo refusals] $why: $problem" >&2
        failures=$((failures + 1))
    fi
}

# Bad demos, each with the views of every frame asked for, none of which may be written.
bad_demo() { # WHY FILE EXPECTED_MESSAGE
    refused "$1" "gridcaster_demo: $bad/$2$3" "$bad/$2" --png "$work/out" --draw-lists "$work/out"
}
bad_demo "unknown key" unknown_key.demo ":2: $held, got unknown key 'Q'"
bad_demo "a count of 0" zero_frames.demo ":1: $frames, got '0'"
bad_demo "a count that is not a whole number" fractional_count.demo ":1: $frames, got '2.5'"
bad_demo "a negative frame time" negative_frame_time.demo ":1: $frame_time, got '-0.016666668'"
bad_demo "an infinite frame time" infinite_frame_time.demo ":1: $frame_time, got 'inf'"
bad_demo "a missing field" missing_field.demo ":1: $fields, got 3"
bad_demo "an empty file" empty.demo ": expected at least one step line FRAMES FRAME_TIME HELD PRESSED, got none"
bad_demo "comments alone" comments_only.demo ": expected at least one step line FRAMES FRAME_TIME HELD PRESSED, got none"
bad_demo "a line longer than 256 bytes" long_line.demo ":1: expected a line of at most 256 bytes, got a longer one"
bad_demo "good lines, then a bad one: none of it runs" late_error.demo \
    ":6: expected PRESSED to be '-' or a comma list of SPACE, RALT, got 'SPACE' twice"
refused "a file that does not exist" "gridcaster_demo: $bad/no_such.demo: cannot read: No such file or directory" \
    "$bad/no_such.demo" --png "$work/out"
refused "a directory" "gridcaster_demo: $bad: cannot read: Is a directory" "$bad" --png "$work/out"

# The renderer's path: a name that is none of them, and one this processor
# lacks. A player built for another machine than this one (the browser's)
# has the paths DEMO_PLAYER_PATHS names, not those of /proc/cpuinfo.
GRIDCASTER_INSTRUCTIONS=sse4 refused "instructions that are no choice" \
    "gridcaster_demo: GRIDCASTER_INSTRUCTIONS=sse4: not a choice; choose baseline, avx2 or avx512" \
    demos/tour.demo --png "$work/out"
has=${DEMO_PLAYER_PATHS:-}
if [ -z "$has" ]; then
    has=baseline
    if [ "$(uname -m)" = x86_64 ] && grep -qw avx2 /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo; then
        has="baseline and avx2"
        grep -qw avx512vbmi /proc/cpuinfo && has="baseline, avx2 and avx512"
    fi
fi
for path in avx2 avx512; do
    case " $has" in *[\ ,]$path*) continue ;; esac
    GRIDCASTER_INSTRUCTIONS=$path refused "instructions this processor lacks" \
        "gridcaster_demo: GRIDCASTER_INSTRUCTIONS=$path: this processor has no $path instructions; it has $has" \
        demos/tour.demo --png "$work/out"
done

# The command line.
refused "no demo" "gridcaster_demo: no demo given
$usage"
refused "an unknown option" "gridcaster_demo: unknown option '--fps'
$usage" demos/tour.demo --fps
refused "two demos" "gridcaster_demo: one demo at a time: 'demos/tour.demo' and 'demos/play.demo'
$usage" demos/tour.demo demos/play.demo
refused "frames chosen for no output" "gridcaster_demo: --frames and --every choose frames for --png or --draw-lists, and neither is given
$usage" demos/tour.demo --frames 3
refused "a value that looks like an option" "gridcaster_demo: --png needs a value, got '--timedemo', which looks like an option (write ./--timedemo for a path)
$usage" demos/tour.demo --png --timedemo
[ ! -e ./--timedemo ] || { echo "FAIL [demo refusals] --png --timedemo made ./--timedemo" >&2; failures=$((failures + 1)); }
refused "an empty value" "gridcaster_demo: --png needs a value, got an empty one
$usage" demos/tour.demo --png ""
refused "an empty value after '='" "gridcaster_demo: --draw-lists needs a value, got an empty one
$usage" demos/tour.demo --draw-lists=
refused "a value for a flag" "gridcaster_demo: --timedemo takes no value, got '--timedemo=1'
$usage" demos/tour.demo --timedemo=1
refused "after '--' an option is a demo" "gridcaster_demo: --png: cannot read: No such file or directory" -- --png
refused "a frame past the demo's last" "gridcaster_demo: --frames: frame 400 is past the last frame of demos/tour.demo, 399" \
    demos/tour.demo --png "$work/out" --frames 0,400

# Output that cannot be written is no mistake of the demo's: status 1, and
# the run stops at the frame whose output failed, so nothing after it plays
# or is written.
# raylib's own warnings about a file may come before the player's message.
failed() { # WHY EXPECTED_LAST_LINE_OF_STDERR ARG...: the player, run with ARG..., must fail with status 1
    local why=$1 want=$2 status=0
    shift 2
    "$player" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stderr")" = "$want" ] || {
        echo "FAIL [demo refusals] $why: status $status, $(cat "$work/stderr")" >&2
        failures=$((failures + 1))
    }
}
failed "an output directory that cannot be made" "gridcaster_demo: cannot create /dev/null/views: Not a directory" \
    demos/tour.demo --png /dev/null/views
failed "a trace that cannot be made" "gridcaster_demo: cannot write /dev/null/trace: Not a directory" \
    demos/tour.demo --trace /dev/null/trace
# A directory where frame 5's view should go: its write fails. The tour's
# pickup, and the line it prints, lie far beyond frame 5. The trace of a run
# cut short is left neither whole nor in part.
rm -rf "$work/out" "$work/lists"
mkdir -p "$work/out/frame_000005.png" "$work/lists"
failed "a view that cannot be written" "gridcaster_demo: cannot write $work/out/frame_000005.png: Is a directory" \
    demos/tour.demo --png "$work/out" --draw-lists "$work/lists" --trace "$work/lists/trace"
written="$(cd "$work/out" && ls | tr '\n' ' ')/ $(cd "$work/lists" && ls | tr '\n' ' ')"
[ "$written" = "frame_000000.png frame_000001.png frame_000002.png frame_000003.png frame_000004.png frame_000005.png / frame_000000.txt frame_000001.txt frame_000002.txt frame_000003.txt frame_000004.txt " ] && [ ! -s "$work/stdout" ] || {
    echo "FAIL [demo refusals] a view that cannot be written: it left $(ls "$work/out" | wc -l) views, $(ls "$work/lists" | grep -c 'txt$') draw lists, $(ls "$work/lists" | grep -c trace) traces and printed $(wc -l <"$work/stdout") lines" >&2
    failures=$((failures + 1))
}
# A trace that outgrows a file-size limit of 1 KiB (some three frames' lines;
# each frame's draw lists stay far below it): its write fails within the
# first frames, the run stops there and no trace is left, whole or in part.
# Standard error goes through a pipe, which the limit does not reach.
rm -rf "$work/out" && mkdir -p "$work/out"
status=0
{ (ulimit -f 1 && exec "$player" demos/tour.demo --trace "$work/out/trace" --draw-lists "$work/out") \
    2>&1 >"$work/stdout" | cat >"$work/stderr"; } || status=$?
want="gridcaster_demo: cannot write $work/out/trace: File too large"
lists=$(ls "$work/out" | grep -c 'txt$' || true)
traces=$(ls "$work/out" | grep -c trace || true)
[ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stderr")" = "$want" ] && [ "$lists" -lt 10 ] && [ "$traces" -eq 0 ] || {
    echo "FAIL [demo refusals] a trace that cannot be written: status $status, $lists draw lists and $traces traces left, $(cat "$work/stderr")" >&2
    failures=$((failures + 1))
}

# --help and --version are no mistakes: standard output, status 0. The help
# opens with the usage and names every option and every exit status.
for help_option in --help -h; do
    help=$("$player" "$help_option") || { echo "FAIL [demo refusals] $help_option: exit status $?" >&2; failures=$((failures + 1)); }
    [ "$(head -n 1 <<<"$help")" = "$usage" ] || {
        echo "FAIL [demo refusals] $help_option does not open with the usage: $(head -n 1 <<<"$help")" >&2
        failures=$((failures + 1))
    }
    for option in --png --draw-lists --frames --every --timedemo -h --help --version -- "Exit status: 0" " 1 " " 2 "; do
        [[ $help == *"$option"* ]] || {
            echo "FAIL [demo refusals] $help_option does not tell of '$option'" >&2
            failures=$((failures + 1))
        }
    done
done
version=$("$player" --version) || { echo "FAIL [demo refusals] --version: exit status $?" >&2; failures=$((failures + 1)); }
[[ $version =~ ^gridcaster_demo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || {
    echo "FAIL [demo refusals] --version printed '$version'" >&2
    failures=$((failures + 1))
}

[ "$failures" -eq 0 ] || exit 1
echo "PASS [demo refusals]"
