# Checks of the game's standard output for the hardening scenarios, sourced
# after harness.sh. The output of a run is always: the 50 lines of the room
# drawing, the 4 lines of door counts, the asset store's three loader lines
# and its check line, then only the lines the game prints during play, and
# last the release line.

E2E_LOADER_LINE="TODO: don't do this, make it similar to the '@get' interface, and make the sizes not be constants because that's a bit schewpid in the year of our lord twenty twenty four"
E2E_CHECK_LINE="TODO: IMPLEMENT CHECKING ASSETS LOADED CORRECTLY"
E2E_FREE_LINE="TODO: IMPLEMENT FREEING ASSETS"

# Whether LINE is one the game may print during play.
e2e_is_play_line() {
    case $1 in
    "Raycast hits" | "Raycast MISSES" | "TODO: implement picking up items.") return 0 ;;
    esac
    [[ $1 =~ ^WARNING:\ ENTITY\ TYPE\ NOT\ IMPLEMENTED:\ -?[0-9]+$ ]] && return 0
    [[ $1 =~ ^ERROR:\ attempt\ to\ fire\ weapon\ that\ has\ not\ yet\ been\ implemented\.\ \(Sprite:\ .*\)$ ]]
}

# [CONTEXT]: fails unless the finished run's stdout has the shape above.
# Answers the number of play lines.
e2e_expect_system_stdout() {
    local context=${1:-stdout} i last
    local -a out
    mapfile -t out <"$E2E_STDOUT"
    [ "${#out[@]}" -ge 59 ] || e2e_fail "[$context] only ${#out[@]} stdout lines, at least 59 expected"
    for ((i = 0; i < 50; i++)); do
        [[ ${out[i]} =~ ^[\ ~]{50}$ ]] || e2e_fail "[$context] layout line $((i + 1)) is '${out[i]}'"
    done
    for ((i = 50; i < 54; i++)); do
        [[ ${out[i]} =~ ^[0-4]{4}$ ]] || e2e_fail "[$context] door-count line $((i + 1)) is '${out[i]}'"
    done
    for ((i = 54; i < 57; i++)); do
        e2e_expect_eq "${out[i]}" "$E2E_LOADER_LINE" "[$context] stdout line $((i + 1))"
    done
    e2e_expect_eq "${out[57]}" "$E2E_CHECK_LINE" "[$context] stdout line 58"
    last=$((${#out[@]} - 1))
    for ((i = 58; i < last; i++)); do
        e2e_is_play_line "${out[i]}" || e2e_fail "[$context] stdout line $((i + 1)) is not one of the game's: '${out[i]}'"
    done
    e2e_expect_eq "${out[last]}" "$E2E_FREE_LINE" "[$context] last stdout line"
    echo $((last - 58))
}
