# End-to-end harness: runs the real gridcaster in a private Xvfb display and
# drives it through the keyboard, as a player would. Bash and Debian tools only:
# Xvfb, xdotool, xwininfo (x11-utils) and ImageMagick (import, convert, compare).
#
# A scenario is a bash script tests/e2e/NAME_test.sh, listed in E2E_SCENARIOS
# in tests/CMakeLists.txt. ctest runs it from the repository root as
# `bash tests/e2e/NAME_test.sh GAME_BINARY`, so each build tests its own binary.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
#   e2e_init "$@"                  # temp dir, cleanup trap, watchdog, Xvfb
#   e2e_start_game                 # or: e2e_start_game -C "$dir" faketime -f +1d
#   e2e_wait_for_line "TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
#   e2e_hold_keys 0.3 "$E2E_KEY_LEFT_ALT" "$E2E_KEY_A" # strafe left for 0.3 s
#   e2e_hold_keys_until_region_colour 1500 0 100 900 "24 24 24" "$E2E_KEY_RIGHT_ALT"
#                                  # right Alt, held until the minimap shows
#   e2e_screenshot view.png        # relative names land in $E2E_DIR
#   e2e_expect_region_colour view.png 1500 0 100 900 "24 24 24"
#   e2e_stop                       # Escape; fails unless the exit status is 0
#
# Colours are "R G B" strings of decimal bytes, regions are X Y W H in window
# pixels. Every check fails through e2e_fail, which prints the reason and the
# ends of the game's output and exits 1. On exit the trap stops the game and
# the Xvfb it started (nothing else), and deletes $E2E_DIR unless the scenario
# failed: then screenshots and output files stay there for a look.
#
# Environment: E2E_WAIT_SECONDS (default 20) bounds each wait,
# E2E_MAX_SECONDS (default 200) the whole scenario; keep ctest's TIMEOUT above.
# LP_NUM_THREADS (default 0) is the game's llvmpipe drawing threads.

E2E_REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_WAIT_SECONDS=${E2E_WAIT_SECONDS:-20}
E2E_MAX_SECONDS=${E2E_MAX_SECONDS:-200}
E2E_WINDOW_TITLE="hello from tovik"

E2E_SCENARIO=$(basename "$0" .sh)
E2E_DIR=""
E2E_GAME=""
E2E_GAME_PID=""
E2E_XVFB_PID=""
E2E_WATCHDOG_PID=""
E2E_WINDOW=""
E2E_STDOUT=""
E2E_STDERR=""

e2e_fail() {
    {
        echo "FAIL [$E2E_SCENARIO]: $*"
        if [ -n "$E2E_STDOUT" ] && [ -s "$E2E_STDOUT" ]; then
            echo "--- last lines of the game's stdout ($E2E_STDOUT):"
            tail -n 8 "$E2E_STDOUT"
        fi
        if [ -n "$E2E_STDERR" ] && [ -s "$E2E_STDERR" ]; then
            echo "--- last lines of the game's stderr ($E2E_STDERR):"
            tail -n 15 "$E2E_STDERR"
        fi
    } >&2
    # Inside $(...) an exit would only end the subshell: tell the scenario too.
    [ "$BASH_SUBSHELL" -gt 0 ] && kill -USR2 $$
    exit 1
}

e2e_expect_eq() { # ACTUAL EXPECTED WHAT
    [ "$1" = "$2" ] || e2e_fail "$3: expected '$2', got '$1'"
}

# KEY_TABLE: sets E2E_KEY_NAME to what xdotool presses for each key of the
# game's key table (the key's name in capitals, spaces as _): E2E_KEY_W,
# E2E_KEY_S, E2E_KEY_A, E2E_KEY_D, E2E_KEY_LEFT_ALT, E2E_KEY_SPACE and
# E2E_KEY_RIGHT_ALT. The table has a row a line; its quoted fields are the
# name, the role, the page's code, the demo name and the xdotool key.
e2e_read_key_table() {
    local name key count=0
    while IFS=$'\t' read -r name key; do
        [ -n "$name" ] && [ -n "$key" ] || e2e_fail "a row of $1 without a name or an xdotool key"
        name=${name^^}
        printf -v "E2E_KEY_${name// /_}" '%s' "$key"
        count=$((count + 1))
    done < <(awk -F'"' '/GAME_KEYS\[\] = \{/ {rows = 1; next} rows && /^\};/ {exit} rows {print $2 "\t" $10}' "$1")
    [ "$count" -gt 0 ] || e2e_fail "no keys read from $1"
}
e2e_read_key_table "$E2E_REPO_ROOT/src/game/keys.h"

