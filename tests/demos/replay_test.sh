#!/usr/bin/env bash
# Replays demos/NAME.demo with the demo player and checks it exactly, with no
# tolerance: its standard output against tests/demos/expected/NAME.stdout, its
# trace (the simulation's state at the end of every frame) against
# tests/demos/expected/NAME.trace, and the views (PNG, compared pixel for
# pixel) and draw lists (text) of the frames FRAMES against the files in
# tests/demos/expected/NAME/. With `twice`, a second run must give the same
# bytes: output, trace, pictures and lists. With `hashed`, the trace is held
# to tests/demos/expected/NAME.trace_blocks instead, one SHA-256 a block of
# TRACE_BLOCK frames: still every byte of every frame, for a demo whose whole
# trace is too large to keep in the repository.
#
#   bash tests/demos/replay_test.sh PLAYER NAME FRAMES [twice] [hashed]
#
# Run from the repository root, where the player finds assets/missing.png.
# After an intended change of what the game does,
#   GRIDCASTER_REGENERATE_GOLDENS=1 bash tests/demos/replay_test.sh ...
# writes the expected files from the run instead; check them against the
# game's rules before committing them. Automated runs never set it.
set -euo pipefail

usage="usage: replay_test.sh PLAYER NAME FRAMES [twice] [hashed]"
player=${1:?$usage}
name=${2:?$usage}
frames=${3:?$usage}
twice=
hashed=
for word in "${@:4}"; do
    case $word in
    twice) twice=1 ;;
    hashed) hashed=1 ;;
    *) echo "$usage" >&2 && exit 2 ;;
    esac
done
expected=tests/demos/expected
TRACE_BLOCK=100
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-demo-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL [demo $name]: $*" >&2
    exit 1
}

run() { # DIR: one run into DIR/{stdout,stderr,trace,out/}
    mkdir -p "$1/out"
    "$player" "demos/$name.demo" --png "$1/out" --draw-lists "$1/out" --frames "$frames" --trace "$1/trace" \
        >"$1/stdout" 2>"$1/stderr" || fail "the player exited with status $?: $(tail -n 5 "$1/stderr")"
    [ ! -s "$1/stderr" ] || fail "the player wrote to standard error: $(tail -n 5 "$1/stderr")"
}

# One line per block of TRACE_BLOCK frames of the trace TRACE: the block's
# first and last frame and the SHA-256 of its lines.
trace_blocks() { # TRACE
    local blocks
    blocks=$(mktemp -d "$work/blocks.XXXXXX")
    split -l "$TRACE_BLOCK" -d -a 6 "$1" "$blocks/"
    local first=0 block lines
    for block in "$blocks"/*; do
        lines=$(wc -l <"$block")
        echo "frames $first-$((first + lines - 1)) $(sha256sum <"$block" | cut -d ' ' -f 1)"
        first=$((first + lines))
    done
    rm -rf "$blocks"
}

run "$work/first"

if [ -n "${GRIDCASTER_REGENERATE_GOLDENS:-}" ]; then
    rm -rf "${expected:?}/$name" "$expected/$name.trace" "$expected/$name.trace_blocks"
    mkdir -p "$expected/$name"
    cp "$work/first/stdout" "$expected/$name.stdout"
    if [ -n "$hashed" ]; then
        trace_blocks "$work/first/trace" >"$expected/$name.trace_blocks"
    else
        cp "$work/first/trace" "$expected/$name.trace"
    fi
    cp "$work/first/out/"* "$expected/$name/"
    echo "wrote $expected/$name.stdout, its trace and $expected/$name/"
    exit 0
fi

diff -u "$expected/$name.stdout" "$work/first/stdout" >&2 || fail "standard output differs from $expected/$name.stdout"

# The trace: a difference names the first frame whose state differs; the
# whole trace of the run is kept for a closer look.
keep_trace() {
    mkdir -p "build/demo_output/$name" && cp "$work/first/trace" "build/demo_output/$name/trace"
}
if [ -n "$hashed" ]; then
    diff "$expected/$name.trace_blocks" <(trace_blocks "$work/first/trace") >"$work/trace.diff" || {
        keep_trace
        fail "the trace differs from $expected/$name.trace_blocks, first in the block of $(
            sed -n 's/^< frames \([0-9-]*\) .*/\1/p' "$work/trace.diff" | head -n 1); the run's trace is build/demo_output/$name/trace"
    }
else
    diff -u "$expected/$name.trace" "$work/first/trace" >"$work/trace.diff" || {
        keep_trace
        head -n 12 "$work/trace.diff" >&2
        fail "the trace differs from $expected/$name.trace from frame $(
            sed -n 's/^-\([0-9][0-9]*\) .*/\1/p' "$work/trace.diff" | head -n 1) on; the run's trace is build/demo_output/$name/trace"
    }
fi

# The frames asked for, and only they, have their two files.
got=$(cd "$work/first/out" && ls | sort)
want=$(cd "$expected/$name" && ls | sort)
[ "$got" = "$want" ] || fail "files written: $(echo $got), expected: $(echo $want)"

for file in "$expected/$name"/*; do
    base=$(basename "$file")
    case $base in
    *.png)
        # AE: the number of pixels that differ in any channel, alpha included.
        differing=$(compare -metric AE "$file" "$work/first/out/$base" null: 2>&1) || true
        [ "$differing" = 0 ] || {
            mkdir -p "build/demo_output/$name" && cp "$work/first/out/$base" "build/demo_output/$name/"
            fail "$base: $differing pixels differ from $file; the view drawn is in build/demo_output/$name/$base"
        }
        ;;
    *.txt)
        diff -u "$file" "$work/first/out/$base" >&2 || fail "draw lists of $base differ from $file"
        ;;
    esac
done

if [ -n "$twice" ]; then
    run "$work/second"
    diff -r "$work/first" "$work/second" >&2 || fail "a second run differs from the first"
fi
echo "PASS [demo $name]"
