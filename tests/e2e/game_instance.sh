#!/bin/bash
# A second start while the game runs ends at once with status 0 (its log
# names "exit code 0"), and the first copy keeps running and comes to the
# top of the window stack, above a window that covered it.
set -u
. "$(dirname "$0")/game_lib.sh"
log="$E2E_TMP/first.log"

start_game first -nofullscreen
FIRST=$GAME_PID
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
wait_log "$log" 'screen "Splash"' || fail "the splash did not show" "$log"

# Another window on top of the game (no window manager: the newest mapped
# window is the top one).
xmessage -geometry 600x400+100+100 "covering the game" &
COVER=$!
GAME_PIDS+=("$COVER")
C=$(timeout 20 xdotool search --sync --onlyvisible --class xmessage | head -n1)
[ -n "$C" ] || fail "the covering window did not appear"

# Top-level windows of the root, top first (as xwininfo lists them).
stack() { xwininfo -root -children | grep -oE '^ +0x[0-9a-f]+' | tr -d ' '; }
# The later of two windows in the stack (the one on top).
top_of() {
    local a b
    a=$(printf '0x%x' "$1")
    b=$(printf '0x%x' "$2")
    stack | grep -xE "$a|$b" | head -n1
}
[ "$(top_of "$C" "$W")" = "$(printf '0x%x' "$C")" ] || fail "the covering window is not on top"

start_game second -nofullscreen
wait_exit "$GAME_PID" 60 || fail "the second copy did not end" "$E2E_TMP/second.log"
[ "$EXIT_STATUS" = 0 ] || fail "the second copy ended with status $EXIT_STATUS" "$E2E_TMP/second.log"
[ "$(grep -v '^$' "$E2E_TMP/second.log" | tail -n1)" = "exit code 0" ] ||
    fail "the second copy's log does not end with exit code 0" "$E2E_TMP/second.log"
grep -q 'screen "' "$E2E_TMP/second.log" && fail "the second copy showed a screen" "$E2E_TMP/second.log"

for _ in $(seq 100); do
    [ "$(top_of "$C" "$W")" = "$(printf '0x%x' "$W")" ] && break
    sleep 0.1
done
[ "$(top_of "$C" "$W")" = "$(printf '0x%x' "$W")" ] || fail "the first copy was not raised" "$log"
kill -0 "$FIRST" 2>/dev/null || fail "the first copy ended" "$log"
grep -q 'exit code' "$log" && fail "the first copy ended" "$log"
exit 0