e2e_is_running() { # PID; a zombie counts as ended
    local state
    state=$(sed -n "s/.*) \([A-Za-z]\).*/\1/p" "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# PID: TERM, then KILL if it lingers. When PID leads a process group (the game
# does), the signals go to the whole group, so that a command prefix which
# forks the game cannot leave it running.
e2e_kill() {
    local target=$1 i
    kill -0 -- "-$1" 2>/dev/null && target="-$1"
    kill -TERM -- "$target" 2>/dev/null || return 0
    for ((i = 0; i < 30; i++)); do
        kill -0 -- "$target" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "$target" 2>/dev/null
}

e2e_cleanup() {
    local status=$?
    trap - EXIT
    [ -n "$E2E_GAME_PID" ] && e2e_kill "$E2E_GAME_PID"
    [ -n "$E2E_XVFB_PID" ] && e2e_kill "$E2E_XVFB_PID"
    [ -n "$E2E_WATCHDOG_PID" ] && kill -TERM "$E2E_WATCHDOG_PID" 2>/dev/null
    if [ "$status" -eq 0 ]; then
        rm -rf "$E2E_DIR"
        echo "PASS [$E2E_SCENARIO]"
    elif [ -n "$E2E_DIR" ]; then
        echo "[$E2E_SCENARIO] files kept in $E2E_DIR" >&2
    fi
    exit "$status"
}

# Ends the scenario with a failure once it has run E2E_MAX_SECONDS.
e2e_start_watchdog() {
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$E2E_MAX_SECONDS" &
        sleeper=$!
        wait "$sleeper"
        kill -USR1 $$ 2>/dev/null
    ) </dev/null >/dev/null 2>&1 &
    E2E_WATCHDOG_PID=$!
}

e2e_start_xvfb() {
    local display_file="$E2E_DIR/xvfb.display" i display=""
    # -displayfd makes Xvfb take the first free display and report it.
    # -noreset: by default the server resets whenever its last client leaves
    # (an xdotool call, say), and a game connecting during that reset is
    # dropped; SDL then falls back to an offscreen driver, with no window.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" </dev/null >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    for ((i = 0; i < E2E_WAIT_SECONDS * 10; i++)); do
        display=$(head -n 1 "$display_file" 2>/dev/null)
        [ -n "$display" ] && break
        e2e_is_running "$E2E_XVFB_PID" || e2e_fail "Xvfb exited: $(tail -n 3 "$E2E_DIR/xvfb.log")"
        sleep 0.1
    done
    [ -n "$display" ] || e2e_fail "Xvfb reported no display within $E2E_WAIT_SECONDS s"
    export DISPLAY=":$display"
}

e2e_init() { # GAME_BINARY
    [ $# -ge 1 ] || e2e_fail "usage: $0 GAME_BINARY"
    [ -x "$1" ] || e2e_fail "game binary '$1' is not an executable file"
    local tool
    for tool in Xvfb xdotool xwininfo import convert compare identify; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/install-deps.sh installs it)"
    done
    E2E_GAME=$(realpath "$1")
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/gridcaster-e2e-$E2E_SCENARIO.XXXXXX")
    E2E_STDOUT="$E2E_DIR/stdout.txt"
    E2E_STDERR="$E2E_DIR/stderr.txt"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    trap 'exit 1' USR2
    trap 'e2e_fail "scenario ran longer than $E2E_MAX_SECONDS s"' USR1
    e2e_start_watchdog
    e2e_start_xvfb
}

# A fresh working directory holding a copy of the repository's assets, for
# scenarios that change them; answers its path.
e2e_make_workdir() {
    local dir="$E2E_DIR/work"
    mkdir -p "$dir"
    cp -r "$E2E_REPO_ROOT/assets" "$dir/"
    echo "$dir"
}

# [-C DIR] [PREFIX...]: starts the game in DIR (default: the repository root),
# behind the optional command PREFIX, then waits for its window and focuses it.
e2e_start_game() {
    local dir="$E2E_REPO_ROOT"
    if [ "${1:-}" = "-C" ]; then
        dir=$2
        shift 2
    fi
    [ -d "$dir" ] || e2e_fail "working directory '$dir' does not exist"
    (
        # A sanitizer build would fail every exit on leaks that are not faults:
        # the game keeps its images to the end of the process by design, and
        # the GL driver and D-Bus leave allocations behind. The unit tests
        # check the game code for leaks; here they are off unless asked for.
        case ":${ASAN_OPTIONS:-}:" in
        *:detect_leaks=*) ;;
        *) export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ;;
        esac
        # Mesa's software renderer (llvmpipe) draws the window on a thread a
        # core; for one 1600 x 900 window their hand-offs cost twice the CPU
        # of drawing it on the game's own thread, with the same pixels, and a
        # test run starts dozens of games side by side.
        export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
        # Its own process group, which e2e_kill can end as a whole.
        cd "$dir" && exec setsid "$@" "$E2E_GAME"
    ) </dev/null >"$E2E_STDOUT" 2>"$E2E_STDERR" &
    E2E_GAME_PID=$!
    e2e_wait_for_window
    timeout "$E2E_WAIT_SECONDS" xdotool windowfocus --sync "$E2E_WINDOW" ||
        e2e_fail "could not give the focus to window $E2E_WINDOW"
}

