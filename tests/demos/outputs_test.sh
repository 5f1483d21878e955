#!/usr/bin/env bash
# What the demo player writes when writing fails, and its progress on a
# terminal. Files on a full disk: exit status 1, one line naming the file and
# the reason, every file left behind whole (the same bytes as on a roomy
# disk) and none cut short or half-named. Standard output on /dev/full or
# closed: status 1 and "write error: ...", no frame run after the failed line
# and no trace kept; a reader that goes away ends the player quietly. Progress, on a terminal only: redrawn a few times a second,
# and never under a line of the game's.
#
#   bash tests/demos/outputs_test.sh PLAYER [PART]    (from the repository root)
#
# The full disk is a 200 KiB tmpfs mounted in a private mount namespace
# (`unshare -rm`, which needs no root where user namespaces are allowed).
# Where it cannot be made, a file-size limit (`ulimit -f`) stands in: every
# write past it fails with "File too large", as writes to a full disk fail
# with "No space left on device".
set -euo pipefail

player=$(realpath "${1:?usage: outputs_test.sh PLAYER}")
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-demo-outputs.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL [demo outputs] $*" >&2
    failures=$((failures + 1))
}

first_frames=$(seq -s, 0 99)

if unshare -rm true 2>/dev/null; then
    disk_reason="No space left on device"
    # CMD...: runs in the namespace with a full-sized tmpfs on $work/disk, whose
    # files are copied to $work/left before it vanishes with the namespace.
    on_small_disk() {
        mkdir -p "$work/disk" "$work/left"
        unshare -rm bash -c 'disk=$1 left=$2 && shift 2 && mount -t tmpfs -o size=200k tmpfs "$disk" || exit 99
            status=0; "$@" || status=$?; cp -a "$disk"/. "$left"/; exit $status' - "$work/disk" "$work/left" "$@"
    }
else
    disk_reason="File too large"
    echo "demo outputs: no private tmpfs here; a file-size limit stands in for the full disk" >&2
    # A view takes about 23 KiB, a draw list less than one, which no limit
    # above 0 stops: for the lists the limit is 0, and no file fits.
    on_small_disk() {
        mkdir -p "$work/disk" "$work/left"
        local status=0 limit_kb=0
        [[ " $* " != *" --png "* ]] || limit_kb=16
        # Standard error goes through a pipe, which the limit does not reach.
        { (ulimit -f "$limit_kb" && exec "$@") 2>&1 >&3 | cat >&2; } 3>&1
        status=${PIPESTATUS[0]}
        cp -a "$work/disk"/. "$work/left"/
        return $status
    }
fi

