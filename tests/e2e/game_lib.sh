# Helpers for the end-to-end scripts that run the game itself (sourced).
# The game's output goes to $E2E_TMP/NAME.log; the helpers below wait on it.
# Needs TARBELL (the program) and the variables run_xvfb.sh sets.

GAME_PIDS=()
# A game still ending would keep its single-instance socket, named after the
# display, while the next test's server takes the same display number: wait
# for every game to be gone (killed hard after 10 s) before leaving.
stop_games() {
    for pid in "${GAME_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${GAME_PIDS[@]}"; do
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}
trap stop_games EXIT

# fail MESSAGE [LOG]: says why, shows the end of the log, and fails.
fail() {
    echo "FAIL: $1"
    if [ -n "${2:-}" ] && [ -f "$2" ]; then
        echo "--- $2:"
        tail -n 30 "$2"
    fi
    exit 1
}

# start_game NAME ARGS...: starts the game in the background; GAME_PID is
# its process and $E2E_TMP/NAME.log its output (stdout and stderr).
start_game() {
    local name=$1
    shift
    "$TARBELL" "$@" >"$E2E_TMP/$name.log" 2>&1 &
    GAME_PID=$!
    GAME_PIDS+=("$GAME_PID")
}

# wait_log LOG TEXT [SECONDS]: waits until the log holds TEXT (default 90 s:
# a loaded two-core machine runs the debug build slowly).
wait_log() {
    local log=$1 text=$2 seconds=${3:-90}
    for _ in $(seq $((seconds * 10))); do
        grep -qF -- "$text" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# wait_exit PID [SECONDS]: waits until the process has ended; its status is
# then in EXIT_STATUS. Fails when it is still running.
wait_exit() {
    local pid=$1 seconds=${2:-60}
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid"
    EXIT_STATUS=$?
    return 0
}

# game_window: the id of the visible window titled "Tarbell".
game_window() {
    timeout 60 xdotool search --sync --onlyvisible --name '^Tarbell$' | head -n1
}

# frame_of LOG TEXT: the frame number of the first log line
# "Frame N: TEXT".
frame_of() {
    grep -F -- "$2" "$1" | grep -m1 -oE '^Frame [0-9]+' | cut -d' ' -f2
}

# click_until LOG TEXT WINDOW X Y: clicks at (X, Y) every half second until
# the log holds TEXT (at most 90 s).
click_until() {
    local log=$1 text=$2 window=$3 x=$4 y=$5
    for _ in $(seq 180); do
        grep -qF -- "$text" "$log" && return 0
        xdotool mousemove --window "$window" "$x" "$y" click 1
        sleep 0.5
    done
    return 1
}

build_data=$(dirname "$TARBELL")/data
# make_copy NAME: a program folder $E2E_TMP/NAME with the build's data,
# every entry linked except the game definitions and the loading folder,
# which are copied so a case can change them.
make_copy() {
    local dir="$E2E_TMP/$1"
    mkdir -p "$dir/data"
    ln "$TARBELL" "$dir/tarbell" 2>/dev/null || cp "$TARBELL" "$dir/tarbell"
    for entry in "$build_data"/*; do
        case "$(basename "$entry")" in
        tarbell.game | tarbell_wide.game | loading) cp -r "$entry" "$dir/data/" ;;
        *) ln -s "$entry" "$dir/data/" ;;
        esac
    done
}

# write_definitions NAME TEXT: both game definitions of the copy NAME.
write_definitions() {
    printf '%s' "$2" >"$E2E_TMP/$1/data/tarbell.game"
    printf '%s' "$2" >"$E2E_TMP/$1/data/tarbell_wide.game"
}

