#!/usr/bin/env bash
# Replays demos/NAME.demo with the demo player and checks it exactly, with no
# tolerance: its standard output against tests/demos/expected/NAME.stdout, and
# the views (PNG, compared pixel for pixel) and draw lists (text) of the
# frames FRAMES against the files in tests/demos/expected/NAME/. With `twice`,
# a second run must give the same bytes: output, pictures and lists.
#
#   bash tests/demos/replay_test.sh PLAYER NAME FRAMES [twice]
#
# Run from the repository root, where the player finds assets/missing.png.
# After an intended change of what the game does,
#   GRIDCASTER_REGENERATE_GOLDENS=1 bash tests/demos/replay_test.sh ...
# writes the expected files from the run instead; check them against the
# game's rules before committing them. Automated runs never set it.
set -euo pipefail

player=${1:?usage: replay_test.sh PLAYER NAME FRAMES [twice]}
name=${2:?usage: replay_test.sh PLAYER NAME FRAMES [twice]}
frames=${3:?usage: replay_test.sh PLAYER NAME FRAMES [twice]}
twice=${4:-}
expected=tests/demos/expected
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-demo-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL [demo $name]: $*" >&2
    exit 1
}

run() { # DIR: one run into DIR/{stdout,stderr,out/}
    mkdir -p "$1/out"
    "$player" "demos/$name.demo" --png "$1/out" --draw-lists "$1/out" --frames "$frames" \
        >"$1/stdout" 2>"$1/stderr" || fail "the player exited with status $?: $(tail -n 5 "$1/stderr")"
    [ ! -s "$1/stderr" ] || fail "the player wrote to standard error: $(tail -n 5 "$1/stderr")"
}

run "$work/first"

if [ -n "${GRIDCASTER_REGENERATE_GOLDENS:-}" ]; then
    rm -rf "${expected:?}/$name"
    mkdir -p "$expected/$name"
    cp "$work/first/stdout" "$expected/$name.stdout"
    cp "$work/first/out/"* "$expected/$name/"
    echo "wrote $expected/$name.stdout and $expected/$name/"
    exit 0
fi

diff -u "$expected/$name.stdout" "$work/first/stdout" >&2 || fail "standard output differs from $expected/$name.stdout"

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

if [ "$twice" = twice ]; then
    run "$work/second"
    diff -r "$work/first" "$work/second" >&2 || fail "a second run differs from the first"
fi
echo "PASS [demo $name]"