# WHAT EXT OPTION STATUS: the run just made, writing with OPTION, must have
# failed on one file of type EXT, named with the reason, and left only whole
# files, each the same as on a roomy disk. Only the frames left are written
# again there: a few of the hundred asked for fit.
expect_whole_files_or_none() {
    local what=$1 ext=$2 option=$3 status=$4
    [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1"
    local message
    message=$(cat "$work/stderr")
    local pattern="^gridcaster_demo: cannot write $work/disk/out/(frame_[0-9]{6}\\.$ext): $disk_reason\$"
    if [[ $message =~ $pattern ]]; then
        [ ! -e "$work/left/out/${BASH_REMATCH[1]}" ] || fail "$what: the failed file ${BASH_REMATCH[1]} is there"
    else
        fail "$what: standard error is '$(head -n 3 <<<"$message")'"
    fi
    local file count=0 frames=()
    for file in "$work/left/out"/*; do
        [[ $(basename "$file") =~ ^frame_0*([0-9]+)\. ]] && frames+=("${BASH_REMATCH[1]}")
    done
    rm -rf "$work/roomy"
    [ ${#frames[@]} -eq 0 ] ||
        "$player" demos/tour.demo "$option" "$work/roomy" --frames "$(IFS=,; echo "${frames[*]}")" >/dev/null
    for file in "$work/left/out"/*; do
        [ -e "$file" ] || continue
        count=$((count + 1))
        cmp -s "$file" "$work/roomy/$(basename "$file")" || {
            fail "$what: $(basename "$file") is not whole"
            break
        }
    done
    [ "$count" -gt 0 ] || [ "$disk_reason" != "No space left on device" ] || fail "$what: nothing fitted"
}

# Files on a full disk.
full_disk_checks() {
    status=0
    on_small_disk "$player" demos/tour.demo --png "$work/disk/out" --frames "$first_frames" \
        >/dev/null 2>"$work/stderr" || status=$?
    expect_whole_files_or_none "views on a full disk" png --png "$status"

    rm -rf "$work/disk" "$work/left"
    status=0
    on_small_disk "$player" demos/tour.demo --draw-lists "$work/disk/out" --frames "$first_frames" >/dev/null 2>"$work/stderr" || status=$?
    expect_whole_files_or_none "draw lists on a full disk" txt --draw-lists "$status"
}

# Standard output that cannot be written.
stdout_checks() {
    # WHY WANT_STATUS WANT_STDERR SHELL_REDIRECTED_RUN
    stdout_case() {
        local why=$1 want_status=$2 want=$3 status=0
        PLAYER=$player WORK=$work bash -c "$4" 2>"$work/stderr" || status=$?
        [ "$status" -eq "$want_status" ] || fail "$why: exit status $status, expected $want_status"
        [ "$(cat "$work/stderr")" = "$want" ] || fail "$why: standard error is '$(cat "$work/stderr")', expected '$want'"
    }
    full="gridcaster_demo: write error: No space left on device"
    stdout_case "the game's lines on /dev/full" 1 "$full" '"$PLAYER" demos/tour.demo >/dev/full'
    stdout_case "the timedemo's report on /dev/full" 1 "$full" '"$PLAYER" demos/tour.demo --timedemo >/dev/full'
    stdout_case "the usage on /dev/full" 1 "$full" '"$PLAYER" --help >/dev/full'
    stdout_case "standard output closed" 1 "gridcaster_demo: write error: Bad file descriptor" \
        '"$PLAYER" demos/tour.demo >&-'
    # Standard output failing while views and a trace are written: the run stops
    # with the frame whose line could not be written, the tour's first line, in
    # frame 222, and so keeps the views of frames 0 to 222 and no trace, which
    # would not be the demo's. A closed standard output is not taken over by the
    # trace, which the game's lines would then fill.
    traces_left() { find "$work" -maxdepth 1 -name "$1*" | wc -l; }
    stdout_case "the game's lines on /dev/full while writing views and a trace" 1 "$full" \
        '"$PLAYER" demos/tour.demo --png "$WORK/views" --trace "$WORK/full.trace" >/dev/full'
    views=$(find "$work/views" -name 'frame_*.png' | wc -l)
    last=$(find "$work/views" -name 'frame_*.png' | sort | tail -n 1)
    [ "$views" -eq 223 ] && [ "$(basename "$last")" = frame_000222.png ] ||
        fail "standard output on /dev/full: $views views up to $(basename "$last"), expected 223 up to frame_000222.png"
    [ "$(traces_left full.trace)" -eq 0 ] || fail "standard output on /dev/full: the trace was kept"
    stdout_case "standard output closed while writing a trace" 1 "gridcaster_demo: write error: Bad file descriptor" \
        '"$PLAYER" demos/tour.demo --trace "$WORK/closed.trace" >&-'
    [ "$(traces_left closed.trace)" -eq 0 ] || fail "standard output closed: a trace was kept"
    # SIGPIPE ends it, as it ends other tools: status 128 + 13, nothing said.
    stdout_case "a reader that goes away" 141 "" \
        'set -o pipefail; "$PLAYER" demos/tour.demo --timedemo | head -n 1 >/dev/null'
    stdout_case "a reader that goes away, the signal ignored" 1 "" \
        'trap "" PIPE; set -o pipefail; "$PLAYER" demos/tour.demo --timedemo | head -n 1 >/dev/null'
}

# Progress on a terminal: a demo of about three seconds whose shots print
# lines while the progress line is up. Through `script`, standard output and
# error are one terminal; taking the progress lines and their clearing out
# must leave exactly what the player prints into a file.
terminal_checks() {
    {
        cat demos/tour.demo
        for _ in 1 2 3 4 5 6; do
            printf '1000 0.016666668 - -\n1 0.016666668 - SPACE\n'
        done
    } >"$work/long.demo"
    # The run into a file goes on beside the one on the terminal.
    "$player" "$work/long.demo" >"$work/plain.stdout" 2>"$work/plain.stderr" &
    plain=$!
    start=$SECONDS
    script -qec "$(printf '%q ' "$player" "$work/long.demo")" /dev/null >"$work/terminal" </dev/null
    elapsed=$((SECONDS - start))
    wait "$plain"
    [ ! -s "$work/plain.stderr" ] || fail "progress without a terminal: $(head -c 200 "$work/plain.stderr")"
    clear=$'\r\e\\[K'
    progress='gridcaster_demo: frame [0-9]+ of 6406 \([0-9]+ %\), [0-9]+ frames/s, [0-9]+:[0-9]{2}:[0-9]{2} left'
    draws=$(grep -Eo "$clear$progress" "$work/terminal" | wc -l)
    cleared=$(grep -Eo "$progress$clear" "$work/terminal" | wc -l)
    [ "$draws" -ge "$elapsed" ] && [ "$draws" -le $((5 * elapsed + 5)) ] ||
        fail "progress on a terminal: drawn $draws times in about $elapsed s"
    [ "$cleared" -eq "$draws" ] || fail "progress on a terminal: $((draws - cleared)) of $draws lines not cleared"
    sed -E "s#$clear($progress)?##g; s#\r\$##" "$work/terminal" | cmp -s - "$work/plain.stdout" ||
        fail "progress on a terminal: the game's lines differ from those without it"
}

# PART, when given, runs one kind of check alone: ctest runs the three side
# by side (demo.outputs.PART).
case ${2:-all} in
all)
    full_disk_checks
    stdout_checks
    terminal_checks
    ;;
disk) full_disk_checks ;;
stdout) stdout_checks ;;
terminal) terminal_checks ;;
*)
    echo "usage: outputs_test.sh PLAYER [disk | stdout | terminal]" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "PASS [demo outputs]"