e2e_wait_for_window() {
    local i
    for ((i = 0; i < E2E_WAIT_SECONDS * 20; i++)); do
        E2E_WINDOW=$(xdotool search --onlyvisible --limit 1 --name "^${E2E_WINDOW_TITLE}\$" 2>/dev/null)
        [ -n "$E2E_WINDOW" ] && return 0
        e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game exited before its window appeared"
        sleep 0.05
    done
    e2e_fail "no window captioned '$E2E_WINDOW_TITLE' appeared within $E2E_WAIT_SECONDS s"
}

e2e_window_name() {
    xdotool getwindowname "$E2E_WINDOW"
}

e2e_window_size() { # answers "WIDTH HEIGHT"
    xwininfo -id "$E2E_WINDOW" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}'
}

# KEY...: presses the keys together. A key is an xdotool key name or an X
# keycode.
e2e_keys_down() {
    e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game is not running; cannot press $*"
    xdotool keydown "$@" || e2e_fail "xdotool could not press $*"
}

# KEY...: releases the keys in reverse order.
e2e_keys_up() {
    local reversed=() i
    for ((i = $#; i >= 1; i--)); do
        reversed+=("${!i}")
    done
    xdotool keyup "${reversed[@]}" || e2e_fail "xdotool could not release $*"
}

# COUNT KEY: taps KEY COUNT times, each tap a press and release within one
# xdotool call and no pause between the calls: several taps fall within one
# frame of the game. raylib queues up to 16 presses a frame.
e2e_tap_key() {
    local i
    e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game is not running; cannot tap $2"
    for ((i = 0; i < $1; i++)); do
        xdotool key --delay 0 "$2" || e2e_fail "xdotool could not tap $2"
    done
}

# SECONDS KEY...: presses the keys together, holds them, releases them. The
# game reads the keyboard once a frame, so a hold shorter than 0.1 s may go
# unseen; so may a longer one when a frame lasts longer, as a sanitizer
# build's may on a loaded machine: where the view must show what the keys did,
# hold them until it does (the two functions below).
e2e_hold_keys() {
    local seconds=$1
    shift
    awk -v s="$seconds" 'BEGIN {exit !(s >= 0.1)}' || e2e_fail "e2e_hold_keys: hold of '$seconds' s is below 0.1 s"
    e2e_keys_down "$@"
    sleep "$seconds"
    e2e_keys_up "$@"
}

# BEFORE AFTER MIN_PIXELS KEY...: holds the keys for at least 0.25 s and until
# a screenshot (kept as AFTER) differs from the screenshot BEFORE in more than
# MIN_PIXELS pixels, at most E2E_WAIT_SECONDS; answers the last count.
e2e_hold_keys_until_changed() {
    local before=$1 after=$2 min_pixels=$3 changed=0 i
    shift 3
    e2e_keys_down "$@"
    for ((i = 0; i < E2E_WAIT_SECONDS * 4; i++)); do
        sleep 0.25
        e2e_screenshot "$after"
        changed=$(e2e_region_difference "$before" "$after" 0 0 1600 900) || exit 1
        ((changed > min_pixels)) && break
    done
    e2e_keys_up "$@"
    echo "$changed"
}

# X Y W H "R G B" KEY...: holds the keys until the region is only that colour
# (e2e_wait_region_colour).
e2e_hold_keys_until_region_colour() {
    local region=("$1" "$2" "$3" "$4" "$5")
    shift 5
    e2e_keys_down "$@"
    e2e_wait_region_colour "${region[@]}"
    e2e_keys_up "$@"
}

# KEY: holds KEY, stops the game for 3 s a moment into the hold and lets it
# go on; its next frame lasts those 3 s. Then releases KEY and waits 0.5 s.
e2e_hold_key_through_stall() {
    xdotool keydown "$1" || e2e_fail "xdotool could not press $1"
    sleep 0.15
    kill -STOP "$E2E_GAME_PID"
    sleep 3
    kill -CONT "$E2E_GAME_PID"
    sleep 0.5
    xdotool keyup "$1" || e2e_fail "xdotool could not release $1"
    sleep 0.5
}

e2e_image_path() { # FILE: relative names are in $E2E_DIR
    if [[ $1 = /* ]]; then echo "$1"; else echo "$E2E_DIR/$1"; fi
}

e2e_screenshot() { # FILE: the window's content, in the format its name ends in
    import -window "$E2E_WINDOW" "$(e2e_image_path "$1")" ||
        e2e_fail "could not take a screenshot of window $E2E_WINDOW"
}

e2e_image_size() { # FILE: answers "WIDTH HEIGHT"
    # -ping reads the size from the header, not the whole picture.
    identify -ping -format '%w %h' "$(e2e_image_path "$1")"
}

e2e_check_region() { # FILE X Y W H
    local size
    size=$(e2e_image_size "$1")
    awk -v s="$size" -v x="$2" -v y="$3" -v w="$4" -v h="$5" \
        'BEGIN {split(s, d, " "); exit !(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= d[1] && y + h <= d[2])}' ||
        e2e_fail "region $2 $3 $4 $5 is not inside $1 ($size)"
}

# FILE X Y W H: answers the distinct colours of the region, one "R G B" a line.
e2e_region_colours() {
    e2e_check_region "$@"
    convert "$(e2e_image_path "$1")" -crop "${4}x${5}+${2}+${3}" +repage -unique-colors -depth 8 rgb:- |
        od -An -v -tu1 | xargs -r -n 3 echo
}

e2e_pixel() { # FILE X Y: answers "R G B"
    e2e_region_colours "$1" "$2" "$3" 1 1
}

e2e_expect_region_colour() { # FILE X Y W H "R G B"
    local colours
    colours=$(e2e_region_colours "$1" "$2" "$3" "$4" "$5")
    [ "$colours" = "$6" ] ||
        e2e_fail "region $2 $3 $4 $5 of $1 should be only ($6), has $(echo "$colours" | wc -l) colours:" \
            "$(echo "$colours" | head -n 5 | paste -sd ',' -)"
}

# X Y W H "R G B": takes screenshots until the region is only that colour.
# They are kept as PPM, which ImageMagick writes and reads several times
# faster than PNG, with the same pixels.
e2e_wait_region_colour() {
    local i colours=""
    for ((i = 0; i < E2E_WAIT_SECONDS * 4; i++)); do
        e2e_screenshot wait.ppm
        colours=$(e2e_region_colours wait.ppm "$1" "$2" "$3" "$4")
        [ "$colours" = "$5" ] && return 0
        sleep 0.25
    done
    e2e_fail "region $1 $2 $3 $4 did not become only ($5) within $E2E_WAIT_SECONDS s;" \
        "last colours: $(echo "$colours" | head -n 5 | paste -sd ',' -)"
}

# FILE_A FILE_B X Y W H: answers the number of pixels in which the two
# images differ inside the region.
e2e_region_difference() {
    e2e_check_region "$1" "$3" "$4" "$5" "$6"
    e2e_check_region "$2" "$3" "$4" "$5" "$6"
    local crop="${5}x${6}+${3}+${4}" count
    # compare exits 1 when the images differ; only its count matters here.
    count=$(compare -metric AE \
        \( "$(e2e_image_path "$1")" -crop "$crop" +repage \) \
        \( "$(e2e_image_path "$2")" -crop "$crop" +repage \) null: 2>&1)
    # From a million on, compare writes the count to six digits with an
    # exponent (1.2e+06): the answer is then that rounded count.
    [[ $count =~ ^[0-9]+(\.[0-9]+)?(e\+[0-9]+)?$ ]] || e2e_fail "compare failed on $1 and $2: $count"
    awk -v n="$count" 'BEGIN {printf "%d\n", n}'
}

# FILE FACTOR: fails unless the image is made of uniform FACTOR x FACTOR
# blocks, that is a smaller picture stretched pixel for pixel.
e2e_expect_blocks() {
    local file factor=$2 size count
    file=$(e2e_image_path "$1")
    size=$(e2e_image_size "$file")
    convert "$file" -sample "$((100 / factor))%" -sample "$((100 * factor))%" "$file.blocks.png"
    [ "$(e2e_image_size "$file.blocks.png")" = "$size" ] ||
        e2e_fail "$1 ($size) is not a whole number of $factor x $factor blocks"
    count=$(e2e_region_difference "$file" "$file.blocks.png" 0 0 "${size% *}" "${size#* }")
    [ "$count" -eq 0 ] || e2e_fail "$1 is not uniform in $factor x $factor blocks: $count pixels differ"
}

e2e_stdout_line_count() {
    wc -l <"$E2E_STDOUT"
}

e2e_stdout_last_line() {
    tail -n 1 "$E2E_STDOUT"
}

e2e_wait_for_line() { # TEXT [SECONDS]: waits for a whole stdout line TEXT
    local text=$1 seconds=${2:-$E2E_WAIT_SECONDS} i
    for ((i = 0; i < seconds * 20; i++)); do
        grep -qxF -- "$text" "$E2E_STDOUT" && return 0
        e2e_is_running "$E2E_GAME_PID" || break
        sleep 0.05
    done
    grep -qxF -- "$text" "$E2E_STDOUT" && return 0
    e2e_is_running "$E2E_GAME_PID" || e2e_fail "the game ended without printing the line '$text'"
    e2e_fail "no stdout line '$text' within $seconds s"
}

# [STATUS]: holds Escape until the game ends, so that however long its frames
# take it sees the key, and fails unless it ends with STATUS (default 0; the
# status -1 reads 255). On a timeout the trap kills the game.
e2e_stop() {
    local expected=${1:-0} i status
    e2e_keys_down Escape
    for ((i = 0; i < E2E_WAIT_SECONDS * 50; i++)); do
        e2e_is_running "$E2E_GAME_PID" || break
        sleep 0.02
    done
    e2e_keys_up Escape
    e2e_is_running "$E2E_GAME_PID" && e2e_fail "the game did not exit within $E2E_WAIT_SECONDS s after Escape"
    wait "$E2E_GAME_PID"
    status=$?
    E2E_GAME_PID=""
    e2e_expect_eq "$status" "$expected" "exit status"
}

# FILE: answers "X Y", the top-left corner of the minimap's 10 x 10 yellow
# player marker: the yellow pixels eroded by 2 leave only its 6 x 6 core.
e2e_minimap_marker_corner() {
    local core
    core=$(convert "$(e2e_image_path "$1")" -fill black -fuzz 0% +opaque "rgb(255 255 0)" \
        -morphology Erode Square:2 -format '%@' info:)
    [[ $core =~ ^6x6\+([0-9]+)\+([0-9]+)$ ]] || e2e_fail "no player marker in $1 (yellow core '$core')"
    echo "$((BASH_REMATCH[1] - 2)) $((BASH_REMATCH[2] - 2))"
}
