#!/usr/bin/env bash
# The game's command line: --help and --version answer on standard output
# with status 0 before anything else starts (no room layout, no window, no
# recording made, no display needed); the first of them on the line answers;
# any other argument is ignored, so the game starts as without one (here,
# with no display, printing the layout and ending with status 1). The help
# lists every key of the README's controls table, with the same words, and
# the environment the game reads.
#
#   bash tests/e2e/command_line_test.sh GAME     (from the repository root; no Xvfb)
set -euo pipefail

game=${1:?usage: command_line_test.sh GAME}
work=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL [command_line] $*" >&2
    failures=$((failures + 1))
}

version=$(sed -n 's/^project(gridcaster VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# Runs the game with DISPLAY unset and a recording asked for; answers the
# exit status, with standard output and error in $work.
run() { # ARGUMENT...
    local status=0
    rm -f "$work/recorded.demo"
    env -u DISPLAY GRIDCASTER_RECORD="$work/recorded.demo" timeout 10 "$game" "$@" \
        >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
    echo "$status"
}

answers() { # WHY FIRST_LINE ARGUMENT...: status 0, FIRST_LINE first, nothing else started
    local why=$1 want=$2 status
    shift 2
    status=$(run "$@")
    if [ "$status" -ne 0 ]; then
        fail "$why: exit status $status, expected 0"
    elif [ "$(head -n 1 "$work/stdout")" != "$want" ]; then
        fail "$why: the first line is '$(head -n 1 "$work/stdout")', expected '$want'"
    elif grep -qE '^[ ~]{50}$' "$work/stdout"; then
        fail "$why: the room layout was printed"
    elif [ -s "$work/stderr" ]; then
        fail "$why: standard error is not empty: $(head -n 3 "$work/stderr")"
    elif [ -e "$work/recorded.demo" ]; then
        fail "$why: the recording was made"
    fi
}

usage="usage: gridcaster [--help | --version]"
answers "--help" "$usage" --help
answers "--version" "gridcaster $version" --version
answers "--version first" "gridcaster $version" --fullscreen --version --help
answers "--help first" "$usage" -v --help --version
[ "$(run --version && cat "$work/stdout")" = "0
gridcaster $version" ] || fail "--version prints more than its one line"

run --help >/dev/null
help=$(cat "$work/stdout")
# Every row of the README's controls table, as "KEY  ACTION".
rows=0
squeezed=$(sed 's/  */ /g' <<<"$help")
while IFS='|' read -r _ key action _; do
    key=$(echo "$key" | sed 's/^ *//; s/ *$//')
    action=$(echo "$action" | sed 's/^ *//; s/ *$//')
    rows=$((rows + 1))
    grep -qxF " $key $action" <<<"$squeezed" || fail "--help has no line for the key '$key': '$action'"
done < <(sed -n '/^## Controls/,/^## [^C]/p' README.md | grep '^| ' | grep -v '^| Key ')
[ "$rows" -gt 0 ] || fail "no controls table found in README.md"
for variable in DISPLAY SDL_VIDEODRIVER GRIDCASTER_RECORD GRIDCASTER_INSTRUCTIONS; do
    grep -qE "^  $variable[= ]" <<<"$help" || fail "--help does not name the environment variable $variable"
done

# Any other argument is ignored: without a display the game starts, prints
# the layout and ends for want of a window.
status=$(run --fullscreen -x level2)
if [ "$status" -ne 1 ]; then
    fail "other arguments: exit status $status, expected 1 as without arguments"
elif [ "$(grep -cE '^[ ~]{50}$' "$work/stdout")" -ne 50 ]; then
    fail "other arguments: the room layout was not printed"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS [command_line]"
