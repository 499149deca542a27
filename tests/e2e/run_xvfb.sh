#!/bin/bash
# Runs one end-to-end script with software GL, either on a private Xvfb
# display (default) or with SDL's offscreen driver and no X server at all
# (--offscreen). Xvfb chooses a free display number itself (-displayfd) and
# is always stopped by its PID when the script ends, however it ends.
#
# usage: run_xvfb.sh [--offscreen] SCRIPT [ARGS...]
# The script finds a scratch folder in $E2E_TMP (removed afterwards).
set -u

offscreen=0
if [ "${1:-}" = "--offscreen" ]; then
    offscreen=1
    shift
fi

E2E_TMP=$(mktemp -d)
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -rf "$E2E_TMP"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export E2E_TMP
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0 KESTO_NO_CRASH_HANDLER=1
export XDG_DATA_HOME="$E2E_TMP/xdg"
mkdir -p "$XDG_DATA_HOME"

if [ "$offscreen" = 1 ]; then
    unset DISPLAY
    export SDL_VIDEODRIVER=offscreen
else
    command -v Xvfb >/dev/null || { echo "run_xvfb.sh: Xvfb is not installed" >&2; exit 1; }
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$E2E_TMP/display" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$E2E_TMP/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$E2E_TMP/display" ]; then
        echo "run_xvfb.sh: Xvfb did not start:" >&2
        cat "$E2E_TMP/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
    export SDL_VIDEODRIVER=x11
fi

"$@"
